// The search of a walk step judged on the workers' frames.
//
// A unit of the search (an entry of the previous-base set with one sugar grid
// point of the base) decides its passing library entries from its own inputs
// alone: the nucleotide before built on the entry, the sugar on the grid
// point, the library rows, the tolerances and the clash distance. The workers
// judge the units on frames of their own with the same placements and tests;
// the search then takes up their passing entries in its own order through the
// keep rule, which is all that depends on the order.
//
// What a unit leaves in the frame and the acceptance records (positions,
// torsions, row 7, the last sugar and closure scores, the code of the next
// candidate slot) is overwritten by any later unit that gets as far. The last
// unit to get to each of these points, and the last unit, are therefore
// searched on the frame once more (taking the workers' verdicts for every
// build but the search's last): the frame then ends as the search in full
// leaves it.
//
// The passes of one walk step (a base and its previous-base set, searched
// again after every relaxation) differ only in tolerances and clash distance:
// what each unit found is kept across them, within a bound on its size.
#include <algorithm>
#include <cstdint>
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
    kC1Fits = 1,     // C2', C3' placed and T12 set
    kRingScored = 2,  // TOLSUG(6)
    kRingFits = 4,    // T7 of the angle steps
    kLibrary = 8,     // the sugar placed again, row 7 and position 7 of the entries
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

}  // namespace

// The units' findings of the passes of one walk step (a base and its
// previous-base set, by the entries' torsions), with a bound on their size.
struct WalkMemo {
    static constexpr std::size_t kBound = std::size_t{32} << 20;  // bytes
    int b = 0;
    std::vector<float> anchor_tor;
    std::vector<UnitMemo> units;
    bool dropped = false;  // outgrew its bound: the step's passes judge afresh
    std::size_t bytes = 0;  // the units and what they hold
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
    std::vector<Passing> passing;
    // Padding keeps the workers' probes off each other's cache lines.
    char pad[64] = {};
};

std::vector<std::unique_ptr<WalkProbe>>& walk_probes(const geometry::KernelSettings& k, int n) {
    static std::vector<std::unique_ptr<WalkProbe>> probes;
    while (probes.size() < static_cast<std::size_t>(n)) probes.push_back(std::make_unique<WalkProbe>(k));
    return probes;
}

