// The search of a walk step judged on the workers' frames.
//
// A unit of the search (an entry of the previous-base set with one sugar grid
// point of the base) decides its passing library entries from its own inputs
// alone: the nucleotide before built on the entry, the sugar on the grid
// point, the library rows, the tolerances and the clash distance. The workers
// judge the units on frames of their own with the same placements and tests;
// the search then takes up their passing entries in its own order through the
// keep rule, which is all that depends on the order. Most units fail the
// sugar tests at once and a few carry nearly all the builds, so a unit's work
// is split: its sugar and C3' tests, the closure list of each of its angle
// steps, and each build still needed are pieces of their own, shared out to
// all workers.
//
// What a unit leaves in the frame and the acceptance records (positions,
// torsions, row 7, the last sugar and closure scores, the code of the next
// candidate slot) is overwritten by any later unit that gets as far. The last
// unit to get to each of these points, and the last unit, are therefore
// searched on the frame once more, testing only the entries whose traces no
// later entry sets again and making only the search's last build: the frame
// then ends as the search in full leaves it.
//
// The passes of one walk step (a base and its previous-base set, searched
// again after every relaxation) differ only in tolerances and clash distance:
// what each unit found is kept across them, within a bound on its size; a
// step whose findings outgrow it is judged afresh in every pass, in slices of
// units whose findings fit.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "modelling/tracts/closure_query.h"
#include "modelling/tracts/tract_walk.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/templates.h"
#include "runtime/parallel.h"

namespace modelling {

namespace {

constexpr int kRows = 60;  // rows and positions a worker frame mirrors (the unit at 22..39)

// How far a unit got: each point it reaches leaves something in the frame or
// the acceptance records that only a later unit reaching it overwrites.
enum Reached : std::uint8_t {
    kC1Fits = 1,          // C2', C3' placed and T12 set
    kRingScored = 2,      // TOLSUG(6)
    kRingFits = 4,        // T7 of the angle steps
    kLibrary = 8,         // the sugar placed again, row 7 and position 7 of the entries
    kClosureScored = 16,  // TOLBB(6)
    kBuilt = 32,          // the nucleotides at 4..39, T7..T21, the next slot's code
};
constexpr int kReachedKinds = 6;

// A passing library entry of a unit.
struct Passing {
    int unit = 0;
    int a7 = 0, e = 0;
    float score = 0.0f;
    float sugar = 0.0f;
};

// What the passes of a walk step found of one library entry of a unit on an
// angle step: its closure score (it passed the windows), and the clash
// distances its build was found clear at (the largest) and clashing at (the
// smallest).
struct EntryMemo {
    int e = 0;
    float score = 0.0f;
    float clear_at = -1.0f;
    float clash_at = 1.0E30f;
    float witness = 0.0f;  // the contact of the clash at clash_at, when one made it
    std::uint8_t witness_kind = 0;
};

// What the passes found of one unit.
struct UnitMemo {
    enum Sugar : std::uint8_t { kUnknown, kNoC1, kNoC4, kNoWindow, kScored };
    Sugar sugar = kUnknown;
    float sugar_bond = 0.0f, sugar_angle = 0.0f, sugar_score = 0.0f;
    std::vector<std::uint8_t> c3;  // per angle step: the C3' test passed
    float closure_bond = -1.0f, closure_angle = -1.0f;
    std::vector<EntryMemo> entries;    // by angle step, then entry
    std::vector<std::uint32_t> start;  // angle step a's entries: start[a - 1] .. start[a]
};

// A unit's sugar verdict and C3' tests alone, kept across the passes of a
// step whose findings in full outgrow their bound.
struct SugarRecord {
    UnitMemo::Sugar sugar = UnitMemo::kUnknown;
    bool c3_known = false;
    float score = 0.0f;
    std::uint64_t c3 = 0;  // bit a - 1: angle step a passed the C3' test
};

}  // namespace

// Elements in one block made, emptied and unmade on the workers: made on the
// calling thread, a block of tens of megabytes is mapped and zeroed page by
// page there, between the pool's runs. The elements past the ones in use are
// empty (as made).
template <class T>
class Block {
  public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
        for (std::size_t i = 0; i < size_; ++i) p_[i].~T();
        if (p_) std::allocator<T>().deallocate(p_, size_);
    }
    T* data() { return p_; }
    T& operator[](std::size_t i) { return p_[i]; }
    std::size_t size() const { return size_; }
    // At least `count` elements, the first `count` of them to be used. With
    // `emptied`, every element is empty; else those in use before keep what
    // they hold (the caller empties what it takes up).
    void ready(rt::WorkerPool& pool, std::size_t count, bool emptied) {
        if (count > size_) {
            release(pool);
            p_ = std::allocator<T>().allocate(count);
            on_workers(pool, 0, count, [this](std::size_t i) { new (p_ + i) T(); });
            size_ = count;
        } else if (emptied) {
            on_workers(pool, 0, used_, [this](std::size_t i) { p_[i] = T{}; });
            used_ = 0;
        }
        used_ = std::max(used_, count);
    }
    // The block given back.
    void release(rt::WorkerPool& pool) {
        if (!p_) return;
        on_workers(pool, 0, size_, [this](std::size_t i) { p_[i].~T(); });
        std::allocator<T>().deallocate(p_, size_);
        p_ = nullptr;
        size_ = used_ = 0;
    }

  private:
    template <class Fn>
    static void on_workers(rt::WorkerPool& pool, std::size_t lo, std::size_t hi, Fn fn) {
        if (hi <= lo) return;
        const std::size_t count = hi - lo;
        const std::size_t per = std::max<std::size_t>(
            16384 / sizeof(T) + 1, count / (4 * static_cast<std::size_t>(pool.size())));
        const std::size_t chunks = (count + per - 1) / per;
        if (chunks == 1) {
            for (std::size_t i = lo; i < hi; ++i) fn(i);
            return;
        }
        pool.run(static_cast<int>(chunks), [&](int c, int) {
            const std::size_t first = lo + static_cast<std::size_t>(c) * per;
            const std::size_t last = std::min(hi, first + per);
            for (std::size_t i = first; i < last; ++i) fn(i);
        });
    }
    T* p_ = nullptr;
    std::size_t size_ = 0;  // elements made
    std::size_t used_ = 0;  // of them, those that may hold anything
};
using UnitBlock = Block<UnitMemo>;

