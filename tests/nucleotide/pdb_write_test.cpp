// PDB output of the structure atom table and residue naming.
#include "nucleotide/pdb_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testsupport::crlf;
using testsupport::ScratchDir;

// The ATOM record by its layout: "ATOM   ", I4 serial, 1X, A4 atom name, 1X,
// A4 residue name, A1 chain letter, I4 residue number, 4X, 3F8.3 coordinates.
std::string record(int serial, const std::string& name, const std::string& res, char chain,
                   int resno, float x, float y, float z) {
    // Each number is formatted on its own so that its column width shows in one place. "%4d" and
    // "%8.3f" widen when a value doesn't fit instead of printing asterisks, so this helper suits
    // serials and residue numbers up to 9999 and coordinates of at most eight characters. The test
    // of overlong fields spells its lines out by hand for that reason.
    char serial4[16], resno4[16], xyz[64];
    std::snprintf(serial4, sizeof serial4, "%4d", serial);
    std::snprintf(resno4, sizeof resno4, "%4d", resno);
    std::snprintf(xyz, sizeof xyz, "%8.3f%8.3f%8.3f", x, y, z);
    return std::string("ATOM   ") + serial4 + " " + name + " " + res + chain + resno4 + "    " +
           xyz;
}

// The test's own copy of one atom. Expected lines are built from this copy and not read back from
// the state, so a writer that altered the tables couldn't make its own output look right.
struct Atom {
    std::string name, res;
    int resno, lig;
    float x, y, z;
};

// Tests queue atoms with add() or strand(), set the strand count and flags on the state, then call
// write(), which copies the queue into the tables and runs the writer. Expected lines come from
// line_of() with the chain letter given by the test, since the letters and the TER positions are
// what is being checked.
class WritePdb : public ::testing::Test {
  protected:
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    // Bound to *st, so st has to stay declared before it: members are initialised in declaration
    // order.
    ModellingState& s = *st;
    ScratchDir dir;
    std::vector<Atom> atoms;

    void add(const std::string& name, const std::string& res, int resno, int lig = 0) {
        // Atom numbers start at 1, so the new atom's number is the queue's size before the push
        // plus one. Atom 1 gets (1.5, -0.25, 11.0) and atom 2 gets (3.0, -0.5, 12.0).
        const int i = static_cast<int>(atoms.size()) + 1;
        // Coordinates that differ per atom, with negatives and a fraction.
        atoms.push_back({name, res, resno, lig, 1.5f * i, -0.25f * i, 10.0f + i});
    }
    // Copies the queue into the state's tables, shifting from the vector's index 0 to atom number
    // 1, and sets NATOM to the queue's size. Rows beyond the queue are left as they were, and an
    // empty queue sets NATOM to 0.
    void load() {
        for (std::size_t k = 0; k < atoms.size(); ++k) {
            const int i = static_cast<int>(k) + 1;
            const Atom& a = atoms[k];
            s.atoms.STRNAM(i) = rt::Text4(a.name);
            s.atoms.STRRES(i) = rt::Text4(a.res);
            s.atoms.ATMRES(i) = a.resno;
            s.atoms.ATMLIG(i) = a.lig;
            s.atoms.STRXYZ(i, 1) = a.x;
            s.atoms.STRXYZ(i, 2) = a.y;
            s.atoms.STRXYZ(i, 3) = a.z;
        }
        s.atoms.NATOM = static_cast<int>(atoms.size());
    }
    std::string line_of(int i, char chain) const {
        // i is the atom number, which is also the serial printed, and must lie in 1..atoms.size();
        // nothing checks it here.
        const Atom& a = atoms[i - 1];
        return record(i, a.name, a.res, chain, a.resno, a.x, a.y, a.z);
    }
    // Writes the table and returns the file's bytes.
    std::string write() {
        load();
        {
            // The inner scope ends the output file's life before the bytes are read back, so the
            // comparison doesn't depend on output still held by the open file.
            rt::OutputFile out(nucleotide::LUSTR, dir.file("data.pdb"));
            nucleotide::WRTPDB(s, out);
        }
        return dir.read("data.pdb");
    }
    // A strand of residues first..last, two atoms each, the last one " H3T" when
    // the strand is closed as a model strand.
    void strand(int first, int last, bool closed) {
        const char* names[] = {"DA", "DC", "DG", "DT"};
        for (int r = first; r <= last; ++r) {
            // The base follows r % 4, so residue 1 is DC and residue 4 is DA, and the
            // two-character ending pads the name to four. The test for the first residue comes
            // first, so a strand of one residue gets the "5 " ending: strand(1, 1, true) names its
            // residue "DC5 ".
            std::string res = std::string(names[r % 4]) + (r == first  ? "5 "
                                                           : r == last ? "3 "
                                                                       : "  ");
            add(" N1 ", res, r);
            // With two atoms per residue, strands queued from residue 1 without gaps put residue r
            // at atoms 2r-1 and 2r. The H3T replaces the second atom of the last residue, so it is
            // the strand's final atom.
            add(closed && r == last ? " H3T" : " C1'", res, r);
        }
    }
};

