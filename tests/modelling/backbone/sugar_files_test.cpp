// Sugar solution files ("solsg...") with the step pair lists, and the given
// solutions of base kinds 2 and 3 read from a named solution file, with their
// listing lines, repeat and connection bookkeeping and repeat tracts.
#include "modelling/backbone/sugar_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modelling/job_fixture.h"
#include "runtime/fatal.h"
#include "runtime/files.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using rt::fmt_F;
using rt::fmt_I;
using testfixture::Job;
using testsupport::lines_of;
using testsupport::ScratchDir;

std::unique_ptr<ModellingState> fresh() {
    return std::make_unique<ModellingState>();
}

// Header: "Base", I4, ": Sugar solutions", I5, F7.2, 2F6.1, F5.1.
std::string sugar_header(int r, int n, float bond, float ang, float limit, float cld) {
    return "Base" + fmt_I(r, 4) + ": Sugar solutions" + fmt_I(n, 5) + fmt_F(bond, 7, 2) +
           fmt_F(ang, 6, 1) + fmt_F(limit, 6, 1) + fmt_F(cld, 5, 1);
}

void tolerances(ModellingState& s) {
    s.bb.TOLSUG(3) = 0.25f;
    s.bb.TOLSUG(4) = 15.0f;
    s.bb.TOLSUG(5) = 42.5f;
    s.bb.CLD = 1.8f;
}

// A state for the sugar files: NSTRUC structures, a grid of n56 torsion pairs
// and n7 angle steps, residues first..last, the tolerances above.
std::unique_ptr<ModellingState> sugar_grid(int nstruc, int n56, int n7, int first, int last) {
    auto s = fresh();
    s->pp.NSTRUC = nstruc;
    s->bb.N56 = n56;
    s->bb.N7 = n7;
    s->run.FIRST = first;
    s->run.LAST = last;
    tolerances(*s);
    return s;
}

// Fills cell (k, a) with entries first..last of the sugar list.
void cell(ModellingState& s, int k, int a, int first, int last) {
    s.sol.SGMAP1(k, a) = first;
    s.sol.SGMAP2(k, a) = last;
    for (int m = first; m <= last; ++m) s.rl.SGSCR(m) = 0.01f * static_cast<float>(m);
}

TEST(SugarFiles, NamesWithAndWithoutTheStructureNumber) {
    auto s = fresh();
    s->pp.NSTRUC = 1;
    s->run.ISTRUC = 1;
    EXPECT_EQ(modelling::sugar_file_name(*s, 12), "solsg012.dat");
    s->pp.NSTRUC = 3;
    s->run.ISTRUC = 2;
    EXPECT_EQ(modelling::sugar_file_name(*s, 12), "solsg002012.dat");
    EXPECT_THROW(modelling::sugar_file_name(*s, 1000), rt::FatalError);
    // Pass 3 of a run of several PDB files (one structure each); a run of one
    // file keeps the plain name.
    s->pp.NSTRUC = 1;
    s->run.ISTRUC = 1;
    s->run.IPDB = 3;
    s->run.NPDB = 4;
    EXPECT_EQ(modelling::sugar_file_name(*s, 12), "solsg003012.dat");
    s->run.IPDB = 1;
    s->run.NPDB = 1;
    EXPECT_EQ(modelling::sugar_file_name(*s, 12), "solsg012.dat");
}

TEST(SugarFiles, StrandStartOneLinePerCellAndThePairLists) {
    auto s = sugar_grid(1, 50, 3, 4, 9);
    ScratchDir dir;
    testsupport::InDir in(dir);
    cell(*s, 2, 3, 1, 1);
    cell(*s, 7, 1, 2, 2);
    cell(*s, 7, 3, 3, 3);
    s->run.NSOLS = 3;
    s->rl.STPCNT(2) = 9;  // from an earlier step: cleared
    modelling::write_sugar_file(*s, 5);
    // 3I5, F7.2: entry, k, a, score.
    const std::vector<std::string> expected = {
        sugar_header(4, 3, 0.25f, 15.0f, 42.5f, 1.8f),
        fmt_I(1, 5) + fmt_I(2, 5) + fmt_I(3, 5) + fmt_F(0.01, 7, 2),
        fmt_I(2, 5) + fmt_I(7, 5) + fmt_I(1, 5) + fmt_F(0.02, 7, 2),
        fmt_I(3, 5) + fmt_I(7, 5) + fmt_I(3, 5) + fmt_F(0.03, 7, 2)};
    EXPECT_EQ(dir.read("solsg004.dat"), testsupport::crlf(expected));
    EXPECT_EQ(s->rl.STPCNT(1), 1);
    EXPECT_EQ(s->rl.STPCNT(2), 0);
    EXPECT_EQ(s->rl.STPCNT(3), 2);
    EXPECT_EQ(s->rl.SGPAIR(1, 1), 7);
    EXPECT_EQ(s->rl.SGPAIR(1, 3), 2);
    EXPECT_EQ(s->rl.SGPAIR(2, 3), 7);
    // The file exists now: a second one of that name stops with the file error.
    try {
        modelling::write_sugar_file(*s, 5);
        ADD_FAILURE();
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kOverwriteExisting);
    }
    EXPECT_EQ(dir.read("solsg004.dat"), testsupport::crlf(expected));
}

