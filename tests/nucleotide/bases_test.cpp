// Base builders: every letter in rows 1 and 2, placed against the reference points
// (0, 0, 0), (-1, 0, 0), (-1, 1, 0).
#include "nucleotide/bases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "nucleotide/saved_state.h"

namespace {

using nucleotide::ModellingState;

struct Point {
    float x, y, z;
};

// A base built into a fresh state and placed; NA is the residue's first atom.
struct Built {
    // Each Built owns its own state, so a test can hold two bases side by side, say row 1 and row
    // 2 of one letter, without either overwriting the other's frame.
    std::unique_ptr<ModellingState> s = std::make_unique<ModellingState>();
    const nucleotide::BaseKind* kind = nullptr;
    int NA = 1;
    int natom = 0;  // last frame position filled

    // The order of the steps matters: build_base fills the frame rows and leaves the last used
    // position in NATOM, and only then can COORD turn rows 4 to natom into coordinates. The last
    // argument, NA + 20, leaves room for more atoms than the largest base has (16), so the size is
    // read back from NATOM and not from the range passed in.
    Built(char letter, int row, int na = 1) : NA(na) {
        nucleotide::SETCOO(*s, 1);
        kind = nucleotide::build_base(*s, letter, row, NA, NA + 20);
        natom = s->atoms.NATOM;
        s->frame.COORD(4, natom);
    }
    // Positions 1 to 3 hold the reference points and atoms start at 4, so guanine ending at
    // position 18 has 15 atoms.
    int atoms() const { return natom - 3; }
    // Frame position of the atom named `name`, 0 if none.
    int position(const std::string& name) const {
        // Frame position p belongs to atom number NA + p - 4. With NA = 10, position 10 is atom
        // 16, the seventh of the base. Names are compared with their padding, so callers must pass
        // all four characters.
        for (int p = 4; p <= natom; ++p) {
            if (s->atoms.STRNAM(NA + p - 4).str() == name) return p;
        }
        return 0;
    }
    Point at(int p) const { return {s->frame.xyz(p, 1), s->frame.xyz(p, 2), s->frame.xyz(p, 3)}; }
    Point at(const std::string& name) const {
        const int p = position(name);
        // A missing name is reported here without stopping the test, since a fatal assertion
        // cannot be used in a function that returns a value. The NAN point then makes later near
        // or greater-than checks on it fail too, instead of comparing against a reference point.
        EXPECT_NE(p, 0) << name;
        return p ? at(p) : Point{NAN, NAN, NAN};
    }
    float distance(const std::string& a, const std::string& b) const {
        const Point p = at(a), q = at(b);
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                         (p.z - q.z) * (p.z - q.z));
    }
};

// The order is part of the expectation: names are compared index by index with consecutive atom
// numbers, and the first entry is the anchor atom at frame position 4.
const std::vector<std::string> kPurineCore = {" N1 ", " C2 ", " N3 ", " C4 ", " C5 ",
                                              " C6 ", " N7 ", " C8 ", " N9 "};
// Differs from the purine core only in the seventh entry, " C7 " in place of " N7 ".
const std::vector<std::string> kDeazaCore = {" N1 ", " C2 ", " N3 ", " C4 ", " C5 ",
                                             " C6 ", " C7 ", " C8 ", " N9 "};
const std::vector<std::string> kPyrimidineCore = {" N3 ", " C2 ", " N1 ", " C6 ", " C5 ", " C4 "};

// The first list is taken by value, so appending leaves the shared core constants unchanged.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every letter: its residue name, its atom names in frame order (core, then the
// substituent template), and the atoms that leave the base plane.
struct LetterCase {
    char letter;
    const char* residue;
    std::vector<std::string> names;
    std::vector<std::string> off_plane;
};