// FLGIVN is left unset here, which selects the model rule: the chain ends at the H3T atom. Three
// residues of two atoms put those at atoms 6 and 12, and the second TER shows that the last strand
// is closed as well.
TEST_F(WritePdb, ModelDuplexClosesEachStrandAfterItsH3t) {
    s.atoms.NSTRND = 2;
    strand(1, 3, true);
    strand(4, 6, true);
    std::vector<std::string> want;
    for (int i = 1; i <= 6; ++i) want.push_back(line_of(i, 'A'));
    want.push_back("TER");
    for (int i = 7; i <= 12; ++i) want.push_back(line_of(i, 'B'));
    want.push_back("TER");
    EXPECT_EQ(write(), crlf(want));
    // The literal first record, column by column.
    EXPECT_EQ(line_of(1, 'A'), "ATOM      1  N1  DC5 A   1       1.500  -0.250  11.000");
}

// The strands take A and B, and the TER after the second H3T moves the chain on to C. The first
// ligand atom then writes a TER of its own and moves on once more, so the ligand is D and C is not
// used.
TEST_F(WritePdb, ModelLigandAfterTheStrandsGetsTheLetterAfterTheNext) {
    s.atoms.NSTRND = 2;
    strand(1, 3, true);
    strand(4, 6, true);
    // The three atoms share residue number 1 and ligand number 1, so they form one entry and no
    // TER falls between them.
    for (int k = 0; k < 3; ++k) add(" C1 ", "LIG ", 1, 1);
    std::vector<std::string> want;
    for (int i = 1; i <= 6; ++i) want.push_back(line_of(i, 'A'));
    want.push_back("TER");
    for (int i = 7; i <= 12; ++i) want.push_back(line_of(i, 'B'));
    want.push_back("TER");
    want.push_back("TER");  // the first ligand entry opens at once
    for (int i = 13; i <= 15; ++i) want.push_back(line_of(i, 'D'));
    EXPECT_EQ(write(), crlf(want));  // no TER after the last entry
}

