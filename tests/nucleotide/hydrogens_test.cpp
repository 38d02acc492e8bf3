// Hydrogen completion of read bases: the rows and names each routine writes, and
// the hydrogens placed against the heavy atoms of an ideal base, which must land
// where the base builders put the same hydrogens.
#include "nucleotide/hydrogens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nucleotide/bases.h"
#include "nucleotide/saved_state.h"

namespace {

using nucleotide::ModellingState;
using rt::Text4;

// Coordinates default to zero, and std::map's operator[] relies on that default when it creates an
// entry before the assignment.
struct Point {
    float x = 0, y = 0, z = 0;
};

float distance(const Point& a, const Point& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// One row of a completion table: position, name, bond, angle, torsion, references.
struct Row {
    int position;
    const char* name;
    // Torsion 0 or 180 keeps a hydrogen in the plane of its references. ADE's " H61" sits 1.01
    // from position 13, at 120 degrees to 9, with torsion 0 against 8; " H62" differs only in
    // torsion 180 and so takes the opposite side.
    float bond, angle, torsion;
    // Frame positions of the atoms that bond, angle and torsion are measured from, in that order;
    // a1 is the atom the hydrogen is bonded to.
    int a1, a2, a3;
};

// The completion tables, row by row, and the residue and letter each belongs to.
struct Case {
    // Four characters with the trailing blank, because completion_of and read_base_position take
    // the name as a Text4 and blanks count.
    const char* residue;
    char letter;  // the base builders' letter of the same base
    void (*routine)(ModellingState&, int);
    std::vector<Row> rows;
};

// Rows of a case must ascend by one position without gaps: the tests take the first and last row
// as the whole range and derive each name's index from the row number. The table is built once, on
// the first call, and shared by reference. Methyl hydrogens, as in THY, share one set of
// references and differ only in torsions 0, 120 and -120.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"ADE ",
         'A',
         nucleotide::ADEPRO,
         {{14, " H2 ", 1.09f, 120, 180, 5, 6, 7},
          {15, " H61", 1.01f, 120, 0, 13, 9, 8},
          {16, " H62", 1.01f, 120, 180, 13, 9, 8},
          {17, " H8 ", 1.08f, 120, 180, 11, 10, 8}}},
        {"GUA ",
         'G',
         nucleotide::GUAPRO,
         {{15, " H1 ", 1.00f, 120, 180, 4, 5, 6},
          {16, " H21", 1.01f, 120, 0, 13, 5, 6},
          {17, " H22", 1.01f, 120, 180, 13, 5, 6},
          {18, " H8 ", 1.08f, 120, 180, 11, 10, 8}}},
        {"INO ",
         'I',
         nucleotide::INOPRO,
         {{14, " H2 ", 1.09f, 120, 180, 5, 6, 7},
          {15, " H1 ", 1.00f, 120, 180, 4, 5, 6},
          {16, " H8 ", 1.08f, 120, 180, 11, 10, 8}}},
        {"2AP ",
         'p',
         nucleotide::AMPPRO,
         {{14, " H21", 1.01f, 120, 180, 13, 5, 6},
          {15, " H22", 1.01f, 120, 0, 13, 5, 6},
          {16, " H6 ", 1.09f, 120, 180, 9, 8, 7},
          {17, " H8 ", 1.08f, 120, 180, 11, 10, 8}}},
        {"7DG ",
         'g',
         nucleotide::DAGPRO,
         {{15, " H21", 1.01f, 120, 0, 14, 5, 6},
          {16, " H22", 1.01f, 120, 180, 14, 5, 6},
          {17, " H1 ", 1.00f, 120, 180, 4, 5, 6},
          {18, " H7 ", 1.08f, 120, 180, 10, 11, 12},
          {19, " H8 ", 1.08f, 120, 180, 11, 10, 8}}},
        {"7DA ",
         'a',
         nucleotide::DAAPRO,
         {{14, " H2 ", 1.09f, 120, 180, 5, 6, 7},
          {15, " H61", 1.01f, 120, 0, 13, 9, 8},
          {16, " H62", 1.01f, 120, 180, 13, 9, 8},
          {17, " H7 ", 1.08f, 120, 180, 10, 11, 12},
          {18, " H8 ", 1.08f, 120, 180, 11, 10, 8}}},
        {"THY ",
         'T',
         nucleotide::THYPRO,
         {{13, " H3 ", 1.01f, 120, 180, 4, 5, 6},
          {14, " H71", 1.09f, 109, 0, 12, 8, 7},
          {15, " H72", 1.09f, 109, 120, 12, 8, 7},
          {16, " H73", 1.09f, 109, -120, 12, 8, 7},
          {17, " H6 ", 1.09f, 120, 180, 7, 6, 5}}},
        {"CYT ",
         'C',
         nucleotide::CYTPRO,
         {{12, " H5 ", 1.09f, 120, 180, 8, 9, 4},
          {13, " H6 ", 1.08f, 120, 180, 7, 6, 5},
          {14, " H41", 1.01f, 120, 180, 11, 9, 8},
          {15, " H42", 1.01f, 120, 0, 11, 9, 8}}},
        {"URA ",
         'U',
         nucleotide::URAPRO,
         {{12, " H5 ", 1.08f, 120, 180, 8, 9, 4},
          {13, " H6 ", 1.09f, 120, 180, 7, 6, 5},
          {14, " H3 ", 1.08f, 120, 180, 4, 5, 6}}},
        {"3HC ",
         'H',
         nucleotide::CYHPRO,
         {{12, " H5 ", 1.09f, 120, 180, 8, 9, 4},
          {13, " H6 ", 1.08f, 120, 180, 7, 6, 5},
          {14, " H41", 1.01f, 120, 180, 11, 9, 8},
          {15, " H42", 1.01f, 120, 0, 11, 9, 8},
          {16, " H3 ", 1.01f, 120, 180, 4, 9, 8}}},
        {"5MC ",
         'M',
         nucleotide::CYMPRO,
         {{13, " H71", 1.09f, 109, 0, 12, 8, 7},
          {14, " H72", 1.09f, 109, 120, 12, 8, 7},
          {15, " H73", 1.09f, 109, -120, 12, 8, 7},
          {16, " H6 ", 1.08f, 120, 180, 7, 6, 5},
          {17, " H41", 1.01f, 120, 180, 11, 9, 8},
          {18, " H42", 1.01f, 120, 0, 11, 9, 8}}},
        {"5BC ",
         'B',
         nucleotide::CBRPRO,
         {{12, " H6 ", 1.08f, 120, 180, 7, 6, 5},
          {13, " H41", 1.01f, 120, 180, 11, 9, 8},
          {14, " H42", 1.01f, 120, 0, 11, 9, 8}}},
    };
    return all;
}