// Built on the first call and then shared by the tests that loop over the letters. 'O' and 'o'
// have the same residue name, atoms and off-plane list; what tells them apart is the sign of z,
// which has its own test.
const std::vector<LetterCase>& letter_cases() {
    static const std::vector<LetterCase> cases = {
        {'A', "ADE ", join(kPurineCore, {" H2 ", " N6 ", " H61", " H62", " H8 "}), {}},
        {'G', "GUA ", join(kPurineCore, {" H1 ", " N2 ", " H21", " H22", " O6 ", " H8 "}), {}},
        {'I', "INO ", join(kPurineCore, {" H1 ", " H2 ", " O6 ", " H8 "}), {}},
        {'p', "2AP ", join(kPurineCore, {" N2 ", " H21", " H22", " H6 ", " H8 "}), {}},
        {'g',
         "7DG ",
         join(kDeazaCore, {" H1 ", " N2 ", " H21", " H22", " O6 ", " H7 ", " H8 "}),
         {}},
        {'a', "7DA ", join(kDeazaCore, {" H2 ", " N6 ", " H61", " H62", " H7 ", " H8 "}), {}},
        {'T',
         "THY ",
         join(kPyrimidineCore, {" H3 ", " O2 ", " H6 ", " C7 ", " H71", " H72", " H73", " O4 "}),
         {" H72", " H73"}},
        {'C', "CYT ", join(kPyrimidineCore, {" O2 ", " H6 ", " H5 ", " N4 ", " H41", " H42"}), {}},
        {'B', "5BC ", join(kPyrimidineCore, {" O2 ", " H6 ", "Br5 ", " N4 ", " H41", " H42"}), {}},
        {'U', "URA ", join(kPyrimidineCore, {" O2 ", " H6 ", " H5 ", " O4 ", " H3 "}), {}},
        {'H',
         "3HC ",
         join(kPyrimidineCore, {" O2 ", " H6 ", " H5 ", " N4 ", " H41", " H42", " H3 "}),
         {}},
        {'M',
         "5MC ",
         join(kPyrimidineCore,
              {" O2 ", " H6 ", " C7 ", " H71", " H72", " H73", " N4 ", " H41", " H42"}),
         {" H72", " H73"}},
        {'Z', "ZEB ", join(kPyrimidineCore, {" O2 ", " H6 ", " H5 ", " H4 "}), {}},
        {'O',
         "ZOH ",
         join(kPyrimidineCore, {" O2 ", " H6 ", " H5 ", " O4 ", " HO4", " H4 ", " H3 "}),
         {" O4 ", " HO4", " H4 "}},
        {'o',
         "ZOH ",
         join(kPyrimidineCore, {" O2 ", " H6 ", " H5 ", " O4 ", " HO4", " H4 ", " H3 "}),
         {" O4 ", " HO4", " H4 "}},
        {'S', "ZBS ", join(kPyrimidineCore, {" O2 ", " H6 ", " H5 ", " S4 ", " H4 "}), {}},
    };
    return cases;
}

// The atom counts of the dispatch table (letter, atoms, purine).
TEST(BaseDispatch, EveryLetterHasItsCoreBuilderNameAndSize) {
    struct Expect {
        char letter;
        bool purine;
        int atoms;
    };
    // The counts are written out by hand, apart from the name lists, and equal core plus
    // substituents: 'A' is 9 + 5 = 14, 'Z' is 6 + 4 = 10.
    const Expect table[] = {{'A', true, 14},  {'G', true, 15},  {'I', true, 13},  {'p', true, 14},
                            {'g', true, 16},  {'a', true, 15},  {'T', false, 14}, {'C', false, 12},
                            {'B', false, 12}, {'U', false, 11}, {'H', false, 13}, {'M', false, 15},
                            {'Z', false, 10}, {'O', false, 13}, {'o', false, 13}, {'S', false, 11}};
    for (const Expect& e : table) {
        const nucleotide::BaseKind* k = nucleotide::base_kind(e.letter);
        // Fatal, because the next checks dereference the pointer.
        ASSERT_NE(k, nullptr) << e.letter;
        EXPECT_EQ(k->purine, e.purine) << e.letter;
        EXPECT_EQ(k->atoms, e.atoms) << e.letter;
        EXPECT_EQ(k->deaza, e.letter == 'g' || e.letter == 'a') << e.letter;
    }
}

