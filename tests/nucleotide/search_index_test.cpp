// The cell structures that let the searches skip far atoms and far library
// entries must find every pair the full scans find: the library's point index
// against a direct test of every entry, and the cell-based structure clash test
// against the full scan over the structure's atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "nucleotide/clashes.h"
#include "nucleotide/library_index.h"
#include "nucleotide/state.h"
#include "runtime/parallel.h"

namespace nucleotide {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The point of a library entry turned by `offset` radians, in local axes.
void entry_point(int bl, int ba, int to, double offset, double p[3]) {
    const double b = bl / 10.0, beta = ba / 10.0 * kDeg, tau = to / 10.0 * kDeg + offset;
    p[0] = b * std::cos(beta);
    p[1] = b * std::sin(beta) * std::cos(tau);
    p[2] = b * std::sin(beta) * std::sin(tau);
}

TEST(LibraryPointIndex, VisitsEveryEntryWithinTheRadiusOfTheTurnedTarget) {
    std::mt19937 rng(7);
    const int n = 20000;
    std::vector<std::int16_t> bl(n), ba(n), to(n);
    for (int e = 0; e < n; ++e) {
        // Bond 0 entries and negative values among the others.
        bl[e] = static_cast<std::int16_t>(e % 50 == 0 ? 0 : int(rng() % 100) - 5);
        ba[e] = static_cast<std::int16_t>(int(rng() % 2000) - 100);
        to[e] = static_cast<std::int16_t>(int(rng() % 4600) - 999);
    }
    LibraryIndex index;
    index.prepare(bl.data(), ba.data(), to.data(), n, 1);
    for (int q = 0; q < 300; ++q) {
        std::uniform_real_distribution<float> u(-9.0f, 9.0f);
        const float w[3] = {u(rng), u(rng), u(rng)};
        const float offset = static_cast<float>((rng() % 360) * kDeg - 3.14159);
        const float radius = 0.1f + static_cast<float>(rng() % 200) / 100.0f;
        std::set<int> visited;
        index.visit(w, offset, radius, [&](int first, int last) {
            for (int slot = first; slot < last; ++slot) visited.insert(index.entries()[slot]);
        });
        for (int e = 0; e < n; ++e) {
            double p[3];
            entry_point(bl[e], ba[e], to[e], offset, p);
            const double d =
                std::sqrt((p[0] - w[0]) * (p[0] - w[0]) + (p[1] - w[1]) * (p[1] - w[1]) +
                          (p[2] - w[2]) * (p[2] - w[2]));
            if (d <= radius) {
                EXPECT_TRUE(visited.count(e + 1)) << "query " << q << " entry " << e + 1;
            }
        }
        // The index narrows the scan: far entries are not all visited.
        EXPECT_LT(visited.size(), static_cast<std::size_t>(n)) << q;
    }
}

// n entries of bonds 3.0-6.9, angles and torsions over their whole ranges.
void shell_entries(std::mt19937& rng, int n, std::vector<std::int16_t>& bl,
                   std::vector<std::int16_t>& ba, std::vector<std::int16_t>& to) {
    bl.resize(n);
    ba.resize(n);
    to.resize(n);
    for (int e = 0; e < n; ++e) {
        bl[e] = static_cast<std::int16_t>(30 + int(rng() % 40));
        ba[e] = static_cast<std::int16_t>(rng() % 1800);
        to[e] = static_cast<std::int16_t>(rng() % 3600);
    }
}

// A random shell query about a target w with its bond partner g: the distance
// window about 1.42 and the angle window about 108.2 degrees.
struct ShellQuery {
    float w[3], g[3];
    float offset, atol, inner, outer;
};

ShellQuery random_shell_query(std::mt19937& rng) {
    ShellQuery q;
    std::uniform_real_distribution<float> u(-6.0f, 6.0f), v(-1.0f, 1.0f);
    for (float& x : q.w) x = u(rng);
    for (int k = 0; k < 3; ++k) q.g[k] = q.w[k] + 1.5f * v(rng);
    q.offset = static_cast<float>((rng() % 360) * kDeg);
    const float tol = 0.1f + static_cast<float>(rng() % 50) / 100.0f;
    q.atol = 5.0f + static_cast<float>(rng() % 60);
    q.inner = 1.42f - tol;
    q.outer = 1.42f + tol;
    return q;
}

// The shell visit passes on (near) every entry in the distance window whose
// angle at the target lies in the angle window, and puts aside (beside) only
// entries in the distance window that miss the angle window.
TEST(LibraryPointIndex, ShellVisitKeepsEveryEntryInBothWindows) {
    std::mt19937 rng(5);
    const int n = 60000;
    std::vector<std::int16_t> bl, ba, to;
    shell_entries(rng, n, bl, ba, to);
    LibraryIndex index;
    index.prepare(bl.data(), ba.data(), to.data(), n, 1);
    int kept = 0, aside = 0;
    for (int q = 0; q < 200; ++q) {
        const ShellQuery sq = random_shell_query(rng);
        const float* w = sq.w;
        const float* g = sq.g;
        const float offset = sq.offset, atol = sq.atol, inner = sq.inner, outer = sq.outer;
        std::set<int> near, beside;
        index.visit_shell(
            w, g, offset, inner, outer, 108.2f - atol, 108.2f + atol,
            [&](int e) { near.insert(e); }, [&](int e) { beside.insert(e); });
        for (int e = 0; e < n; ++e) {
            double p[3];
            entry_point(bl[e], ba[e], to[e], offset, p);
            double a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = p[k] - w[k];
                b[k] = g[k] - w[k];
            }
            const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
            const double angle =
                std::acos(
                    std::clamp((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb), -1.0, 1.0)) /
                kDeg;
            const bool in_shell = la > inner && la < outer;
            const bool in_angle = angle > 108.2 - atol && angle < 108.2 + atol;
            if (in_shell && in_angle) {
                EXPECT_TRUE(near.count(e + 1)) << "query " << q << " entry " << e + 1;
                ++kept;
            }
            if (beside.count(e + 1)) {
                EXPECT_FALSE(in_angle) << "query " << q << " entry " << e + 1 << " " << angle;
                EXPECT_FALSE(near.count(e + 1));
                ++aside;
            }
        }
    }
    EXPECT_GT(kept, 50);
    EXPECT_GT(aside, 50);
}