TEST(SugarFiles, InteriorCellsWithRangesAndScoreLines) {
    auto s = sugar_grid(2, 1296, 36, 1, 20);
    s->run.ISTRUC = 2;
    ScratchDir dir;
    testsupport::InDir in(dir);
    cell(*s, 1, 1, 1, 14);
    cell(*s, 40, 3, 15, 17);
    cell(*s, 41, 1, 18, 267);  // 250 entries: lines of 100, 100 and 50 scores
    cell(*s, 1296, 36, 9998, 10001);
    s->run.NSOLS = 10001;
    modelling::write_sugar_file(*s, 12);
    const std::vector<std::string> l = lines_of(dir.read("solsg002011.dat"));
    // I5, " -", I4, 2X, 2I5, then 100F6.2.
    auto range = [](int m1, int m2, int k, int a) {
        return fmt_I(m1, 5) + " -" + fmt_I(m2, 4) + "  " + fmt_I(k, 5) + fmt_I(a, 5);
    };
    auto scores = [](int m1, int m2) {
        std::string t;
        for (int m = m1; m <= m2; ++m) t += fmt_F(0.01 * m, 6, 2);
        return t;
    };
    const std::vector<std::string> expected = {sugar_header(11, 10001, 0.25f, 15.0f, 42.5f, 1.8f),
                                               range(1, 14, 1, 1),
                                               scores(1, 14),
                                               "   15 -  17     40    3",
                                               scores(15, 17),
                                               range(18, 267, 41, 1),
                                               scores(18, 117),
                                               scores(118, 217),
                                               scores(218, 267),
                                               " 9998 -****   1296   36",
                                               scores(9998, 10001)};
    EXPECT_EQ(l, expected);
    EXPECT_EQ(s->rl.STPCNT(1), 2);
    EXPECT_EQ(s->rl.STPCNT(3), 1);
    EXPECT_EQ(s->rl.STPCNT(36), 1);
    EXPECT_EQ(s->rl.SGPAIR(2, 1), 41);
    EXPECT_EQ(s->rl.SGPAIR(1, 36), 1296);
}

TEST(SugarFiles, LastResidueOneLinePerSolutionAndNoPairLists) {
    auto s = sugar_grid(1, 4, 2, 1, 6);
    ScratchDir dir;
    testsupport::InDir in(dir);
    cell(*s, 3, 1, 1, 1);  // left over from the step before
    s->rl.STPCNT(1) = 5;
    s->run.NSOLS = 2;
    s->sol.SOLSUG(6, 1) = 17;
    s->sol.SOLSCR(6, 1) = 3.5f;
    s->sol.SOLSUG(6, 2) = 123;
    s->sol.SOLSCR(6, 2) = 12.25f;
    modelling::write_sugar_file(*s, 7);
    // 2I5, 5X, F7.2.
    const std::vector<std::string> expected = {sugar_header(6, 2, 0.25f, 15.0f, 42.5f, 1.8f),
                                               "    1   17        3.50", "    2  123       12.25"};
    EXPECT_EQ(lines_of(dir.read("solsg006.dat")), expected);
    EXPECT_EQ(s->rl.STPCNT(1), 5);
}

TEST(SugarFiles, EmptySugarListHeaderOnly) {
    auto s = sugar_grid(1, 4, 2, 1, 6);
    ScratchDir dir;
    testsupport::InDir in(dir);
    s->run.NSOLS = 0;
    modelling::write_sugar_file(*s, 3);
    EXPECT_EQ(lines_of(dir.read("solsg002.dat")),
              std::vector<std::string>{sugar_header(2, 0, 0.25f, 15.0f, 42.5f, 1.8f)});
}

// ---- given solutions ----------------------------------------------------------