TEST(BaseDispatch, OtherLettersBuildNothingAndCaseMatters) {
    // Six of these are handled letters in the other case, such as 't' for 'T' and 'P' for 'p'; the
    // rest are no base in either case.
    for (char c : {'X', 't', 'c', 'u', 'i', 'P', 'm', '-', ' '}) {
        ModellingState s;
        // A marker value: if it is still 77 after the call, the unknown letter was turned away
        // before the atom count was written.
        s.atoms.NATOM = 77;
        EXPECT_EQ(nucleotide::build_base(s, c, 1, 1, 10), nullptr) << c;
        EXPECT_EQ(s.atoms.NATOM, 77) << c;
        EXPECT_EQ(s.atoms.STRNAM(1), rt::Text4()) << c;
    }
}

TEST(BaseBuilders, EveryLetterInRowsOneAndTwoHasItsAtomsNamesAndResidueName) {
    for (const LetterCase& c : letter_cases()) {
        for (int row : {1, 2}) {
            SCOPED_TRACE(std::string(1, c.letter) + " row " + std::to_string(row));
            // Starting at atom 101 instead of 1 leaves a numbered atom in front of the residue, so
            // a write on either side of it can be seen.
            Built b(c.letter, row, 101);
            ASSERT_NE(b.kind, nullptr);
            EXPECT_STREQ(b.kind->residue, c.residue);
            EXPECT_EQ(b.atoms(), static_cast<int>(c.names.size()));
            // The length is checked against two sources, the name list above and the count in the
            // dispatch table, so a change to one of them alone shows up.
            EXPECT_EQ(b.atoms(), b.kind->atoms);
            for (std::size_t i = 0; i < c.names.size(); ++i) {
                EXPECT_EQ(b.s->atoms.STRNAM(101 + static_cast<int>(i)).str(), c.names[i]) << i;
            }
            // The builders touch no atom name outside the residue.
            EXPECT_EQ(b.s->atoms.STRNAM(100), rt::Text4());
            // The first number after the residue: guanine fills 101 to 115, so atom 116 must still
            // be blank.
            EXPECT_EQ(b.s->atoms.STRNAM(101 + b.atoms()), rt::Text4());
        }
    }
}

TEST(BaseBuilders, EveryAtomLiesInTheBasePlaneExceptMethylAndTetrahedralSubstituents) {
    for (const LetterCase& c : letter_cases()) {
        for (int row : {1, 2}) {
            SCOPED_TRACE(std::string(1, c.letter) + " row " + std::to_string(row));
            Built b(c.letter, row);
            for (int p = 4; p <= b.natom; ++p) {
                // With the default first atom 1, position p is atom p - 3.
                const std::string name = b.s->atoms.STRNAM(p - 3).str();
                bool off = false;
                for (const std::string& o : c.off_plane) off = off || o == name;
                if (off) {
                    // The absolute value is used because the side of the plane changes with the
                    // row. Methyl hydrogens stand about 0.893 out, well past the 0.5 limit; the
                    // third one, " H71", lies in the plane and is therefore not in the off-plane
                    // lists.
                    EXPECT_GT(std::fabs(b.at(p).z), 0.5f) << name;
                } else {
                    EXPECT_NEAR(b.at(p).z, 0.0f, 1e-4f) << name;
                }
            }
        }
    }
}

TEST(BaseBuilders, RowTwoIsRowOneTurnedAboutX) {
    for (const LetterCase& c : letter_cases()) {
        SCOPED_TRACE(std::string(1, c.letter));
        Built one(c.letter, 1), two(c.letter, 2);
        // Fatal, because the loop reads both bases at the same positions up to the first one's
        // last.
        ASSERT_EQ(one.natom, two.natom);
        for (int p = 4; p <= one.natom; ++p) {
            EXPECT_NEAR(two.at(p).x, one.at(p).x, 1e-4f) << p;
            // A half turn about x changes the sign of y and z together. A mirror would change only
            // one of them, which the flat atoms could not show but the methyl and ZOH atoms do.
            EXPECT_NEAR(two.at(p).y, -one.at(p).y, 1e-4f) << p;
            EXPECT_NEAR(two.at(p).z, -one.at(p).z, 1e-4f) << p;
        }
    }
}

