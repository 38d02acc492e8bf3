// Third-base anchoring: the anchor geometry of a row-3 base from its partner.
#include "nucleotide/triplets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "nucleotide/bases.h"
#include "runtime/fatal.h"

namespace {

using nucleotide::ModellingState;

// Pair 1 of a triplex: rows 1, 2, 3 at sequence positions 1, 2, 3 with the given
// letters; the third base built by the ordinary builders before anchoring.
struct Triplex {
    // The order of these two members matters: s is bound to the object that st owns, so st has to
    // be initialised first, and members initialise in declaration order.
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    // The three letters go to rows 1, 2 and 3. The last three arguments fill the row of TRPINT
    // that TRPLET reads for pair 1: partner row, table type, and mode. TRPLET itself is left to
    // each test, so a test can still change inputs after construction.
    Triplex(char first, char second, char third, int partner, int type, int mode) {
        const char letters[3] = {first, second, third};
        for (int r = 1; r <= 3; ++r) {
            // Row number and sequence position coincide here, so SEQLET(r) is the letter of the
            // base in row r. A zero in PAIRTB would mean a row without a base.
            s.pp.PAIRTB(1, r) = r;
            s.seq.SEQLET(r) = rt::Text<1>(std::string(1, letters[r - 1]));
        }
        s.pp.TRPINT(1, 1) = partner;
        s.pp.TRPINT(1, 2) = type;
        s.pp.TRPINT(1, 3) = mode;
        // This leaves the builder's own length, angles and torsion in the frame. Tests that expect
        // TRPLET to change nothing compare against these values.
        nucleotide::build_base(s, third, 3, 40, 60);
    }
    // The anchor is spread over two frame entries: length and first angle sit in entry 4, the
    // second angle in entry 5.
    float bl() const { return s.frame.FRMBL(4); }
    float ba() const { return s.frame.FRMBA(4); }
    float ba5() const { return s.frame.FRMBA(5); }
    // Read back from the state and not remembered from the constructor, because TRPLET may rewrite
    // the mode from 2 to 0.
    int mode() const { return s.pp.TRPINT(1, 3); }
};

struct Values {
    float bl, ba, ba5;
};
// What the builder leaves in the frame for a purine or a pyrimidine third base; seeing these after
// TRPLET means no table, given or special value was applied.
const Values kPurineCore{0.547f, 90.0f, 119.2f};
const Values kPyrimidineCore{2.313f, 90.0f, 118.0f};

TEST(Trplet, BuiltInTablesByTypeAndLetters) {
    // (third base, partner in row 1) -> values of the built-in tables.
    const struct {
        int type;
        char b, p;
        Values v;
    } cases[] = {
        {0, 'G', 'G', {7.5f, 170.0f, 20.0f}},  {0, 'G', 'T', {8.0f, 160.0f, 30.0f}},
        {0, 'G', 'A', {9.5f, 170.0f, 20.0f}},  {0, 'G', 'C', {9.5f, 170.0f, 20.0f}},
        {0, 'A', 'C', {7.0f, 170.0f, 20.0f}},  {0, 'A', 'T', {8.0f, 170.0f, 20.0f}},
        {0, 'A', 'G', {8.0f, 170.0f, 20.0f}},  {0, 'A', 'A', {8.0f, 170.0f, 20.0f}},
        {0, 'T', 'A', {6.0f, 150.0f, 150.0f}}, {0, 'T', 'G', {6.0f, 150.0f, 150.0f}},
        {0, 'T', 'T', {6.0f, 150.0f, 150.0f}}, {0, 'T', 'C', {7.2f, 160.0f, 80.0f}},
        {0, 'C', 'G', {6.0f, 150.0f, 150.0f}}, {0, 'H', 'G', {6.0f, 150.0f, 150.0f}},
        {0, 'C', 'T', {8.5f, 150.0f, 150.0f}}, {0, 'H', 'A', {8.5f, 150.0f, 150.0f}},
        {0, 'C', 'C', {8.5f, 150.0f, 150.0f}}, {1, 'G', 'G', {5.5f, 150.0f, 260.0f}},
        {1, 'G', 'T', {7.0f, 150.0f, 260.0f}}, {1, 'G', 'C', {7.0f, 150.0f, 260.0f}},
        {1, 'A', 'A', {5.5f, 170.0f, 240.0f}}, {1, 'A', 'G', {5.5f, 170.0f, 240.0f}},
        {1, 'A', 'T', {7.0f, 150.0f, 260.0f}}, {1, 'A', 'C', {7.0f, 150.0f, 260.0f}},
        {1, 'T', 'A', {6.0f, 150.0f, 270.0f}}, {1, 'T', 'T', {6.0f, 150.0f, 270.0f}},
        {1, 'T', 'G', {5.2f, 160.0f, 230.0f}}, {1, 'T', 'C', {8.0f, 150.0f, 185.0f}},
        {1, 'C', 'G', {5.5f, 170.0f, 240.0f}}, {1, 'H', 'A', {5.5f, 170.0f, 240.0f}},
        {1, 'C', 'T', {8.0f, 150.0f, 185.0f}}, {1, 'H', 'C', {8.0f, 150.0f, 185.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.b + c.p);
        // The partner letter comes first here, although the case lists the third base first. For
        // {1, 'T', 'G'} row 1 is G, row 3 is T, and the expected anchor is 5.2, 160, 230. Row 2 is
        // C throughout and must not influence the result.
        Triplex t(c.p, 'C', c.b, 1, c.type, 0);
        nucleotide::TRPLET(t.s, 1);
        EXPECT_FLOAT_EQ(t.bl(), c.v.bl);
        EXPECT_FLOAT_EQ(t.ba(), c.v.ba);
        EXPECT_FLOAT_EQ(t.ba5(), c.v.ba5);
        EXPECT_EQ(t.mode(), 0);
    }
}

// Two ways to miss the tables are mixed: a letter pair with no entry, such as G with U, and a type
// other than 0 or 1. G with G and A with T appear in both tables, so in their cases the type alone
// causes the miss.
TEST(Trplet, CombinationsOutsideTheTablesKeepTheBuilderValues) {
    const struct {
        int type;
        char b, p;
    } cases[] = {{0, 'G', 'H'}, {0, 'G', 'U'}, {0, 'U', 'A'}, {0, 'I', 'C'}, {0, 'M', 'G'},
                 {1, 'a', 'T'}, {1, 'T', 'U'}, {0, 'C', 'H'}, {3, 'G', 'G'}, {-1, 'A', 'T'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.b + c.p);
        Triplex t(c.p, 'C', c.b, 1, c.type, 0);
        nucleotide::TRPLET(t.s, 1);
        // The result is dereferenced unchecked, so a letter added to the cases must be one that
        // base_kind knows.
        const bool purine = nucleotide::base_kind(c.b)->purine;
        const Values& v = purine ? kPurineCore : kPyrimidineCore;
        EXPECT_FLOAT_EQ(t.bl(), v.bl);
        EXPECT_FLOAT_EQ(t.ba(), v.ba);
        EXPECT_FLOAT_EQ(t.ba5(), v.ba5);
    }
}

TEST(Trplet, GivenValuesApplyWhateverTheLetters) {
    for (char b : {'G', 'U', 'Z'}) {
        for (int type : {0, 1, 7}) {
            // Mode 1 takes the three TRPREA values as they stand. Partner letters X and Y and type
            // 7 have no table entry, so any lookup would show up as a different result.
            Triplex t('X', 'Y', b, 2, type, 1);
            t.s.pp.TRPREA(1, 1) = 6.3f;
            t.s.pp.TRPREA(1, 2) = 155.0f;
            t.s.pp.TRPREA(1, 3) = 210.0f;
            nucleotide::TRPLET(t.s, 1);
            EXPECT_FLOAT_EQ(t.bl(), 6.3f);
            EXPECT_FLOAT_EQ(t.ba(), 155.0f);
            EXPECT_FLOAT_EQ(t.ba5(), 210.0f);
            EXPECT_EQ(t.mode(), 1);
        }
    }
}

TEST(Trplet, SpecialCaseAndItsFallBack) {
    {  // G with G, type 1: the special values, mode stays 2.
        Triplex t('G', 'C', 'G', 1, 1, 2);
        nucleotide::TRPLET(t.s, 1);
        EXPECT_FLOAT_EQ(t.bl(), 5.5f);
        // The angles separate this from the ordinary type-1 entry for G with G, which has 150 and
        // 260; the length 5.5 is the same in both.
        EXPECT_FLOAT_EQ(t.ba(), 160.0f);
        EXPECT_FLOAT_EQ(t.ba5(), 240.0f);
        EXPECT_EQ(t.mode(), 2);
    }
    {  // A with A (partner in row 2).
        Triplex t('T', 'A', 'A', 2, 1, 2);
        nucleotide::TRPLET(t.s, 1);
        // Only this angle tells the special case from the table, where A with A has 170 but the
        // same 5.5 and 240.
        EXPECT_FLOAT_EQ(t.ba(), 160.0f);
        EXPECT_EQ(t.mode(), 2);
    }
    {  // A with G: falls back to mode 0 and the type-1 table.
        Triplex t('G', 'C', 'A', 1, 1, 2);
        nucleotide::TRPLET(t.s, 1);
        EXPECT_FLOAT_EQ(t.bl(), 5.5f);
        EXPECT_FLOAT_EQ(t.ba(), 170.0f);
        EXPECT_FLOAT_EQ(t.ba5(), 240.0f);
        EXPECT_EQ(t.mode(), 0);
        // Built again (next structure): the table applies directly.
        nucleotide::TRPLET(t.s, 1);
        EXPECT_FLOAT_EQ(t.ba(), 170.0f);
        EXPECT_EQ(t.mode(), 0);
    }
    {  // U with A: mode 0, nothing else changes.
        Triplex t('A', 'T', 'U', 1, 1, 2);
        nucleotide::TRPLET(t.s, 1);
        EXPECT_FLOAT_EQ(t.bl(), kPyrimidineCore.bl);
        EXPECT_FLOAT_EQ(t.ba5(), kPyrimidineCore.ba5);
        EXPECT_EQ(t.mode(), 0);
    }
    {  // Type 0: mode 0 and the type-0 table.
        Triplex t('A', 'T', 'T', 1, 0, 2);
        nucleotide::TRPLET(t.s, 1);
        EXPECT_FLOAT_EQ(t.bl(), 6.0f);
        EXPECT_FLOAT_EQ(t.ba5(), 150.0f);
        EXPECT_EQ(t.mode(), 0);
    }
    {  // Any other type: nothing, the mode stays.
        Triplex t('G', 'C', 'G', 1, 5, 2);
        nucleotide::TRPLET(t.s, 1);
        EXPECT_FLOAT_EQ(t.bl(), kPurineCore.bl);
        EXPECT_EQ(t.mode(), 2);
    }
}

TEST(Trplet, AnchorTorsionFollowsThePartnerRow) {
    for (int mode : {0, 1, 2, 3}) {
        Triplex one('A', 'T', 'T', 1, 0, mode), two('A', 'T', 'T', 2, 0, mode);
        // The builder already leaves 0.0 for a third row, so a different starting value is needed
        // to prove that TRPLET writes the 0 for partner row 1.
        one.s.frame.FRMTOR(4) = 45.0f;
        two.s.frame.FRMTOR(4) = 45.0f;
        nucleotide::TRPLET(one.s, 1);
        nucleotide::TRPLET(two.s, 1);
        EXPECT_FLOAT_EQ(one.s.frame.FRMTOR(4), 0.0f) << mode;
        EXPECT_FLOAT_EQ(two.s.frame.FRMTOR(4), 180.0f) << mode;
    }
    // Mode 3: only the torsion is set.
    Triplex t('A', 'T', 'T', 2, 0, 3);
    nucleotide::TRPLET(t.s, 1);
    EXPECT_FLOAT_EQ(t.bl(), kPyrimidineCore.bl);
    EXPECT_FLOAT_EQ(t.ba5(), kPyrimidineCore.ba5);
    // Another partner row leaves the builder's torsion (0.0 for a third row).
    Triplex u('A', 'T', 'T', 3, 0, 1);
    nucleotide::TRPLET(u.s, 1);
    EXPECT_FLOAT_EQ(u.s.frame.FRMTOR(4), 0.0f);
}

// The expected error depends on whether the path taken needs the partner's letter. Mode 2 with
// type 1 reads it even for U, while mode 0 with type 0 has no entries for U and never gets that
// far. Given values, mode 3 and type 4 do not need it either.
TEST(Trplet, APartnerRowWithoutABaseIsTheBoundsErrorWhereverItsLetterIsRead) {
    const struct {
        char b;
        int type, mode;
        bool error;
    } cases[] = {{'G', 1, 2, true},  {'U', 1, 2, true},  {'G', 0, 0, true},
                 {'T', 1, 0, true},  {'G', 0, 2, true},  {'U', 0, 0, false},
                 {'G', 0, 1, false}, {'G', 4, 0, false}, {'G', 0, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.b) + " type " + std::to_string(c.type) + " mode " +
                     std::to_string(c.mode));
        Triplex t('A', 'T', c.b, 2, c.type, c.mode);
        // Emptied only after the build, so the partner named in TRPINT is a row without a base by
        // the time TRPLET runs.
        t.s.pp.PAIRTB(1, 2) = 0;
        try {
            nucleotide::TRPLET(t.s, 1);
            // Reached only when TRPLET returns normally, so a missing error fails here and an
            // unexpected one fails in the handler.
            EXPECT_FALSE(c.error);
        } catch (const rt::FatalError& e) {
            EXPECT_TRUE(c.error);
            EXPECT_EQ(e.number(), rt::kBoundsExceeded);
        }
    }
}

TEST(Trplet, AnchoredThirdBasePlacesAtItsDistanceFromTheOrigin) {
    // T on A (type 0): anchor 6.0 from the origin, on the partner's side (row 1: +y).
    Triplex t('A', 'T', 'T', 1, 0, 0);
    nucleotide::TRPLET(t.s, 1);
    // Three fixed points define the plane z = 0, with the third on the +y side. Torsion 0 for
    // partner row 1 must keep the anchor in that plane and on that side, which the checks on y and
    // z confirm.
    t.s.frame.set_xyz(1, 0, 0, 0);
    t.s.frame.set_xyz(2, -1, 0, 0);
    t.s.frame.set_xyz(3, -1, 1, 0);
    t.s.frame.COORD(4, t.s.atoms.NATOM);
    const float x = t.s.frame.xyz(4, 1), y = t.s.frame.xyz(4, 2), z = t.s.frame.xyz(4, 3);
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 6.0f, 1e-4f);
    EXPECT_GT(y, 0.0f);
    EXPECT_NEAR(z, 0.0f, 1e-4f);
}

}  // namespace