// Each one-residue strand has two atoms, so the ligand atoms start at number 5 and entry g is atom
// 4 + g. Thirty entries are enough to pass Z and continue several letters into the second round.
TEST_F(WritePdb, ModelLigandLettersWrapAfterZToTheLetterAfterTheStrands) {
    s.atoms.NSTRND = 2;
    strand(1, 1, true);
    strand(2, 2, true);
    for (int g = 1; g <= 30; ++g) add(" C1 ", "LIG ", g, g);
    std::vector<std::string> want = {line_of(1, 'A'), line_of(2, 'A'), "TER", line_of(3, 'B'),
                                     line_of(4, 'B'), "TER",           "TER"};
    // Entries 1..23 take D..Z; entry 24 takes C, 25 D, and so on.
    for (int g = 1; g <= 30; ++g) {
        // Entry 1 is D and entry 23 is 'D' + 22 = Z. The next round starts at C, the letter
        // skipped in the first one, so entry 24 is C and entry 30 is 'C' + 6 = I.
        const char letter =
            g <= 23 ? static_cast<char>('D' + g - 1) : static_cast<char>('C' + g - 24);
        want.push_back(line_of(4 + g, letter));
        // A TER separates one ligand entry from the next, so the thirtieth has none after it.
        if (g < 30) want.push_back("TER");
    }
    EXPECT_EQ(write(), crlf(want));
}

// NSTRND says two strands, but under the model rule the count alone closes nothing. Without an H3T
// atom the chain letter stays A through both strands and no TER is written.
TEST_F(WritePdb, BaseOnlyStructureIsOneChainWithoutTer) {
    s.atoms.NSTRND = 2;
    strand(1, 3, false);
    strand(4, 6, false);
    std::vector<std::string> want;
    for (int i = 1; i <= 12; ++i) want.push_back(line_of(i, 'A'));
    EXPECT_EQ(write(), crlf(want));
}

// With FLGIVN at 1 the ends come from the stored lengths and not from atom names, so the strands
// are queued without H3T. Unlike the model rule, no letter is skipped before the first ligand and
// the last entry gets its TER too.
TEST_F(WritePdb, GivenStructureClosesStrandsByResidueNumberAndLigandsBySize) {
    s.bb.FLGIVN = 1;
    s.atoms.NSTRND = 2;
    // STRLEN counts residues, not atoms: four residues of two atoms close the first strand after
    // atom 8, and three more close the second after atom 14.
    s.atoms.STRLEN(1) = 4;
    s.atoms.STRLEN(2) = 3;
    // LIGSIZ counts atoms: 5 closes the first ligand after atom 19, and 7 closes the second after
    // atom 26. The two sizes differ so that a mix-up would move a TER.
    s.mol.LIGSIZ(1) = 5;
    s.mol.LIGSIZ(2) = 7;
    strand(1, 4, false);
    strand(5, 7, false);
    for (int k = 0; k < 5; ++k) add(" C1 ", "LGA ", 1, 1);
    for (int k = 0; k < 7; ++k) add(" C1 ", "LGB ", 2, 2);
    std::vector<std::string> want;
    for (int i = 1; i <= 8; ++i) want.push_back(line_of(i, 'A'));
    want.push_back("TER");
    for (int i = 9; i <= 14; ++i) want.push_back(line_of(i, 'B'));
    want.push_back("TER");
    for (int i = 15; i <= 19; ++i) want.push_back(line_of(i, 'C'));
    want.push_back("TER");
    for (int i = 20; i <= 26; ++i) want.push_back(line_of(i, 'D'));
    want.push_back("TER");
    EXPECT_EQ(write(), crlf(want));
}

TEST_F(WritePdb, GivenStructureClosesEveryLigandEntryAndReusesTheLettersAfterTheStrands) {
    // Two strands, then 26 ligand entries of one atom each (conformers or
    // orientations, which set no block size): a TER after each; entries 25 and
    // 26 (chain numbers 27 and 28) take the letters C and D again.
    s.bb.FLGIVN = 1;
    s.atoms.NSTRND = 2;
    s.atoms.STRLEN(1) = 1;
    s.atoms.STRLEN(2) = 1;
    strand(1, 1, false);
    strand(2, 2, false);
    for (int e = 1; e <= 26; ++e) add(" C1 ", "LIG ", e, e);
    std::vector<std::string> want = {line_of(1, 'A'), line_of(2, 'A'), "TER",
                                     line_of(3, 'B'), line_of(4, 'B'), "TER"};
    for (int e = 1; e <= 26; ++e) {
        // Entry e has chain number e + 2. Entry 1 is 'B' + 1 = C and entry 24 is 'B' + 24 = Z;
        // entry 25 starts over at C, not at A, because A and B belong to the strands.
        const char letter = static_cast<char>(e <= 24 ? 'B' + e : 'C' + (e - 25));
        want.push_back(line_of(4 + e, letter));
        want.push_back("TER");
    }
    EXPECT_EQ(write(), crlf(want));
}

