// The point test through the structure's cells against a plain scan of every
// structure atom in the cells' order: the same flag for every starting flag and
// clash distance, and the same witness (the distance of the contact that made
// the flag 1), on random points, points at exactly a limit, points with several
// contacts and points outside the atoms' box, for structures small and large.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "nucleotide/clashes.h"
#include "nucleotide/state.h"

namespace nucleotide {
namespace {

// Structure atoms from a list of points, one residue of them.
void set_atoms(ModellingState& s, const std::vector<std::array<float, 3>>& atoms) {
    s.atoms.NRES = 1;
    s.atoms.RESFST(1) = 1;
    s.atoms.RESLST(1) = static_cast<int>(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i)
        for (int k = 0; k < 3; ++k) s.atoms.STRXYZ(static_cast<int>(i) + 1, k + 1) = atoms[i][k];
}

// The atoms in the order the cells meet them: by cell of edge kEdge counted
// from the atoms' low corner (x, then y, then z), then by atom number.
std::vector<int> cell_order(const ModellingState& s) {
    const int n = s.atoms.RESLST(s.atoms.NRES);
    float low[3], high[3];
    for (int k = 0; k < 3; ++k) low[k] = high[k] = s.atoms.STRXYZ(1, k + 1);
    for (int i = 1; i <= n; ++i)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], s.atoms.STRXYZ(i, k + 1));
            high[k] = std::max(high[k], s.atoms.STRXYZ(i, k + 1));
        }
    long long cells[3];
    for (int k = 0; k < 3; ++k)
        cells[k] = static_cast<long long>((high[k] - low[k]) / BaseCells::kEdge) + 1;
    std::vector<long long> key(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        long long at[3];
        for (int k = 0; k < 3; ++k) {
            const long long v =
                static_cast<long long>((s.atoms.STRXYZ(i, k + 1) - low[k]) / BaseCells::kEdge);
            at[k] = std::clamp(v, 0LL, cells[k] - 1);
        }
        key[i] = (at[0] * cells[1] + at[1]) * cells[2] + at[2];
    }
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[a] < key[b]; });
    return order;
}

struct Outcome {
    int flag;
    float witness;
};

// Every atom in the given order, each distance as DISTIJ measures it, strict
// "closer than" the limit; the witness is the distance of the contact that
// made the flag 1.
Outcome plain_point(const ModellingState& s, const std::vector<int>& order, const float p[3],
                    bool short_limit, int flag, float D) {
    const float limit = short_limit ? D - 0.2f : D + 0.3f;
    float witness = -1.0f;
    if (flag == 1) return {flag, witness};
    for (const int i : order) {
        const float dx = p[0] - s.atoms.STRXYZ(i, 1), dy = p[1] - s.atoms.STRXYZ(i, 2),
                    dz = p[2] - s.atoms.STRXYZ(i, 3);
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(d < limit)) continue;
        if (D > 1.499f) {
            flag = 1;
        } else if (D < 1.499f) {
            flag += 2;
            if (flag >= 4) flag = 1;
        }
        if (flag == 1) return {flag, d};
    }
    return {flag, witness};
}

constexpr float kDistances[] = {2.0f, 1.9f, 1.8f, 1.7f, 1.5f, 1.499f, 1.4f, 1.0f};

// Counts of the cases a comparison met, so that a test can check that the
// cases it means to compare occur.
struct Met {
    int clashes = 0, singles = 0, several = 0, not_nearest = 0, not_first_atom = 0;
};