// The units' findings of the passes of one walk step (a base and its
// previous-base set, by the entries' torsions), with a bound on their size.
struct WalkMemo {
    int b = 0;
    std::vector<float> anchor_tor;
    // The step's units while the memo is kept; a dropped step's slices of
    // units otherwise (in the same block).
    UnitBlock units;
    bool dropped = false;      // outgrew its bound: the step's passes judge afresh
    std::size_t bytes = 0;     // the units and what they hold
    std::size_t per_unit = 0;  // bytes a unit held when the memo was dropped
    // Once dropped, the units' sugar records when they fit in the bound, and
    // the sugar windows they were found at.
    Block<SugarRecord> sugars;
    bool has_sugars = false;
    float sugar_bond = -1.0f, sugar_angle = -1.0f;
    // Per unit, a verdict that holds at any tolerance and clash distance,
    // read without the unit's findings: 0 none, else the unit's Reached
    // bits plus one (its sugar failed a chirality test).
    Block<std::uint8_t> settled;
    bool has_settled = false;
    // How far each unit got in the search (every unit's is set by it), and
    // of a slice's units those with closure lists to make afresh.
    std::vector<std::uint8_t> reached, fresh;
    // A vector's block as the allocator holds it: its bytes rounded up to 16
    // and a 16-byte header.
    static std::size_t block(std::size_t bytes) {
        return bytes == 0 ? 0 : (bytes + 15) / 16 * 16 + 16;
    }
    static std::size_t held(const UnitMemo& m) {
        return block(m.c3.capacity()) + block(m.entries.capacity() * sizeof(EntryMemo)) +
               block(m.start.capacity() * sizeof(std::uint32_t));
    }
};

namespace {

struct WalkProbe {
    explicit WalkProbe(const geometry::KernelSettings& k) : frame(k) {}
    geometry::Frame frame;
    std::vector<int> entries;
    // Padding keeps the workers' probes off each other's cache lines.
    char pad[64] = {};
};

std::vector<std::unique_ptr<WalkProbe>>& walk_probes(const geometry::KernelSettings& k, int n) {
    static std::vector<std::unique_ptr<WalkProbe>> probes;
    while (probes.size() < static_cast<std::size_t>(n))
        probes.push_back(std::make_unique<WalkProbe>(k));
    return probes;
}

// What the workers read of a step, set once before they start.
struct StepInputs {
    const nucleotide::ModellingState* s = nullptr;
    const nucleotide::BaseCells* cells = nullptr;
    nucleotide::BackboneCodes codes{};
    float prev[4][3], cur[4][3];    // positions 1..4 for b - 1 and for b
    float c1_next[3], glyc[3];      // the C1' of b + 1 and its glycosidic point
    std::vector<float> anchor_tor;  // T5..T12 of each entry of the previous-base set
    int pairs = 0, N6 = 0, N7 = 0;
    float step5 = 0, step6 = 0, step7 = 0;
    float sug_bond = 0, sug_angle = 0, sug_limit = 0;
    float bb_bond = 0, bb_angle = 0, bb_limit = 0;
    float D = 0;
    int near = 0;
    bool molecules = false;
};

void set_positions(geometry::Frame& f, const float x[4][3], int count) {
    for (int i = 0; i < count; ++i) f.set_xyz(i + 1, x[i][0], x[i][1], x[i][2]);
}

void set_anchor_torsions(geometry::Frame& f, const StepInputs& in, int anchor) {
    const float* t = in.anchor_tor.data() + 8 * static_cast<std::size_t>(anchor - 1);
    for (int k = 0; k < 8; ++k) f.FRMTOR(5 + k) = t[k];
}

// The contact that made a build's clash, when one contact alone did (clash
// distance above 1.499): its distance and the limit it undercut. The same
// pair undercuts the limit at another clash distance D whenever its distance
// lies below that limit there, which is then a clash as well.
struct Witness {
    enum Kind : std::uint8_t { kNone, kOrdinary, kShort, kInternal };
    Kind kind = kNone;
    float distance = 0.0f;
    // The limit of the kind at clash distance D, as the clash tests set it.
    static float limit(Kind k, float D) {
        return k == kOrdinary ? D + 0.3f : k == kShort ? D - 0.2f : D;
    }
    // Room for the rounding of the distance (far above a float's).
    static constexpr float kRoom = 1.0E-4f;
    bool proves_clash_at(float D) const {
        return kind != kNone && D > 1.499f && distance + kRoom < limit(kind, D);
    }
};

// The nucleotide on code (a7, e) and the one before it rebuilt on its
// anchor, as builds_clear tests them; true when both stand clear. A clash
// with the structure or inside the unit leaves its witness.
bool unit_builds_clear(geometry::Frame& f, const StepInputs& in, int anchor, int a7, int e,
                       Witness& witness) {
    const float D = in.D;
    witness.kind = Witness::kNone;
    nucleotide::template_row7(f);
    nucleotide::grid_torsions(in.codes, a7, e, f);
    nucleotide::hydrogen_torsions(f);
    // The structure test of the unit's copy at 22..39 (positions 6..21 but 12
    // and 13; 14 and 15 at the short limit) meets the same points as each
    // position is placed: the verdict counts contacts, not their order, so a
    // clash on the backbone atoms spares placing the rest.
    int flag = 0;
    auto test = [&](int i) {
        const float p[3] = {f.xyz(i, 1), f.xyz(i, 2), f.xyz(i, 3)};
        const bool short_limit = i == 14 || i == 15;
        nucleotide::clash_point(*in.cells, p, short_limit, flag, D, &witness.distance);
        if (flag == 1 && D > 1.499f)
            witness.kind = short_limit ? Witness::kShort : Witness::kOrdinary;
        return flag == 1;
    };
    if (test(6)) return false;
    for (int i = 7; i <= 11; ++i) {
        f.COORD(i, i);
        if (test(i)) return false;
    }
    f.COORD(12, 21);
    for (int i = 14; i <= 21; ++i)
        if (test(i)) return false;
    for (int i = 4; i <= 21; ++i)
        for (int c = 1; c <= 3; ++c) f.xyz(i + 18, c) = f.xyz(i, c);
    const float* x = &f.xyz(1, 1);
    nucleotide::CLBBIN(x, flag, D, &witness.distance);
    if (flag == 1) {
        if (D > 1.499f) witness.kind = Witness::kInternal;
        return false;
    }
    nucleotide::template_row7(f);
    set_positions(f, in.prev, 4);
    set_anchor_torsions(f, in, anchor);
    nucleotide::hydrogen_torsions(f);
    f.COORD(5, 21);
    nucleotide::CLSHES(x, 2, in.near, flag, D);
    if (in.molecules) nucleotide::CLMOLS(*in.s, x, 22, 39, flag, D);
    return flag != 1;
}

// The sugar of b on the unit's grid point over positions 1..4 of b.
void place_sugar(geometry::Frame& f, const StepInputs& in, float t5, float t6) {
    set_positions(f, in.cur, 4);
    f.FRMTOR(5) = t5;
    f.FRMTOR(6) = t6;
    f.COORD(5, 6);
}

// A unit's grid point: its torsions T5 and T6.
void unit_torsions(const StepInputs& in, int unit, float& t5, float& t6) {
    const int q = unit % in.pairs;
    t5 = static_cast<float>(q / in.N6) * in.step5;
    t6 = static_cast<float>(q % in.N6) * in.step6;
}

// The nucleotide before on entry `anchor` of the previous-base set, as
// build_on_anchor places it: positions 9..12 in `kept`, its T12 in t12.
void nucleotide_before(geometry::Frame& g, const StepInputs& in, int anchor, float kept[4][3],
                       float& t12) {
    set_positions(g, in.prev, 4);
    set_anchor_torsions(g, in, anchor);
    t12 = g.FRMTOR(12);
    nucleotide::template_row7(g);
    g.COORD(5, 12);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) kept[i][k] = g.xyz(9 + i, k + 1);
}