// Calls each routine on a fresh state without any coordinates, so everything found afterwards in
// rows and names was written by that one call.
TEST(HydrogenCompletion, EveryRoutineWritesItsRowsAndNamesBehindTheAtomAndNothingElse) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.residue);
        auto st = std::make_unique<ModellingState>();
        ModellingState& s = *st;
        // Names go by atom number and rows by frame position, so the two ranges are independent:
        // with NA 40, ADE's rows 14 to 17 put their names at 41 to 44.
        const int NA = 40;
        // Heavy-atom positions 4..13 carry marks that must survive.
        for (int p = 1; p <= 30; ++p) s.frame.FRMBL(p) = -1.0f;
        // An arbitrary count that the routine has to leave alone; the completion must not claim
        // atoms by raising it.
        s.atoms.NATOM = 123;
        c.routine(s, NA);
        const int n = static_cast<int>(c.rows.size());
        for (int k = 0; k < n; ++k) {
            const Row& r = c.rows[k];
            const int p = r.position;
            // This tests the table above rather than the routine: a gap would make the name index
            // NA + 1 + k and the range first to last disagree.
            EXPECT_EQ(p, c.rows[0].position + k) << "positions follow one another";
            EXPECT_FLOAT_EQ(s.frame.FRMBL(p), r.bond) << r.name;
            EXPECT_FLOAT_EQ(s.frame.FRMBA(p), r.angle) << r.name;
            EXPECT_FLOAT_EQ(s.frame.FRMTOR(p), r.torsion) << r.name;
            EXPECT_EQ(s.frame.FRMAT1(p), r.a1) << r.name;
            EXPECT_EQ(s.frame.FRMAT2(p), r.a2) << r.name;
            EXPECT_EQ(s.frame.FRMAT3(p), r.a3) << r.name;
            EXPECT_EQ(s.atoms.STRNAM(NA + 1 + k).str(), r.name);
        }
        // Outside this range the -1 marks set before the call must still stand, which shows that
        // no neighbouring row had its bond length overwritten.
        const int first = c.rows.front().position, last = c.rows.back().position;
        for (int p = 1; p <= 30; ++p) {
            if (p < first || p > last) {
                EXPECT_FLOAT_EQ(s.frame.FRMBL(p), -1.0f) << p;
            }
        }
        EXPECT_EQ(s.atoms.STRNAM(NA), Text4()) << "the atom itself keeps its name";
        EXPECT_EQ(s.atoms.STRNAM(NA + n + 1), Text4()) << "no name after the last row";
        EXPECT_EQ(s.atoms.NATOM, 123);
        // Exact comparison is fine here, since the value is the untouched zero of a new state.
        // Routines fill in rows only; coordinates come from a later COORD call.
        EXPECT_EQ(s.frame.xyz(first, 1), 0.0f) << "no coordinates written";

        // The lookup has to give the same routine and the same range, because a caller passes L1
        // and L2 straight to COORD after running the routine, as the placement test below does.
        const nucleotide::Completion* entry = nucleotide::completion_of(Text4(c.residue));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->routine, c.routine);
        EXPECT_EQ(entry->L1, first);
        EXPECT_EQ(entry->L2, last);
    }
}