// clash_point against the plain scan at p for every clash distance, limit and
// starting flag; the structure's cells cover every distance of the table.
void compare_point(const ModellingState& s, const BaseCells& cells, const std::vector<int>& order,
                   const float p[3], Met& met) {
    for (const float D : kDistances)
        for (const bool short_limit : {false, true})
            for (const int start : {0, 2}) {
                const Outcome plain = plain_point(s, order, p, short_limit, start, D);
                int flag = start;
                float witness = -1.0f;
                clash_point(cells, p, short_limit, flag, D, &witness);
                ASSERT_EQ(flag, plain.flag) << p[0] << " " << p[1] << " " << p[2] << " D " << D
                                            << " short " << short_limit << " start " << start;
                ASSERT_EQ(witness, plain.witness)
                    << p[0] << " " << p[1] << " " << p[2] << " D " << D << " short " << short_limit
                    << " start " << start;
                met.clashes += flag == 1;
                met.singles += flag == 2 && start == 0;
                if (start != 0 || flag != 1 || !(D > 1.499f)) continue;
                // Several contacts: the witness is the first in the cells'
                // order, not the nearest nor the first by atom number.
                const float limit = short_limit ? D - 0.2f : D + 0.3f;
                int contacts = 0, first_atom = 0;
                float nearest = 1.0e30f, first_atom_d = 0.0f;
                for (int i = 1; i <= s.atoms.RESLST(s.atoms.NRES); ++i) {
                    const float dx = p[0] - s.atoms.STRXYZ(i, 1), dy = p[1] - s.atoms.STRXYZ(i, 2),
                                dz = p[2] - s.atoms.STRXYZ(i, 3);
                    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                    if (!(d < limit)) continue;
                    ++contacts;
                    nearest = std::min(nearest, d);
                    if (first_atom == 0) first_atom = i, first_atom_d = d;
                }
                if (contacts < 2) continue;
                ++met.several;
                met.not_nearest += witness != nearest;
                met.not_first_atom += witness != first_atom_d;
            }
}

TEST(BaseCellsPoint, RandomPointsGiveThePlainScansFlagAndWitness) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    std::mt19937 rng(17);
    // A duplex-sized box of 24 residues of 20 atoms, one atom in four put
    // within bonding distance of the one before, as in a real structure.
    std::uniform_real_distribution<float> box(-10.0f, 10.0f), along(0.0f, 40.0f), dir(-1.4f, 1.4f);
    std::vector<std::array<float, 3>> atoms;
    for (int i = 0; i < 24 * 20; ++i) {
        if (i > 0 && rng() % 4 == 0) {
            const auto& b = atoms.back();
            atoms.push_back({b[0] + dir(rng), b[1] + dir(rng), b[2] + dir(rng)});
        } else {
            atoms.push_back({box(rng), box(rng), along(rng)});
        }
    }
    set_atoms(s, atoms);
    BaseCells cells;
    cells.build(s);
    ASSERT_TRUE(cells.covers(s, 2.0f));
    const std::vector<int> order = cell_order(s);
    Met met;
    std::uniform_real_distribution<float> near(-2.6f, 2.6f);
    for (int trial = 0; trial < 6000; ++trial) {
        float p[3];
        if (trial % 2 == 0) {
            const auto& a = atoms[rng() % atoms.size()];
            for (int k = 0; k < 3; ++k) p[k] = a[k] + near(rng);
        } else {
            p[0] = box(rng) * 1.6f;
            p[1] = box(rng) * 1.6f;
            p[2] = along(rng) * 1.4f - 8.0f;
        }
        compare_point(s, cells, order, p, met);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(met.clashes, 1000);
    EXPECT_GT(met.singles, 100);
    EXPECT_GT(met.several, 300);
    EXPECT_GT(met.not_nearest, 50);
    EXPECT_GT(met.not_first_atom, 50);
}

// An atom at exactly a limit from the point is no contact; one a rounding step
// nearer is. The point's coordinate is the power of two above the limit and
// the atom's the difference, so that the difference is the limit exactly.
TEST(BaseCellsPoint, AContactAtExactlyTheLimitIsNone) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    int exact = 0;
    for (const float D : kDistances)
        for (const bool short_limit : {false, true}) {
            const float limit = short_limit ? D - 0.2f : D + 0.3f;
            const float top = std::exp2(std::ceil(std::log2(limit)));
            for (int axis = 0; axis < 3; ++axis)
                for (const int step : {0, 1, -1}) {
                    float p[3] = {20.0f, 20.0f, 20.0f};
                    p[axis] = top;
                    std::array<float, 3> a = {p[0], p[1], p[2]};
                    // A rounding step of the distance nearer or farther.
                    const float d = step == 0   ? limit
                                    : step == 1 ? std::nextafter(limit, 0.0f)
                                                : std::nextafter(limit, top);
                    a[axis] = top - d;
                    // Atoms far around keep the cells' box wide.
                    set_atoms(s, {{-5.0f, -5.0f, -5.0f}, a, {40.0f, 40.0f, 40.0f}});
                    BaseCells cells;
                    cells.build(s);
                    const std::vector<int> order = cell_order(s);
                    const Outcome plain = plain_point(s, order, p, short_limit, 0, D);
                    if (step == 0 && D > 1.499f) {
                        // The case is what it claims: the distance is the limit.
                        ASSERT_EQ(top - a[axis], limit);
                        EXPECT_EQ(plain.flag, 0) << D << " " << short_limit;
                        ++exact;
                    }
                    if (step == 1 && D > 1.499f) {
                        ASSERT_EQ(top - a[axis], std::nextafter(limit, 0.0f));
                        EXPECT_EQ(plain.flag, 1) << D << " " << short_limit;
                    }
                    int flag = 0;
                    float witness = -1.0f;
                    clash_point(cells, p, short_limit, flag, D, &witness);
                    EXPECT_EQ(flag, plain.flag) << D << " " << short_limit << " " << step;
                    EXPECT_EQ(witness, plain.witness) << D << " " << short_limit << " " << step;
                }
        }
    EXPECT_GT(exact, 20);
}

