#include "nucleotide/contacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "runtime/fatal.h"

namespace nucleotide {
namespace {

// Contact radii by element letter.
constexpr float kH = 1.0f, kC = 1.7f, kN = 1.625f, kO = 1.49f, kS = 1.782f, kP = 1.871f,
                kB = 1.978f;

class ContactRadii : public ::testing::Test {
  protected:
    std::unique_ptr<ModellingState> s = std::make_unique<ModellingState>();
};

TEST_F(ContactRadii, SumOfRadiiTimesScale) {
    struct Case {
        char el1, el2;
        float scale, distance;
    };
    const Case cases[] = {
        {'C', 'O', 1.0f, kC + kO},  // 3.19
        {'H', 'H', 1.0f, kH + kH},
        {'N', 'P', 0.5f, (kN + kP) * 0.5f},
        {'S', 'B', 1.0f, kS + kB},
        {'O', 'C', 2.0f, (kO + kC) * 2.0f},
        {'r', 'C', 1.0f, kB + kC},  // bromine, "Br5 " of 5-bromocytosine
        {'C', 'r', 0.75f, (kC + kB) * 0.75f},
    };
    for (const Case& c : cases) {
        float d = -1.0f, f = c.scale;
        VDWRAD(*s, c.el1, c.el2, d, f);
        EXPECT_FLOAT_EQ(d, c.distance) << c.el1 << c.el2;
        EXPECT_EQ(f, c.scale);
    }
    float d = 0.0f, f = 1.0f;
    VDWRAD(*s, 'C', 'O', d, f);
    EXPECT_FLOAT_EQ(d, 3.19f);
}

TEST_F(ContactRadii, ScaleBelowTheLimitBecomesTheDefaultInTheCallersVariable) {
    float d = 0.0f, f = 0.0f;
    VDWRAD(*s, 'C', 'O', d, f);
    EXPECT_FLOAT_EQ(d, 2.3925f);
    EXPECT_EQ(f, 0.75f);
    // The variable keeps 0.75 for the later calls of the same ligand line.
    VDWRAD(*s, 'N', 'N', d, f);
    EXPECT_FLOAT_EQ(d, (kN + kN) * 0.75f);
    EXPECT_EQ(f, 0.75f);
    f = -2.0f;
    VDWRAD(*s, 'H', 'H', d, f);
    EXPECT_EQ(f, 0.75f);
    f = 0.0001f;  // not below the limit: kept
    VDWRAD(*s, 'H', 'H', d, f);
    EXPECT_EQ(f, 0.0001f);
}

TEST_F(ContactRadii, UnknownLetterTakesThePreviousRadiusOfItsPosition) {
    float d = 1.0f, f = 1.0f;
    VDWRAD(*s, 'X', 'Z', d, f);  // nothing known yet
    EXPECT_EQ(d, 0.0f);
    VDWRAD(*s, 'N', 'O', d, f);
    VDWRAD(*s, 'X', 'C', d, f);
    EXPECT_FLOAT_EQ(d, kN + kC);
    VDWRAD(*s, 'H', 'x', d, f);
    EXPECT_FLOAT_EQ(d, kH + kC);
    VDWRAD(*s, 'b', ' ', d, f);  // lower-case 'b' and blank are unknown
    EXPECT_FLOAT_EQ(d, kH + kC);
}

// ---------------------------------------------------------------------------

class ContactEnergy : public ::testing::Test {
  protected:
    void name_ligand(int i, const char* name) { s->mol.LIGNAM(i) = Text4(name); }
    void name_atom(int j, const char* name) { s->atoms.STRNAM(j) = Text4(name); }
    float energy(const char* ligand, const char* atom, float r, float start = 0.0f) {
        name_ligand(7, ligand);
        name_atom(11, atom);
        float e = start;
        CLCVDW(*s, r, 7, 11, e);
        return e;
    }
    std::unique_ptr<ModellingState> s = std::make_unique<ModellingState>();
};

TEST_F(ContactEnergy, MinusTheWellDepthAtTheSumOfRadii) {
    // R* and well depth by type: H 0.6 / 0.0157, C 1.908 / 0.086, N 1.824 / 0.17,
    // O 1.6612 / 0.21; the well of a pair lies at R*(i) + R*(j), depth sqrt(e e).
    struct Case {
        const char *ligand, *atom;
        float rm, depth;
    };
    const Case cases[] = {
        {" C1 ", " C5'", 3.816f, 0.086f},  // the carbon pair
        {" H1 ", " H5'", 1.2f, 0.0157f},
        {" N1 ", " O4 ", 1.824f + 1.6612f, std::sqrt(0.17f * 0.21f)},
        {" O2 ", " P  ", 3.3224f, 0.21f},
        {" P1 ", " N9 ", 1.6612f + 1.824f, std::sqrt(0.21f * 0.17f)},
        {" C3 ", " H3'", 1.908f + 0.6f, std::sqrt(0.086f * 0.0157f)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(energy(c.ligand, c.atom, c.rm), -c.depth, 1e-5f) << c.ligand << c.atom;
    }
    // Added to the accumulator.
    EXPECT_NEAR(energy(" C1 ", " C5'", 3.816f, 1.0f), 1.0f - 0.086f, 1e-5f);
    // Repulsive inside the well: at Rm / 2^(1/6) the energy is zero, closer it is positive.
    EXPECT_NEAR(energy(" C1 ", " C5'", 3.816f / std::pow(2.0f, 1.0f / 6.0f)), 0.0f, 1e-5f);
    EXPECT_GT(energy(" C1 ", " C5'", 3.0f), 0.0f);
}

TEST_F(ContactEnergy, LigandTyping) {
    const float r = 3.4f;
    const float carbon = energy(" C1 ", " N1 ", r);
    const float oxygen = energy(" O1 ", " N1 ", r);
    ASSERT_NE(carbon, oxygen);
    // Character 3 decides chlorine and platinum, case sensitively.
    EXPECT_EQ(energy(" Cl1", " N1 ", r), oxygen);  // chlorine takes the oxygen values
    EXPECT_EQ(energy(" CL1", " N1 ", r), carbon);
    EXPECT_EQ(energy(" P1 ", " N1 ", r), oxygen);  // phosphorus too
    EXPECT_EQ(energy(" S1 ", " N1 ", r), oxygen);  // sulphur typed as oxygen
    // No parameters: every pair with them adds nothing.
    for (const char* none : {" Pt1", " F1 ", "Br1 "}) {
        EXPECT_EQ(energy(none, " N1 ", r, 0.5f), 0.5f) << none;
    }
    EXPECT_EQ(energy(" PT1", " N1 ", r), oxygen);  // upper-case T: phosphorus
}

TEST_F(ContactEnergy, StructureTyping) {
    const float r = 3.4f;
    const float oxygen = energy(" C1 ", " O4 ", r);
    EXPECT_EQ(energy(" C1 ", " S4 ", r), oxygen);        // thio base: sulphur as oxygen
    EXPECT_EQ(energy(" C1 ", "Br5 ", r, 0.25f), 0.25f);  // bromine: no parameters
    EXPECT_EQ(energy(" C1 ", " P  ", r), oxygen);        // phosphorus: oxygen values
}

TEST_F(ContactEnergy, UnknownLetterTakesThePreviousTypeOfItsPosition) {
    // Nothing typed yet: the type table has no entry.
    try {
        energy(" X1 ", " C1'", 3.4f);
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kBoundsExceeded);
    }
    const float co = energy(" C1 ", " O4 ", 3.4f);
    const float cn = energy(" C1 ", " N3 ", 3.4f);
    EXPECT_EQ(energy(" X1 ", " N3 ", 3.4f), cn);  // ligand position keeps C
    EXPECT_EQ(energy(" C1 ", " Mg ", 3.4f), cn);  // structure position keeps N
    EXPECT_EQ(energy(" C1 ", " O4 ", 3.4f), co);  // a known letter types anew
}

TEST_F(ContactEnergy, AtomNumbersOutsideTheTablesAreBoundsErrors) {
    name_ligand(1, " C1 ");
    name_atom(1, " C1 ");
    struct Case {
        int i, j;
    };
    for (const Case& c : {Case{0, 1}, Case{10001, 1}, Case{1, 0}, Case{1, 500001}}) {
        float e = 0.0f;
        EXPECT_THROW(CLCVDW(*s, 3.0f, c.i, c.j, e), rt::FatalError) << c.i << " " << c.j;
    }
    s->mol.LIGNAM(10000) = Text4(" C9 ");
    s->atoms.STRNAM(500000) = Text4(" C9 ");
    float e = 0.0f;
    CLCVDW(*s, 3.816f, 10000, 500000, e);
    EXPECT_NEAR(e, -0.086f, 1e-5f);
}

}  // namespace
}  // namespace nucleotide