// What the workers read of a step, set once before they start.
struct StepInputs {
    const nucleotide::ModellingState* s = nullptr;
    const nucleotide::BaseCells* cells = nullptr;
    nucleotide::BackboneCodes codes{};
    float prev[4][3], cur[4][3];  // positions 1..4 for b - 1 and for b
    float c1_next[3], glyc[3];    // the C1' of b + 1 and its glycosidic point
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

// One unit on a worker frame, as the search's sugar_closes, angle_steps and
// library_entries run it; its passing entries appended to the probe's list.
// Returns how far it got. The frame holds the unit's nucleotide before (positions 9..12
// in `kept`, T12 in t12).
//
// What the unit found in the passes before at the same base and on the same
// previous-base set stands in `m`: its sugar (at the sugar windows it was
// tested with), the C3' test of every angle step (no tolerance), the entries
// that pass the closure windows with their scores (at the backbone windows),
// and each entry's build verdict by clash distance: a build clear of every
// limit at D is clear at any smaller D (every limit shrinks with D), and one
// that clashes at D clashes at any larger D.
std::uint8_t judge_unit(WalkProbe& w, const StepInputs& in, int unit, int anchor,
                        const float kept[4][3], float t12, UnitMemo& m) {
    geometry::Frame& f = w.frame;
    const nucleotide::ModellingState& s = *in.s;
    const int q = unit % in.pairs;
    const int a5 = q / in.N6 + 1, a6 = q % in.N6 + 1;
    const float t5 = static_cast<float>(a5 - 1) * in.step5;
    const float t6 = static_cast<float>(a6 - 1) * in.step6;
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
    if (!(m.sugar != UnitMemo::kUnknown && m.sugar_bond == in.sug_bond &&
          m.sugar_angle == in.sug_angle)) {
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
    }
    if (m.sugar == UnitMemo::kNoC1) return reached;
    reached |= kC1Fits;
    if (m.sugar != UnitMemo::kScored) return reached;
    reached |= kRingScored;
    const float sugar = m.sugar_score;
    if (!(sugar <= in.sug_limit)) return reached;
    reached |= kRingFits;
    // The C3' test of every angle step.
    if (m.c3.empty()) {
        if (!placed) sugar_on_anchor();
        m.c3.assign(static_cast<std::size_t>(in.N7), 0);
        for (int a7 = 1; a7 <= in.N7; ++a7) {
            f.FRMTOR(7) = static_cast<float>(a7 - 1) * in.step7;
            m.c3[a7 - 1] = nucleotide::c3_chirality_fits(f, 1) ? 1 : 0;
        }
    }
    const bool lists_known = m.closure_bond == in.bb_bond && m.closure_angle == in.bb_angle;
    if (!lists_known) {
        m.closure_bond = in.bb_bond;
        m.closure_angle = in.bb_angle;
    }
    std::vector<EntryMemo> fresh;
    std::vector<std::uint32_t> fresh_start;
    if (!lists_known) fresh_start.assign(static_cast<std::size_t>(in.N7) + 1, 0);
    for (int a7 = 1; a7 <= in.N7; ++a7) {
        if (!m.c3[a7 - 1]) {
            if (!lists_known) fresh_start[a7] = static_cast<std::uint32_t>(fresh.size());
            continue;
        }
        reached |= kLibrary;
        const float t7 = static_cast<float>(a7 - 1) * in.step7;
        const float offset = t7 - 180.0f;
        if (!lists_known) {
            // The entries that pass the closure windows, with their scores;
            // the build verdicts of an entry listed before carry over.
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
                if (!nucleotide::closure_score(x7, in.c1_next, in.glyc, in.bb_bond, in.bb_angle,
                                               score))
                    continue;
                EntryMemo em;
                em.e = e;
                em.score = score;
                while (old < old_end && m.entries[old].e < e) ++old;
                if (old < old_end && m.entries[old].e == e) {
                    em = m.entries[old];
                    em.score = score;
                }
                fresh.push_back(em);
            }
            fresh_start[a7] = static_cast<std::uint32_t>(fresh.size());
        }
        std::vector<EntryMemo>& list = lists_known ? m.entries : fresh;
        const std::size_t first = lists_known ? m.start[a7 - 1] : fresh_start[a7 - 1];
        const std::size_t last = lists_known ? m.start[a7] : fresh_start[a7];
        for (std::size_t x = first; x < last; ++x) {
            EntryMemo& em = list[x];
            reached |= kClosureScored;
            if (!(em.score <= in.bb_limit)) continue;
            reached |= kBuilt;
            bool clear;
            Witness known;
            known.kind = static_cast<Witness::Kind>(em.witness_kind);
            known.distance = em.witness;
            if (in.D <= em.clear_at) {
                clear = true;
            } else if (in.D >= em.clash_at || known.proves_clash_at(in.D)) {
                clear = false;
            } else {
                place_sugar(f, in, t5, t6);
                Witness found;
                clear = unit_builds_clear(f, in, anchor, a7, em.e, found);
                if (clear) {
                    em.clear_at = in.D;
                } else {
                    em.clash_at = in.D;
                    em.witness_kind = found.kind;
                    em.witness = found.distance;
                }
            }
            if (clear) w.passing.push_back({unit, a7, em.e, em.score + sugar, sugar});
        }
    }
    if (!lists_known) {
        m.entries.swap(fresh);
        m.start.swap(fresh_start);
    }
    return reached;
}

}  // namespace