// A shell visit told that beside(e) of entries below some entry no longer
// matters calls near as the plain visit does (the same entries in the same
// order) and beside for the same entries from that entry on; below it only
// some of the plain visit's, and in all far fewer where every one may be left
// out.
TEST(LibraryPointIndex, ShellVisitFromAnEntryLeavesOutOnlyBesideEntriesBelowIt) {
    std::mt19937 rng(11);
    const int n = 60000;
    std::vector<std::int16_t> bl, ba, to;
    shell_entries(rng, n, bl, ba, to);
    LibraryIndex index;
    index.prepare(bl.data(), ba.data(), to.data(), n, 1);
    std::size_t plain_aside = 0, left_aside = 0;
    for (int q = 0; q < 200; ++q) {
        const ShellQuery sq = random_shell_query(rng);
        const float* w = sq.w;
        const float* g = sq.g;
        const float offset = sq.offset, atol = sq.atol, inner = sq.inner, outer = sq.outer;
        std::vector<int> near, beside;
        index.visit_shell(
            w, g, offset, inner, outer, 108.2f - atol, 108.2f + atol,
            [&](int e) { near.push_back(e); }, [&](int e) { beside.push_back(e); });
        plain_aside += beside.size();
        for (const int from : {0, n / 3, n + 1}) {
            std::vector<int> near_from, beside_from;
            index.visit_shell(
                w, g, offset, inner, outer, 108.2f - atol, 108.2f + atol,
                [&](int e) { near_from.push_back(e); }, [&](int e) { beside_from.push_back(e); },
                [from] { return from; });
            EXPECT_EQ(near_from, near) << "query " << q << " from " << from;
            std::vector<int> above, above_from, below_from;
            for (const int e : beside)
                if (e >= from) above.push_back(e);
            for (const int e : beside_from) (e >= from ? above_from : below_from).push_back(e);
            EXPECT_EQ(above_from, above) << "query " << q << " from " << from;
            // Those below: some of the plain visit's, in its order.
            auto at = beside.begin();
            for (const int e : below_from) {
                at = std::find(at, beside.end(), e);
                ASSERT_NE(at, beside.end()) << "query " << q << " entry " << e;
            }
            if (from == 0) {
                EXPECT_EQ(beside_from, beside) << "query " << q;
            }
            if (from == n + 1) left_aside += beside_from.size();
        }
    }
    EXPECT_GT(plain_aside, 1000u);
    EXPECT_LT(left_aside, plain_aside / 2);
}