TEST(BaseBuilders, AnchorOnTheYAxisAndMajorGrooveSideAtPlusX) {
    // Row 1: anchor on +y nearest the origin; N7, O6, N6, N4, O4 and methyl C7 at +x.
    const struct {
        char letter;
        const char* anchor;
        std::vector<std::string> plus_x;
    } cases[] = {{'G', " N1 ", {" N7 ", " O6 "}}, {'A', " N1 ", {" N7 ", " N6 "}},
                 {'C', " N3 ", {" N4 "}},         {'T', " N3 ", {" O4 ", " C7 "}},
                 {'U', " N3 ", {" O4 "}},         {'M', " N3 ", {" N4 ", " C7 "}}};
    for (const auto& c : cases) {
        Built b(c.letter, 1);
        const Point anchor = b.at(c.anchor);
        EXPECT_NEAR(anchor.x, 0.0f, 1e-5f) << c.letter;
        EXPECT_GT(anchor.y, 0.0f) << c.letter;
        // Every heavy atom of a row-1 base lies on the +y side.
        for (int p = 4; p <= b.natom; ++p) {
            const std::string name = b.s->atoms.STRNAM(p - 3).str();
            // Names are padded so that the element letter of these bases sits at index 1: " H61"
            // is skipped, " N6 " is tested.
            if (name[1] != 'H') {
                // The limit is 0.3 and not the anchor's own height because a substituent may lie
                // lower than the anchor: in guanine " O6 " has y = 0.442 while " N1 " has 0.547.
                EXPECT_GT(b.at(p).y, 0.3f) << c.letter << name;
            }
        }
        for (const std::string& n : c.plus_x) EXPECT_GT(b.at(n).x, 1.0f) << c.letter << n;
    }
}

// The expected values are given to three decimals, hence the tolerance of 0.001. A name that is
// not found fails all three checks through the NAN point.
void expect_at(const Built& b, const std::string& name, Point want) {
    const Point got = b.at(name);
    EXPECT_NEAR(got.x, want.x, 0.001f) << name;
    EXPECT_NEAR(got.y, want.y, 0.001f) << name;
    EXPECT_NEAR(got.z, want.z, 0.001f) << name;
}

TEST(BaseBuilders, GuanineCoordinatesInBothRows) {
    const struct {
        const char* name;
        Point p;
    } row1[] = {{" N1 ", {0.0f, 0.547f, 0.0f}},
                {" C2 ", {-1.205f, 1.220f, 0.0f}},
                {" N3 ", {-1.300f, 2.547f, 0.0f}},
                {" N9 ", {0.130f, 4.507f, 0.0f}},
                {" O6 ", {2.278f, 0.442f, 0.0f}}};
    Built one('G', 1), two('G', 2);
    for (const auto& r : row1) {
        expect_at(one, r.name, r.p);
        // Only y is negated, because the listed atoms all have z = 0: " O6 " at (2.278, 0.442, 0)
        // is expected at (2.278, -0.442, 0) in row 2.
        expect_at(two, r.name, {r.p.x, -r.p.y, r.p.z});
    }
}

TEST(BaseBuilders, CytosineCoordinatesInRowTwo) {
    Built b('C', 2);
    expect_at(b, " N3 ", {0.0f, -2.313f, 0.0f});
    expect_at(b, " N1 ", {-1.218f, -4.341f, 0.0f});
    expect_at(b, " O2 ", {-2.267f, -2.318f, 0.0f});
    expect_at(b, " N4 ", {2.290f, -2.337f, 0.0f});
}

// One hydrogen stays in the plane and the other two stand equally far on either side. The half
// turn to row 2 swaps their signs, so " H72" goes from 0.893 to -0.893.
TEST(BaseBuilders, ThymineMethylHydrogensLeaveThePlaneSymmetrically) {
    Built one('T', 1), two('T', 2);
    EXPECT_NEAR(one.at(" H72").z, 0.893f, 0.001f);
    EXPECT_NEAR(one.at(" H73").z, -0.893f, 0.001f);
    EXPECT_NEAR(one.at(" H71").z, 0.0f, 1e-4f);
    EXPECT_NEAR(two.at(" H72").z, -0.893f, 0.001f);
    EXPECT_NEAR(two.at(" H73").z, 0.893f, 0.001f);
}

