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
// torsions, row 7, the last sugar and closure scores, the link of the next
// candidate slot) is overwritten by any later unit that gets as far. The units
// from the first of the last ones that got to each of these points to the end
// of the search are therefore searched on the frame once more: the frame then
// ends as the search in full leaves it.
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

// The nucleotide on code (a7, e) and the one before it rebuilt on its
// anchor, as builds_clear tests them; true when both stand clear.
bool unit_builds_clear(geometry::Frame& f, const StepInputs& in, int anchor, int a7, int e) {
    const float D = in.D;
    nucleotide::template_row7(f);
    nucleotide::grid_torsions(in.codes, a7, e, f);
    f.COORD(7, 12);
    nucleotide::hydrogen_torsions(f);
    f.COORD(13, 21);
    for (int i = 4; i <= 21; ++i)
        for (int c = 1; c <= 3; ++c) f.xyz(i + 18, c) = f.xyz(i, c);
    int flag = 0;
    for (int i = 24; i <= 39 && flag != 1; ++i) {
        if (i == 30 || i == 31) continue;
        const float p[3] = {f.xyz(i, 1), f.xyz(i, 2), f.xyz(i, 3)};
        nucleotide::clash_point(*in.cells, p, i == 32 || i == 33, flag, D);
    }
    if (flag == 1) return false;
    const float* x = &f.xyz(1, 1);
    nucleotide::CLBBIN(x, flag, D);
    if (flag == 1) return false;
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
// library_entries run it; its passing entries appended to `out`. Returns how
// far it got. The frame holds the unit's nucleotide before (positions 9..12
// in `kept`, T12 in t12).
std::uint8_t judge_unit(WalkProbe& w, const StepInputs& in, int unit, int anchor,
                        const float kept[4][3], float t12) {
    geometry::Frame& f = w.frame;
    const nucleotide::ModellingState& s = *in.s;
    const int q = unit % in.pairs;
    const int a5 = q / in.N6 + 1, a6 = q % in.N6 + 1;
    const float t5 = static_cast<float>(a5 - 1) * in.step5;
    const float t6 = static_cast<float>(a6 - 1) * in.step6;
    std::uint8_t reached = 0;
    auto sugar_on_anchor = [&] {
        for (int i = 0; i < 4; ++i) f.set_xyz(9 + i, kept[i][0], kept[i][1], kept[i][2]);
        f.FRMTOR(5) = t5;
        f.FRMTOR(6) = t6;
        set_positions(f, in.cur, 4);
    };
    sugar_on_anchor();
    if (!nucleotide::c1_chirality_fits(f, 1)) return reached;
    reached |= kC1Fits;
    f.COORD(5, 6);
    f.FRMTOR(12) = t12;
    if (!nucleotide::c4_chirality_fits(f, 1)) return reached;
    float sugar = 0.0f;
    if (!nucleotide::sugar_ring_score(f, in.sug_bond, in.sug_angle, sugar)) return reached;
    reached |= kRingScored;
    if (!(sugar <= in.sug_limit)) return reached;
    reached |= kRingFits;
    bool moved = false;
    for (int a7 = 1; a7 <= in.N7; ++a7) {
        if (moved) {
            sugar_on_anchor();
            f.COORD(5, 6);
            f.FRMTOR(12) = t12;
            moved = false;
        }
        const float t7 = static_cast<float>(a7 - 1) * in.step7;
        f.FRMTOR(7) = t7;
        if (!nucleotide::c3_chirality_fits(f, 1)) continue;
        reached |= kLibrary;
        const float offset = t7 - 180.0f;
        place_sugar(f, in, t5, t6);
        const bool listed = closure_entries_on(s, f, in.c1_next, in.glyc, offset, w.entries);
        const int count = listed ? static_cast<int>(w.entries.size()) : s.lib.NLIBT;
        bool in_place = true;
        for (int x = 0; x < count; ++x) {
            const int e = listed ? w.entries[x] : x + 1;
            if (!in_place) {
                place_sugar(f, in, t5, t6);
                in_place = true;
            }
            f.FRMBL(7) = static_cast<float>(s.lib.LIBBL7(e)) / 10.0f;
            f.FRMBA(7) = static_cast<float>(s.lib.LIBBA7(e)) / 10.0f;
            f.FRMTOR(7) = static_cast<float>(s.lib.LIBTO7(e)) / 10.0f + offset;
            f.COORD(7, 7);
            const float x7[3] = {f.xyz(7, 1), f.xyz(7, 2), f.xyz(7, 3)};
            float score = 0.0f;
            if (!nucleotide::closure_score(x7, in.c1_next, in.glyc, in.bb_bond, in.bb_angle, score))
                continue;
            reached |= kClosureScored;
            if (!(score <= in.bb_limit)) continue;
            reached |= kBuilt;
            moved = true;
            in_place = false;
            if (!unit_builds_clear(f, in, anchor, a7, e)) continue;
            w.passing.push_back({unit, a7, e, score + sugar, sugar});
        }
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
    struct Row {
        int at[3];
        float bl, ba, tor;
    };
    std::vector<Row> saved(kRows + 1);
    for (int i = 1; i <= kRows; ++i)
        saved[i] = {{f.FRMAT1(i), f.FRMAT2(i), f.FRMAT3(i)}, f.FRMBL(i), f.FRMBA(i), f.FRMTOR(i)};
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
                g.FRMAT1(i) = f.FRMAT1(i);
                g.FRMAT2(i) = f.FRMAT2(i);
                g.FRMAT3(i) = f.FRMAT3(i);
                g.FRMBL(i) = f.FRMBL(i);
                g.FRMBA(i) = f.FRMBA(i);
                g.FRMTOR(i) = f.FRMTOR(i);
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
    for (int i = 1; i <= kRows; ++i) {
        f.FRMAT1(i) = saved[i].at[0];
        f.FRMAT2(i) = saved[i].at[1];
        f.FRMAT3(i) = saved[i].at[2];
        f.FRMBL(i) = saved[i].bl;
        f.FRMBA(i) = saved[i].ba;
        f.FRMTOR(i) = saved[i].tor;
    }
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
    const int per = std::max(1, units / (8 * pool.size()));
    const int chunks = (units + per - 1) / per;
    std::vector<std::uint8_t> reached(static_cast<std::size_t>(units), 0);
    std::vector<std::vector<Passing>> found(static_cast<std::size_t>(chunks));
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
            reached[static_cast<std::size_t>(u)] = judge_unit(w, in, u, a, kept, t12);
        }
        found[static_cast<std::size_t>(c)] = w.passing;
    });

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
    search_listed_units(p, again, n);
    return true;
}

}  // namespace modelling