TEST(HydrogenCompletion, NamesWithoutCompletion) {
    // The match is exact in case and in blanks: "ADE " has a completion, while " ADE" and "ade "
    // have none.
    for (const char* r : {"NSB ", "ZEB ", "ZOH ", "ZBS ", " ADE", " DA ", "ade "}) {
        EXPECT_EQ(nucleotide::completion_of(Text4(r)), nullptr) << r;
    }
}

TEST(HydrogenCompletion, ReadLayoutOfTheHeavyAtoms) {
    using nucleotide::read_base_position;
    // Position 0 means the atom has no place in the read layout. The same atom name can sit
    // elsewhere in another residue: " N2 " is 13 in GUA but 14 in 7DG, and " N9 " is 0 in ADE but
    // 12 in 7DG.
    const struct {
        const char* residue;
        const char* atom;
        int position;
    } table[] = {
        {"ADE ", " C2 ", 5},  {"ADE ", " N6 ", 13}, {"ADE ", " N1 ", 0},  {"ADE ", " N9 ", 0},
        {"GUA ", " N1 ", 4},  {"GUA ", " N2 ", 13}, {"GUA ", " C4 ", 0},  {"GUA ", " O6 ", 0},
        {"7DG ", " N2 ", 14}, {"7DG ", " C7 ", 10}, {"7DG ", " N9 ", 12}, {"7DA ", " C7 ", 10},
        {"7DA ", " N6 ", 13}, {"THY ", " C7 ", 12}, {"THY ", " C4 ", 0},  {"CYT ", " N4 ", 11},
        {"CYT ", " C4 ", 9},  {"3HC ", " N3 ", 4},  {"5MC ", " N3 ", 0},  {"5MC ", " C7 ", 12},
        {"5BC ", " N4 ", 11}, {"URA ", " C4 ", 9},  {"URA ", " O4 ", 0},  {"NSB ", " C2 ", 0},
        {"ZEB ", " C2 ", 0},
    };
    for (const auto& t : table) {
        EXPECT_EQ(read_base_position(Text4(t.residue), Text4(t.atom)), t.position)
            << t.residue << t.atom;
    }
}

