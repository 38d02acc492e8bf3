// The working parts of the backbone search, shared by its two files: the
// search of a residue step (backbone_search.cpp) and the judging of its hits
// ahead on the workers' frames (judged_hits.cpp).
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/backbone/backbone_search.h"
#include "modelling/data_in.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/state.h"
#include "runtime/table.h"

namespace modelling::backbone_search_parts {

using nucleotide::ModellingState;

constexpr float kDegToRad = 0.017453292f;  // the kernel's conversion
constexpr int kMaxPairs = 1296;

// The placement of frame position 7 (the library point) against positions 6, 5
// and 4 depends on the library entry only through its bond length, bond angle and
// torsion: everything else is fixed by the torsion pair. Per torsion pair the
// search keeps the coordinates of C2' and C3' and the local axes of the
// placement, computed exactly as the kernel's COORD computes them, so that a
// closure test costs one multiply-add per coordinate and one distance.
struct ClosureBases {
    float x5[kMaxPairs][3];
    float x6[kMaxPairs][3];
    float u2[kMaxPairs][3];
    float m[kMaxPairs][3];
    float n[kMaxPairs][3];
    bool ready[kMaxPairs];
    // The C1' of the next residue in the placement's local axes (-u2, m, n)
    // from C3', for the library's point index; `indexed` is false when the axes
    // are too far from orthonormal for the index's margin (a degenerate frame),
    // and the pair then scans the whole library.
    float w[kMaxPairs][3];
    float g[kMaxPairs][3];  // the glycosidic point of the closure angle, alike
    bool indexed[kMaxPairs];
};

// The rounding room of the point index beyond the screen's window: the index's
// points and the target in local axes differ from the search's float points by
// far less than this.
constexpr float kIndexMargin = 0.05f;
// Largest deviation of the local axes from orthonormal that the margin covers.
constexpr float kAxesSlack = 1.0E-4f;
// Memory of a search (BackboneSearchPaths gives the bounds). The hit lists
// and memos kept from one pass to the next (8 bytes a hit each) stay within
// kept_bytes in all: a step whose lists would take them beyond is visited and
// judged again in the next pass. A judged step whose hits reach slice_hits is
// taken in slices of its pairs of about that many hits, each visited and
// judged in turn, and nothing of it is kept.

inline std::uint64_t hit_key(int e, int j) {
    return (static_cast<std::uint64_t>(e) << 32) | static_cast<std::uint32_t>(j);
}

// The allocator of the search's long lists: a list grown by resize leaves its
// new elements as they are (for trivial types), so that the workers that fill
// them are the first to touch their pages, and nothing fills them twice.
template <class T>
struct Unfilled : std::allocator<T> {
    using value_type = T;
    Unfilled() = default;
    template <class U>
    Unfilled(const Unfilled<U>&) noexcept {}
    template <class U>
    struct rebind {
        using other = Unfilled<U>;
    };
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

// A list of hit keys. A step's list is in one of two orders: key order (by
// entry, then pair: the order of the search in full) or pair order (by pair,
// then entry: the order the workers judge in); see BackboneSearch::step_pairs_.
using HitList = std::vector<std::uint64_t, Unfilled<std::uint64_t>>;

// Sorts hit keys ascending (long lists of a step's pairs by their digits).
template <class List>
void sort_hits(List& hits);

// The hits of one pair gathered by entry: a pair's visit marks its entries
// (each entry at most once) and takes them as hit keys in ascending order,
// in place of sorting the keys it would push in cell order. A bit per entry,
// and a bit per word of those that tells which words hold marks: a take reads
// only those. The marks are clear again after each take.
class EntryMarks {
  public:
    void mark(int e) {
        const std::size_t w = static_cast<std::size_t>(e) >> 6, s = w >> 6;
        if (w >= words_.size()) {
            words_.resize(w + 1, 0);
            summary_.resize(s + 1, 0);
        }
        words_[w] |= std::uint64_t{1} << (e & 63);
        summary_[s] |= std::uint64_t{1} << (w & 63);
        ++count_;
        if (s < low_) low_ = s;
        if (s + 1 > high_) high_ = s + 1;
    }
    // Appends hit_key(e, j) of the marked entries e in ascending order (marked
    // once each).
    template <class List>
    void take(int j, List& hits) {
        const std::size_t at = hits.size();
        hits.resize(at + count_);
        std::uint64_t* out = hits.data() + at;
        for (std::size_t s = low_; s < high_; ++s) {
            std::uint64_t m = summary_[s];
            summary_[s] = 0;
            while (m != 0) {
                const std::size_t w = (s << 6) + static_cast<std::size_t>(__builtin_ctzll(m));
                m &= m - 1;
                std::uint64_t b = words_[w];
                words_[w] = 0;
                while (b != 0) {
                    const int e = static_cast<int>(w << 6) + __builtin_ctzll(b);
                    b &= b - 1;
                    *out++ = hit_key(e, j);
                }
            }
        }
        low_ = ~std::size_t{0};
        high_ = 0;
        count_ = 0;
    }