TEST_F(WritePdb, ChainNumbersAbove26TakeTheLettersAgain) {
    // 28 one-residue model strands: strands 27 and 28 are written as A and B.
    s.atoms.NSTRND = 28;
    // Each call makes a whole strand of one residue, whose second atom is the H3T that closes it.
    for (int r = 1; r <= 28; ++r) strand(r, r, true);
    std::vector<std::string> want;
    for (int r = 1; r <= 28; ++r) {
        // Strand 26 gives 25 and so Z; strand 27 gives 26 % 26 = 0 and so A. Strands wrap to A,
        // while ligand entries wrap to the letter after the strands.
        const char letter = static_cast<char>('A' + (r - 1) % 26);
        want.push_back(line_of(2 * r - 1, letter));
        want.push_back(line_of(2 * r, letter));
        want.push_back("TER");
    }
    EXPECT_EQ(write(), crlf(want));
}

// The strand is complete and would be written under the model rule, so the empty file is due to
// FLGIVN being 2 and not to missing atoms.
TEST_F(WritePdb, OtherChainRulesWriteNothing) {
    s.bb.FLGIVN = 2;
    s.atoms.NSTRND = 1;
    strand(1, 2, true);
    EXPECT_EQ(write(), "");
}

TEST_F(WritePdb, FieldsTooWideAreAsterisksAndZeroHasNoSign) {
    s.atoms.NSTRND = 1;
    load();
    const int n = 10000;
    // The row count is raised by hand past four digits, and just the last two rows are filled.
    // This is why the test can't use write(): its load() would set NATOM back to the size of the
    // empty queue.
    s.atoms.NATOM = n;
    s.atoms.STRNAM(n) = rt::Text4(" N1 ");
    s.atoms.STRRES(n) = rt::Text4("DA  ");
    s.atoms.ATMRES(n) = 12345;
    s.atoms.STRXYZ(n, 1) = 12345.678f;
    // Rounds to zero at three decimals. C formatting would keep the sign and give "-0.000"; the
    // writer has to give "0.000".
    s.atoms.STRXYZ(n, 2) = -0.0004f;
    s.atoms.STRXYZ(n, 3) = -999.4996f;  // rounds to "-999.500", 8 columns
    s.atoms.STRNAM(9999) = rt::Text4(" C2 ");
    s.atoms.STRRES(9999) = rt::Text4("DA  ");
    s.atoms.ATMRES(9999) = 9999;
    s.atoms.STRXYZ(9999, 1) = -1234.5f;  // "-1234.500" needs 9 columns
    {
        rt::OutputFile out(nucleotide::LUSTR, dir.file("data.pdb"));
        nucleotide::WRTPDB(s, out);
    }
    const std::vector<std::string> lines = testsupport::lines_of(dir.read("data.pdb"));
    // An assertion that stops the test, since the lines are indexed up to 9999 below. The count
    // equals the atom count because no atom is named H3T, so no TER is added.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n));
    // A never-written name and residue name go out as blanks.
    EXPECT_EQ(lines[0], "ATOM      1          A   0       0.000   0.000   0.000");
    EXPECT_EQ(lines[9998], "ATOM   9999  C2  DA  A9999    ********   0.000   0.000");
    // An overlong field is filled with asterisks to its own width, so the columns after it stay in
    // place: four for serial 10000 and residue 12345, eight for 12345.678. The z value fills its
    // eight columns and touches the y value.
    EXPECT_EQ(lines[9999], "ATOM   ****  N1  DA  A****    ********   0.000-999.500");
}