// A solution line as the backbone solution files carry it: I5, F7.2, 2X, I4,
// I3, I8, 2X, 2I5, F7.2, then the tag in parentheses (columns 49-56) and I5.
std::string solution_line(int n, float score, int k, int a, int e, int link, int aux, float sc2,
                          const std::string& tag = "", int rep = 0) {
    std::string t = fmt_I(n, 5) + fmt_F(score, 7, 2) + "  " + fmt_I(k, 4) + fmt_I(a, 3) +
                    fmt_I(e, 8) + "  " + fmt_I(link, 5) + fmt_I(aux, 5) + fmt_F(sc2, 7, 2);
    if (!tag.empty()) t += "(" + tag + ")" + fmt_I(rep, 5);
    return t;
}

// The header: the count in columns 31-36.
std::string count_line(int n) {
    return rt::fmt_A("Base   5: given solutions", 30) + fmt_I(n, 6);
}

// Step P = 6 of a strand 1..9: residue 5 given, residue 4 with solutions.
std::unique_ptr<ModellingState> given_state(int kind) {
    auto s = fresh();
    s->run.FIRST = 1;
    s->run.LAST = 9;
    s->rl.STRAND = 1;
    s->seq.BASKND(5) = kind;
    tolerances(*s);
    s->run.NSOLS = 7;
    s->sol.SOLCNT(4) = 3;
    for (int j = 1; j <= 3; ++j) {
        s->sol.SOLSUG(4, j) = 10 * j;
        s->sol.SOLV2(4, j) = j;
        s->sol.SOLLIB(4, j) = 100 * j;
    }
    return s;
}

// "Base", I4, ":  Sugar solutions:", I9, F8.2, 2F6.1, F5.1.
const std::string kSugarLine = "Base   5:  Sugar solutions:" + fmt_I(7, 9) + fmt_F(0.25, 8, 2) +
                               fmt_F(15.0, 6, 1) + fmt_F(42.5, 6, 1) + fmt_F(1.8, 5, 1);

TEST(GivenSolutions, SearchedResidueOnlyTheSugarLine) {
    auto s = given_state(0);
    Job j("");
    EXPECT_FALSE(modelling::given_solutions(*s, j.job, 6));
    EXPECT_EQ(j.listed(), std::vector<std::string>{kSugarLine});
    EXPECT_EQ(s->rl.GIVSOL(5), 0);
}

TEST(GivenSolutions, KindTwoWithRepeatLines) {
    auto s = given_state(2);
    Job j("given.sol\n");
    std::vector<std::string> file = {count_line(10)};
    for (int n = 1; n <= 8; ++n)
        file.push_back(solution_line(n, 1.5f * n, 7, 2, 40 + n, 0, n, 0.5f));
    // Lines 9 and 10 repeat their links (solutions 1 and 3 of residue 4);
    // line 8 repeats solution 2 without a tag.
    file[8] = solution_line(8, 12.0f, 20, 2, 200, 2, 8, 0.5f);
    file.push_back(solution_line(9, 2.0f, 10, 1, 100, 1, 9, 0.5f, "repeat", 0));
    file.push_back(solution_line(10, 3.0f, 30, 3, 300, 3, 10, 0.5f, "repeat", 0));
    file.push_back(solution_line(11, 9.0f, 1, 1, 1, 0, 0, 0.0f));  // not counted: not read
    j.dir.write("given.sol", testsupport::crlf(file));
    testsupport::InDir in(j.dir);
    s->rl.RLXSG = 0;
    s->rl.RCNCNT(6) = 4;
    s->rl.NTRACT = 0;
    s->trk.STRTRK(1) = 0;
    EXPECT_TRUE(modelling::given_solutions(*s, j.job, 6));
    const std::vector<std::string> expected = {
        kSugarLine,
        "Base   5:  Backbone solutions:" + fmt_I(8, 6) + "  from " + rt::fmt_A("given.sol", 30),
        std::string(11, ' ') + "Repeat solutions:" + "  " + fmt_I(2, 6), " "};
    EXPECT_EQ(j.listed(), expected);
    EXPECT_EQ(s->rl.GIVSOL(5), 1);
    EXPECT_EQ(s->rl.NRPGIV, 2);
    EXPECT_EQ(s->rl.RCNCNT(6), 0);
    EXPECT_EQ(s->rl.RLXSG, 1);
    EXPECT_EQ(s->sol.SOLCNT(5), 8);  // the next sugar search builds on 1..8
    EXPECT_FLOAT_EQ(s->sol.CNDSCR(3), 4.5f);
    EXPECT_EQ(s->sol.CURBB(3), 43);
    EXPECT_EQ(s->sol.CNDAUX(3), 3);
    EXPECT_FLOAT_EQ(s->sol.CNDSC2(3), 0.5f);
    EXPECT_EQ(s->sol.CNDLNK(10), 3);
    EXPECT_EQ(s->sol.CURSUG(10), 30);
    // Lines 8, 9 and 10 repeat their links: three new tracts from residue 4 to 5.
    ASSERT_EQ(s->trk.STRTRK(1), 3);
    const int links[] = {2, 1, 3}, lines[] = {8, 9, 10};
    for (int t = 1; t <= 3; ++t) {
        EXPECT_EQ(s->trk.TRKFST(t), 4);
        EXPECT_EQ(s->trk.TRKLST(t), 5);
        EXPECT_EQ(s->rl.TRKSOL(4, t), links[t - 1]);
        EXPECT_EQ(s->rl.TRKSOL(5, t), lines[t - 1]);
    }
}