  private:
    std::vector<std::uint64_t> words_, summary_;
    std::size_t low_ = ~std::size_t{0}, high_ = 0;  // the summary words marked: [low_, high_)
    std::size_t count_ = 0;                         // the entries marked
};

// A candidate whose build stopped short: its key in the step's order and its
// code, for completing the build when no later build replaced it.
// A candidate judged by a worker is owed with its closure as well (`closed`
// false): the frame never saw it.
struct Debt {
    bool owed = false;
    std::uint64_t key = 0;
    int slot = 0, a = 0, e = 0;
    bool closed = true;
    int j = 0;
};

// What the closure and the build of one (entry, pair) of an angle step
// decided, judged ahead by a worker on a frame of its own.
struct Verdict {
    enum Kind : std::uint8_t {
        kUnscreened,  // missed the screen: no effect at all
        kWindow,      // passed the screen, missed the bond or angle window
        kScored,      // scored above the limit
        kClashes,     // closes; its build clashes (flag 1)
        kBuilds,      // closes and builds without a clash: the search takes it up
    };
    Kind kind = kUnscreened;
    int flag = 0;  // kBuilds: the build's flag (0, or 2 for one contact)
    float score = 0.0f;
};

// What the link tests of one build of a strand's second residue left in the
// frame's 5'-terminal rows: whether one of its sugar entries got as far as
// the first residue's 5'-terminal atoms, and for the last that did the
// torsions of rows 22 and 23 and the torsion the rows 24 and 26 hang on.
struct FiveRows {
    bool reached = false;
    float t22 = 0.0f, t23 = 0.0f, tau = 0.0f;
};

// Positions 7..21 of a build, x, y, z each.
constexpr int kBuiltFloats = 15 * 3;

// What the search needs of a chunk of judged hits: the builds without a
// clash (hit key, flag, closure score and positions 7..21), and the latest hit (by key)
// that passed the screen, that was scored (with its score) and whose build
// clashes; 0 for none (keys start at entry 1). Each chunk on cache lines of its own: the workers
// write theirs side by side.
struct alignas(64) JudgedChunk {
    std::vector<std::uint64_t> built_hit;
    std::vector<int> built_flag;
    std::vector<float> built_score;
    std::vector<float> built_rows;
    // The step's builds together: where each one's rows are (in the chunks'
    // rows, or in rows kept apart), in place of a copy.
    std::vector<const float*> built_at;
    // The link tests made with the builds: per build where its sugar
    // entries' clashes start in link_clash, and whether one entry passed.
    std::vector<std::uint32_t> link_at;
    std::vector<std::uint8_t> link_clash, link_found;
    std::vector<FiveRows> link_five;  // per build, on a strand's second residue
    std::vector<int> link_choice;     // per build, its chosen link (see probe_choice)
    std::uint64_t screened = 0, scored = 0, clashes = 0;
    float score = 0.0f;
    // A judging that compacts the step's lists: the chunk's scored hits (and
    // memos) left at the front of its range, and the latest hit that missed
    // the bond or angle window.
    std::size_t kept = 0;
    std::uint64_t window = 0;
    void clear() {
        built_hit.clear();
        built_flag.clear();
        built_score.clear();
        built_rows.clear();
        built_at.clear();
        link_at.clear();
        link_clash.clear();
        link_found.clear();
        link_five.clear();
        link_choice.clear();
        screened = scored = clashes = 0;
        kept = 0;
        window = 0;
    }
};

// The backbone rows 7..12 of the last candidate built on each torsion pair:
// per row its inputs to COORD (references, bond, angle, torsion and the
// coordinates of the three reference positions as they stood), the position it
// was placed at, and its clash class against the structure at the clash
// distance it was tested with. COORD places a position from these inputs
// alone, so a row whose inputs repeat bit for bit takes the kept position,
// and its clash class with it.
class BackboneRows {
  public:
    static constexpr int kFirst = 6, kLast = 12;  // 6 holds the sugar's C3'