// A frame row names one bond partner, so a ring always has a pair whose distance results from the
// other rows. Nine purine core atoms give eight bonds among themselves where the fused rings have
// ten, leaving two pairs to check; six pyrimidine atoms give five bonds for a ring of six, leaving
// one. A wrong length, angle or torsion in the core shows up here.
TEST(BaseBuilders, RingsCloseWithoutADirectBond) {
    for (char purine : {'A', 'G', 'I', 'p'}) {
        Built b(purine, 1);
        EXPECT_NEAR(b.distance(" C4 ", " N9 "), 1.374f, 0.001f) << purine;
        EXPECT_NEAR(b.distance(" C6 ", " N1 "), 1.404f, 0.001f) << purine;
    }
    for (char pyrimidine : {'T', 'C', 'U', 'B', 'H', 'M', 'Z', 'O', 'S'}) {
        Built b(pyrimidine, 2);
        EXPECT_NEAR(b.distance(" C4 ", " N3 "), 1.336f, 0.001f) << pyrimidine;
    }
}

TEST(BaseBuilders, WatsonCrickAnchorsStand286Apart) {
    Built g('G', 1), c('C', 2);
    // The two anchors lie on the y axis on opposite sides of the origin: 0.547 - (-2.313) = 2.860.
    EXPECT_NEAR(g.at(" N1 ").y - c.at(" N3 ").y, 2.86f, 1e-4f);
}

TEST(BaseBuilders, GuanineBuilderSetsNatomAndNames) {
    ModellingState s;
    const int NA = 40;
    // The core must come first, since the substituent rows refer to core atoms. The range end NA +
    // 14 is the number of the last of the 15 atoms.
    nucleotide::PURBAS(s, 1, NA, NA + 14);
    nucleotide::GUAFUN(s, NA, NA + 14);
    // NATOM is a frame position, not an atom number: 3 reference points plus 15 atoms give 18,
    // although the atoms are numbered 40 to 54.
    EXPECT_EQ(s.atoms.NATOM, 18);
    const char* names[] = {" N1 ", " C2 ", " N3 ", " C4 ", " C5 ", " C6 ", " N7 ", " C8 ",
                           " N9 ", " H1 ", " N2 ", " H21", " H22", " O6 ", " H8 "};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(s.atoms.STRNAM(NA + i).str(), names[i]) << i;
    // The core frame rows: position 5 is C2 bonded to 4 with angle to 1 and torsion with 2.
    EXPECT_EQ(s.frame.FRMAT1(5), 4);
    EXPECT_EQ(s.frame.FRMAT2(5), 1);
    EXPECT_EQ(s.frame.FRMAT3(5), 2);
    // Row 4 places the anchor from the reference points. Its length is the anchor's distance from
    // the origin, and torsion 0 puts it on the +y side, which gives " N1 " its y of 0.547 in row
    // 1.
    EXPECT_FLOAT_EQ(s.frame.FRMBL(4), 0.547f);
    EXPECT_FLOAT_EQ(s.frame.FRMTOR(4), 0.0f);
    // Substituent row at 15 (H21) bonded to 14 (N2).
    EXPECT_EQ(s.frame.FRMAT1(15), 14);
}

TEST(BaseBuilders, SevenDeazaBasesRenameTheRingNitrogenOnly) {
    Built g('g', 1, 10);
    // Offset 6 is the seventh core atom, and offset 15 below is the sixteenth and last atom of the
    // base.
    EXPECT_EQ(g.s->atoms.STRNAM(10 + 6).str(), " C7 ");
    EXPECT_EQ(g.atoms(), 16);
    EXPECT_EQ(g.s->atoms.STRNAM(10 + 15).str(), " H8 ");
    // The ring carbon takes the nitrogen's place.
    Built G('G', 1, 10);
    expect_at(g, " C7 ", G.at(" N7 "));
    Built a('a', 2), A('A', 2);
    expect_at(a, " C7 ", A.at(" N7 "));
    // position() is used directly because it returns 0 quietly for an absent name, while at()
    // would fail the test.
    EXPECT_EQ(a.position(" N7 "), 0);
    // The bare core routine keeps " N7 ": the rename belongs to the dispatch.
    ModellingState s;
    // Calls the core and substituent routines without build_base, so the seventh atom keeps the
    // name that PURBAS gave it.
    nucleotide::PURBAS(s, 1, 1, 16);
    nucleotide::DAGFUN(s, 1, 16);
    EXPECT_EQ(s.atoms.STRNAM(7).str(), " N7 ");
}

