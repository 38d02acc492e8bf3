/*
 * Checks how GETMOL reads atoms from mol.in into the molecule tables and how GETVAR applies one
 * conformer variable to the frame rows. Both fixtures give every test a new ModellingState, so
 * counts and table entries do not carry over. The file tests write mol.in to a scratch directory
 * and enter it before calling GETMOL, which stores atoms behind the first NLIGAT and leaves the
 * last index in NMOL. The variable tests fill the conformer tables, call GETVAR and read the row
 * three past the stored atom number. GETVAR moves its index argument on, so tests set it again
 * before reuse. Failures arrive as rt::FatalError.
 */
#include "nucleotide/molecules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/fatal.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace nucleotide {
namespace {

using testsupport::crlf;
using testsupport::InDir;
using testsupport::ScratchDir;

// A PDB atom line: record (1-6), serial (7-11), blank, atom name (13-16), blank,
// residue (18-20), blank, chain (22), residue number (23-26), four blanks (27-30),
// x, y, z (31-54, 3F8.3).
std::string pdb_line(const std::string& record, int serial, const std::string& name, float x,
                     float y, float z) {
    // The fields before x add up to 30 columns, so x starts in column 31. The serial also serves
    // as residue number; residue and chain are the same for each line.
    return rt::fmt_A(record, 6) + rt::fmt_I(serial, 5) + " " + rt::fmt_A(name, 4) + " " + "HOH" +
           " " + "A" + rt::fmt_I(serial, 4) + rt::fmt_X(4) + rt::fmt_F(x, 8, 3) +
           rt::fmt_F(y, 8, 3) + rt::fmt_F(z, 8, 3) + "  1.00  0.00";
}

class MoleculeFile : public ::testing::Test {
  protected:
    void SetUp() override { s = std::make_unique<ModellingState>(); }
    // The tables count from 1, and the name has to match in all four characters, blanks included.
    void expect_atom(int n, const char* name, float x, float y, float z) {
        EXPECT_EQ(s->mol.MOLNAM(n).str(), name) << n;
        EXPECT_FLOAT_EQ(s->mol.MOLXYZ(n, 1), x) << n;
        EXPECT_FLOAT_EQ(s->mol.MOLXYZ(n, 2), y) << n;
        EXPECT_FLOAT_EQ(s->mol.MOLXYZ(n, 3), z) << n;
    }
    std::unique_ptr<ModellingState> s;
    ScratchDir dir;
};

TEST_F(MoleculeFile, AtomAndHetatmLinesFollowTheLigandAtoms) {
    dir.write("mol.in",
              crlf({"HEADER    WATER AND ION 1.5 X 2.5 Y",
                    "REMARK   1 -100.000 9999 TEXT IN THE COORDINATE COLUMNS",
                    pdb_line("ATOM", 1, " O  ", 1.5f, -2.25f, 3.125f),
                    pdb_line("HETATM", 2, " H1 ", -100.0f, 999.999f, -99.999f), "TER       3",
                    pdb_line("HETATM", 4, "NA  ", 12.0f, 0.0f, -0.5f), "END"}));
    // Two ligand atoms are kept, so the three atom lines land at 3, 4 and 5 and NMOL becomes 5.
    // The 40 set next is a stale count that must not influence where atoms go.
    s->mol.NLIGAT = 2;
    s->mol.NMOL = 40;
    // These entries belong to the slot the first atom read will take; GETMOL fills in name and
    // coordinates but must leave residue, number and ligand as they are.
    s->mol.MOLRES(3) = Text4("LIG ");
    s->mol.MOLRNO(3) = 9;
    s->mol.MOLLIG(3) = 5;
    {
        InDir in(dir);
        GETMOL(*s);
    }
    EXPECT_EQ(s->mol.NMOL, 5);
    EXPECT_EQ(s->mol.NLIGAT, 2);
    expect_atom(3, " O  ", 1.5f, -2.25f, 3.125f);
    expect_atom(4, " H1 ", -100.0f, 999.999f, -99.999f);  // eight columns keep the sign
    expect_atom(5, "NA  ", 12.0f, 0.0f, -0.5f);
    EXPECT_EQ(s->mol.MOLRES(3).str(), "LIG ");
    EXPECT_EQ(s->mol.MOLRNO(3), 9);
    EXPECT_EQ(s->mol.MOLLIG(3), 5);
}

TEST_F(MoleculeFile, EachCallReplacesTheAtomsOfThePreviousOne) {
    dir.write("mol.in", crlf({pdb_line("ATOM", 1, " C1 ", 1.0f, 2.0f, 3.0f),
                              pdb_line("ATOM", 2, " C2 ", 4.0f, 5.0f, 6.0f)}));
    InDir in(dir);
    GETMOL(*s);
    EXPECT_EQ(s->mol.NMOL, 2);
    // One line after two, ending in a bare newline: NMOL must drop to 1 instead of growing to 3,
    // as NLIGAT is still 0.
    dir.write("mol.in", "ATOM      1  N1  HOH A   1       7.000   8.000   9.000\n");
    GETMOL(*s);
    EXPECT_EQ(s->mol.NMOL, 1);
    expect_atom(1, " N1 ", 7.0f, 8.0f, 9.0f);
}

TEST_F(MoleculeFile, ShortLinesAndSevenColumnValues) {
    // Columns 31-54 as three eight-column fields: a value in the last seven reads as
    // before; a short line reads as padded with blanks; no decimal point takes the
    // last three digits as decimals.
    const std::string head = "ATOM      1  P   HOH A   1    ";  // 30 columns
    // The first line ends after y, so z reads as 0. In the second, "   12345" has no point and
    // becomes 12.345. The third stops at column 14, which pads the name to " C  " and leaves three
    // blank coordinates, each read as 0.
    dir.write("mol.in", crlf({head + "  12.345 -45.678", head + "   12345", "ATOM      2  C"}));
    InDir in(dir);
    GETMOL(*s);
    ASSERT_EQ(s->mol.NMOL, 3);
    expect_atom(1, " P  ", 12.345f, -45.678f, 0.0f);
    expect_atom(2, " P  ", 12.345f, 0.0f, 0.0f);
    expect_atom(3, " C  ", 0.0f, 0.0f, 0.0f);
}

TEST_F(MoleculeFile, NoAtomLinesLeaveTheLigandCount) {
    // Record names match in upper case and in full, so none of these lines adds an atom and NMOL
    // is NLIGAT + 0 = 7.
    dir.write("mol.in", crlf({"REMARK no atoms", "atom lower case is no atom line", "ATO"}));
    s->mol.NLIGAT = 7;
    InDir in(dir);
    GETMOL(*s);
    EXPECT_EQ(s->mol.NMOL, 7);
    // An empty file is no error and gives the same count.
    dir.write("mol.in", "");
    GETMOL(*s);
    EXPECT_EQ(s->mol.NMOL, 7);
}

TEST_F(MoleculeFile, Errors) {
    InDir in(dir);
    try {
        // This has to run before the first write below, while the scratch directory still has no
        // mol.in.
        GETMOL(*s);
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kFileNotFound);
        EXPECT_NE(e.line().find("unit 7"), std::string::npos) << e.line();
        EXPECT_NE(e.line().find(dir.path() + "/mol.in"), std::string::npos) << e.line();
    }
    // The letter stands in the y field, columns 39 to 46, so the line is accepted as an atom and
    // fails only on conversion.
    dir.write("mol.in", "HETATM    1  O   HOH A   1       1.000   x.000   3.000\n");
    try {
        GETMOL(*s);
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kInputConversion);
        EXPECT_NE(e.line().find("unit 7"), std::string::npos) << e.line();
    }
    dir.write("mol.in",
              crlf({pdb_line("ATOM", 1, " O  ", 0, 0, 0), pdb_line("ATOM", 2, " O  ", 0, 0, 0)}));
    // The first atom fills index kMaxAtoms; the second would need one more and raises the error.
    s->mol.NLIGAT = kMaxAtoms - 1;  // room for one more
    try {
        GETMOL(*s);
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kBoundsExceeded);
    }
}