    struct Row {
        bool filled = false;
        int at[3];
        float v[3];
        float ref[9];
        float out[3];
        float tested_at = -1.0f;  // clash distance of `clash`; negative: none
        int clash = 0;            // the flag one CLBASE call on the position alone gives
    };

    Row* rows(int pair) {
        if (static_cast<std::size_t>(pair) >= kept_.size()) kept_.resize(pair + 1);
        return kept_[pair].row;
    }

  private:
    struct Rows {
        Row row[kLast - kFirst + 1];
    };
    std::vector<Rows> kept_;
};

// A worker's memory of the rows 6..21 of the last build on one torsion pair.
// A row's inputs to COORD are its fixed references, bond and angle, its
// torsion and the positions of its references; positions 1..6 do not change
// on the pair. The local axes depend on the references' positions alone, so
// they stand while no reference among rows 7..21 was placed again; with the
// torsion as well the kept position stands, and its clash class with it.
struct ProbeRow {
    float tor = 0.0f;
    float out[3] = {0.0f, 0.0f, 0.0f};
    geometry::Frame::Axes axes{};
    float tested_at = -1.0f;  // clash distance of `clash`; negative: none
    int clash = 0;
    float witness = 0.0f;  // clash 1: the distance of the contact
};

struct PairRows {
    unsigned search = 0;  // the search the rows belong to
    // Bit i: row i's axes stand for its references as they are kept, and its
    // position for its axes and kept torsion.
    std::uint32_t standing = 0;
    bool ready = false;  // t5, t6 and anchors hold the pair's
    float t5 = 0.0f, t6 = 0.0f;
    float anchors[6][3] = {};  // positions 1..6: the base, C1' and the pair's C2', C3'
    // The pair's last build ended on the kept clash of a row: every build of
    // angle step v whose code lies in lo..hi has that row's torsions and
    // those of the rows before it, all standing, and ends on the same clash
    // at clash distance d.
    struct KeptClash {
        bool set = false;
        float d = 0.0f;
        int v = 0, lo = 0, hi = 0;
        float witness = 0.0f;
        int witness_limit = 0;
    } kept_clash;
    ProbeRow row[16];  // rows 6..21
};
// A worker's frame and its memory of the rows of every torsion pair. The
// workers' probes serve one search after another (a search clears a pair's
// rows when it first meets the pair). On cache lines of its own, as the
// workers write theirs side by side.
struct alignas(64) Probe {
    explicit Probe(const geometry::KernelSettings& k)
        : frame(k), pairs_block(sizeof(PairRows) * (kMaxPairs + 1)) {}
    geometry::Frame frame;
    // The cosines and sines of the rows' bond angles and torsions met so
    // far, by row and the torsion (the rows' torsions take few values, on
    // whole degrees): most placements find theirs here. A whole torsion in
    // kWholeLow..kWholeLow + kWholeSpan - 1 has its own slot among the row's
    // first kWholeSlots such torsions; any other, one by a hash of its bits.
    struct KeptTurns {
        bool kept = false;
        std::uint32_t ba = 0, tor = 0;
        geometry::Frame::Turns turns{};
    };
    // A digit row's turns by the bits of its bond angle (low half) and
    // torsion (high half); all ones, a NaN torsion no code gives, for none.
    struct DigitTurns {
        std::uint64_t key = ~std::uint64_t{0};
        geometry::Frame::Turns turns{};
    };
    static constexpr int kTurnSlots = 64;
    KeptTurns kept_turns[22][kTurnSlots];
    static constexpr int kWholeLow = -360, kWholeSpan = 1080, kWholeSlots = 64;
    std::uint8_t whole_slot[22][kWholeSpan] = {};  // 0 none, else the slot + 1
    std::uint8_t whole_count[22] = {};
    KeptTurns whole_turns[22][kWholeSlots];
    const geometry::Frame::Turns& turns(int i, float ba, float tor) {
        const auto b = std::bit_cast<std::uint32_t>(ba), t = std::bit_cast<std::uint32_t>(tor);
        KeptTurns* slot = nullptr;
        if (tor >= static_cast<float>(kWholeLow) &&
            tor < static_cast<float>(kWholeLow + kWholeSpan)) {
            const int whole = static_cast<int>(tor);
            if (static_cast<float>(whole) == tor) {
                std::uint8_t& n = whole_slot[i][whole - kWholeLow];
                if (n == 0 && whole_count[i] < kWholeSlots) n = ++whole_count[i];
                if (n != 0) slot = &whole_turns[i][n - 1];
            }
        }
        KeptTurns& k = slot ? *slot : kept_turns[i][(t * 0x9E3779B1u) >> 26];
        if (!(k.kept && k.ba == b && k.tor == t)) {
            k.turns = geometry::Frame::row_turns(ba, tor);
            k.ba = b;
            k.tor = t;
            k.kept = true;
        }
        return k.turns;
    }
    // The same for a row whose torsion follows from one digit of the code
    // (rows 8..12 and the hydrogens and phosphate oxygens that hang on them):
    // a slot by the digit, so that a placement finds its turns without
    // looking at the torsion's value.
    static constexpr int kDigitSlots = 64;
    DigitTurns digit_turns[22][kDigitSlots];
    const geometry::Frame::Turns& digit_row_turns(int i, int digit, float ba, float tor) {
        const std::uint64_t key = std::uint64_t{std::bit_cast<std::uint32_t>(ba)} |
                                  std::uint64_t{std::bit_cast<std::uint32_t>(tor)} << 32;
        DigitTurns& k = digit_turns[i][static_cast<unsigned>(digit) % kDigitSlots];
        if (k.key != key) {
            k.turns = geometry::Frame::row_turns(ba, tor);
            k.key = key;
        }
        return k.turns;
    }
    // Zero pages until a pair is met: all zero is a pair of no search.
    rt::LazyZeroBlock pairs_block;
    // A pair's rows are written whole when the search first meets the pair,
    // before anything reads them: a page first read is the shared zero page,
    // and its copy on the first write then stops every thread of the process.
    PairRows& pair(int k) {
        PairRows& r = static_cast<PairRows*>(pairs_block.data())[k];
        if (met[static_cast<std::size_t>(k)] != search) {
            r = PairRows{};
            r.search = search;
            met[static_cast<std::size_t>(k)] = search;
        }
        return r;
    }
    std::vector<unsigned> met =
        std::vector<unsigned>(kMaxPairs + 1, 0);  // by pair: its last search
    unsigned search = 0;
    std::vector<std::uint64_t> hits, aside;
    bool dropped = false;
    // The contact that made the last build's flag 1, when one contact did.
    float witness = 0.0f;
    int witness_limit = 0;       // 0 none, else a WitnessLimit
    long kept_clash_builds = 0;  // the search's builds the pair's last clash decided
};

// The limits a contact of a build is measured against.
enum WitnessLimit { kNoWitness = 0, kOrdinaryLimit, kShortLimit, kInternalLimit };

// The limit of that kind at clash distance D, as the clash tests compute it.
inline float witness_limit_at(int kind, float D) {
    return kind == kOrdinaryLimit ? D + 0.3f : kind == kShortLimit ? D - 0.2f : D;
}

// What an earlier pass with the same entry lists found of one hit: the
// screen and the closure score do not depend on the pass; a build verdict
// holds for the clash distance it was made at, and a clash with a witness
// also at any smaller clash distance above 1.499 that its limit still exceeds.
// After the first judged pass a step keeps only its scored hits (the others
// decide nothing but the last screened hit, which the step keeps apart).
// HitMemo{} is a hit not judged yet (every field zero); a memo list made by
// resize is left unfilled (the type is trivial) until the workers set it.
struct HitMemo {
    enum Kind : std::uint8_t { kNone, kUnscreened, kWindow, kScored };
    float score;
    // The witness rounded up to 1/4096 A: below a limit it still proves the
    // contact, and when the rounding hides one the hit is built again.
    std::uint16_t witness;
    std::uint8_t built;  // the clash distance of the build (1-based), 0 none
    std::uint8_t kind : 2;
    std::uint8_t clashes : 1;
    std::uint8_t witness_limit : 2;  // a WitnessLimit