// The cells that lie wholly inside or wholly outside the angle window take
// their points without the angle test: the visit calls near and beside for the
// same entries in the same order as the visit that tests every point's angle,
// with and without entries left out below beside_from, over narrow and wide
// windows.
TEST(LibraryPointIndex, ShellVisitOfWholeCellsMatchesThePointByPointVisit) {
    std::mt19937 rng(23);
    const int n = 60000;
    std::vector<std::int16_t> bl, ba, to;
    shell_entries(rng, n, bl, ba, to);
    LibraryIndex index;
    index.prepare(bl.data(), ba.data(), to.data(), n, 1);
    std::size_t whole = 0, calls = 0;
    for (int q = 0; q < 400; ++q) {
        ShellQuery sq = random_shell_query(rng);
        // Windows from a few degrees to nearly the whole half turn, and
        // ones open on one side.
        const float atol =
            q % 4 == 0 ? 1.0f + static_cast<float>(q % 7) : sq.atol + (q % 3) * 20.0f;
        const float low = q % 5 == 1 ? -10.0f : 108.2f - atol;
        const float high = q % 5 == 2 ? 190.0f : 108.2f + atol;
        for (const int from : {0, n / 2}) {
            std::vector<int> near, beside, plain_near, plain_beside;
            whole += index.visit_shell(
                sq.w, sq.g, sq.offset, sq.inner, sq.outer, low, high,
                [&](int e) { near.push_back(e); }, [&](int e) { beside.push_back(e); },
                [from] { return from; });
            index.visit_shell_plain(
                sq.w, sq.g, sq.offset, sq.inner, sq.outer, low, high,
                [&](int e) { plain_near.push_back(e); }, [&](int e) { plain_beside.push_back(e); },
                [from] { return from; });
            EXPECT_EQ(near, plain_near) << "query " << q << " from " << from;
            EXPECT_EQ(beside, plain_beside) << "query " << q << " from " << from;
            calls += plain_near.size() + plain_beside.size();
        }
    }
    // Most points came from whole cells.
    EXPECT_GT(calls, 10000u);
    EXPECT_GT(whole, calls / 4);
}

// A random library for the index tests: bonds lib.bond_low .. + bond_span,
// angles and torsions spread over their ranges.
struct Library {
    const char* what;
    int n;
    int same_every;  // every entry but each same_every-th one sits at (0, 0, 0)
    int bond_low, bond_span;
};

void make_library(const Library& lib, unsigned seed, std::vector<std::int16_t>& bl,
                  std::vector<std::int16_t>& ba, std::vector<std::int16_t>& to) {
    std::mt19937 rng(seed);
    bl.assign(lib.n, 0);
    ba.assign(lib.n, 0);
    to.assign(lib.n, 0);
    for (int e = 0; e < lib.n; ++e) {
        if (lib.same_every > 1 && e % lib.same_every != 0) continue;
        bl[e] = static_cast<std::int16_t>(lib.bond_low + int(rng() % lib.bond_span));
        ba[e] = static_cast<std::int16_t>(int(rng() % 2000) - 100);
        to[e] = static_cast<std::int16_t>(int(rng() % 4600) - 999);
    }
}

// The slots hold the entries in cell order and ascending within a cell (the
// order of every visit): for entries spread over the cube, for a library
// whose entries nearly all share one point (one slab holds them), and for
// bonds beyond 16 A (longer cells, no points kept).
TEST(LibraryPointIndex, SlotsInCellOrderAscendingWithinACell) {
    const Library libraries[] = {
        {"spread", 30000, 1, -5, 100},
        {"nearly all at one point", 100000, 50, 0, 76},
        {"long bonds", 20000, 1, 100, 300},
    };
    for (const Library& lib : libraries) {
        SCOPED_TRACE(lib.what);
        std::vector<std::int16_t> bl, ba, to;
        make_library(lib, 3, bl, ba, to);
        LibraryIndex index;
        index.prepare(bl.data(), ba.data(), to.data(), lib.n, 1);
        // The cube: a cell to spare beyond the longest bond on every side,
        // at most kMaxCells cells along an axis.
        int longest = 0;
        for (const std::int16_t b : bl) longest = std::max(longest, std::abs(int(b)));
        const double edge =
            std::max(LibraryIndex::kCell,
                     2.0 * (longest / 10.0 + LibraryIndex::kCell) / (LibraryIndex::kMaxCells - 1));
        const double reach = longest / 10.0 + edge;
        const int cells = static_cast<int>(std::ceil(2.0 * reach / edge)) + 1;
        const double origin = static_cast<float>(-reach);
        std::vector<long> cell(lib.n);
        for (int e = 0; e < lib.n; ++e) {
            double p[3];
            entry_point(bl[e], ba[e], to[e], 0.0, p);
            long c = 0;
            for (int k = 0; k < 3; ++k)
                c = c * cells +
                    std::clamp(static_cast<int>(std::floor((p[k] - origin) / edge)), 0, cells - 1);
            cell[e] = c;
        }
        std::vector<int> expected(lib.n);
        for (int e = 0; e < lib.n; ++e) expected[e] = e + 1;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return cell[a - 1] < cell[b - 1]; });
        const std::vector<int> slots(index.entries(), index.entries() + lib.n);
        EXPECT_EQ(slots, expected);
    }
}

