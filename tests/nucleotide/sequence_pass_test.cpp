// The sequence pass over PDB input and the atom counts of residues.
#include "nucleotide/sequence_pass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "nucleotide/bases.h"
#include "runtime/fatal.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testsupport::InDir;
using testsupport::ScratchDir;

// An ATOM (or HETATM) record with the atom name in columns 13-16, the residue name
// in 18-20 and the residue number text in 23-26.
std::string atom(const std::string& name4, const std::string& res3, const std::string& num4,
                 const std::string& record = "ATOM  ") {
    // The pieces must keep their widths, because the fields are found by column: six characters of
    // record, six of serial number, the name in 13-16, a blank, the residue in 18-20, then a blank
    // and chain letter A in column 22. The coordinates end in columns 38, 46 and 54.
    return record + "    1 " + name4 + " " + res3 + " A" + num4 + "       1.000   2.000   3.000";
}

// A nucleotide's atoms: sugar and phosphate atoms and the base atoms given.
std::vector<std::string> residue(const std::string& res3, const std::string& num4,
                                 const std::vector<std::string>& base) {
    // These four atoms fall under the backbone rule, so they make the residue a nucleotide
    // whatever its name, yet add nothing to its base atom count. That count is then the number of
    // atoms in `base`, as long as none of those is a backbone atom too.
    std::vector<std::string> lines = {atom(" P  ", res3, num4), atom(" OP1", res3, num4),
                                      atom(" O5'", res3, num4), atom(" C1'", res3, num4)};
    for (const std::string& b : base) lines.push_back(atom(b, res3, num4));
    return lines;
}

// Each part is a list of lines, so residues, TER and END can be mixed freely. The line end follows
// the last line as well.
std::string file_of(const std::vector<std::vector<std::string>>& parts, const char* eol = "\n") {
    std::string text;
    for (const auto& part : parts) {
        for (const std::string& l : part) text += l + eol;
    }
    return text;
}

// Each test gets a fresh state and directory, but several passes within one test share them.
// Values left by an earlier pass therefore stay visible unless the next pass or the test
// overwrites them.
class SequencePass : public ::testing::Test {
  protected:
    // Must be declared before `s`: members are initialised in order of declaration, and `s` binds
    // to what this pointer owns.
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    ScratchDir dir;
    void pass(const std::string& text, const std::string& name = "in.pdb") {
        dir.write(name, text);
        // The file name carries no directory, so this object has to live until GTSQPD returns.
        InDir in(dir);
        nucleotide::GTSQPD(s, name, 0);
    }
    // Residues are numbered from 1. Only the first n letters are compared, so residues beyond n go
    // unnoticed here; the tests catch those through STRLEN.
    std::string letters(int n) const {
        std::string out;
        for (int r = 1; r <= n; ++r) out += s.seq.SEQLET(r)[0];
        return out;
    }
};

const std::vector<std::string> kTer = {"TER"};
// END does not close a chain the way TER does: a chain that runs up to END still counts as open.
const std::vector<std::string> kEnd = {"END"};

TEST_F(SequencePass, TwoChainsClosedByTerKeepTheStrandCountOfTheControlLine) {
    // A value unlike the two chains in the file, so that overwriting it would show. Both chains
    // end in TER, nothing is open at the end, and the 5 must survive while PDBCHN reports 2.
    s.atoms.NSTRND = 5;
    pass(file_of({residue(" DG", "   1", {" N9 ", " C8 "}), residue(" DC", "   2", {" N1 "}), kTer,
                  residue(" DG", "   3", {" N9 "}), residue(" DC", "   4", {" N1 "}),
                  residue(" DA", "   5", {" N9 "}), kTer, kEnd}));
    EXPECT_EQ(letters(5), "GCGCA");
    EXPECT_EQ(s.atoms.STRLEN(1), 2);
    EXPECT_EQ(s.atoms.STRLEN(2), 3);
    EXPECT_EQ(s.atoms.NSTRND, 5);
    EXPECT_EQ(s.atoms.PDBCHN, 2);
}

TEST_F(SequencePass, ALastChainWithoutTerSetsTheStrandCount) {
    s.atoms.NSTRND = 5;
    // Residues 3 and 4 are still open when END comes. The pass closes them as chain 2 with length
    // 2 and then replaces the preset 5 by the number of chains found.
    pass(file_of({residue(" DG", "   1", {" N9 "}), residue(" DC", "   2", {" N1 "}), kTer,
                  residue(" DG", "   3", {" N9 "}), residue(" DC", "   4", {" N1 "}), kEnd}),
         "crlf.pdb");
    EXPECT_EQ(s.atoms.STRLEN(2), 2);
    EXPECT_EQ(s.atoms.NSTRND, 2);
}