    static constexpr double kWitnessUnit = 4096.0;
    // The rounding up of w * 4096 (exact in float: a power of two) where it
    // falls in 0..65535, that is for a product above -1 and at most 65535; a
    // witness outside (or NaN) is not kept.
    void keep_witness(float w, int limit) {
        const float x = w * static_cast<float>(kWitnessUnit);
        if (limit == kNoWitness || !(x > -1.0f && x <= 65535.0f)) {
            witness_limit = kNoWitness;
            return;
        }
        int q = static_cast<int>(x);
        if (static_cast<float>(q) < x) ++q;
        witness = static_cast<std::uint16_t>(q);
        witness_limit = static_cast<std::uint8_t>(limit);
    }
    float witness_above() const {
        return static_cast<float>(witness) / static_cast<float>(kWitnessUnit);
    }
};
static_assert(sizeof(HitMemo) == 8, "kept for every hit");
static_assert(std::is_trivial_v<HitMemo>, "left unfilled until judged");
static_assert(HitMemo::kNone == 0 && kNoWitness == 0, "HitMemo{} is a hit not judged");
using MemoList = std::vector<HitMemo, Unfilled<HitMemo>>;
static_assert(std::is_trivially_copyable_v<PairRows>, "kept in zero pages");

// The probes of the process's workers, made on first use.
std::vector<std::unique_ptr<Probe>>& worker_probes(const geometry::KernelSettings& k);

// Row 7 of a library entry, as GTLIB7 sets it and COORD converts it: the bond
// length and the cosines and sines of the bond angle and of the torsion.
struct EntryRow {
    float bl = 0.0f, cbeta = 0.0f, sbeta = 0.0f, ct = 0.0f, st = 0.0f;
};

// The closure base of one torsion pair and the C1' as lanes 0..2 of vectors
// (lane 3 zero), for the screen of many entries on the pair: the point's three
// coordinates at once, each lane the same float operations in the same order
// as screened_point's coordinate.
struct PairScreen {
    __m128 x6, u2, m, n, c1;
    float far2, near2;
};

inline __m128 lanes3(const float* v) {
    return _mm_set_ps(0.0f, v[2], v[1], v[0]);
}

// The library point of w on the pair (x7, four floats, lane 3 zero) and
// whether it passes the screen (squared distance to the C1' within
// [near2, far2]), as screened_point decides it.
[[gnu::always_inline]] inline bool screen_lanes(const PairScreen& q, const EntryRow& w,
                                                float x7[4]) {
    const __m128 cb = _mm_set1_ps(-w.cbeta);
    const __m128 sc = _mm_set1_ps(w.sbeta * w.ct);
    const __m128 ss = _mm_set1_ps(w.sbeta * w.st);
    __m128 t = _mm_add_ps(_mm_mul_ps(cb, q.u2), _mm_mul_ps(sc, q.m));
    t = _mm_add_ps(t, _mm_mul_ps(ss, q.n));
    const __m128 x = _mm_add_ps(q.x6, _mm_mul_ps(_mm_set1_ps(w.bl), t));
    _mm_storeu_ps(x7, x);
    const __m128 d = _mm_sub_ps(x, q.c1);
    const __m128 dd = _mm_mul_ps(d, d);
    // (dx dx + dy dy) + dz dz
    const __m128 s01 = _mm_add_ss(dd, _mm_shuffle_ps(dd, dd, _MM_SHUFFLE(1, 1, 1, 1)));
    const float d2 = _mm_cvtss_f32(_mm_add_ss(s01, _mm_movehl_ps(dd, dd)));
    return !(d2 > q.far2 || d2 < q.near2);
}

// How far one (entry, pair) of an angle step got in the closure test.
enum class Closure {
    kUnscreened,  // its point missed the widened window: it only wrote position 7
    kOpen,        // tested and rejected
    kCloses,      // accepted: TOLBB(6) holds its closure score
};

// The working state of one backbone search of residue r = P - 1: the closure
// bases of the torsion pairs, the structure's atoms in cells, the per-step
// entry lists of the library index, and the angle step being searched.
class BackboneSearch {
  public:
    BackboneSearch(ModellingState& s, JobFiles& job, int P);
    ~BackboneSearch();
    BackboneSearch(const BackboneSearch&) = delete;
    BackboneSearch& operator=(const BackboneSearch&) = delete;
    // The passes of the search, relaxing the tolerances and the clash distance
    // while fewer than MINBB candidates survive.
    void run();