// Several contacts in different cells around one point, numbered so that
// neither the nearest nor the first atom is the first the cells meet; with a
// clash distance below 1.499 the second contact makes the flag 1.
TEST(BaseCellsPoint, SeveralContactsReportTheFirstInTheCellsOrder) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    const float p[3] = {12.0f, 12.0f, 12.0f};
    // Atom 2 is the nearest, atom 1 lies in a cell of larger x, atom 3 in the
    // lowest cell around the point.
    set_atoms(s, {{0.0f, 0.0f, 0.0f},
                  {13.9f, 12.0f, 12.0f},
                  {11.5f, 12.0f, 12.0f},
                  {10.6f, 11.8f, 11.9f},
                  {24.0f, 24.0f, 24.0f}});
    BaseCells cells;
    cells.build(s);
    const std::vector<int> order = cell_order(s);
    ASSERT_EQ(order.front(), 1);  // the far corner atoms
    // The order is 1, 4, 3, 2, 5: atom 4 lies in cell (4, 4, 4), 3 in (4, 5, 5),
    // 2 in (5, 5, 5).
    ASSERT_EQ(order, (std::vector<int>{1, 4, 3, 2, 5}));
    const auto distance = [&](int i) {
        const float dx = p[0] - s.atoms.STRXYZ(i, 1), dy = p[1] - s.atoms.STRXYZ(i, 2),
                    dz = p[2] - s.atoms.STRXYZ(i, 3);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    struct Case {
        float D;
        bool short_limit;
        int start, flag;
        int atom;  // the witness's atom, 0 none
    };
    const Case cases[] = {
        {2.0f, false, 0, 1, 4},    // 2, 3 and 4 within 2.3: 4 first, not 3 the nearest
        {2.0f, false, 2, 1, 4},    //
        {1.7f, true, 0, 1, 4},     // limit 1.5: 3 and 4
        {1.4f, false, 0, 1, 3},    // two contacts needed: the second in order decides
        {1.4f, false, 2, 1, 4},    // one more needed: the first decides
        {1.0f, true, 0, 2, 0},     // limit 0.8: only 3, one contact
        {1.0f, true, 2, 1, 3},     //
        {1.499f, false, 0, 0, 0},  // contacts count nothing
        {1.499f, false, 2, 2, 0},  //
        {2.0f, false, 1, 1, 0},    // already a clash: nothing tested
    };
    for (const Case& c : cases) {
        int flag = c.start;
        float witness = -1.0f;
        clash_point(cells, p, c.short_limit, flag, c.D, &witness);
        EXPECT_EQ(flag, c.flag) << c.D << " " << c.start;
        EXPECT_EQ(witness, c.atom == 0 ? -1.0f : distance(c.atom)) << c.D << " " << c.start;
        const Outcome plain = plain_point(s, order, p, c.short_limit, c.start, c.D);
        EXPECT_EQ(flag, plain.flag) << c.D << " " << c.start;
        EXPECT_EQ(witness, plain.witness) << c.D << " " << c.start;
    }
}