TEST_F(SequencePass, ALastChainOfOneResidueWithoutTerLeavesTheStrandCount) {
    // Its length is kept all the same, so that a control line that counts it
    // lays it out.
    s.atoms.NSTRND = 7;
    // A stale length, to prove that the pass really writes the 1 for the single open residue.
    // NSTRND stays at 7 because an open last chain sets it only when it has more than one residue;
    // compare the test above, where two residues are enough.
    s.atoms.STRLEN(2) = 99;
    pass(file_of({residue(" DG", "   1", {" N9 "}), residue(" DC", "   2", {" N1 "}), kTer,
                  residue(" DA", "   3", {" N9 "})}));
    EXPECT_EQ(s.atoms.NSTRND, 7);
    EXPECT_EQ(s.atoms.STRLEN(2), 1);
    EXPECT_EQ(s.atoms.PDBCHN, 2);
}

// A residue record of chain `c` (column 22).
std::vector<std::string> in_chain(char c, std::vector<std::string> lines) {
    // Index 21 is column 22 counted from zero. Every line must be at least 22 characters long, so
    // TER and END lines are added outside this helper.
    for (std::string& l : lines) l[21] = c;
    return lines;
}

// In the third case chain B holds one residue and is closed by the change to C, giving lengths 2,
// 1, 2. C is still open at END with two residues, so NSTRND goes from 5 to 3. In the cases that
// end with TER it keeps the 5.
TEST_F(SequencePass, AChangeOfTheChainIdentifierClosesTheChain) {
    const struct {
        const char* label;
        std::vector<std::vector<std::string>> parts;
        int chains;
        std::vector<int> lengths;
        int nstrnd;  // after the pass, from 5
    } cases[] = {
        {"A A B B, TER",
         {in_chain('A', residue(" DG", "   1", {" N9 "})),
          in_chain('A', residue(" DC", "   2", {" N1 "})),
          in_chain('B', residue(" DG", "   3", {" N9 "})),
          in_chain('B', residue(" DC", "   4", {" N1 "})), kTer},
         2,
         {2, 2},
         5},
        {"A A, TER, B B, TER: a TER and a new identifier close one chain",
         {in_chain('A', residue(" DG", "   1", {" N9 "})),
          in_chain('A', residue(" DC", "   2", {" N1 "})), kTer,
          in_chain('B', residue(" DG", "   3", {" N9 "})),
          in_chain('B', residue(" DC", "   4", {" N1 "})), kTer},
         2,
         {2, 2},
         5},
        {"A B C without TER: the open last chain sets the count",
         {in_chain('A', residue(" DG", "   1", {" N9 "})),
          in_chain('A', residue(" DC", "   2", {" N1 "})),
          in_chain('B', residue(" DG", "   3", {" N9 "})),
          in_chain('C', residue(" DC", "   4", {" N1 "})),
          in_chain('C', residue(" DA", "   5", {" N9 "})), kEnd},
         3,
         {2, 1, 2},
         3},
        {"B after an ion of chain B",
         {in_chain('A', residue(" DG", "   1", {" N9 "})),
          in_chain('A', residue(" DC", "   2", {" N1 "})),
          {atom("MG  ", " MG", " 101", "HETATM")},
          in_chain('A', residue(" DG", "   3", {" N9 "})),
          kTer},
         1,
         {3},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only this value is reset between cases. The chain count has to start anew by itself: the
        // third case leaves PDBCHN at 3 and the fourth expects 1.
        s.atoms.NSTRND = 5;
        pass(file_of(c.parts));
        EXPECT_EQ(s.atoms.PDBCHN, c.chains);
        // STRLEN counts chains from 1 while the expected list starts at 0. Entries past the end of
        // the list are not looked at.
        for (std::size_t k = 0; k < c.lengths.size(); ++k)
            EXPECT_EQ(s.atoms.STRLEN(static_cast<int>(k) + 1), c.lengths[k]) << k + 1;
        EXPECT_EQ(s.atoms.NSTRND, c.nstrnd);
    }
}

TEST_F(SequencePass, ResiduesStartWhereTheNameOrTheNumberTextChanges) {
    // The number is compared as text, not by value: "  12" and " 12 " are two residues. DA 1 and
    // ADE 1 share number and letter but differ in name, so they are two as well. With the repeated
    // ADE block merged, this gives A, A, T, T.
    pass(file_of({residue(" DA", "   1", {" N9 "}), residue("ADE", "   1", {" N9 "}),
                  residue("ADE", "   1", {" C8 "}),  // same name and number: same residue
                  residue(" DT", "  12", {" N1 "}), residue(" DT", " 12 ", {" N1 "}), kTer}),
         "crlf.pdb");
    EXPECT_EQ(letters(4), "AATT");
    EXPECT_EQ(s.atoms.STRLEN(1), 4);
}

TEST_F(SequencePass, LinesEndedWithCrLfReadAlike) {
    // The TER line carries the carriage return too, and the result must equal that of the same
    // lines ended with a plain newline.
    pass(file_of({residue(" DA", "   1", {" N9 "}), residue(" DT", "   2", {" N1 "}), kTer},
                 "\r\n"));
    EXPECT_EQ(letters(2), "AT");
    EXPECT_EQ(s.atoms.STRLEN(1), 2);
}

TEST_F(SequencePass, AnUnknownResidueCountsItsBaseAtoms) {
    // None of these nine is a backbone name, so all of them count as base atoms.
    const std::vector<std::string> nine = {" N1 ", " C2 ", " N3 ", " C4 ", " C5 ",
                                           " C6 ", " N7 ", " C8 ", " N9 "};
    std::vector<std::string> odd = residue("XYZ", "   2", nine);
    // Further backbone atoms by every form of the rule: none of them is counted.
    for (const char* b : {" OP2", " O1P", " O2P", " OB ", " OA ", "P   ", "  P ", "   P", " H5T",
                          "HH3T", " C2*", " O3'", "  C'"}) {
        odd.push_back(atom(b, "XYZ", "   2"));
    }
    // HETATM records count too; other records are passed over.
    odd.push_back(atom(" C10", "XYZ", "   2", "HETATM"));
    odd.push_back("REMARK not an atom");
    pass(file_of(
        {residue(" DA", "   1", {" N9 "}), odd, residue(" DT", "   3", {" N1 "}), odd, kTer}));
    // The second block of XYZ carries another number than "   3": same name, new
    // number text, so a fourth residue.
    EXPECT_EQ(letters(4), "A-T-");
    // Nine base atoms plus the HETATM C10 make 10. The four backbone atoms from residue() and the
    // thirteen added in the loop are left out.
    EXPECT_EQ(s.seq.NSBATM(2), 10);
    EXPECT_EQ(s.seq.NSBATM(4), 10);  // the last residue of the file
}

TEST_F(SequencePass, UnknownResidueAtTheEndOfTheFile) {
    // Neither TER nor END follows, so the end of the file itself must store the base atom count of
    // LIG and close the chain. LIG is kept, with letter '-', because residue() gives it backbone
    // atoms; the LIG of the next test has none and is dropped. Two residues in one open chain set
    // NSTRND to 1.
    pass(file_of({residue(" DA", "   1", {" N9 "}), residue("LIG", "   2", {" C1 ", " C2 "})}));
    EXPECT_EQ(letters(2), "A-");
    EXPECT_EQ(s.seq.NSBATM(2), 2);
    EXPECT_EQ(s.atoms.STRLEN(1), 2);
    EXPECT_EQ(s.atoms.NSTRND, 1);
}

TEST_F(SequencePass, IonsAndLigandsArePassedOverWhereverTheyStand) {
    // Residues without a backbone atom whose names give no base: an ion inside
    // a chain, a ligand between two residues of another chain, ions after the
    // last TER each closed by a TER of its own.
    s.atoms.NSTRND = 5;
    // The residue number 101 differs from its neighbours, yet the ion must neither take a place in
    // the sequence nor split the chain around it.
    const std::vector<std::string> ion = {atom("MG  ", " MG", " 101", "HETATM")};
    const std::vector<std::string> ligand = {atom(" C1 ", "LIG", "   4", "HETATM"),
                                             atom(" O1 ", "LIG", "   4", "HETATM")};
    // Letters A, T form chain 1 and G, C chain 2. The two ions after the last chain, each with its
    // TER, must not open a third, hence STRLEN(3) is 0, and as nothing is left open NSTRND keeps
    // its 5.
    pass(file_of({residue(" DA", "   1", {" N9 "}), ion, residue(" DT", "   2", {" N1 "}), kTer,
                  residue(" DG", "   3", {" N9 "}), ligand, residue(" DC", "   5", {" N1 "}), kTer,
                  ion, kTer, ion, kTer, kEnd}));
    EXPECT_EQ(letters(4), "ATGC");
    EXPECT_EQ(s.atoms.STRLEN(1), 2);
    EXPECT_EQ(s.atoms.STRLEN(2), 2);
    EXPECT_EQ(s.atoms.STRLEN(3), 0);
    EXPECT_EQ(s.atoms.NSTRND, 5);
    // A last chain without TER followed by an ion: the chain still sets the count.
    pass(file_of({residue(" DA", "   1", {" N9 "}), residue(" DT", "   2", {" N1 "}), ion}));
    // The trailing ion does not hide that the chain of two residues is still open, so NSTRND falls
    // from 5 to 1.
    EXPECT_EQ(s.atoms.STRLEN(1), 2);
    EXPECT_EQ(s.atoms.NSTRND, 1);
}

TEST_F(SequencePass, ATerThatClosesNoResidueClosesNoChain) {
    // "A, TER, waters, TER, B": chain B is the second chain.
    s.atoms.NSTRND = 2;
    const std::vector<std::string> water = {atom(" O  ", "HOH", " 201", "HETATM"),
                                            atom(" O  ", "HOH", " 202", "HETATM")};
    // If the TER after the waters closed a chain, chain 2 would be empty and G, C would land in
    // chain 3.
    pass(file_of({residue(" DA", "   1", {" N9 "}), residue(" DT", "   2", {" N1 "}), kTer, water,
                  kTer, residue(" DG", "   3", {" N9 "}), residue(" DC", "   4", {" N1 "}), kTer}));
    EXPECT_EQ(letters(4), "ATGC");
    EXPECT_EQ(s.atoms.STRLEN(1), 2);
    EXPECT_EQ(s.atoms.STRLEN(2), 2);
    // Two TER records in a row make no empty chain either.
    s.atoms.STRLEN(2) = 0;
    // STRLEN(2) was cleared just above because the first pass left a 2 there, which would let this
    // check succeed without the second pass writing anything.
    pass(file_of({residue(" DA", "   1", {" N9 "}), residue(" DT", "   2", {" N1 "}), kTer, kTer,
                  residue(" DG", "   3", {" N9 "}), residue(" DC", "   4", {" N1 "}), kTer}));
    EXPECT_EQ(s.atoms.STRLEN(2), 2);
}

TEST_F(SequencePass, OnlyTheFirstModelOfAnEnsembleIsRead) {
    s.atoms.NSTRND = 2;
    const std::vector<std::vector<std::string>> model = {
        residue(" DA", "   1", {" N9 "}), residue(" DT", "   2", {" N1 "}), kTer,
        residue(" DG", "   3", {" N9 "}), residue(" DC", "   4", {" N1 "}), kTer};
    std::vector<std::vector<std::string>> parts;
    // Reading all three models would give twelve residues in six chains; the first alone gives
    // four in two.
    for (int m = 1; m <= 3; ++m) {
        parts.push_back({"MODEL        " + std::to_string(m)});
        for (const auto& p : model) parts.push_back(p);
        parts.push_back({"ENDMDL"});
    }
    parts.push_back(kEnd);
    pass(file_of(parts));
    EXPECT_EQ(letters(4), "ATGC");
    // A second model would put an A here. The position still holds the NUL character of an unused
    // entry.
    EXPECT_EQ(s.seq.SEQLET(5).str(), std::string(1, '\0'));
    EXPECT_EQ(s.atoms.STRLEN(1), 2);
    EXPECT_EQ(s.atoms.STRLEN(2), 2);
    EXPECT_EQ(s.atoms.STRLEN(3), 0);
    EXPECT_EQ(s.atoms.PDBCHN, 2);
}

// The rows cover names padded on either side and names with a 3 or 5 at the end. The '-' row shows
// that the match is exact: lower case " da" and "5mc", and the swapped "MC5", are unknown although
// close to names in the table.
TEST_F(SequencePass, EveryResidueNameOfTheTableGivesItsLetter) {
    const struct {
        char letter;
        std::vector<std::string> names;
    } table[] = {
        {'A', {" DA", "  A", " A ", "A  ", "RA3", "RA5", "RA ", "DA3", "DA5", "ADE", "DA "}},
        {'T', {" DT", "  T", " T ", "T  ", "RT3", "RT5", "RT ", "DT3", "DT5", "THY", "DT "}},
        {'G', {" DG", "  G", " G ", "G  ", "RG3", "RG5", "RG ", "DG3", "DG5", "GUA", "DG "}},
        {'C', {" DC", "  C", " C ", "C  ", "RC3", "RC5", "RC ", "DC3", "DC5", "CYT", "DC "}},
        {'U', {" DU", "  U", " U ", "U  ", "RU3", "RU5", "RU ", "DU3", "DU5", "URA", "DU "}},
        {'M', {"5MC", "5CM"}},
        {'-', {"DX5", " da", "ADN", "MC5", "5mc", "   "}},
    };
    std::vector<std::string> lines;
    std::string want;
    int n = 0;
    for (const auto& row : table) {
        for (const std::string& name : row.names) {
            char num[12];
            // A new number for every name keeps each one a residue of its own. The width of 4
            // fills columns 23-26, and 12 characters are enough for any int with its end mark.
            std::snprintf(num, sizeof num, "%4d", ++n);
            // A sugar atom makes every residue a nucleotide, known name or not.
            lines.push_back(atom(" C1'", name.substr(0, 3), num));
            lines.push_back(atom(" N1 ", name.substr(0, 3), num));
            want += row.letter;
        }
    }
    pass(file_of({lines, kTer}));
    // `want` grew in the order in which the records were written, so one comparison covers all 63
    // names.
    EXPECT_EQ(letters(n), want);
    EXPECT_EQ(s.atoms.STRLEN(1), n);
}

TEST_F(SequencePass, ShortLinesReadAsPaddedWithBlanks) {
    // A record cut after the residue name: the number text reads as four blanks.
    pass("ATOM      1  N1  DA\nATOM      2  C2  DA\nATOM      3  N1  DT\nTER\n");
    // The name ends in column 19, so with the missing column 20 read as blank it is "DA ", a known
    // name. The first two atoms share name and blank number and form one residue; DT starts the
    // next by its name alone. No backbone atom is needed, since both names give a base.
    EXPECT_EQ(letters(2), "AT");
    EXPECT_EQ(s.atoms.STRLEN(1), 2);
}

// Name and number are all blanks, so comparing with a blank starting value would show no change;
// the first atom must open a residue regardless. C1 stands before the sugar atom C1' that makes
// the residue a nucleotide, and still it counts: C1 and C2 give 2.
TEST_F(SequencePass, AFirstAtomWithBlankNameAndNumberOpensAResidue) {
    pass(file_of(
        {{atom(" C1 ", "   ", "    "), atom(" C1'", "   ", "    "), atom(" C2 ", "   ", "    ")},
         residue(" DA", "   1", {" N9 "}),
         kTer}));
    EXPECT_EQ(letters(2), "-A");
    EXPECT_EQ(s.seq.NSBATM(1), 2);
    EXPECT_EQ(s.atoms.STRLEN(1), 2);
}

TEST_F(SequencePass, AFileWithoutAtomsChangesNothing) {
    s.atoms.NSTRND = 3;
    // Letter and strand count are set beforehand to show that the pass does not clear them when it
    // finds no residue.
    s.seq.SEQLET(1) = rt::Text<1>("G");
    pass("REMARK empty\nEND\n");
    EXPECT_EQ(s.atoms.NSTRND, 3);
    EXPECT_EQ(letters(1), "G");
}

TEST_F(SequencePass, TheFileNameIsTakenWithoutTrailingBlanks) {
    dir.write("padded.pdb", file_of({residue(" DA", "   1", {" N9 "}), kTer}));
    InDir in(dir);
    // Opening the name with its 25 blanks would look for a file that does not exist.
    nucleotide::GTSQPD(s, std::string("padded.pdb") + std::string(25, ' '), 1);
    EXPECT_EQ(letters(1), "A");
}

TEST_F(SequencePass, AMissingFileIsTheFileNotFoundErrorOnChannelThree) {
    InDir in(dir);
    try {
        // Caught by hand rather than with a throw macro, because both the error number and the
        // text are examined. The text names the file with its directory although the call gives
        // only the bare name.
        nucleotide::GTSQPD(s, "absent.pdb", 0);
        ADD_FAILURE() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kFileNotFound);
        EXPECT_EQ(e.text(), "file not found, unit 3, file " + dir.path() + "/absent.pdb");
    }
}