bool TractPhase::search_on_workers(SearchPoint& p, int& n) {
    nucleotide::ModellingState& s = s_;
    geometry::Frame& f = s.frame;
    auto& bb = s.bb;
    auto& so = s.sol;
    rt::WorkerPool& pool = rt::WorkerPool::shared();
    const int N5 = bb.N5, N6 = bb.N6, N7 = bb.N7;
    if (p.b >= last_ || pool.size() < 2 || N5 < 1 || N6 < 1 || N7 < 1 || prevset_ < 1) return false;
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
        nucleotide::GTBSAT(s, p.b + 1);
        for (int c = 0; c < 3; ++c) {
            in.glyc[c] = f.xyz(3, c + 1);
            in.c1_next[c] = s.atoms.STRXYZ(p.c1_next, c + 1);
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

    // Units in chunks of consecutive numbers; a chunk's passing entries and
    // every unit's reach.
    const int units = static_cast<int>(total);
    // The findings of the step's passes before, kept while the base and the
    // previous-base set stay (a memo dropped for its size stays dropped).
    if (!walk_memo_) walk_memo_ = std::make_shared<WalkMemo>();
    WalkMemo& memo = *walk_memo_;
    if (memo.b != p.b || memo.anchor_tor != in.anchor_tor) {
        memo.b = p.b;
        memo.anchor_tor = in.anchor_tor;
        memo.dropped = static_cast<std::size_t>(units) * sizeof(UnitMemo) > WalkMemo::kBound;
        std::vector<UnitMemo>().swap(memo.units);
        if (!memo.dropped) memo.units.resize(static_cast<std::size_t>(units));
        memo.bytes = static_cast<std::size_t>(units) * sizeof(UnitMemo);
    }

    const int per = std::max(1, units / (8 * pool.size()));
    const int chunks = (units + per - 1) / per;
    std::vector<std::uint8_t> reached(static_cast<std::size_t>(units), 0);
    std::vector<std::vector<Passing>> found(static_cast<std::size_t>(chunks));
    std::vector<long long> grown(static_cast<std::size_t>(chunks), 0);
    pool.run(chunks, [&](int c, int worker) {
        WalkProbe& w = *(*probes)[worker];
        geometry::Frame& g = w.frame;
        w.passing.clear();
        float kept[4][3];
        float t12 = 0.0f;
        int anchor = 0;
        const int last = std::min(units, (c + 1) * per);
        for (int u = c * per; u < last; ++u) {
            const int a = u / pairs + 1;
            if (a != anchor) {
                // The nucleotide before on entry a, as build_on_anchor places it.
                anchor = a;
                set_positions(g, in.prev, 4);
                set_anchor_torsions(g, in, a);
                t12 = g.FRMTOR(12);
                nucleotide::template_row7(g);
                g.COORD(5, 12);
                for (int i = 0; i < 4; ++i)
                    for (int k = 0; k < 3; ++k) kept[i][k] = g.xyz(9 + i, k + 1);
            }
            UnitMemo fresh;
            UnitMemo& m = memo.dropped ? fresh : memo.units[static_cast<std::size_t>(u)];
            const long long before = static_cast<long long>(WalkMemo::held(m));
            reached[static_cast<std::size_t>(u)] = judge_unit(w, in, u, a, kept, t12, m);
            grown[static_cast<std::size_t>(c)] += static_cast<long long>(WalkMemo::held(m)) - before;
        }
        found[static_cast<std::size_t>(c)] = w.passing;
    });

    for (const long long g : grown) memo.bytes += static_cast<std::size_t>(g);
    if (!memo.dropped && memo.bytes > WalkMemo::kBound) {
        memo.dropped = true;
        std::vector<UnitMemo>().swap(memo.units);
    }

    // The units to search again on the frame: of every point that some unit
    // reached, the last unit to reach it, and the last unit. Each point's
    // unit leaves in the frame what the search in full leaves there (a unit
    // that gets further also gets past every point before), and the entry
    // builds before them leave what their own entry's build leaves.
    int last_of[kReachedKinds];
    for (int k = 0; k < kReachedKinds; ++k) last_of[k] = -1;
    for (int u = 0; u < units; ++u)
        for (int k = 0; k < kReachedKinds; ++k)
            if (reached[static_cast<std::size_t>(u)] & (1u << k)) last_of[k] = u;
    std::vector<int> again{units - 1};
    for (int k = 0; k < kReachedKinds; ++k)
        if (last_of[k] >= 0) again.push_back(last_of[k]);
    std::sort(again.begin(), again.end());
    again.erase(std::unique(again.begin(), again.end()), again.end());
    // No unit after the first of them builds: the passing entries of the
    // units before it go through the keep rule, the entries' CNDUSE as the
    // search sets them, and the first keeps its own on the frame.
    const int from = again.front();
    for (int i = 1; i <= prevset_; ++i) so.CNDUSE(i) = 0;
    for (const auto& list : found) {
        for (const Passing& x : list) {
            if (x.unit >= from) break;
            const int anchor = x.unit / pairs + 1;
            const int slot = tract_keep_slot(so, n, bb.NKEEP, x.score, p.uncapped);
            if (slot == 0) continue;
            so.CNDUSE(anchor) = 1;
            so.CNDLNK(slot) = first_after_ && !given_anchors_ ? j0_ : anchor;
            so.CURSUG(slot) = x.unit % pairs + 1;
            so.CURV2(slot) = x.a7;
            so.CURBB(slot) = x.e;
            so.CNDSCR(slot) = x.score;
            so.CNDSC2(slot) = x.sugar;
        }
    }
    if (!memo.dropped) {
        replay_lists_ = [&](const SearchPoint& q, int a7, std::vector<int>& entries) {
            const UnitMemo& m = memo.units[static_cast<std::size_t>((q.anchor - 1) * pairs + q.pair - 1)];
            entries.clear();
            for (std::uint32_t x = m.start[a7 - 1]; x < m.start[a7]; ++x)
                entries.push_back(m.entries[x].e);
            const int nlib = s.lib.NLIBT;
            if (nlib >= 1 && (entries.empty() || entries.back() != nlib)) entries.push_back(nlib);
            return true;
        };
    }
    if (!memo.dropped) {
        // The last unit that builds: its last build is the search's last.
        const int builder = last_of[5];
        int last_a7 = 0, last_e = 0;
        if (builder >= 0) {
            const UnitMemo& m = memo.units[static_cast<std::size_t>(builder)];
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
        replay_verdict_ = [&, builder, last_a7, last_e](const SearchPoint& q, int a7, int e) {
            const int u = (q.anchor - 1) * pairs + q.pair - 1;
            if (u == builder && a7 == last_a7 && e == last_e) return -1;
            const UnitMemo& m = memo.units[static_cast<std::size_t>(u)];
            const auto first = m.entries.begin() + m.start[a7 - 1];
            const auto last = m.entries.begin() + m.start[a7];
            const auto at = std::lower_bound(
                first, last, e, [](const EntryMemo& x, int v) { return x.e < v; });
            if (at != last && at->e == e) {
                const EntryMemo& em = *at;
                if (in.D <= em.clear_at) return 1;
                if (in.D >= em.clash_at) return 0;
                Witness w;
                w.kind = static_cast<Witness::Kind>(em.witness_kind);
                w.distance = em.witness;
                return w.proves_clash_at(in.D) ? 0 : -1;
            }
            return -1;
        };
    }
    try {
        search_listed_units(p, again, n);
    } catch (...) {
        replay_lists_ = nullptr;
        replay_verdict_ = nullptr;
        throw;
    }
    replay_lists_ = nullptr;
    replay_verdict_ = nullptr;
    return true;
}

}  // namespace modelling