TEST(GivenSolutions, RepeatsContinueATractEndingAtTheResidueBefore) {
    auto s = given_state(2);
    Job j("given.sol\n");
    j.dir.write("given.sol",
                testsupport::crlf({count_line(2), solution_line(1, 1.0f, 20, 2, 200, 2, 0, 0.0f),
                                   solution_line(2, 1.0f, 30, 1, 300, 3, 0, 0.0f)}));
    testsupport::InDir in(j.dir);
    // Tract 1 (an earlier strand's) and tract 2 of this strand end at residue 4;
    // tract 2's solution at residue 3 has the conformer of solution 2 of residue 4.
    s->rl.NTRACT = 1;
    s->trk.STRTRK(1) = 2;
    s->trk.TRKLST(1) = 4;
    s->trk.TRKLST(2) = 4;
    s->rl.TRKSOL(3, 1) = 1;
    s->rl.TRKSOL(3, 2) = 1;
    s->sol.SOLCNT(3) = 1;
    s->sol.SOLSUG(3, 1) = 20;
    s->sol.SOLV2(3, 1) = 2;
    s->sol.SOLLIB(3, 1) = 200;
    EXPECT_TRUE(modelling::given_solutions(*s, j.job, 6));
    // Line 1 repeats solution 2 and continues tract 2; line 2 links to solution
    // 3 with another angle step: no repeat.
    EXPECT_EQ(s->trk.STRTRK(1), 2);
    EXPECT_EQ(s->trk.TRKLST(2), 5);
    EXPECT_EQ(s->rl.TRKSOL(5, 2), 1);
    EXPECT_EQ(s->trk.TRKLST(1), 4);
}

TEST(GivenSolutions, KindThreeWithConnectionLines) {
    auto s = given_state(3);
    Job j("conn.sol  \n");
    std::vector<std::string> file = {count_line(3)};
    file.push_back(solution_line(1, 1.0f, 5, 1, 9, 0, 0, 0.0f, "repcon", 4));
    file.push_back(solution_line(2, 2.0f, 6, 1, 9, 0, 0, 0.0f, "repcon", 0));
    file.push_back(solution_line(3, 3.0f, 7, 1, 9, 0, 0, 0.0f, "intcon", 2));
    // Connection lines: no integer and real in columns 37-48.
    auto connection = [](int n, float score, int k, int a, int e, int link, const std::string& tag,
                         int rep) {
        return fmt_I(n, 5) + fmt_F(score, 7, 2) + "  " + fmt_I(k, 4) + fmt_I(a, 3) + fmt_I(e, 8) +
               "  " + fmt_I(link, 5) + std::string(12, ' ') + "(" + tag + ")" + fmt_I(rep, 5);
    };
    file.push_back(connection(4, 4.5f, 8, 2, 77, 1, "repcon", 6));
    file.push_back(connection(5, 5.5f, 9, 3, 78, 2, "      ", 0));
    j.dir.write("conn.sol", testsupport::crlf(file));
    testsupport::InDir in(j.dir);
    EXPECT_TRUE(modelling::given_solutions(*s, j.job, 6));
    const std::vector<std::string> expected = {
        kSugarLine,
        "Base   5:  Backbone solutions:" + fmt_I(3, 6) + "  from " + rt::fmt_A("conn.sol", 30),
        std::string(11, ' ') + "Connection solutions:" + fmt_I(2, 4), " "};
    EXPECT_EQ(j.listed(), expected);
    EXPECT_EQ(s->rl.TOTSOL(5), 5);
    EXPECT_EQ(s->sol.SOLCNT(5), 3);
    // repcon lines under the residue after the given one: 1 (4), 2 (0), 4 (6).
    ASSERT_EQ(s->rl.RCNCNT(6), 3);
    EXPECT_EQ(s->rl.RCNREP(6, 1), 4);
    EXPECT_EQ(s->rl.RCNSOL(6, 1), 1);
    EXPECT_EQ(s->rl.RCNREP(6, 2), 0);
    EXPECT_EQ(s->rl.RCNSOL(6, 2), 0);  // a repeat number 0 sets no solution
    EXPECT_EQ(s->rl.RCNREP(6, 3), 6);
    EXPECT_EQ(s->rl.RCNSOL(6, 3), 4);
    EXPECT_FLOAT_EQ(s->sol.SOLSCR(5, 4), 4.5f);
    EXPECT_EQ(s->sol.SOLSUG(5, 5), 9);
    EXPECT_EQ(s->sol.SOLV2(5, 5), 3);
    EXPECT_EQ(s->sol.SOLLIB(5, 5), 78);
    EXPECT_EQ(s->sol.SOLLNK(5, 5), 2);
}