// The index is built in runs of entries and slabs on the workers: one worker
// and several give the same index in every cell, slot and point, for libraries
// of many runs, one with a slab too wide for a worker's copy, one whose points
// are not kept, and an index built again over an earlier, larger one.
TEST(LibraryPointIndex, SameIndexForAnyNumberOfWorkers) {
    const Library libraries[] = {
        {"spread over many runs", 250000, 1, -5, 100},
        {"one wide slab", 300000, 40, 0, 76},
        {"long bonds", 90000, 1, 100, 300},
        {"a few entries", 7, 1, 5, 30},
    };
    rt::WorkerPool one(1), three(3), five(5);
    LibraryIndex reused;
    {
        // Built first over a larger library: its slots and pads are all
        // written again by the builds below.
        std::mt19937 rng(11);
        const int n = 320000;
        std::vector<std::int16_t> bl(n), ba(n), to(n);
        for (int e = 0; e < n; ++e) {
            bl[e] = static_cast<std::int16_t>(1 + rng() % 90);
            ba[e] = static_cast<std::int16_t>(rng() % 1800);
            to[e] = static_cast<std::int16_t>(rng() % 3600);
        }
        reused.prepare(bl.data(), ba.data(), to.data(), n, 1, three);
    }
    int load = 1;
    for (const Library& lib : libraries) {
        SCOPED_TRACE(lib.what);
        std::vector<std::int16_t> bl, ba, to;
        make_library(lib, 9, bl, ba, to);
        ++load;
        LibraryIndex by_one, by_three, by_five, shared;
        by_one.prepare(bl.data(), ba.data(), to.data(), lib.n, load, one);
        by_three.prepare(bl.data(), ba.data(), to.data(), lib.n, load, three);
        by_five.prepare(bl.data(), ba.data(), to.data(), lib.n, load, five);
        shared.prepare(bl.data(), ba.data(), to.data(), lib.n, load);
        reused.prepare(bl.data(), ba.data(), to.data(), lib.n, load, five);
        EXPECT_TRUE(by_one == by_three);
        EXPECT_TRUE(by_one == by_five);
        EXPECT_TRUE(by_one == shared);
        EXPECT_TRUE(by_one == reused);
        // The comparison sees the slots: a library with one entry moved
        // to the far end of the bonds differs.
        std::vector<std::int16_t> moved_bl = bl, moved_ba = ba, moved_to = to;
        const int i = lib.n / 2;
        moved_bl[i] = static_cast<std::int16_t>(lib.bond_low + lib.bond_span - 1);
        moved_ba[i] = 900;
        moved_to[i] = static_cast<std::int16_t>(to[i] + 1800);
        LibraryIndex other;
        other.prepare(moved_bl.data(), moved_ba.data(), moved_to.data(), lib.n, load, three);
        EXPECT_FALSE(by_one == other);
    }
}

TEST(LibraryPointIndex, IsBuiltAgainForANewLoad) {
    std::vector<std::int16_t> bl = {50}, ba = {900}, to = {0};
    LibraryIndex index;
    index.prepare(bl.data(), ba.data(), to.data(), 1, 1);
    auto count_near = [&](const float w[3]) {
        int found = 0;
        index.visit(w, 0.0f, 0.2f, [&](int first, int last) { found += last - first; });
        return found;
    };
    const float at_entry[3] = {0.0f, 5.0f, 0.0f};
    EXPECT_EQ(count_near(at_entry), 1);
    to[0] = 900;  // now at (0, 0, 5)
    index.prepare(bl.data(), ba.data(), to.data(), 1, 1);
    EXPECT_EQ(count_near(at_entry), 1);  // same load: kept
    index.prepare(bl.data(), ba.data(), to.data(), 1, 2);
    EXPECT_EQ(count_near(at_entry), 0);
    const float moved[3] = {0.0f, 0.0f, 5.0f};
    EXPECT_EQ(count_near(moved), 1);
}