// The base of a letter built by the builders and placed: name -> coordinates.
std::map<std::string, Point> ideal_base(char letter) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    // The order matters: SETCOO, then build_base for the rows and names, then COORD to turn the
    // rows into coordinates that can be read.
    nucleotide::SETCOO(s, 1);
    const int NA = 1;
    // An EXPECT is used since googletest's ASSERT macros return without a value and do not compile
    // in a function that returns a map.
    EXPECT_NE(nucleotide::build_base(s, letter, 1, NA, NA + 20), nullptr);
    const int last = s.atoms.NATOM;
    s.frame.COORD(4, last);
    std::map<std::string, Point> atoms;
    for (int p = 4; p <= last; ++p) {
        // With NA 1, frame position 4 belongs to atom 1, hence the shift by 4; positions 1 to 3
        // stay out of the map.
        atoms[s.atoms.STRNAM(NA + p - 4).str()] = {s.frame.xyz(p, 1), s.frame.xyz(p, 2),
                                                   s.frame.xyz(p, 3)};
    }
    return atoms;
}

// Only the atoms with a read position are copied from the built base into a second, empty state.
// The routine and COORD then place the hydrogens there, and each is compared by name with the
// builder's own.
TEST(HydrogenCompletion, PlacedOnAnIdealBaseEveryHydrogenLandsWhereTheBuilderPutsIt) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.residue);
        const std::map<std::string, Point> built = ideal_base(c.letter);
        auto st = std::make_unique<ModellingState>();
        ModellingState& s = *st;
        // The read heavy atoms at their layout positions.
        int placed = 0;
        for (const auto& [name, at] : built) {
            const int p = nucleotide::read_base_position(Text4(c.residue), Text4(name));
            // Atoms without a read position are dropped, for instance " N1 " and " N9 " of ADE, so
            // the references must work without them.
            if (p == 0) continue;
            s.frame.set_xyz(p, at.x, at.y, at.z);
            ++placed;
        }
        // Guards against a comparison resting on an empty base or on a layout that matches hardly
        // any names.
        EXPECT_GT(placed, 5);
        const int NA = 7;
        c.routine(s, NA);
        const nucleotide::Completion* entry = nucleotide::completion_of(Text4(c.residue));
        ASSERT_NE(entry, nullptr);
        s.frame.COORD(entry->L1, entry->L2);
        for (int p = entry->L1; p <= entry->L2; ++p) {
            // Turns a frame position back into an atom number: for ADE, p 15 with L1 14 and NA 7
            // gives 9, the second name written.
            const std::string name = s.atoms.STRNAM(NA + 1 + p - entry->L1).str();
            // Must stop the test here, because built.at below throws for a name that is not in the
            // map.
            ASSERT_EQ(built.count(name), 1u) << name;
            const Point got{s.frame.xyz(p, 1), s.frame.xyz(p, 2), s.frame.xyz(p, 3)};
            const Point& want = built.at(name);
            const std::string res = c.residue;
            if (res == "URA " && (name == " H5 " || name == " H6 ")) {
                // Bond lengths exchanged against the builder's: 0.01 apart along the bond.
                EXPECT_NEAR(distance(got, want), 0.01f, 1e-4f) << name;
            } else if (res == "3HC " && name == " H3 ") {
                // Other bond length and references: a different place.
                EXPECT_GT(distance(got, want), 0.05f) << name;
            } else {
                EXPECT_LT(distance(got, want), 1e-4f) << name;
            }
        }
    }
}

TEST(HydrogenCompletion, ProtonatedCytosineH3SitsOnN3AtItsOwnBondLength) {
    const std::map<std::string, Point> built = ideal_base('H');
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    for (const auto& [name, at] : built) {
        const int p = nucleotide::read_base_position(Text4("3HC "), Text4(name));
        if (p) s.frame.set_xyz(p, at.x, at.y, at.z);
    }
    nucleotide::CYHPRO(s, 1);
    // Covers all five rows of 3HC; " H3 " is the last, at position 16, with position 4, the " N3 "
    // atom, as its first reference.
    s.frame.COORD(12, 16);
    const Point h3{s.frame.xyz(16, 1), s.frame.xyz(16, 2), s.frame.xyz(16, 3)};
    EXPECT_NEAR(distance(h3, built.at(" N3 ")), 1.01f, 1e-4f);
    // The built base lies at z = 0, and a torsion of 180 against three atoms in that plane keeps
    // the hydrogen in it.
    EXPECT_NEAR(h3.z, 0.0f, 1e-4f) << "in the base plane";
}

}  // namespace