  private:
    void check_tables();
    void place_closure_bases();
    void pass(bool lists_kept);
    void begin_step(int a);

    EntryRow entry_row(int e) const;
    [[gnu::always_inline]] bool screened_point(int j, const EntryRow& w, float x7[3]) const;
    PairScreen pair_screen(int j) const;
    // The hot path of every hit: kept inline in the entry loops.
    [[gnu::always_inline]] Closure closure(int e, int j, const EntryRow& w);
    int full_build(int k, int e);
    bool link_test(int k, int& flag);
    void build_previous_kept(int i);
    bool previous_complete(int i) const;
    bool judge_links();
    bool links_with_builds();
    bool probe_links(geometry::Frame& f, int k, int flag, std::uint8_t* clash,
                     FiveRows& five) const;
    void five_rows_of(std::size_t b);
    int probe_choice(geometry::Frame& f, int k, int e, const std::uint8_t* clash) const;
    bool judged_link(int k, std::size_t b);
    bool five_end_test(int& flag);
    bool probe_five_end(geometry::Frame& f, int& flag) const;
    int choose_link(int k, int e, float bbscore);
    void keep(int k, int e, int mstar, float bbscore);
    [[gnu::always_inline]] bool candidate(int e, int j, const EntryRow& w);

    void scan_library();
    void scan_index(bool lists_kept);
    static constexpr std::size_t kNoBound = ~std::size_t{0};
    int visit_step(bool want_hits, std::vector<std::uint64_t>& put, bool all, std::uint64_t above,
                   int from, std::size_t bound, bool& dropped);
    void to_pair_order();
    void count_visit(std::size_t pair_hits, std::size_t visit_hits, std::size_t bound);
    void visit_pair(int j, bool want_hits, bool by_entry, HitList& hits,
                    std::vector<std::uint64_t>& put, bool all, std::uint64_t above,
                    bool& dropped) const;