// Structure atoms spread over a duplex-sized box (24 residues of 14 atoms).
void spread_structure(ModellingState& s, std::mt19937& rng) {
    std::uniform_real_distribution<float> box(-10.0f, 10.0f), along(0.0f, 40.0f);
    const int nres = 24, per = 14;
    s.atoms.NRES = nres;
    for (int r = 1; r <= nres; ++r) {
        s.atoms.RESFST(r) = (r - 1) * per + 1;
        s.atoms.RESLST(r) = r * per;
        for (int i = s.atoms.RESFST(r); i <= s.atoms.RESLST(r); ++i) {
            s.atoms.STRXYZ(i, 1) = box(rng);
            s.atoms.STRXYZ(i, 2) = box(rng);
            s.atoms.STRXYZ(i, 3) = along(rng);
        }
    }
}

// A point among the structure's atoms: one in three near an atom, at a
// distance around the clash limits.
void point_among(const ModellingState& s, std::mt19937& rng, float x[3]) {
    std::uniform_real_distribution<float> box(-10.0f, 10.0f), along(0.0f, 40.0f);
    const int atoms = s.atoms.RESLST(s.atoms.NRES);
    if (rng() % 3 == 0) {
        const int a = 1 + static_cast<int>(rng() % atoms);
        const float d = 1.0f + static_cast<float>(rng() % 160) / 100.0f;
        std::uniform_real_distribution<float> dir(-1.0f, 1.0f);
        float v[3] = {dir(rng), dir(rng), dir(rng)};
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + 1e-6f;
        for (int k = 0; k < 3; ++k) x[k] = s.atoms.STRXYZ(a, k + 1) + d * v[k] / l;
    } else {
        x[0] = box(rng) * 1.5f;
        x[1] = box(rng) * 1.5f;
        x[2] = along(rng) * 1.3f - 5.0f;
    }
}

// Frame points among the atoms, some at a chosen distance from an atom: the
// cell-based test gives the flag of the full scan for every starting flag and
// clash distance.
TEST(StructureCells, CellTestGivesTheFlagOfTheFullScan) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    std::mt19937 rng(11);
    spread_structure(s, rng);
    BaseCells cells;
    cells.build(s);
    const float distances[] = {2.0f, 1.9f, 1.5f, 1.4f, 1.0f, 2.5f};
    int clashes = 0, singles = 0;
    for (int trial = 0; trial < 400; ++trial) {
        for (int p = 24; p <= 39; ++p) {
            float x[3];
            point_among(s, rng, x);
            s.frame.set_xyz(p, x[0], x[1], x[2]);
        }
        for (const float D : distances)
            for (const int start : {0, 2}) {
                int full = start, fast = start;
                CLBASE(s, 24, 39, 30, 31, 32, 33, full, D);
                CLBASE(s, cells, 24, 39, 30, 31, 32, 33, fast, D);
                ASSERT_EQ(fast, full) << "trial " << trial << " D " << D << " start " << start;
                clashes += full == 1;
                singles += full == 2 && start == 0;
            }
    }
    // Both verdicts occur, so the comparison means something.
    EXPECT_GT(clashes, 100);
    EXPECT_GT(singles, 10);
}