// ---- residue names -----------------------------------------------------------

class ResidueNames : public ::testing::Test {
  protected:
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
};

// The name is a chemistry letter, a base letter and an ending. FLCHEM 0 gives D and 1 gives R
// whatever the residue's own letter; other values go by BBCHEM. The ending is 5 at the first
// residue and 3 at the last, so URA with chemistry M at residue 3 of 1..3 is "MU3 ". A base
// without a letter becomes X, except that 5MC keeps its name in the all-DNA mode.
TEST_F(ResidueNames, ModelNamesByChemistryAndBase) {
    // Modes 1 and 2: source STRRES(IA) or STRRES(RESFST(P)), target ASMRES(NATOM).
    const struct {
        int flchem;
        char bbchem;
        const char* source;
        int P, first, last;
        const char* name;
    } cases[] = {
        {0, 'D', "ADE ", 1, 1, 3, "DA5 "},  {0, 'D', "GUA ", 2, 1, 3, "DG  "},
        {0, 'D', "CYT ", 3, 1, 3, "DC3 "},  {0, 'D', "THY ", 2, 1, 3, "DT  "},
        {0, 'D', "URA ", 2, 1, 3, "DU  "},  {0, 'D', "5MC ", 2, 1, 3, "5MC "},
        {0, 'D', "5MC ", 1, 1, 3, "5M5 "},  {0, 'D', "5MC ", 3, 1, 3, "5M3 "},
        {0, 'D', "INO ", 2, 1, 3, "DX  "},  {0, 'D', "7DA ", 1, 1, 3, "DX5 "},
        {1, 'D', "GUA ", 2, 1, 3, "RG  "},  {1, 'D', "5MC ", 2, 1, 3, "RX  "},
        {2, 'R', "URA ", 2, 1, 3, "RU  "},  {2, 'D', "THY ", 2, 1, 3, "DT  "},
        {2, 'M', "URA ", 3, 1, 3, "MU3 "},  {2, 'M', "5MC ", 2, 1, 3, "MX  "},
        {2, 'L', "CYT ", 2, 1, 3, "LC  "},  {2, 'X', "THY ", 1, 1, 3, "XT5 "},
        {2, 'X', "ZOH ", 2, 1, 3, "XX  "},  {2, 'M', "GUA ", 5, 5, 5, "MG3 "},
        {0, 'D', "  A ", 2, 1, 3, "DX  "},  // one-letter names are a PDB-input rule
        {0, 'R', "ADE ", 2, 1, 3, "DA  "},  // all-DNA mode ignores residue letters
        {3, 'R', "ADE ", 2, 1, 3, "RA  "},  // any other mode goes by the residue letter
        {2, 'Q', "ADE ", 2, 1, 3, "XA  "},  // an unnamed chemistry takes the X names
        {2, '\0', "GUA ", 2, 1, 3, "XG  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " chem " + std::to_string(c.flchem) + c.bbchem);
        s.bb.FLCHEM = c.flchem;
        // The string is built from a count and a character so that the '\0' case really stores one
        // NUL character; built from a C string it would be empty.
        s.seq.BBCHEM(c.P) = rt::Text<1>(std::string(1, c.bbchem));
        s.atoms.NATOM = 40;
        s.atoms.STRRES(17) = rt::Text4(c.source);
        // The target row argument is 0 because modes 1 and 2 store at ASMRES(NATOM) and don't use
        // it.
        nucleotide::NUCNAM(s, 17, 0, c.P, c.first, c.last, 1);
        EXPECT_EQ(s.asmb.ASMRES(40).str(), c.name);
        // Mode 2 reads the residue's first atom instead.
        s.atoms.RESFST(c.P) = 23;
        s.atoms.STRRES(23) = rt::Text4(c.source);
        // Row 17 now holds a different name from most sources, so a mode 2 that still read row IA
        // would give a T name and fail.
        s.atoms.STRRES(17) = rt::Text4("THY ");
        s.atoms.NATOM = 41;
        nucleotide::NUCNAM(s, 17, 0, c.P, c.first, c.last, 2);
        EXPECT_EQ(s.asmb.ASMRES(41).str(), c.name);
    }
}

// The RNA mark decides which names are known: a D name at a residue marked 1 becomes RX, and an R
// name at an unmarked one becomes DX. An ending in the read name is dropped and set anew from the
// position, so "DA3 " at residue 1 becomes "DA5 ". One-letter names count in the third column but
// not in the first.
TEST_F(ResidueNames, GivenStructureNamesByReadNameAndRnaMark) {
    // Modes 3 and 4: source INPRES(IA) or the kept copy, target STRRES(IB).
    const struct {
        int rna;
        const char* source;
        int P;
        const char* name;
    } cases[] = {
        {1, "  U ", 2, "RU  "}, {0, " DA ", 2, "DX  "}, {0, "DA5 ", 2, "DA  "},
        {0, "DA3 ", 1, "DA5 "}, {0, "DT  ", 3, "DT3 "}, {0, "  G ", 2, "DG  "},
        {0, "DCXY", 2, "DC  "}, {0, "DU  ", 2, "DU  "}, {1, "RC5 ", 2, "RC  "},
        {1, "RG3 ", 2, "RG  "}, {1, "DA  ", 2, "RX  "}, {0, "RA  ", 2, "DX  "},
        {0, "A   ", 2, "DX  "}, {1, "ADE ", 2, "RA  "}, {0, "5MC ", 2, "5MC "},
        {1, "5MC ", 2, "RX  "}, {0, "THY ", 2, "DT  "}, {2, "DA  ", 2, "DA  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " rna " + std::to_string(c.rna));
        s.inp.RESRNA(c.P) = c.rna;
        s.inp.INPRES(9) = rt::Text4(c.source);
        nucleotide::NUCNAM(s, 9, 30, c.P, 1, 3, 3);
        EXPECT_EQ(s.atoms.STRRES(30).str(), c.name);
        s.kept.KPTRES(12) = rt::Text4(c.source);
        // Mode 4 reads KPTRES(12), so this name in the same row of STRRES would show up as a G if
        // the wrong table were read.
        s.atoms.STRRES(12) = rt::Text4("GUA ");  // the model's own name is not the source
        nucleotide::NUCNAM(s, 12, 31, c.P, 1, 3, 4);
        EXPECT_EQ(s.atoms.STRRES(31).str(), c.name);
    }
}

// Residue 4 is both first and last, and the ending for the last wins. The strand() helper above
// chooses the other way round, so its names are no model for this rule.
TEST_F(ResidueNames, OneResidueStrandEndsIn3AndOtherModesStoreNothing) {
    s.atoms.NATOM = 5;
    s.atoms.STRRES(1) = rt::Text4("CYT ");
    nucleotide::NUCNAM(s, 1, 0, 4, 4, 4, 1);
    EXPECT_EQ(s.asmb.ASMRES(5).str(), "DC3 ");
    // Both places a mode could store to get a marker: ASMRES(NATOM) for modes 1 and 2, and
    // STRRES(IB) for modes 3 and 4. The modes tried lie just outside 1..4 on both sides, plus a
    // negative one.
    s.asmb.ASMRES(5) = rt::Text4("keep");
    s.atoms.STRRES(2) = rt::Text4("keep");
    for (int mode : {0, 5, -1}) {
        nucleotide::NUCNAM(s, 1, 2, 4, 4, 4, mode);
        EXPECT_EQ(s.asmb.ASMRES(5).str(), "keep");
        EXPECT_EQ(s.atoms.STRRES(2).str(), "keep");
    }
}

}  // namespace