TEST(GivenSolutions, KindThreeWithoutConnectionLinesAndKindTwoIgnoresRepcon) {
    for (int kind : {2, 3}) {
        auto s = given_state(kind);
        Job j("c.sol\n");
        j.dir.write("c.sol", testsupport::crlf({count_line(1), solution_line(1, 1.0f, 5, 1, 9, 0, 0,
                                                                             0.0f, "repcon", 4)}));
        testsupport::InDir in(j.dir);
        EXPECT_TRUE(modelling::given_solutions(*s, j.job, 6));
        const std::vector<std::string> expected = {
            kSugarLine,
            "Base   5:  Backbone solutions:" + fmt_I(1, 6) + "  from " + rt::fmt_A("c.sol", 30),
            " "};
        EXPECT_EQ(j.listed(), expected) << kind;
        EXPECT_EQ(s->rl.RCNCNT(6), kind == 3 ? 1 : 0);
        if (kind == 3) {
            EXPECT_EQ(s->rl.TOTSOL(5), 1);
        }
    }
}

TEST(GivenSolutions, FileErrors) {
    struct Case {
        const char* what;
        std::vector<std::string> file;  // empty: no file
        int number;
    };
    const Case cases[] = {
        {"missing file", {}, rt::kFileNotFound},
        {"fewer lines than counted",
         {count_line(2), solution_line(1, 1, 1, 1, 1, 0, 0, 0)},
         rt::kEndOfFile},
        {"letter in a counted line",
         {count_line(1), "    1   1.00  abcd  1       1"},
         rt::kInputConversion},
    };
    for (const Case& c : cases) {
        auto s = given_state(2);
        Job j("g.sol\n");
        if (!c.file.empty()) j.dir.write("g.sol", testsupport::crlf(c.file));
        testsupport::InDir in(j.dir);
        try {
            modelling::given_solutions(*s, j.job, 6);
            ADD_FAILURE() << c.what;
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
        }
    }
}

TEST(GivenSolutions, LastResidueTakesTheGivenSolutions) {
    auto s = given_state(2);
    s->run.LAST = 5;  // residue 5 ends the strand: step 6 is the last
    Job j("g.sol\n");
    j.dir.write("g.sol",
                testsupport::crlf({count_line(2), solution_line(1, 1.25f, 20, 0, 0, 2, 0, 0.0f),
                                   solution_line(2, 2.5f, 11, 0, 0, 1, 0, 0.0f, "repeat")}));
    testsupport::InDir in(j.dir);
    s->sol.SOLCNT(5) = 40;  // from the 3'-end sugar search
    // Tract 1 ends at residue 4; its solution at residue 3 shares only the
    // torsion pair with solution 2 of residue 4.
    s->trk.STRTRK(1) = 1;
    s->trk.TRKLST(1) = 4;
    s->rl.TRKSOL(3, 1) = 1;
    s->sol.SOLCNT(3) = 1;
    s->sol.SOLSUG(3, 1) = 20;
    s->sol.SOLV2(3, 1) = 9;
    s->sol.SOLLIB(3, 1) = 999;
    EXPECT_TRUE(modelling::given_solutions(*s, j.job, 6));
    EXPECT_EQ(s->sol.SOLCNT(5), 2);
    EXPECT_FLOAT_EQ(s->sol.SOLSCR(5, 1), 1.25f);
    EXPECT_EQ(s->sol.SOLSUG(5, 1), 20);
    EXPECT_EQ(s->sol.SOLLNK(5, 2), 1);
    // At the last step a repeat needs the link and the torsion pair only: line 1
    // continues tract 1; line 2 (another pair) opens no tract.
    EXPECT_EQ(s->trk.STRTRK(1), 1);
    EXPECT_EQ(s->trk.TRKLST(1), 5);
    EXPECT_EQ(s->rl.TRKSOL(5, 1), 1);
}

}  // namespace