// The build verdict of an entry at clash distance D from what the passes
// before found: 1 clear, 0 clashes, -1 unknown (to be built). A build clear
// of every limit at D is clear at any smaller D (every limit shrinks with D),
// one that clashes at D clashes at any larger D.
int known_verdict(const EntryMemo& em, float D) {
    if (D <= em.clear_at) return 1;
    Witness w;
    w.kind = static_cast<Witness::Kind>(em.witness_kind);
    w.distance = em.witness;
    if (D >= em.clash_at || w.proves_clash_at(D)) return 0;
    return -1;
}

// The build of entry em on the unit's angle step a7 at the step's clash
// distance, its finding kept in em; true when it stands clear.
bool entry_builds_clear(geometry::Frame& f, const StepInputs& in, int unit, int anchor, int a7,
                        EntryMemo& em) {
    float t5 = 0.0f, t6 = 0.0f;
    unit_torsions(in, unit, t5, t6);
    place_sugar(f, in, t5, t6);
    Witness found;
    const bool clear = unit_builds_clear(f, in, anchor, a7, em.e, found);
    if (clear) {
        em.clear_at = in.D;
    } else {
        em.clash_at = in.D;
        em.witness_kind = found.kind;
        em.witness = found.distance;
    }
    return clear;
}

// A unit's sugar on a worker frame, as the search's sugar_closes runs it,
// and the C3' test of every angle step; how far it got, up to kLibrary. The
// frame holds the unit's nucleotide before (positions 9..12 in `kept`, T12
// in t12).
//
// What the unit found in the passes before at the same base and on the same
// previous-base set stands in `m`: its sugar (at the sugar windows it was
// tested with) and the C3' test of every angle step (no tolerance).
std::uint8_t judge_sugar(geometry::Frame& f, const StepInputs& in, int unit, const float kept[4][3],
                         float t12, UnitMemo& m) {
    float t5 = 0.0f, t6 = 0.0f;
    unit_torsions(in, unit, t5, t6);
    std::uint8_t reached = 0;
    // The sugar over the nucleotide before, C2' and C3' placed.
    bool placed = false;
    auto sugar_on_anchor = [&] {
        for (int i = 0; i < 4; ++i) f.set_xyz(9 + i, kept[i][0], kept[i][1], kept[i][2]);
        f.FRMTOR(5) = t5;
        f.FRMTOR(6) = t6;
        set_positions(f, in.cur, 4);
        f.COORD(5, 6);
        f.FRMTOR(12) = t12;
        placed = true;
    };
    // The chirality tests know no tolerance: only the ring's verdict is
    // found again at other sugar windows.
    const bool windows_known = m.sugar_bond == in.sug_bond && m.sugar_angle == in.sug_angle;
    if (m.sugar == UnitMemo::kUnknown) {
        sugar_on_anchor();
        m.sugar_bond = in.sug_bond;
        m.sugar_angle = in.sug_angle;
        if (!nucleotide::c1_chirality_fits(f, 1)) {
            m.sugar = UnitMemo::kNoC1;
        } else if (!nucleotide::c4_chirality_fits(f, 1)) {
            m.sugar = UnitMemo::kNoC4;
        } else if (!nucleotide::sugar_ring_score(f, in.sug_bond, in.sug_angle, m.sugar_score)) {
            m.sugar = UnitMemo::kNoWindow;
        } else {
            m.sugar = UnitMemo::kScored;
        }
    } else if ((m.sugar == UnitMemo::kNoWindow || m.sugar == UnitMemo::kScored) && !windows_known) {
        sugar_on_anchor();
        m.sugar_bond = in.sug_bond;
        m.sugar_angle = in.sug_angle;
        m.sugar = nucleotide::sugar_ring_score(f, in.sug_bond, in.sug_angle, m.sugar_score)
                      ? UnitMemo::kScored
                      : UnitMemo::kNoWindow;
    }
    if (m.sugar == UnitMemo::kNoC1) return reached;
    reached |= kC1Fits;
    if (m.sugar != UnitMemo::kScored) return reached;
    reached |= kRingScored;
    if (!(m.sugar_score <= in.sug_limit)) return reached;
    reached |= kRingFits;
    if (m.c3.empty()) {
        if (!placed) sugar_on_anchor();
        m.c3.assign(static_cast<std::size_t>(in.N7), 0);
        for (int a7 = 1; a7 <= in.N7; ++a7) {
            f.FRMTOR(7) = static_cast<float>(a7 - 1) * in.step7;
            m.c3[a7 - 1] = nucleotide::c3_chirality_fits(f, 1) ? 1 : 0;
        }
    }
    for (int a7 = 1; a7 <= in.N7; ++a7)
        if (m.c3[a7 - 1]) return reached | kLibrary;
    return reached;
}