    // Judging the step's hits ahead on worker frames.
    void prepare_probes();
    void judge(HitList& hits, bool links, bool compact);
    void compact_lists(int chunks);
    [[gnu::always_inline]] inline void judge_hit(Probe& p, std::uint64_t h, HitMemo& m, Verdict& v,
                                                 const PairScreen& q) const;
    void prepare_rows(bool usable);
    int probe_build(Probe& p, int k, int e) const;
    bool built_candidate(int e, int j, const EntryRow& w, int flag, const float* rows,
                         std::size_t b, bool links_judged);
    void judged_candidate(int e, int j, float bbscore, std::size_t b);
    void scan_judged(HitList& hits, std::uint64_t& last_screened);
    void scan_sliced(int next, bool& dropped, std::uint64_t& last_screened);
    void take_up(std::uint64_t& last_screened);
    void keep_within_budget();
    void restore_closure(int e, int j);
    void closed_frame(int e, int k);
    void place_screened(std::uint64_t h);
    void settle_debt(std::uint64_t last_screened);
    bool place_last_aside(std::vector<std::uint64_t> keys, std::uint64_t last_screened);

    ModellingState& s_;
    JobFiles& job_;
    geometry::Frame& f_;
    nucleotide::Solutions& so_;
    nucleotide::ResidueLoop& rl_;
    nucleotide::BackboneSettings& bb_;
    const int P_, r_, natseq_, N5_, N6_, N7_, nlib_;
    const bool linked_, second_, flmol_;
    const int c1p_;  // the C1' of residue P
    BackboneSearchPaths& paths_;
    const std::size_t aside_kept_;
    const std::int16_t* libbl_ = nullptr;
    const std::int16_t* libba_ = nullptr;
    const std::int16_t* libto_ = nullptr;
    bool standard_refs_ = false;
    float xc1_[3];
    ClosureBases cb_;
    // Per angle step the entries to test (hits) and those put aside, with the
    // tolerances they were made for. A step's hits are in pair order when
    // step_pairs_ holds where each pair's hits start (cnt_ + 1 places; a
    // judged pass makes and keeps them so), else in key order (a pass in
    // full; a judged pass puts them in pair order first).
    std::vector<HitList> step_hits_;
    std::vector<std::vector<std::uint64_t>> step_aside_;
    std::vector<std::vector<std::uint32_t>> step_pairs_;
    std::vector<char> aside_dropped_;
    std::vector<char> step_kept_;  // per angle step: its lists serve the next pass
    std::uint64_t current_key_ = 0;
    std::uint64_t last_real_ = 0;  // the last hit of the step the frame saw built
    Debt debt_;
    // Worker frames (one per worker of the pool) and the verdicts of the step's
    // hits; probing_ while the pass's hits are judged ahead.
    std::vector<std::unique_ptr<Probe>>* probes_ = nullptr;
    // The latest hit left out of a compacting judging for missing a window,
    // for window_key_ once the step's builds are taken up.
    std::uint64_t judged_window_ = 0;
    // Per pair of the step, what its visit found (hits, by entry when the
    // step's list is made in pair order; put-aside entries); kept from a
    // bounded visit that went beyond its bound for the next visit of the step.
    struct alignas(64) PairVisit {  // on cache lines of its own: workers fill neighbours
        HitList hits;
        std::vector<std::uint64_t> aside;
        bool dropped = false;
        bool done = false;
    };
    std::vector<PairVisit> pair_visits_;
    // The search's visits so far: pairs visited and the hits they gave.
    std::size_t visited_pairs_ = 0, visited_hits_ = 0;
    std::vector<std::size_t> chunk_start_;  // the judging's chunks in pair order
    // The chunks' builds: where each chunk's start among them, the chunk of
    // each, and their places in key order.
    std::vector<std::size_t> build_first_;
    std::vector<int> build_chunk_;
    std::vector<std::uint64_t> build_order_;
    std::vector<MemoList> memo_;             // per angle step, by place in the step's pair order
    std::vector<char> compacted_;            // per angle step: only scored hits left
    std::vector<std::uint64_t> window_key_;  // per angle step: the last hit left out
    // The clash distances of the search's passes; the pass's is number d_number_.
    std::vector<float> clash_distances_;
    // By build number, whether a witness kept at that clash distance may
    // prove a clash at the pass's (as judge_hit tests it).
    std::vector<char> witness_holds_;
    std::uint8_t d_number_ = 0;
    int passes_ = 0;  // the search's passes begun
    std::vector<JudgedChunk> chunks_;
    JudgedChunk step_;    // the chunks together
    JudgedChunk slices_;  // a step judged in slices: the slices' builds together
    bool probes_ready_ = false, probing_ = false;
    // Positions 5..21 of the nucleotide before on each of its solutions, as
    // the link test built them first (kept_previous_ tells which).
    bool previous_kept_ = false;
    // The link tests of a step's builds judged on the workers: per build the
    // clash of each sugar entry of its cell (1 clashes) and whether one passed.
    bool links_ahead_ = false;
    // The step's link tests were made with its builds (judge with links).
    bool links_with_builds_ = false;
    // The strand's first residue: the 5'-end tests of the builds made on the
    // workers with them (their frames hold the 5'-terminal rows at 22..29),
    // and those of the step being taken up.
    bool five_ends_ahead_ = false;
    bool five_ends_with_builds_ = false;
    float previous_c1_[3] = {0.0f, 0.0f, 0.0f};
    float own_c1_[3] = {0.0f, 0.0f, 0.0f};  // the C1' of r, position 4 of the builds
    std::vector<std::uint8_t> link_clash_, link_found_;
    std::vector<FiveRows> link_five_;
    std::vector<int> link_choice_;
    // Pairs met by judge_links (by stamp) and their sugar entries' count.
    std::vector<unsigned> pair_met_;
    std::vector<std::size_t> pair_entries_;
    unsigned pair_stamp_ = 0;
    // The strand's second residue: its link tests on the workers, with the
    // base anchors of the residue before (positions 1..3 of its link tests).
    bool second_links_ = false;
    float previous_anchors_[9] = {};
    std::vector<std::size_t> link_at_;
    std::vector<float> previous_rows_;
    std::vector<char> kept_previous_;
    float glyc_[3] = {0.0f, 0.0f, 0.0f};
    int refs_[22][3] = {};  // the references of rows 7..21
    // By row of 7..21, the rows whose references include it (bit per row),
    // and where in a pair's kept rows each reference's position stands (in
    // bytes from the start of its PairRows).
    std::uint32_t dependents_[22] = {};
    std::uint32_t ref_at_[22][3] = {};
    // By row of 7..21, an earlier row of the same references (its axes are
    // the row's), else one whose bonded and angle references are the row's
    // angle and torsion references (its u2 is the row's u1); 0 none.
    int same_axes_[22] = {}, u1_from_[22] = {};
    bool untested_last_ = false;  // rows 12 and 13 made after the tested rows
    nucleotide::BackboneCodes codes_{};
    BackboneRows backbone_rows_;
    // The structure's atoms stay where they are through the search.
    nucleotide::BaseCells base_cells_;