// One point through the cells at the ordinary and the short limit gives the
// full scan's flag, and the witness of a clash (clash distance above 1.499)
// is the distance of a contact: the full scan at a smaller clash distance
// whose limit the witness still undercuts clashes too, and covers() tells
// which clash distances the cells serve.
TEST(StructureCells, PointTestAndItsWitnessAgreeWithTheFullScan) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    std::mt19937 rng(5);
    spread_structure(s, rng);
    BaseCells cells;
    cells.build(s);
    EXPECT_TRUE(cells.covers(s, 2.0f));
    EXPECT_FALSE(cells.covers(s, 2.5f));
    const float distances[] = {2.0f, 1.9f, 1.8f, 1.7f, 1.6f, 1.5f, 1.4f};
    int witnessed = 0, still = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        float x[3];
        point_among(s, rng, x);
        s.frame.set_xyz(32, x[0], x[1], x[2]);
        for (const bool short_limit : {false, true})
            for (const float D : distances) {
                int full = 0, fast = 0;
                // Position 32 is tested at the short limit when it is named S1.
                CLBASE(s, 32, 32, 0, 0, short_limit ? 32 : 0, 0, full, D);
                float witness = -1.0f;
                clash_point(cells, x, short_limit, fast, D, &witness);
                ASSERT_EQ(fast, full) << trial << " " << D << " " << short_limit;
                if (fast != 1 || !(D > 1.499f)) continue;
                ++witnessed;
                for (const float D2 : distances) {
                    if (!(D2 > 1.499f)) continue;
                    const float limit = short_limit ? D2 - 0.2f : D2 + 0.3f;
                    if (!(witness < limit)) continue;
                    int again = 0;
                    CLBASE(s, 32, 32, 0, 0, short_limit ? 32 : 0, 0, again, D2);
                    EXPECT_EQ(again, 1) << trial << " witness " << witness << " at " << D2;
                    still += D2 < D;
                }
            }
    }
    EXPECT_GT(witnessed, 200);
    EXPECT_GT(still, 100);
}

// The internal test of a unit on plain coordinates gives the frame test's
// flag, and its witness holds at smaller clash distances like the point's.
TEST(StructureCells, InternalTestOnCoordinatesAgreesWithTheFrameTest) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> spot(-3.2f, 3.2f);
    const float distances[] = {2.0f, 1.9f, 1.7f, 1.5f, 1.4f, 1.0f};
    int clashes = 0, passes = 0, still = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        for (int p = 22; p <= 39; ++p) s.frame.set_xyz(p, spot(rng), spot(rng), spot(rng));
        const float* f = &s.frame.FRMXYZ(1, 1);
        for (const float D : distances)
            for (const int start : {0, 2}) {
                int on_frame = start, on_coordinates = start;
                float witness = -1.0f;
                CLBBIN(s, on_frame, D);
                CLBBIN(f, on_coordinates, D, &witness);
                ASSERT_EQ(on_coordinates, on_frame) << trial << " " << D << " " << start;
                clashes += on_frame == 1;
                passes += on_frame != 1;
                if (on_frame != 1 || start != 0 || !(D > 1.499f)) continue;
                for (const float D2 : distances)
                    if (D2 > 1.499f && D2 < D && witness < D2) {
                        int again = 0;
                        CLBBIN(s, again, D2);
                        EXPECT_EQ(again, 1) << trial << " witness " << witness << " at " << D2;
                        ++still;
                    }
            }
    }
    EXPECT_GT(clashes, 500);
    EXPECT_GT(passes, 500);
    EXPECT_GT(still, 100);
}

// The pair lists between two units and the molecule test on plain
// coordinates give the frame tests' flags, for every mode and both settings
// of the two-bonds-apart pairs.
TEST(StructureCells, UnitAndMoleculeTestsOnCoordinatesAgreeWithTheFrameTests) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> spot(-4.0f, 4.0f);
    s.mol.NMOL = 6;
    int clashes = 0, passes = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        for (int p = 4; p <= 47; ++p) s.frame.set_xyz(p, spot(rng), spot(rng), spot(rng));
        for (int m = 1; m <= 6; ++m)
            for (int k = 1; k <= 3; ++k) s.mol.MOLXYZ(m, k) = spot(rng) * 1.5f;
        const float* f = &s.frame.FRMXYZ(1, 1);
        for (const float D : {2.0f, 1.7f, 1.4f})
            for (const int start : {0, 2}) {
                for (const int mode : {1, 2, 3})
                    for (const int near : {0, 1}) {
                        int on_frame = start, on_coordinates = start;
                        CLSHES(s, mode, near, on_frame, D);
                        CLSHES(f, mode, near, on_coordinates, D);
                        ASSERT_EQ(on_coordinates, on_frame) << trial << " mode " << mode;
                        clashes += on_frame == 1;
                        passes += on_frame != 1;
                    }
                int on_frame = start, on_coordinates = start;
                CLMOLS(s, 22, 39, on_frame, D);
                CLMOLS(s, f, 22, 39, on_coordinates, D);
                ASSERT_EQ(on_coordinates, on_frame) << trial << " molecules";
            }
    }
    EXPECT_GT(clashes, 1000);
    EXPECT_GT(passes, 1000);
}

}  // namespace
}  // namespace nucleotide