// Points outside the atoms' box, near its faces and corners and far from it,
// and atoms at the box's corners: the plain scan's outcome everywhere.
TEST(BaseCellsPoint, PointsAtAndBeyondTheAtomsBoxGiveThePlainScansOutcome) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    std::vector<std::array<float, 3>> atoms;
    for (const float x : {-3.0f, 9.0f})
        for (const float y : {1.0f, 13.5f})
            for (const float z : {-7.25f, 30.0f}) atoms.push_back({x, y, z});
    atoms.push_back({3.0f, 7.0f, 11.0f});
    set_atoms(s, atoms);
    BaseCells cells;
    cells.build(s);
    const std::vector<int> order = cell_order(s);
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> off(-3.0f, 3.0f);
    Met met;
    for (int trial = 0; trial < 3000; ++trial) {
        const auto& a = atoms[rng() % atoms.size()];
        float p[3];
        for (int k = 0; k < 3; ++k) p[k] = a[k] + off(rng);
        compare_point(s, cells, order, p, met);
        if (HasFatalFailure()) return;
    }
    for (const float far : {-1.0e6f, 1.0e6f, 1.0e30f}) {
        const float p[3] = {far, 7.0f, 11.0f};
        compare_point(s, cells, order, p, met);
    }
    EXPECT_GT(met.clashes, 300);
}

// A structure of many atoms keeps to larger small cells (its lists would not
// fit otherwise), with the same outcomes; one too wide for the cells is left
// to the full scan.
TEST(BaseCellsPoint, LargeAndWideStructures) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> box(0.0f, 60.0f);
    std::vector<std::array<float, 3>> atoms(40000);
    for (auto& a : atoms) a = {box(rng), box(rng), box(rng)};
    set_atoms(s, atoms);
    BaseCells cells;
    cells.build(s);
    ASSERT_TRUE(cells.covers(s, 2.0f));
    const std::vector<int> order = cell_order(s);
    Met met;
    std::uniform_real_distribution<float> off(-2.5f, 2.5f);
    for (int trial = 0; trial < 300; ++trial) {
        const auto& a = atoms[rng() % atoms.size()];
        float p[3];
        for (int k = 0; k < 3; ++k) p[k] = a[k] + off(rng);
        compare_point(s, cells, order, p, met);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(met.several, 100);

    set_atoms(s, {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {5000.0f, 0.0f, 0.0f}});
    cells.build(s);
    EXPECT_FALSE(cells.covers(s, 2.0f));
    s.frame.set_xyz(30, 0.5f, 0.5f, 0.0f);
    int full = 0, through_cells = 0;
    CLBASE(s, 30, 30, 0, 0, 0, 0, full, 2.0f);
    CLBASE(s, cells, 30, 30, 0, 0, 0, 0, through_cells, 2.0f);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(through_cells, 1);
}

// The pair lists inside a unit and between two units on coordinates, their
// near pairs found four and eight places at a time: the frame tests' flags,
// and for the unit's own lists the same witness either way.
TEST(UnitPairs, FourAndEightPlacesAtATimeGiveTheFrameTestsFlags) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> spot(-3.4f, 3.4f);
    const bool wide = clash_wide_lanes();
    int clashes = 0, passes = 0, witnessed = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        for (int p = 4; p <= 47; ++p) s.frame.set_xyz(p, spot(rng), spot(rng), spot(rng));
        const float* f = &s.frame.FRMXYZ(1, 1);
        for (const float D : {2.0f, 1.8f, 1.499f, 1.4f, 1.0f})
            for (const int start : {0, 2}) {
                int on_frame = start;
                CLBBIN(s, on_frame, D);
                float witnesses[2] = {-1.0f, -1.0f};
                for (const bool eight : {false, true}) {
                    clash_wide_lanes() = eight;
                    int flag = start;
                    CLBBIN(f, flag, D, &witnesses[eight]);
                    EXPECT_EQ(flag, on_frame) << trial << " " << D << " " << eight;
                }
                EXPECT_EQ(witnesses[0], witnesses[1]) << trial << " " << D;
                witnessed += witnesses[0] >= 0.0f;
                clashes += on_frame == 1;
                passes += on_frame != 1;
                for (const int mode : {1, 2, 3})
                    for (const int near : {0, 1}) {
                        int framed = start;
                        CLSHES(s, mode, near, framed, D);
                        for (const bool eight : {false, true}) {
                            clash_wide_lanes() = eight;
                            int flag = start;
                            CLSHES(f, mode, near, flag, D);
                            EXPECT_EQ(flag, framed) << trial << " mode " << mode << " " << eight;
                        }
                        clashes += framed == 1;
                        passes += framed != 1;
                    }
            }
        if (HasFailure()) break;
    }
    clash_wide_lanes() = wide;
    EXPECT_GT(clashes, 3000);
    EXPECT_GT(passes, 3000);
    EXPECT_GT(witnessed, 1000);
}

}  // namespace
}  // namespace nucleotide