// Comparing by position works because both letters list their atoms in the same order. Ring atoms
// have z = 0 and agree either way; the change of sign is visible only in " O4 ", " HO4" and " H4
// ".
TEST(BaseBuilders, TheTwoZohConfigurationsAreMirrorImagesThroughThePlane) {
    for (int row : {1, 2}) {
        Built O('O', row), o('o', row);
        for (int p = 4; p <= O.natom; ++p) {
            EXPECT_NEAR(o.at(p).x, O.at(p).x, 1e-4f) << p;
            EXPECT_NEAR(o.at(p).y, O.at(p).y, 1e-4f) << p;
            EXPECT_NEAR(o.at(p).z, -O.at(p).z, 1e-4f) << p;
        }
    }
}

TEST(BaseBuilders, AnchorTorsionIsKeptInTheCoreTemplate) {
    ModellingState s;
    // 9999.99 marks a torsion that has not been set yet. Purines and pyrimidines each have their
    // own field, so building one class must leave the other's marker in place.
    EXPECT_FLOAT_EQ(s.builder.PURTOR, 9999.99f);
    EXPECT_FLOAT_EQ(s.builder.PYRTOR, 9999.99f);
    nucleotide::PURBAS(s, 2, 1, 15);
    EXPECT_FLOAT_EQ(s.frame.FRMTOR(4), 180.0f);
    EXPECT_FLOAT_EQ(s.builder.PURTOR, 180.0f);
    EXPECT_FLOAT_EQ(s.builder.PYRTOR, 9999.99f);
    // A third or fourth row never places with the unset marker: the anchor stands
    // on the row-1 side until the third-base anchoring moves it, and the stored
    // value is left alone.
    for (int mode : {3, 4, 0}) {
        // PURTOR still holds 180 from the row-2 call above, yet the frame row gets 0, so for these
        // modes the placed torsion is not taken from the stored one.
        nucleotide::PURBAS(s, mode, 1, 15);
        EXPECT_FLOAT_EQ(s.frame.FRMTOR(4), 0.0f) << mode;
        EXPECT_FLOAT_EQ(s.builder.PURTOR, 180.0f) << mode;
        nucleotide::PYRBAS(s, mode, 1, 12);
        EXPECT_FLOAT_EQ(s.frame.FRMTOR(4), 0.0f) << mode;
        // Still the marker, because up to here PYRBAS has been called only with modes that store
        // nothing; the row-1 call after the loop is the first to set it.
        EXPECT_FLOAT_EQ(s.builder.PYRTOR, 9999.99f) << mode;
    }
    nucleotide::PYRBAS(s, 1, 1, 12);
    EXPECT_FLOAT_EQ(s.builder.PYRTOR, 0.0f);
}

// The turn is positive for a purine in row 1 or a pyrimidine in row 2 and negative for the
// reverse, so both bases of a pair get the same sign: G in row 1 with C in row 2 is positive
// twice, C with G negative twice. Rows 3 and 4 get no turn.
TEST(BaseBuilders, InPlaneTurnBySignOfClassAndRow) {
    const nucleotide::BaseKind& G = *nucleotide::base_kind('G');
    const nucleotide::BaseKind& C = *nucleotide::base_kind('C');
    EXPECT_FLOAT_EQ(nucleotide::in_plane_turn(G, 1), 0.1511455f);
    EXPECT_FLOAT_EQ(nucleotide::in_plane_turn(C, 2), 0.1511455f);
    EXPECT_FLOAT_EQ(nucleotide::in_plane_turn(C, 1), -0.1511455f);
    EXPECT_FLOAT_EQ(nucleotide::in_plane_turn(G, 2), -0.1511455f);
    EXPECT_FLOAT_EQ(nucleotide::in_plane_turn(G, 3), 0.0f);
    EXPECT_FLOAT_EQ(nucleotide::in_plane_turn(C, 4), 0.0f);
    // 8.66 degrees.
    EXPECT_NEAR(nucleotide::kInPlaneTurn * 57.29578f, 8.66f, 0.001f);
}

}  // namespace