// Whether the unit's lists of entries stand for the step's backbone windows;
// when not, the windows are noted and the lists are to be made afresh.
bool lists_stand(const StepInputs& in, UnitMemo& m) {
    if (m.closure_bond == in.bb_bond && m.closure_angle == in.bb_angle) return true;
    m.closure_bond = in.bb_bond;
    m.closure_angle = in.bb_angle;
    return false;
}

// The entries of the unit's angle step a7 that pass the closure windows, with
// their scores, appended to `out` in the order the search tests them; the
// build verdicts of an entry that the unit's lists held before (in `m`) carry
// over.
void closure_list(WalkProbe& w, const StepInputs& in, int unit, int a7, const UnitMemo& m,
                  std::vector<EntryMemo>& out) {
    geometry::Frame& f = w.frame;
    const nucleotide::ModellingState& s = *in.s;
    float t5 = 0.0f, t6 = 0.0f;
    unit_torsions(in, unit, t5, t6);
    const float offset = static_cast<float>(a7 - 1) * in.step7 - 180.0f;
    place_sugar(f, in, t5, t6);
    const bool listed = closure_entries_on(s, f, in.c1_next, in.glyc, offset, w.entries);
    const int count = listed ? static_cast<int>(w.entries.size()) : s.lib.NLIBT;
    std::size_t old = m.start.empty() ? 0 : m.start[a7 - 1];
    const std::size_t old_end = m.start.empty() ? 0 : m.start[a7];
    for (int x = 0; x < count; ++x) {
        const int e = listed ? w.entries[x] : x + 1;
        f.FRMBL(7) = static_cast<float>(s.lib.LIBBL7(e)) / 10.0f;
        f.FRMBA(7) = static_cast<float>(s.lib.LIBBA7(e)) / 10.0f;
        f.FRMTOR(7) = static_cast<float>(s.lib.LIBTO7(e)) / 10.0f + offset;
        f.COORD(7, 7);
        const float x7[3] = {f.xyz(7, 1), f.xyz(7, 2), f.xyz(7, 3)};
        float score = 0.0f;
        if (!nucleotide::closure_score(x7, in.c1_next, in.glyc, in.bb_bond, in.bb_angle, score))
            continue;
        EntryMemo em;
        em.e = e;
        while (old < old_end && m.entries[old].e < e) ++old;
        if (old < old_end && m.entries[old].e == e) em = m.entries[old];
        em.score = score;
        out.push_back(em);
    }
}

// Of units u0..u1 - 1, the last to reach each point, into `last` where one
// does (the others keep their value).
void last_reaching(const std::vector<std::uint8_t>& reached, int u0, int u1,
                   int last[kReachedKinds]) {
    std::uint8_t seen = 0;
    constexpr std::uint8_t all = (1u << kReachedKinds) - 1;
    for (int u = u1 - 1; u >= u0 && seen != all; --u) {
        const std::uint8_t fresh = reached[static_cast<std::size_t>(u)] & ~seen;
        if (!fresh) continue;
        for (int k = 0; k < kReachedKinds; ++k)
            if (fresh & (1u << k)) last[k] = u;
        seen |= fresh;
    }
}

// The units to search again on the frame: the last unit and, of every point
// some unit reached, the last unit to reach it (into `last_of`, -1 where no
// unit does), in unit order.
std::vector<int> units_again(const std::vector<std::uint8_t>& reached, int units,
                             int last_of[kReachedKinds]) {
    for (int k = 0; k < kReachedKinds; ++k) last_of[k] = -1;
    last_reaching(reached, 0, units, last_of);
    std::vector<int> again{units - 1};
    for (int k = 0; k < kReachedKinds; ++k)
        if (last_of[k] >= 0) again.push_back(last_of[k]);
    std::sort(again.begin(), again.end());
    again.erase(std::unique(again.begin(), again.end()), again.end());
    return again;
}

// The units of a walk step judged in stages, so that the few units that carry
// nearly all the work are shared by every worker: (1) each unit's sugar and
// C3' tests, (2) the closure lists of every (unit, angle step) still to be
// made, (3) the lists put into the units' memos and the builds still needed
// listed, (4) those builds, each writing only its own entry's finding, (5)
// the passing entries gathered per chunk of units in the search's order. The
// memo must hold every unit.
struct ListItem {
    int unit = 0, a7 = 0;
};
struct BuildItem {
    int unit = 0, a7 = 0;
    std::uint32_t x = 0;  // the entry's place in the unit's list
};

