// Reference points and saved builder state.
#include "nucleotide/saved_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/fatal.h"

namespace {

using nucleotide::ModellingState;

// A unit corner: from the origin one step along -x, then one along +y, with the right angle at the
// second point. The array counts from 0 while the state's tables count from 1, hence the p - 1 and
// k - 1 in the comparisons.
const float kRef[3][3] = {{0, 0, 0}, {-1, 0, 0}, {-1, 1, 0}};

class SavedState : public ::testing::Test {
  protected:
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    // Distinct coordinates in atoms 1..8 and frame positions 1..3.
    void fill() {
        for (int i = 1; i <= 8; ++i) {
            // Tens give the atom and units the axis, so 41 is atom 4's x and a misplaced copy can
            // be recognised by its value.
            for (int k = 1; k <= 3; ++k) s.atoms.STRXYZ(i, k) = 10.0f * i + k;
        }
        for (int p = 1; p <= 3; ++p) {
            for (int k = 1; k <= 3; ++k) s.frame.xyz(p, k) = 100.0f + p + k;
        }
    }
};

// Mode 1 writes frame positions 1..3, mode 2 the builder's REFFRM, and mode 3 atoms 4..6. The
// checks on atoms 3 and 7 guard both edges of that last range.
TEST_F(SavedState, SetcooWritesTheReferencePointsIntoEachOfItsThreePlaces) {
    fill();
    nucleotide::SETCOO(s, 1);
    for (int p = 1; p <= 3; ++p) {
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.frame.xyz(p, k), kRef[p - 1][k - 1]);
    }
    EXPECT_EQ(s.atoms.STRXYZ(4, 1), 41.0f);  // atoms untouched

    nucleotide::SETCOO(s, 2);
    for (int p = 1; p <= 3; ++p) {
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.builder.REFFRM(p, k), kRef[p - 1][k - 1]);
    }

    s.atoms.STRNAM(4) = rt::Text4(" N1 ");
    nucleotide::SETCOO(s, 3);
    for (int p = 1; p <= 3; ++p) {
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.atoms.STRXYZ(p + 3, k), kRef[p - 1][k - 1]);
    }
    EXPECT_EQ(s.atoms.STRNAM(4).str(), " N1 ");  // names untouched
    EXPECT_EQ(s.atoms.STRXYZ(3, 1), 31.0f);
    EXPECT_EQ(s.atoms.STRXYZ(7, 1), 71.0f);
}

TEST_F(SavedState, OtherModesChangeNothing) {
    fill();
    nucleotide::SETCOO(s, 0);
    nucleotide::SETCOO(s, 4);
    nucleotide::CHLD7C(s, 3);
    nucleotide::CHLD7C(s, 0);
    for (int i = 1; i <= 8; ++i) {
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.atoms.STRXYZ(i, k), 10.0f * i + k);
    }
    for (int p = 1; p <= 3; ++p) {
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(s.frame.xyz(p, k), 100.0f + p + k);
            // The test itself writes nothing to REFFRM or SAV7XY, so a nonzero value would mean
            // that one of the four calls had stored something.
            EXPECT_EQ(s.builder.REFFRM(p, k), 0.0f);
            EXPECT_EQ(s.builder.SAV7XY(p, k), 0.0f);
        }
    }
}

TEST_F(SavedState, ScratchPointsAreRestoredExactly) {
    fill();
    // A value with more digits than a text format would keep; since the comparison is exact, any
    // rounding on the way out or back fails.
    s.atoms.STRXYZ(5, 2) = 0.1234567f;
    nucleotide::CHLD7C(s, 1);
    // Overwrites atoms 4..6 between the save (mode 1) and the restore (mode 2), as a use of the
    // scratch points would. Atom 7 is changed as well because it is the last one saved.
    nucleotide::SETCOO(s, 3);
    s.atoms.STRXYZ(7, 3) = -5.0f;
    s.atoms.STRXYZ(8, 1) = -8.0f;  // atom 8 is not saved
    nucleotide::CHLD7C(s, 2);
    for (int i = 1; i <= 7; ++i) {
        for (int k = 1; k <= 3; ++k) {
            const float want = (i == 5 && k == 2) ? 0.1234567f : 10.0f * i + k;
            EXPECT_EQ(s.atoms.STRXYZ(i, k), want) << i << "," << k;
        }
    }
    EXPECT_EQ(s.atoms.STRXYZ(8, 1), -8.0f);
}

// The second call for pair 12 must replace all six values of the first, and the neighbouring row
// 11 must stay zero.
TEST_F(SavedState, SavparKeepsTheLastValuesOfAPair) {
    nucleotide::SAVPAR(s, 12, 1, 2, 3, 4, 5, 6);
    nucleotide::SAVPAR(s, 12, 36.0f, 3.38f, 0.1f, -0.2f, 5.5f, -6.5f);
    const float want[6] = {36.0f, 3.38f, 0.1f, -0.2f, 5.5f, -6.5f};
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(s.pp.PARSAV(12, k), want[k - 1]);
    EXPECT_EQ(s.pp.PARSAV(11, 1), 0.0f);
    nucleotide::SAVPAR(s, 999, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(s.pp.PARSAV(999, 6), 1.0f);
    // The nearest numbers outside the valid pairs 1..999 must raise the bounds error instead of
    // writing elsewhere.
    for (int bad : {0, 1000}) {
        try {
            nucleotide::SAVPAR(s, bad, 1, 1, 1, 1, 1, 1);
            ADD_FAILURE() << bad;
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kBoundsExceeded);
        }
    }
}

TEST_F(SavedState, MkzeroClearsThreeCounters) {
    int a = 5, b = -7, c = 123456;
    nucleotide::MKZERO(s, a, b, c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
}

}  // namespace