    // The angle step being searched: its pair list, torsion offset and the
    // closure window of the pass, widened by a margin so that the
    // squared-distance screen never rejects a point the test accepts.
    int a_ = 0, cnt_ = 0;
    const int* pairs_ = nullptr;
    float DT_ = 0.0f, lo_ = 0.0f, far2_ = 0.0f, near2_ = 0.0f, far_reach_ = 0.0f;

    // The cosines and sines of row 7's bond angles and torsions, by their
    // value in tenths: the library's entries share few values, and each is
    // the same float expression whatever entry carries it. The torsions' per
    // angle step, for the step's offset (kept for the thread's later
    // searches); no tables (values spread too far) leave entry_row to compute
    // them.
    void prepare_entry_tables();
    int ba_low_ = 0, to_low_ = 0, to_count_ = 0;
    std::vector<float> ba_cs_;
    const float* to_cs_step_ = nullptr;
};

inline EntryRow BackboneSearch::entry_row(int e) const {
    EntryRow w;
    w.bl = static_cast<float>(libbl_[e]) / 10.0f;
    if (to_cs_step_) {
        const float* b = &ba_cs_[2 * static_cast<std::size_t>(libba_[e] - ba_low_)];
        const float* t = to_cs_step_ + 2 * static_cast<std::size_t>(libto_[e] - to_low_);
        w.cbeta = b[0];
        w.sbeta = b[1];
        w.ct = t[0];
        w.st = t[1];
        return w;
    }
    const float beta = (static_cast<float>(libba_[e]) / 10.0f) * kDegToRad;
    const float tor = (static_cast<float>(libto_[e]) / 10.0f + DT_) * kDegToRad;
    w.cbeta = std::cos(beta);
    w.sbeta = std::sin(beta);
    w.ct = std::cos(tor);
    w.st = std::sin(tor);
    return w;
}

inline PairScreen BackboneSearch::pair_screen(int j) const {
    const int k = pairs_[j];
    return PairScreen{lanes3(cb_.x6[k - 1]),
                      lanes3(cb_.u2[k - 1]),
                      lanes3(cb_.m[k - 1]),
                      lanes3(cb_.n[k - 1]),
                      lanes3(xc1_),
                      far2_,
                      near2_};
}

// The library point of an entry on pair j and whether it passes the screen:
// most points miss the C1' by far, and a squared distance outside the widened
// window spares the full test.
inline bool BackboneSearch::screened_point(int j, const EntryRow& w, float x7[3]) const {
    const int k = pairs_[j];
    const float* x6 = cb_.x6[k - 1];
    const float* u2 = cb_.u2[k - 1];
    const float* mm = cb_.m[k - 1];
    const float* nn = cb_.n[k - 1];
    // x6 + bl (-cbeta u2 + sbeta ct m + sbeta st n), each coordinate's
    // operations in that order.
    const float cb = -w.cbeta, sc = w.sbeta * w.ct, ss = w.sbeta * w.st;
    x7[0] = x6[0] + w.bl * (cb * u2[0] + sc * mm[0] + ss * nn[0]);
    x7[1] = x6[1] + w.bl * (cb * u2[1] + sc * mm[1] + ss * nn[1]);
    x7[2] = x6[2] + w.bl * (cb * u2[2] + sc * mm[2] + ss * nn[2]);
    const float dx = x7[0] - xc1_[0], dy = x7[1] - xc1_[1], dz = x7[2] - xc1_[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    return !(d2 > far2_ || d2 < near2_);
}

}  // namespace modelling::backbone_search_parts