void judge_in_stages(rt::WorkerPool& pool, std::vector<std::unique_ptr<WalkProbe>>& probes,
                     const StepInputs& in, UnitMemo* memo, int u0, int u1, SugarRecord* sugars,
                     float sugar_bond, float sugar_angle, std::uint8_t* settled, bool afresh,
                     std::vector<std::uint8_t>& reached, std::vector<std::uint8_t>& fresh,
                     std::vector<std::vector<Passing>>& found, long long& grown_total) {
    const int units = u1 - u0;
    const int per = std::max(1, units / (8 * pool.size()));
    const int chunks = (units + per - 1) / per;
    const auto U = [](int u) { return static_cast<std::size_t>(u); };
    auto M = [&](int u) -> UnitMemo& { return memo[u - u0]; };
    std::vector<long long> grown(U(chunks), 0);
    if (fresh.size() < U(units)) fresh.resize(U(units));
    std::vector<std::vector<ListItem>> lists(U(chunks));
    std::vector<std::vector<BuildItem>> builds(U(chunks));
    std::vector<std::vector<Passing>> mine(U(chunks));
    // Stage (3) of a unit: its fresh lists into its memo, its builds whose
    // verdict at this clash distance is unknown listed.
    std::vector<ListItem> items;
    std::vector<std::vector<EntryMemo>> listed;
    auto list_builds = [&](int u, int c) {
        if (!(reached[U(u)] & kRingFits)) return;
        UnitMemo& m = M(u);
        if (fresh[U(u - u0)]) {
            const long long before = static_cast<long long>(WalkMemo::held(m));
            auto at = std::lower_bound(items.begin(), items.end(), u,
                                       [](const ListItem& x, int v) { return x.unit < v; });
            std::size_t total = 0;
            for (auto i = at; i != items.end() && i->unit == u; ++i)
                total += listed[U(static_cast<int>(i - items.begin()))].size();
            std::vector<EntryMemo> entries;
            entries.reserve(total);
            std::vector<std::uint32_t> start(U(in.N7) + 1, 0);
            for (int a7 = 1; a7 <= in.N7; ++a7) {
                if (at != items.end() && at->unit == u && at->a7 == a7) {
                    auto& l = listed[U(static_cast<int>(at - items.begin()))];
                    entries.insert(entries.end(), l.begin(), l.end());
                    std::vector<EntryMemo>().swap(l);
                    ++at;
                }
                start[U(a7)] = static_cast<std::uint32_t>(entries.size());
            }
            m.entries.swap(entries);
            m.start.swap(start);
            grown[U(c)] += static_cast<long long>(WalkMemo::held(m)) - before;
        }
        std::uint8_t r = reached[U(u)];
        for (int a7 = 1; a7 <= in.N7; ++a7) {
            if (!m.c3[a7 - 1]) continue;
            for (std::uint32_t x = m.start[U(a7 - 1)]; x < m.start[U(a7)]; ++x) {
                const EntryMemo& em = m.entries[x];
                r |= kClosureScored;
                if (!(em.score <= in.bb_limit)) continue;
                r |= kBuilt;
                if (known_verdict(em, in.D) < 0) builds[U(c)].push_back({u, a7, x});
            }
        }
        reached[U(u)] = r;
    };
    // Stage (5) of a chunk: its passing entries in the search's order.
    auto gather = [&](int c) {
        std::vector<BuildItem>().swap(builds[U(c)]);
        const int last = u0 + std::min(units, (c + 1) * per);
        for (int u = u0 + c * per; u < last; ++u) {
            if (!(reached[U(u)] & kBuilt)) continue;
            const UnitMemo& m = M(u);
            const float sugar = m.sugar_score;
            for (int a7 = 1; a7 <= in.N7; ++a7) {
                if (!m.c3[a7 - 1]) continue;
                for (std::uint32_t x = m.start[U(a7 - 1)]; x < m.start[U(a7)]; ++x) {
                    const EntryMemo& em = m.entries[x];
                    if (em.score <= in.bb_limit && known_verdict(em, in.D) == 1)
                        mine[U(c)].push_back({u, a7, em.e, em.score + sugar, sugar});
                }
            }
        }
    };
    // A chunk goes on to the next stage at once where the stage between has
    // nothing of its own: without fresh lists to stage (3), without builds
    // to stage (5). Most passes then take one or two runs of the pool.
    std::vector<std::uint8_t> listed_done(U(chunks), 0), gathered(U(chunks), 0);
    auto on_to_gather = [&](int c) {
        if (!builds[U(c)].empty()) return;
        gather(c);
        gathered[U(c)] = 1;
    };
    // (1) The sugars and C3' tests.
    pool.run(chunks, [&](int c, int worker) {
        geometry::Frame& g = probes[U(worker)]->frame;
        float kept[4][3];
        float t12 = 0.0f;
        int anchor = 0;
        const int first = u0 + c * per;
        const int last = u0 + std::min(units, (c + 1) * per);
        for (int u = first; u < last; ++u) {
            if (afresh) M(u) = UnitMemo{};
            fresh[U(u - u0)] = 0;
            if (settled && settled[u]) {
                reached[U(u)] = static_cast<std::uint8_t>(settled[u] - 1);
                continue;
            }
            const int a = u / in.pairs + 1;
            if (a != anchor) {
                anchor = a;
                nucleotide_before(g, in, a, kept, t12);
            }
            UnitMemo& m = M(u);
            SugarRecord* rec = sugars ? &sugars[u] : nullptr;
            if (rec && rec->sugar != UnitMemo::kUnknown) {
                // Found in a pass before, at the windows the records hold.
                m.sugar = rec->sugar;
                m.sugar_bond = sugar_bond;
                m.sugar_angle = sugar_angle;
                m.sugar_score = rec->score;
                if (rec->c3_known) {
                    m.c3.resize(U(in.N7));
                    for (int a7 = 1; a7 <= in.N7; ++a7)
                        m.c3[U(a7 - 1)] = (rec->c3 >> (a7 - 1)) & 1u;
                }
            }
            const long long before = static_cast<long long>(WalkMemo::held(m));
            const std::uint8_t r = judge_sugar(g, in, u, kept, t12, m);
            reached[U(u)] = r;
            if (settled && (m.sugar == UnitMemo::kNoC1 || m.sugar == UnitMemo::kNoC4))
                settled[u] = static_cast<std::uint8_t>(r + 1);
            if (rec) {
                rec->sugar = m.sugar;
                rec->score = m.sugar_score;
                rec->c3_known = !m.c3.empty();
                rec->c3 = 0;
                for (int a7 = 1; a7 <= in.N7 && rec->c3_known; ++a7)
                    if (m.c3[U(a7 - 1)]) rec->c3 |= std::uint64_t{1} << (a7 - 1);
            }
            if ((r & kRingFits) && !lists_stand(in, m)) {
                fresh[U(u - u0)] = 1;
                for (int a7 = 1; a7 <= in.N7; ++a7)
                    if (m.c3[a7 - 1]) lists[U(c)].push_back({u, a7});
            }
            grown[U(c)] += static_cast<long long>(WalkMemo::held(m)) - before;
        }
        if (!lists[U(c)].empty()) return;
        for (int u = first; u < last; ++u) list_builds(u, c);
        listed_done[U(c)] = 1;
        on_to_gather(c);
    });
    // (2) The closure lists.
    for (auto& l : lists) {
        items.insert(items.end(), l.begin(), l.end());
        std::vector<ListItem>().swap(l);
    }
    const int nitems = static_cast<int>(items.size());
    listed.resize(U(nitems));
    if (nitems > 0) {
        const int iper = std::max(1, nitems / (8 * pool.size()));
        pool.run((nitems + iper - 1) / iper, [&](int c, int worker) {
            WalkProbe& w = *probes[U(worker)];
            const int last = std::min(nitems, (c + 1) * iper);
            for (int i = c * iper; i < last; ++i) {
                const ListItem& it = items[U(i)];
                closure_list(w, in, it.unit, it.a7, M(it.unit), listed[U(i)]);
            }
        });
    }
    // (3) The lists into the memos; the builds whose verdict at this clash
    // distance is unknown.
    std::vector<int> todo;
    for (int c = 0; c < chunks; ++c)
        if (!listed_done[U(c)]) todo.push_back(c);
    pool.run(static_cast<int>(todo.size()), [&](int k, int) {
        const int c = todo[U(k)];
        const int last = u0 + std::min(units, (c + 1) * per);
        for (int u = u0 + c * per; u < last; ++u) list_builds(u, c);
        on_to_gather(c);
    });
    std::vector<ListItem>().swap(items);
    std::vector<std::vector<EntryMemo>>().swap(listed);
    // (4) The builds, read from the chunks' lists where they stand: piece k
    // takes the builds k * bper .. of the chunks' lists one after another.
    std::vector<std::size_t> bstart(U(chunks) + 1, 0);
    for (int c = 0; c < chunks; ++c) bstart[U(c) + 1] = bstart[U(c)] + builds[U(c)].size();
    const std::size_t nbuilds = bstart[U(chunks)];
    if (nbuilds > 0) {
        const std::size_t bper =
            std::max<std::size_t>(1, nbuilds / (8 * static_cast<std::size_t>(pool.size())));
        pool.run(static_cast<int>((nbuilds + bper - 1) / bper), [&](int k, int worker) {
            geometry::Frame& g = probes[U(worker)]->frame;
            std::size_t i = static_cast<std::size_t>(k) * bper;
            const std::size_t last = std::min(nbuilds, i + bper);
            std::size_t c = static_cast<std::size_t>(
                std::upper_bound(bstart.begin(), bstart.end(), i) - bstart.begin() - 1);
            for (; i < last; ++i) {
                while (i >= bstart[c + 1]) ++c;
                const BuildItem& b = builds[c][i - bstart[c]];
                entry_builds_clear(g, in, b.unit, b.unit / in.pairs + 1, b.a7,
                                   M(b.unit).entries[b.x]);
            }
        });
    }
    // (5) The passing entries of the chunks that built.
    todo.clear();
    for (int c = 0; c < chunks; ++c)
        if (!gathered[U(c)]) todo.push_back(c);
    pool.run(static_cast<int>(todo.size()), [&](int k, int) { gather(todo[U(k)]); });
    for (auto& l : mine) found.push_back(std::move(l));
    for (const long long g : grown) grown_total += g;
}

}  // namespace