// ---------------------------------------------------------------------------

class ConformerVariable : public ::testing::Test {
  protected:
    void SetUp() override { s = std::make_unique<ModellingState>(); }
    std::unique_ptr<ModellingState> s;
};

TEST_F(ConformerVariable, SetsTheKindsValue) {
    struct Case {
        // Kind 0 sets the torsion, 1 the bond angle and 2 the bond length in tenths, so 15 gives
        // 1.5; other kinds change none of them. Bond angles of 0 and 180 become 0.1 and 179.9,
        // since a straight angle leaves the torsion undefined, whereas -180 passes unchanged.
        int kind, ival;
        float torsion, angle, bond;  // values at position CNFATM + 3 afterwards
    };
    // Before each call: torsion 11, angle 22, bond 3.3 at the variable's position.
    const Case cases[] = {
        {0, 60, 60.0f, 22.0f, 3.3f},     {0, -180, -180.0f, 22.0f, 3.3f},
        {1, 0, 11.0f, 0.1f, 3.3f},       {1, 180, 11.0f, 179.9f, 3.3f},
        {1, -180, 11.0f, -180.0f, 3.3f}, {1, 109, 11.0f, 109.0f, 3.3f},
        {2, 15, 11.0f, 22.0f, 1.5f},     {2, 14, 11.0f, 22.0f, 1.4f},
        {3, 99, 11.0f, 22.0f, 3.3f},     {-1, 99, 11.0f, 22.0f, 3.3f},
    };
    for (const Case& c : cases) {
        // Atom number 17 refers to frame position 17 + 3 = 20, the row set up and checked here.
        s->cnf.CNFATM(4) = 17;
        s->cnf.CNFTYP(4) = c.kind;
        s->frame.FRMTOR(20) = 11.0f;
        s->frame.FRMBA(20) = 22.0f;
        s->frame.FRMBL(20) = 3.3f;
        int v = 4;
        GETVAR(*s, 1, c.ival, v);
        EXPECT_EQ(v, 5);
        EXPECT_FLOAT_EQ(s->frame.FRMTOR(20), c.torsion) << c.kind << " " << c.ival;
        EXPECT_FLOAT_EQ(s->frame.FRMBA(20), c.angle) << c.kind << " " << c.ival;
        EXPECT_FLOAT_EQ(s->frame.FRMBL(20), c.bond) << c.kind << " " << c.ival;
    }
}