// The false cases mark the limits of the rule. A lone P counts in any of the four columns, but "
// PA " does not, while " OA " does. A prime counts at the end of a name, not in front as in "'C
// ". " H3T" is backbone and " H3 " is a base atom.
TEST(BackboneAtomRule, NamesByEveryFormOfTheRule) {
    const struct {
        const char* name;
        bool backbone;
    } cases[] = {
        {" OP2", true},  {" OP1", true},  {" O2P", true},  {" O1P", true},  {" OB ", true},
        {" OA ", true},  {"P   ", true},  {" P  ", true},  {"  P ", true},  {"   P", true},
        {" H3T", true},  {"HH3T", true},  {" H5T", true},  {" C1'", true},  {" O4*", true},
        {"  C'", true},  {"H5''", true},  {" N9 ", false}, {" PA ", false}, {" OP3", true},
        {"HOP2", true},  {"HOP3", true},  {" O6 ", false}, {"'C  ", false}, {" H3 ", false},
        {"Br5 ", false}, {" C7 ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nucleotide::is_backbone_atom(c.name), c.backbone) << "\"" << c.name << "\"";
    }
}

// For input modes 0 and 2 the count includes hydrogens, for the other modes tried it does not: A
// has ten heavy atoms and four hydrogens, so 14 or 10. Letters with 0 in the second column add
// nothing in those modes, and X, t and blank add nothing in any.
TEST(Atmtot, CountsByLetterAndInputMode) {
    const struct {
        char letter;
        int built, read;
    } table[] = {
        {'A', 14, 10}, {'G', 15, 11}, {'T', 14, 9}, {'C', 12, 8}, {'U', 11, 8},
        {'M', 15, 9},  {'I', 13, 0},  {'a', 15, 0}, {'p', 14, 0}, {'g', 16, 0},
        {'H', 13, 0},  {'B', 12, 0},  {'Z', 10, 0}, {'O', 13, 0}, {'o', 13, 0},
        {'S', 11, 0},  {'X', 0, 0},   {'t', 0, 0},  {' ', 0, 0},
    };
    auto s = std::make_unique<ModellingState>();
    for (const auto& row : table) {
        s->seq.SEQLET(7) = rt::Text<1>(std::string(1, row.letter));
        for (int flpdb : {0, 2, 1, 3, -1}) {
            // Starting from 100 shows that ATMTOT adds to the total instead of setting it: for A
            // it becomes 114 in mode 0 and 110 in mode 1.
            int ntot = 100;
            nucleotide::ATMTOT(*s, 7, flpdb, ntot);
            const int want = (flpdb == 0 || flpdb == 2) ? row.built : row.read;
            EXPECT_EQ(ntot, 100 + want) << row.letter << " FLPDB " << flpdb;
        }
        // The count with hydrogens is what the base builders place.
        if (const nucleotide::BaseKind* k = nucleotide::base_kind(row.letter)) {
            // Letters for which base_kind gives null have no entry to compare with and are
            // skipped. For the rest, table and builder must agree, or the total would differ from
            // the atoms placed.
            EXPECT_EQ(k->atoms, row.built) << row.letter;
        }
    }
}

TEST(Atmtot, AnUnknownResidueAddsItsStoredBaseAtomCount) {
    auto s = std::make_unique<ModellingState>();
    s->seq.SEQLET(3) = rt::Text<1>("-");
    // This is the count the sequence pass stores for a residue with letter '-'. It is used as it
    // stands in all three modes, so 5 becomes 14 each time.
    s->seq.NSBATM(3) = 9;
    for (int flpdb : {0, 1, 2}) {
        int ntot = 5;
        nucleotide::ATMTOT(*s, 3, flpdb, ntot);
        EXPECT_EQ(ntot, 14);
    }
}

TEST(Atmtot, AResidueOutsideTheSequenceIsTheBoundsError) {
    auto s = std::make_unique<ModellingState>();
    int ntot = 0;
    try {
        // The index must be refused with an error, not read. ADD_FAILURE only records a failure
        // and does not throw, so a call that returns cannot end up in the handler below.
        nucleotide::ATMTOT(*s, 10001, 0, ntot);
        ADD_FAILURE();
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kBoundsExceeded);
    }
}

}  // namespace