bool TractPhase::search_on_workers(SearchPoint& p, int& n) {
    nucleotide::ModellingState& s = s_;
    geometry::Frame& f = s.frame;
    auto& bb = s.bb;
    auto& so = s.sol;
    rt::WorkerPool& pool = rt::WorkerPool::shared();
    if (!tract_walk_paths().on_workers) return false;
    const int N5 = bb.N5, N6 = bb.N6, N7 = bb.N7;
    if (p.b > last_ || pool.size() < 2 || N5 < 1 || N6 < 1 || N7 < 1 || prevset_ < 1) return false;
    const int pairs = N5 * N6;
    const long long total = static_cast<long long>(pairs) * prevset_;
    if (total < 2 || total > 2000000000LL) return false;
    if (!p.o3_on_sugar || !cells_.covers(s, bb.CLD) || f.capacity() < kRows) return false;

    // The rows as the builds place them: the nucleotide's template rows at
    // 13..21 after BBIDNA, every row of 5..21 hanging on earlier ones only.
    std::vector<geometry::FrameRow> saved(kRows + 1);
    for (int i = 1; i <= kRows; ++i) saved[i] = f.row(i);
    float saved_xyz[4][3];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) saved_xyz[i][c] = f.xyz(i + 1, c + 1);
    nucleotide::BBIDNA(s);
    bool usable = true;
    for (int i = 5; i <= 21; ++i) {
        const int at[3] = {f.FRMAT1(i), f.FRMAT2(i), f.FRMAT3(i)};
        for (const int r : at)
            if (r < 1 || r >= i) usable = false;
    }
    std::vector<std::unique_ptr<WalkProbe>>* probes = nullptr;
    StepInputs in;
    if (usable) {
        probes = &walk_probes(f.settings, pool.size());
        for (auto& w : *probes) {
            geometry::Frame& g = w->frame;
            (void)g.xyz(kRows, 3);
            for (int i = 1; i <= kRows; ++i) {
                g.set_row(i, f.row(i));
                for (int c = 1; c <= 3; ++c) g.xyz(i, c) = f.xyz(i, c);
            }
        }
        // Positions 1..4 of b - 1 and b, the C1' of b + 1 and its glycosidic
        // point (GTGLYN's position 3 of b + 1).
        auto anchors = [&](int r, int c1, float x[4][3]) {
            nucleotide::GTBSAT(s, r);
            nucleotide::MKC1A4(s, c1);
            for (int i = 0; i < 4; ++i)
                for (int c = 0; c < 3; ++c) x[i][c] = f.xyz(i + 1, c + 1);
        };
        anchors(p.b - 1, p.c1_prev, in.prev);
        anchors(p.b, p.c1_cur, in.cur);
        // (The strand's last base has none after it.)
        if (p.b < last_) {
            nucleotide::GTBSAT(s, p.b + 1);
            for (int c = 0; c < 3; ++c) {
                in.glyc[c] = f.xyz(3, c + 1);
                in.c1_next[c] = s.atoms.STRXYZ(p.c1_next, c + 1);
            }
        }
        // The torsions of every entry of the previous-base set.
        in.anchor_tor.resize(8 * static_cast<std::size_t>(prevset_));
        for (int i = 1; i <= prevset_; ++i) {
            anchor_torsions(i);
            for (int k = 0; k < 8; ++k)
                in.anchor_tor[8 * static_cast<std::size_t>(i - 1) + k] = f.FRMTOR(5 + k);
        }
    }
    for (int i = 1; i <= kRows; ++i) f.set_row(i, saved[i]);
    for (int i = 0; i < 4; ++i) f.set_xyz(i + 1, saved_xyz[i][0], saved_xyz[i][1], saved_xyz[i][2]);
    if (!usable) return false;

    prepare_closure_index(s);
    in.s = &s;
    in.cells = &cells_;
    in.codes = nucleotide::backbone_codes(s);
    in.pairs = pairs;
    in.N6 = N6;
    in.N7 = N7;
    in.step5 = static_cast<float>(bb.GRDSTP(1));
    in.step6 = static_cast<float>(bb.GRDSTP(2));
    in.step7 = static_cast<float>(bb.GRDSTP(3));
    in.sug_bond = bb.TOLSUG(3);
    in.sug_angle = bb.TOLSUG(4);
    in.sug_limit = bb.TOLSUG(5);
    in.bb_bond = bb.TOLBB(3);
    in.bb_angle = bb.TOLBB(4);
    in.bb_limit = bb.TOLBB(5);
    in.D = bb.CLD;
    in.near = bb.FLCLSH;
    in.molecules = bb.FLMOL == 1;

    TractWalkPaths& paths = tract_walk_paths();
    const int units = static_cast<int>(total);
    if (p.b == last_) {
        // The strand's last base: a unit gives one candidate, on its first angle
        // step that passes the C3' test, so its sugar and C3' tests are all there is
        // to judge. The workers judge every unit; the candidates are appended in the
        // search's order, but for the last one, which the units searched again on the
        // frame (the last to reach each point, and the last unit) append themselves:
        // of those, only the last unit to pass gets as far.
        ++paths.counts.last_base_searches;
        const int per = std::max(1, units / (8 * pool.size()));
        const int chunks = (units + per - 1) / per;
        std::vector<std::uint8_t> reached(static_cast<std::size_t>(units), 0);
        std::vector<std::vector<Passing>> found(static_cast<std::size_t>(chunks));
        pool.run(chunks, [&](int c, int worker) {
            geometry::Frame& g = (*probes)[static_cast<std::size_t>(worker)]->frame;
            float kept[4][3];
            float t12 = 0.0f;
            int anchor = 0;
            const int last = std::min(units, (c + 1) * per);
            for (int u = c * per; u < last; ++u) {
                const int a = u / in.pairs + 1;
                if (a != anchor) {
                    anchor = a;
                    nucleotide_before(g, in, a, kept, t12);
                }
                UnitMemo m;
                const std::uint8_t r = judge_sugar(g, in, u, kept, t12, m);
                reached[static_cast<std::size_t>(u)] = r;
                if (!(r & kLibrary)) continue;
                int a7 = 1;
                while (!m.c3[static_cast<std::size_t>(a7 - 1)]) ++a7;
                found[static_cast<std::size_t>(c)].push_back(
                    {u, a7, 0, m.sugar_score, m.sugar_score});
            }
        });
        int last_of[kReachedKinds];
        const std::vector<int> again = units_again(reached, units, last_of);
        const int last_passing = last_of[3];  // the last to reach kLibrary
        for (int i = 1; i <= prevset_; ++i) so.CNDUSE(i) = 0;
        for (const auto& list : found) {
            for (const Passing& x : list) {
                if (x.unit == last_passing) continue;
                const int anchor = x.unit / in.pairs + 1;
                so.CNDUSE(anchor) = 1;
                ++n;
                if (n > nucleotide::kMaxCandidates) rt::bounds_error();
                so.CNDLNK(n) = first_after_ && !given_anchors_ ? j0_ : anchor;
                so.CNDSCR(n) = x.sugar;
                so.CURSUG(n) = x.unit % in.pairs + 1;
                so.CURV2(n) = x.a7;
                so.CURBB(n) = 0;
                so.CNDSC2(n) = x.sugar;
            }
        }
        search_listed_units(p, again, n);
        return true;
    }
    // The findings of the step's passes before, kept while the base and the
    // previous-base set stay (a memo dropped for its size stays dropped).
    if (!walk_memo_) walk_memo_ = std::make_shared<WalkMemo>();
    WalkMemo& memo = *walk_memo_;
    if (memo.b != p.b || memo.anchor_tor != in.anchor_tor) {
        memo.b = p.b;
        memo.anchor_tor = in.anchor_tor;
        memo.dropped = static_cast<std::size_t>(units) * sizeof(UnitMemo) > paths.memo_bytes;
        // The step before's units emptied in the block they had; a dropped
        // step gives the block back (its slices take blocks of their size).
        if (memo.dropped)
            memo.units.release(pool);
        else
            memo.units.ready(pool, static_cast<std::size_t>(units), true);
        memo.bytes = static_cast<std::size_t>(units) * sizeof(UnitMemo);
        memo.per_unit = 0;
        memo.sugars.release(pool);
        memo.has_sugars = false;
        memo.has_settled = static_cast<std::size_t>(units) <= paths.memo_bytes;
        if (memo.has_settled)
            memo.settled.ready(pool, static_cast<std::size_t>(units), true);
        else
            memo.settled.release(pool);
    }
    std::uint8_t* settled = memo.has_settled ? memo.settled.data() : nullptr;

    std::vector<std::uint8_t>& reached = memo.reached;
    if (reached.size() < static_cast<std::size_t>(units))
        reached.resize(static_cast<std::size_t>(units));
    std::vector<std::vector<Passing>> found;
    const bool kept = !memo.dropped;
    // Without the step's memo, the findings of the units searched again on
    // the frame (below), kept from the slices they were judged in.
    std::map<int, UnitMemo> slice_memos;
    if (kept) {
        ++paths.counts.kept_searches;
        long long grown = 0;
        judge_in_stages(pool, *probes, in, memo.units.data(), 0, units, nullptr, 0.0f, 0.0f,
                        settled, false, reached, memo.fresh, found, grown);
        memo.bytes += static_cast<std::size_t>(grown);
    } else {
        // Judged afresh, in slices of units whose findings stay within half
        // the bound (sized from what a unit held so far): a pass makes its
        // fresh lists beside them.
        ++paths.counts.dropped_searches;
        // The units' sugar verdicts and C3' tests are kept when they fit.
        if (!memo.has_sugars && N7 <= 64 &&
            static_cast<std::size_t>(units) * sizeof(SugarRecord) <= paths.memo_bytes) {
            memo.sugars.ready(pool, static_cast<std::size_t>(units), true);
            memo.has_sugars = true;
        }
        SugarRecord* sugars = memo.has_sugars ? memo.sugars.data() : nullptr;
        if (sugars) ++paths.counts.sugars_kept;
        UnitBlock& slice = memo.units;
        std::size_t per_unit = std::max(memo.per_unit, sizeof(UnitMemo));
        const int least = 8 * pool.size();
        int ref[kReachedKinds + 1];
        for (int& r : ref) r = -1;
        for (int u0 = 0; u0 < units;) {
            const std::size_t fit = paths.memo_bytes / (2 * per_unit);
            const int count = static_cast<int>(std::max<std::size_t>(
                static_cast<std::size_t>(least),
                std::min<std::size_t>(static_cast<std::size_t>(units - u0), fit)));
            const int u1 = std::min(units, u0 + count);
            ++paths.counts.slices;
            // Stage (1) empties each unit of the slice it takes up.
            slice.ready(pool, static_cast<std::size_t>(u1 - u0), false);
            long long grown = 0;
            judge_in_stages(pool, *probes, in, slice.data(), u0, u1, sugars, memo.sugar_bond,
                            memo.sugar_angle, settled, true, reached, memo.fresh, found, grown);
            const std::size_t bytes = static_cast<std::size_t>(u1 - u0) * sizeof(UnitMemo) +
                                      static_cast<std::size_t>(grown);
            per_unit = std::max(per_unit, bytes / static_cast<std::size_t>(u1 - u0) + 1);
            last_reaching(reached, u0, u1, ref);
            ref[kReachedKinds] = u1 - 1;
            for (const int r : ref)
                if (r >= u0 && !slice_memos.count(r))
                    slice_memos[r] = std::move(slice[static_cast<std::size_t>(r - u0)]);
            for (auto it = slice_memos.begin(); it != slice_memos.end();)
                it = std::find(std::begin(ref), std::end(ref), it->first) == std::end(ref)
                         ? slice_memos.erase(it)
                         : std::next(it);
            u0 = u1;
        }
        memo.sugar_bond = in.sug_bond;
        memo.sugar_angle = in.sug_angle;
    }
    auto memo_of = [&](int u) -> const UnitMemo& {
        return kept ? memo.units[static_cast<std::size_t>(u)] : slice_memos.at(u);
    };

    // The units to search again on the frame: of every point that some unit
    // reached, the last unit to reach it, and the last unit. Each point's
    // unit leaves in the frame what the search in full leaves there (a unit
    // that gets further also gets past every point before).
    int last_of[kReachedKinds];
    const std::vector<int> again = units_again(reached, units, last_of);
    // The last unit that builds is the first of them (a unit that builds
    // reaches every point before).
    const int builder = last_of[5];
    for (int i = 1; i <= prevset_; ++i) so.CNDUSE(i) = 0;
    // While the list is full, the slot of its first largest score stays the
    // same until an entry takes it: most entries are dropped against it.
    int largest = 0;
    auto keep = [&](const Passing& x) {
        const int anchor = x.unit / pairs + 1;
        int slot = 0;
        if (p.uncapped || n != bb.NKEEP || bb.NKEEP < 1) {
            slot = tract_keep_slot(so, n, bb.NKEEP, x.score, p.uncapped);
        } else {
            if (largest == 0) {
                largest = 1;
                for (int k = 2; k <= bb.NKEEP; ++k)
                    if (so.CNDSCR(k) > so.CNDSCR(largest)) largest = k;
            }
            if (!(x.score > so.CNDSCR(largest))) {
                slot = largest;
                largest = 0;
            }
        }
        if (slot == 0) return;
        so.CNDUSE(anchor) = 1;
        so.CNDLNK(slot) = first_after_ && !given_anchors_ ? j0_ : anchor;
        so.CURSUG(slot) = x.unit % pairs + 1;
        so.CURV2(slot) = x.a7;
        so.CURBB(slot) = x.e;
        so.CNDSCR(slot) = x.score;
        so.CNDSC2(slot) = x.sugar;
    };

    // With every verdict known, only the search's last build is made on the
    // frame: every build sets again everything an earlier one leaves there
    // (positions 4..39, T7..T21, the next slot's code). The passing entries
    // go through the keep rule in the search's order, but for that last
    // build, which the frame keeps when it stands clear.
    int last_a7 = 0, last_e = 0;
    if (builder >= 0) {
        const UnitMemo& m = memo_of(builder);
        for (int a7 = 1; a7 <= N7; ++a7) {
            if (!m.c3[a7 - 1]) continue;
            for (std::uint32_t x = m.start[a7 - 1]; x < m.start[a7]; ++x) {
                if (m.entries[x].score <= in.bb_limit) {
                    last_a7 = a7;
                    last_e = m.entries[x].e;
                }
            }
        }
    }
    for (const auto& list : found)
        for (const Passing& x : list)
            if (!(x.unit == builder && x.a7 == last_a7 && x.e == last_e)) keep(x);
    std::vector<std::vector<Passing>>().swap(found);
    // On a grid point and angle step the units searched again test only the
    // entries that leave anything the later ones do not set again: the last
    // that passes the closure windows (TOLBB(6)), the search's last build and
    // the library's last entry (row 7 and position 7); every other build is
    // taken as rejected, its entry kept above when it passed.
    replay_lists_ = [&](const SearchPoint& q, int a7, std::vector<int>& entries) {
        const int u = (q.anchor - 1) * pairs + q.pair - 1;
        const UnitMemo& m = memo_of(u);
        entries.clear();
        if (u == builder && a7 == last_a7) entries.push_back(last_e);
        if (m.start[a7] > m.start[a7 - 1]) {
            const int e = m.entries[m.start[a7] - 1].e;
            if (entries.empty() || entries.back() != e) entries.push_back(e);
        }
        const int nlib = s.lib.NLIBT;
        if (nlib >= 1 && (entries.empty() || entries.back() != nlib)) entries.push_back(nlib);
        return true;
    };
    replay_verdict_ = [&, builder, last_a7, last_e](const SearchPoint& q, int a7, int e) {
        const int u = (q.anchor - 1) * pairs + q.pair - 1;
        return u == builder && a7 == last_a7 && e == last_e ? -1 : 0;
    };
    try {
        search_listed_units(p, again, n);
    } catch (...) {
        replay_lists_ = nullptr;
        replay_verdict_ = nullptr;
        throw;
    }
    replay_lists_ = nullptr;
    replay_verdict_ = nullptr;
    // A memo that outgrew its bound is dropped now that the search is done.
    if (kept && memo.bytes > paths.memo_bytes) {
        ++paths.counts.outgrown;
        memo.dropped = true;
        memo.per_unit = memo.bytes / static_cast<std::size_t>(units);
        memo.units.release(pool);
    }
    return true;
}

TractWalkPaths& tract_walk_paths() {
    static TractWalkPaths paths;
    return paths;
}

}  // namespace modelling
