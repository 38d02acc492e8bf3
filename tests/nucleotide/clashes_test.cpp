#include "nucleotide/clashes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/kernel.h"
#include "nucleotide/setters.h"
#include "nucleotide/templates.h"
#include "runtime/fatal.h"

namespace nucleotide {
namespace {

using Pair = std::pair<int, int>;  // (lower position, higher position)

Pair ordered(int a, int b) {
    return a < b ? Pair{a, b} : Pair{b, a};
}

// ---------------------------------------------------------------------------
// Probing which pairs a test examines: every frame position sits far from every
// other one (10 A apart on a line); one pair is then brought to a chosen
// distance, and the flag shows whether the test looked at it.

void spread(ModellingState& s, int first, int last) {
    for (int p = first; p <= last; ++p) s.frame.set_xyz(p, 10.0f * p, 0.0f, 0.0f);
}

// Moves position b to distance d from a (along y, so no other pair comes near).
void bring(ModellingState& s, int a, int b, float d) {
    s.frame.set_xyz(b, s.frame.xyz(a, 1), s.frame.xyz(a, 2) + d, s.frame.xyz(a, 3));
}

template <class Test>
std::set<Pair> probed_pairs(ModellingState& s, const std::vector<int>& firsts,
                            const std::vector<int>& seconds, float distance, Test test) {
    std::set<Pair> found;
    for (int a : firsts) {
        for (int b : seconds) {
            if (a == b) continue;
            spread(s, 1, 47);
            bring(s, a, b, distance);
            int flag = 0;
            test(flag);
            EXPECT_TRUE(flag == 0 || flag == 1) << a << "-" << b;
            if (flag == 1) found.insert(ordered(a, b));
        }
    }
    return found;
}

std::vector<int> range(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
}

// ---------------------------------------------------------------------------
// The bond graph of frame blocks built from the templates: every position is
// bonded to its bond partner (FRMAT1); ring closures, which are not template
// references, are added by name.

struct Graph {
    std::map<int, std::set<int>> next;
    void bond(int a, int b) {
        next[a].insert(b);
        next[b].insert(a);
    }
    // Number of bonds between a and b (99 when unconnected).
    int distance(int a, int b) const {
        std::map<int, int> seen{{a, 0}};
        std::queue<int> q;
        q.push(a);
        while (!q.empty()) {
            const int x = q.front();
            q.pop();
            if (x == b) return seen[x];
            auto it = next.find(x);
            if (it == next.end()) continue;
            for (int y : it->second) {
                if (!seen.count(y)) {
                    seen[y] = seen[x] + 1;
                    q.push(y);
                }
            }
        }
        return 99;
    }
};

// A block of template rows: position -> (name, segment id, bond partner).
struct Row {
    std::string name, seg;
    int partner;
};
using Block = std::map<int, Row>;

Block take_rows(const ModellingState& s, int first, int last) {
    Block b;
    for (int p = first; p <= last; ++p) {
        b[p] = {s.frame.FRMNAM(p).str(), s.frame.FRMSEG(p).str(), s.frame.FRMAT1(p)};
    }
    return b;
}

int position_of(const Block& b, const std::string& name, const std::string& seg = "") {
    for (const auto& [p, r] : b) {
        if (r.name == name && (seg.empty() || r.seg == seg)) return p;
    }
    ADD_FAILURE() << "no " << name << " " << seg;
    return 0;
}

// Adds the block's bonds, shifted by `shift`, for bond partners inside the block.
void add_bonds(Graph& g, const Block& b, int shift) {
    for (const auto& [p, r] : b) {
        if (b.count(r.partner)) g.bond(p + shift, r.partner + shift);
    }
}

// Pairs across two position sets at a given bond distance (or at least 3).
std::set<Pair> cross_pairs(const Graph& g, const std::vector<int>& upper,
                           const std::vector<int>& lower, bool two_bonds) {
    std::set<Pair> out;
    for (int a : upper) {
        for (int b : lower) {
            const int d = g.distance(a, b);
            if (two_bonds ? d == 2 : d >= 3) out.insert(ordered(a, b));
        }
    }
    return out;
}

struct Templates {
    Block unit;   // BBFRAM + BBIDNA, positions 4..21
    Block three;  // BBFRAM rows 4-6 + BB3DNA rows 7-11 (the 3'-terminal sugar)
    Block five;   // BB5END, positions 22..29
};

Templates load_templates(ModellingState& s) {
    Templates t;
    BBFRAM(s);
    BBIDNA(s);
    t.unit = take_rows(s, 4, 21);
    BB5END(s);
    t.five = take_rows(s, 22, 29);
    BBFRAM(s);
    BB3DNA(s);
    t.three = take_rows(s, 4, 11);
    return t;
}

class ClashLists : public ::testing::Test {
  protected:
    void SetUp() override {
        s = std::make_unique<ModellingState>();
        t = load_templates(*s);
        ASSERT_EQ(t.unit.at(4).name, " C1'");
        ASSERT_EQ(t.unit.at(21).name, " H4'");
        ASSERT_EQ(t.five.at(29).name, " H5T");
        ASSERT_EQ(t.three.at(11).name, " H3'");
    }
    std::unique_ptr<ModellingState> s;
    Templates t;
};

// Inside one unit copied to 22..39: no bonded pair, no pair two bonds apart, and
// every other pair of the unit is tested.
TEST_F(ClashLists, InternalListsTestExactlyThePairsThreeOrMoreBondsApart) {
    Graph g;
    add_bonds(g, t.unit, 18);
    std::set<Pair> expected;
    for (int a = 22; a <= 39; ++a) {
        for (int b = a + 1; b <= 39; ++b) {
            if (g.distance(a, b) >= 3) expected.insert({a, b});
        }
    }
    const auto found = probed_pairs(*s, range(22, 39), range(22, 39), 1.0f,
                                    [&](int& flag) { CLBBIN(*s, flag, 2.0f); });
    EXPECT_EQ(found, expected);
    // 153 pairs of 18 atoms, less the 17 bonds and the 27 pairs two bonds apart
    // (one per pair of neighbours of C1', C2' 6, C3' 3, O3', P 6, O5', C5' 6, C4' 3).
    EXPECT_EQ(expected.size(), 153u - 17u - 27u);
}

struct ModeCase {
    const char* what;
    int mode;
};

// Regular and near pairs of one CLSHES mode, probed: pairs at 1.45 A are contacts
// of the regular lists (limit 2.0) and of the near lists (limit 1.5).
std::pair<std::set<Pair>, std::set<Pair>> shes_pairs(ModellingState& s, int mode,
                                                     const std::vector<int>& upper) {
    const auto regular = probed_pairs(s, upper, range(4, 21), 1.45f,
                                      [&](int& flag) { CLSHES(s, mode, 1, flag, 2.0f); });
    const auto all = probed_pairs(s, upper, range(4, 21), 1.45f,
                                  [&](int& flag) { CLSHES(s, mode, 0, flag, 2.0f); });
    std::set<Pair> near;
    for (const Pair& p : all) {
        if (!regular.count(p)) near.insert(p);
    }
    for (const Pair& p : regular) EXPECT_TRUE(all.count(p)) << p.first << "-" << p.second;
    return {regular, near};
}

// Candidate unit (22..39) against the rebuilt unit of the residue before (4..21):
// the lower unit's next-nucleotide atoms and the upper unit's own sugar are one
// nucleotide, whose ring closes C3' (upper) - C4' (lower) and C1' (upper) -
// O1' (lower).
TEST_F(ClashLists, UnitAgainstUnitBeforeTestsAllCrossPairsAndNearListsTheTwoBondOnes) {
    Graph g;
    add_bonds(g, t.unit, 0);
    add_bonds(g, t.unit, 18);
    g.bond(position_of(t.unit, " C4'", "SG2 "), position_of(t.unit, " C3'", "SG1 ") + 18);
    g.bond(position_of(t.unit, " O1'", "SG2 "), position_of(t.unit, " C1'", "SG1 ") + 18);
    const auto upper = range(22, 39);
    const auto [regular, near] = shes_pairs(*s, 2, upper);
    EXPECT_EQ(regular, cross_pairs(g, upper, range(4, 21), false));
    EXPECT_EQ(near, cross_pairs(g, upper, range(4, 21), true));
    // Over C3' - C4': C3' with C5', O1', H4' and C4' with C2', O3', H3'; over
    // C1' - O1': O1' with C2', H1' and C1' with C4'.
    EXPECT_EQ(near.size(), 9u);
}

// The 3'-terminal sugar (template rows 4-11 copied to 22..29) against the unit of
// the residue before, with the same ring closure.
TEST_F(ClashLists, ThreePrimeSugarAgainstUnitBefore) {
    Graph g;
    add_bonds(g, t.unit, 0);
    add_bonds(g, t.three, 18);
    g.bond(position_of(t.unit, " C4'", "SG2 "), position_of(t.three, " C3'") + 18);
    g.bond(position_of(t.unit, " O1'", "SG2 "), position_of(t.three, " C1'") + 18);
    const auto upper = range(22, 29);
    const auto [regular, near] = shes_pairs(*s, 1, upper);
    EXPECT_EQ(regular, cross_pairs(g, upper, range(4, 21), false));
    EXPECT_EQ(near, cross_pairs(g, upper, range(4, 21), true));
}

// The 5'-terminal atoms (22..29) against the unit of their own nucleotide: O1'
// closes the ring on C4' (BB5END builds both from the sugar, so the bond is no
// reference). Two pairs stand apart from the rule: the first list takes C5'
// against the whole unit, so C3' - C5' (two bonds apart over C4', some 2.5 A)
// is tested at the full clash distance; and the terminal H5T is in no list.
TEST_F(ClashLists, FivePrimeAtomsAgainstTheirUnit) {
    Graph g;
    add_bonds(g, t.unit, 0);
    add_bonds(g, t.five, 0);
    for (const auto& [p, r] : t.five) {
        if (!t.five.count(r.partner)) g.bond(p, r.partner);  // on the sugar at 4..6
    }
    g.bond(position_of(t.five, " O1'"), position_of(t.five, " C4'"));
    const int c3 = position_of(t.unit, " C3'"), c5 = position_of(t.five, " C5'");
    const int h5t = position_of(t.five, " H5T");
    ASSERT_EQ(g.distance(c3, c5), 2);

    const auto upper = range(22, 29);
    const auto [regular, near] = shes_pairs(*s, 3, upper);
    auto expected_regular = cross_pairs(g, upper, range(4, 21), false);
    auto expected_near = cross_pairs(g, upper, range(4, 21), true);
    for (int p = 4; p <= 21; ++p) expected_regular.erase(ordered(h5t, p));
    expected_near.erase(ordered(c3, c5));
    expected_regular.insert(ordered(c3, c5));
    EXPECT_EQ(regular, expected_regular);
    EXPECT_EQ(near, expected_near);
    for (const Pair& p : regular) EXPECT_GE(g.distance(p.first, p.second), 2);
}

float frame_distance(const ModellingState& s, int a, int b) {
    float d = 0.0f;
    geometry::DISTIJ(s.frame.xyz(a, 1), s.frame.xyz(b, 1), s.frame.xyz(a, 2), s.frame.xyz(b, 2),
                     s.frame.xyz(a, 3), s.frame.xyz(b, 3), d);
    return d;
}

// A B-DNA unit placed by COORD: every bond is shorter than every pair the lists
// must test, so a clash distance between the two finds nothing, while a bonded
// pair slipped into a list would be found; just above the closest tested pair
// the clash is found.
TEST_F(ClashLists, BuiltBDnaUnitClashesOnlyAboveItsClosestTestedPair) {
    ModellingState& st = *s;
    BBFRAM(st);
    BBIDNA(st);
    st.frame.set_xyz(1, 0.0f, 0.0f, 0.0f);
    st.frame.set_xyz(2, -1.0f, 0.0f, 0.0f);
    st.frame.set_xyz(3, -1.0f, 1.0f, 0.0f);
    st.frame.FRMBA(4) = 126.0f;
    st.frame.FRMTOR(4) = 180.0f;
    GTBDNA(st);
    ADDHYD(st);
    st.frame.COORD(4, 21);
    COOMOV(st, 4, 21, 1, 18, 1);

    Graph g;
    add_bonds(g, t.unit, 18);
    float longest_bond = 0.0f, closest_tested = 1.0e9f;
    for (int a = 22; a <= 39; ++a) {
        for (int b = a + 1; b <= 39; ++b) {
            const float d = frame_distance(st, a, b);
            const int n = g.distance(a, b);
            if (n == 1) longest_bond = std::max(longest_bond, d);
            if (n >= 3) closest_tested = std::min(closest_tested, d);
        }
    }
    ASSERT_LT(longest_bond, closest_tested);
    ASSERT_GT(longest_bond, 1.499f);  // both clash distances below decide alone
    int flag = 0;
    CLBBIN(st, flag, 0.5f * (longest_bond + closest_tested));
    EXPECT_EQ(flag, 0);
    flag = 0;
    CLBBIN(st, flag, closest_tested + 0.001f);
    EXPECT_EQ(flag, 1);
}

// ---------------------------------------------------------------------------
// The contact rule and the limits.

class ClashRule : public ::testing::Test {
  protected:
    void SetUp() override {
        s = std::make_unique<ModellingState>();
        spread(*s, 1, 47);
    }
    std::unique_ptr<ModellingState> s;
};

TEST_F(ClashRule, PairBBBBAtFullClashDistance) {
    struct Case {
        float distance, clash;
        int flag_in, flag_out;
    };
    const Case cases[] = {
        {1.95f, 2.0f, 0, 1},  // closer than 2.0: clash
        {2.0f, 2.0f, 0, 0},   // exactly at the limit: no contact
        {1.95f, 2.0f, 2, 1},  // a tolerated contact before, now a clash
        {1.3f, 1.4f, 0, 2},   // relaxed: first contact tolerated
        {1.3f, 1.4f, 2, 1},   // second contact of the chain: clash
        {1.45f, 1.4f, 2, 2},  // no contact: flag as it came
        {0.5f, 2.0f, 1, 1},   // entered at 1: nothing to do
    };
    for (const Case& c : cases) {
        spread(*s, 1, 47);
        bring(*s, 5, 30, c.distance);
        int flag = c.flag_in;
        CLBBBB(*s, 5, 5, 30, 30, 0, 0, 0, 0, flag, c.clash);
        EXPECT_EQ(flag, c.flag_out) << c.distance << " " << c.clash << " " << c.flag_in;
    }
}

// Pairs right at the limit: the verdict is the one DISTIJ's distance gives.
TEST_F(ClashRule, VerdictAgreesWithTheKernelDistanceAtTheLimit) {
    std::uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    int contacts = 0;
    for (int n = 0; n < 2000; ++n) {
        const float x = 20.0f * next(), y = 20.0f * next(), z = 20.0f * next();
        const float ux = next() - 0.5f, uy = next() - 0.5f, uz = next() - 0.5f;
        const float len = std::sqrt(ux * ux + uy * uy + uz * uz);
        const float want = 2.0f + (next() - 0.5f) * 1.0e-5f;  // within a few ulps of 2.0
        s->frame.set_xyz(5, x, y, z);
        s->frame.set_xyz(30, x + want * ux / len, y + want * uy / len, z + want * uz / len);
        float d = 0.0f;
        geometry::DISTIJ(x, s->frame.xyz(30, 1), y, s->frame.xyz(30, 2), z, s->frame.xyz(30, 3), d);
        int flag = 0;
        CLBBBB(*s, 5, 5, 30, 30, 0, 0, 0, 0, flag, 2.0f);
        EXPECT_EQ(flag, d < 2.0f ? 1 : 0) << d;
        contacts += flag;
    }
    EXPECT_GT(contacts, 0);
    EXPECT_LT(contacts, 2000);
}

TEST_F(ClashRule, TwoContactsInOneRelaxedTestMakeAClash) {
    bring(*s, 5, 30, 1.3f);
    s->frame.set_xyz(31, s->frame.xyz(5, 1) + 1.3f, s->frame.xyz(5, 2), s->frame.xyz(5, 3));
    int flag = 0;
    CLBBBB(*s, 5, 5, 30, 31, 0, 0, 0, 0, flag, 1.4f);
    EXPECT_EQ(flag, 1);
    flag = 0;
    CLBBBB(*s, 5, 5, 30, 31, 31, 0, 0, 0, flag, 1.4f);  // 31 excluded
    EXPECT_EQ(flag, 2);
}

TEST_F(ClashRule, ExclusionsApplyToTheSecondRangeOnly) {
    bring(*s, 30, 5, 1.0f);
    int flag = 0;
    CLBBBB(*s, 30, 30, 5, 5, 30, 0, 0, 0, flag, 2.0f);  // 30 is in the first range
    EXPECT_EQ(flag, 1);
    for (int e = 1; e <= 4; ++e) {
        int ex[4] = {0, 0, 0, 0};
        ex[e - 1] = 5;
        flag = 0;
        CLBBBB(*s, 30, 30, 5, 5, ex[0], ex[1], ex[2], ex[3], flag, 2.0f);
        EXPECT_EQ(flag, 0) << e;
    }
    flag = 0;
    CLBBBB(*s, 31, 30, 5, 5, 0, 0, 0, 0, flag, 2.0f);  // empty first range
    EXPECT_EQ(flag, 0);
}

TEST_F(ClashRule, NearListsUseTheLoweredDistance) {
    // C5' of the unit before (10) and C3' of the candidate (24): a near pair.
    struct Case {
        float distance, clash;
        int near, flag_out;
    };
    const Case cases[] = {
        {1.45f, 2.0f, 0, 1},  // limit 1.5, rule distance 1.5 > 1.499: clash
        {1.45f, 2.0f, 1, 0},  // near lists off
        {1.55f, 2.0f, 0, 0},  // outside 1.5
        {1.45f, 1.9f, 0, 0},  // limit 1.4
        {1.35f, 1.9f, 0, 2},  // rule distance 1.4: tolerated
    };
    for (const Case& c : cases) {
        spread(*s, 1, 47);
        bring(*s, 10, 24, c.distance);
        int flag = 0;
        const float d = c.clash;
        CLSHES(*s, 2, c.near, flag, d);
        EXPECT_EQ(flag, c.flag_out) << c.distance << " " << c.clash << " " << c.near;
    }
}

TEST_F(ClashRule, OtherModesAndEnteredClashTestNothing) {
    bring(*s, 10, 24, 0.5f);
    for (int mode : {0, 4, -1}) {
        int flag = 0;
        CLSHES(*s, mode, 0, flag, 2.0f);
        EXPECT_EQ(flag, 0) << mode;
    }
    int flag = 2;
    CLSHES(*s, 7, 0, flag, 2.0f);
    EXPECT_EQ(flag, 2);
    flag = 1;
    CLSHES(*s, 2, 0, flag, 1.4f);
    EXPECT_EQ(flag, 1);
    flag = 1;
    bring(*s, 22, 25, 0.5f);
    CLBBIN(*s, flag, 1.4f);
    EXPECT_EQ(flag, 1);
}

// Structure atoms of two residues near frame position 30.
void two_residues(ModellingState& s) {
    StructureAtoms& a = s.atoms;
    a.NRES = 2;
    a.RESFST(1) = 1;
    a.RESLST(1) = 3;
    a.RESFST(2) = 4;
    a.RESLST(2) = 5;
    for (int k = 1; k <= 5; ++k) {
        a.STRXYZ(k, 1) = 1000.0f + 10.0f * k;
        a.STRXYZ(k, 2) = 0.0f;
        a.STRXYZ(k, 3) = 0.0f;
    }
}

void atom_near_position(ModellingState& s, int k, int p, float d) {
    s.atoms.STRXYZ(k, 1) = s.frame.xyz(p, 1);
    s.atoms.STRXYZ(k, 2) = s.frame.xyz(p, 2);
    s.atoms.STRXYZ(k, 3) = s.frame.xyz(p, 3) + d;
}

TEST_F(ClashRule, BaseLimitsOrdinaryAndShortPositions) {
    struct Case {
        int position;  // 30 ordinary, 32 short
        float distance;
        int atom;
        int flag_out;
    };
    const Case cases[] = {
        {30, 2.25f, 5, 1},                     // ordinary: limit 2.3
        {30, 2.35f, 5, 0}, {32, 2.25f, 1, 0},  // short: limit 1.8
        {32, 1.75f, 1, 1}, {31, 0.5f, 3, 0},   // excluded position
        {24, 0.5f, 4, 0},                      // outside the range 25..33
        {33, 0.5f, 2, 1},                      // last position of the range
    };
    for (const Case& c : cases) {
        two_residues(*s);
        atom_near_position(*s, c.atom, c.position, c.distance);
        int flag = 0;
        CLBASE(*s, 25, 33, 31, 0, 32, 0, flag, 2.0f);
        EXPECT_EQ(flag, c.flag_out) << c.position << " " << c.distance;
    }
    // The rule distance is D itself: a short position at D 1.4 (limit 1.2).
    two_residues(*s);
    atom_near_position(*s, 2, 32, 1.1f);
    int flag = 0;
    CLBASE(*s, 25, 33, 0, 0, 32, 0, flag, 1.4f);
    EXPECT_EQ(flag, 2);
}

TEST_F(ClashRule, MoleculesLimitAndEmptyTable) {
    int flag = 0;
    CLMOLS(*s, 22, 39, flag, 2.0f);
    EXPECT_EQ(flag, 0);
    s->mol.NMOL = 3;
    for (int m = 1; m <= 3; ++m) {
        s->mol.MOLXYZ(m, 1) = -100.0f * m;
        s->mol.MOLXYZ(m, 2) = 0.0f;
        s->mol.MOLXYZ(m, 3) = 0.0f;
    }
    s->mol.MOLXYZ(3, 1) = s->frame.xyz(39, 1);
    s->mol.MOLXYZ(3, 2) = s->frame.xyz(39, 2) + 1.45f;
    s->mol.MOLXYZ(3, 3) = s->frame.xyz(39, 3);
    flag = 0;
    CLMOLS(*s, 22, 39, flag, 2.0f);  // limit 1.5
    EXPECT_EQ(flag, 1);
    flag = 0;
    CLMOLS(*s, 22, 38, flag, 2.0f);
    EXPECT_EQ(flag, 0);
    flag = 0;
    CLMOLS(*s, 22, 39, flag, 1.9f);  // limit 1.4
    EXPECT_EQ(flag, 0);
    s->mol.NMOL = 0;  // atoms beyond NMOL are not seen
    flag = 0;
    CLMOLS(*s, 22, 39, flag, 2.0f);
    EXPECT_EQ(flag, 0);
}

TEST_F(ClashRule, RangesBeyondTheTablesAreBoundsErrors) {
    int flag = 0;
    try {
        CLBBBB(*s, 499999, 500001, 4, 5, 0, 0, 0, 0, flag, 2.0f);
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kBoundsExceeded);
    }
    s->mol.NMOL = 500001;
    EXPECT_THROW(CLMOLS(*s, 4, 5, flag, 2.0f), rt::FatalError);
}

}  // namespace
}  // namespace nucleotide