TEST_F(ConformerVariable, DependentTorsionsFollowTheTorsionAtTheVariable) {
    ConformerVariables& c = s->cnf;
    c.CNFATM(1) = 5;  // frame position 8
    c.CNFTYP(1) = 0;
    c.CNFNDP(1) = 2;
    c.CNFDEP(1, 1) = 6;  // position 9
    c.CNFOFF(1, 1) = 120;
    c.CNFDEP(1, 2) = 7;  // position 10
    c.CNFOFF(1, 2) = -120;
    int v = 1;
    // Each dependent torsion becomes the variable's torsion plus its offset: 60 + 120 = 180 and 60
    // - 120 = -60.
    GETVAR(*s, 1, 60, v);
    EXPECT_EQ(v, 2);
    EXPECT_FLOAT_EQ(s->frame.FRMTOR(9), 180.0f);
    EXPECT_FLOAT_EQ(s->frame.FRMTOR(10), -60.0f);
    // A bond-angle variable moves its dependents by the torsion held there too.
    c.CNFTYP(1) = 1;
    // The dependents now follow this 10, not the 100 passed in: 10 + 120 = 130 and 10 - 120 =
    // -110.
    s->frame.FRMTOR(8) = 10.0f;
    v = 1;
    GETVAR(*s, 1, 100, v);
    EXPECT_FLOAT_EQ(s->frame.FRMBA(8), 100.0f);
    EXPECT_FLOAT_EQ(s->frame.FRMTOR(9), 130.0f);
    EXPECT_FLOAT_EQ(s->frame.FRMTOR(10), -110.0f);
}

TEST_F(ConformerVariable, IndexAdvanceAndOtherModes) {
    s->cnf.CNFATM(10) = 1;
    s->cnf.CNFTYP(10) = 0;
    int v = 10;
    // Index 10 is the last entry, so the index stays there instead of moving to 11.
    GETVAR(*s, 1, 45, v);
    EXPECT_EQ(v, 10);
    EXPECT_FLOAT_EQ(s->frame.FRMTOR(4), 45.0f);
    // Points entry 3 at the same row 4, so a write in another mode would replace the 45 with 90.
    // Those modes only advance the index.
    s->cnf.CNFATM(3) = 1;
    for (int mode : {0, 2, -1}) {
        v = 3;
        GETVAR(*s, mode, 90, v);
        EXPECT_EQ(v, 4);
        EXPECT_FLOAT_EQ(s->frame.FRMTOR(4), 45.0f);
    }
}

TEST_F(ConformerVariable, IndicesOutsideTheTablesAreBoundsErrors) {
    // Valid indices are 1 to 10; 11 and 0 are the nearest ones outside.
    int v = 11;
    EXPECT_THROW(GETVAR(*s, 1, 0, v), rt::FatalError);
    v = 0;
    EXPECT_THROW(GETVAR(*s, 1, 0, v), rt::FatalError);
    v = 1;
    s->cnf.CNFATM(1) = kMaxAtoms - 2;  // position 500001
    EXPECT_THROW(GETVAR(*s, 1, 0, v), rt::FatalError);
    s->cnf.CNFATM(1) = 1;
    s->cnf.CNFNDP(1) = kMaxDependentTorsions + 1;
    // Every allowed dependent gets a valid atom, so the error can come only from the one beyond
    // the limit.
    for (int i = 1; i <= kMaxDependentTorsions; ++i) s->cnf.CNFDEP(1, i) = 1;
    v = 1;
    try {
        GETVAR(*s, 1, 0, v);
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kBoundsExceeded);
    }
}

}  // namespace
}  // namespace nucleotide
