// Candidates becoming solutions, repeat detection, repeat tracts and the
// strand's tract list: table work and listing lines on hand-made residue steps.
#include "modelling/backbone/repeats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modelling/backbone/backbone_search.h"
#include "modelling/job_fixture.h"
#include "runtime/files.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testfixture::Job;
using testsupport::InDir;
using testsupport::lines_of;
using testsupport::ScratchDir;
using Lines = std::vector<std::string>;

struct Cand {
    float score;
    int link, sug, v2, lib, aux;
    float sc2;
    int use;
};

// Candidate n of the list.
void set_candidate(ModellingState& s, int n, const Cand& c) {
    auto& so = s.sol;
    so.CNDSCR(n) = c.score;
    so.CNDLNK(n) = c.link;
    so.CURSUG(n) = c.sug;
    so.CURV2(n) = c.v2;
    so.CURBB(n) = c.lib;
    so.CNDAUX(n) = c.aux;
    so.CNDSC2(n) = c.sc2;
    so.CNDUSE(n) = c.use;
}

void set_solution(ModellingState& s, int b, int n, float score, int link, int sug, int v2,
                  int lib) {
    auto& so = s.sol;
    so.SOLSCR(b, n) = score;
    so.SOLLNK(b, n) = link;
    so.SOLSUG(b, n) = sug;
    so.SOLV2(b, n) = v2;
    so.SOLLIB(b, n) = lib;
}

// A strand of residues 1..5 of a single structure, all searched.
std::unique_ptr<ModellingState> strand_of_five() {
    auto s = std::make_unique<ModellingState>();
    s->run.FIRST = 1;
    s->run.LAST = 5;
    s->run.ISTRUC = 1;
    s->pp.NSTRUC = 1;
    s->atoms.NSTRND = 1;
    s->trk.STRTRK(1) = 0;
    s->rl.NTRACT = 0;
    s->bb.TOLSUG(1) = 0.1f;
    s->bb.TOLSUG(2) = 10.0f;
    s->bb.TOLBB(1) = 0.2f;
    s->bb.TOLBB(2) = 20.0f;
    return s;
}

// Solution line of a searched residue: I5 number, F7.2 score, 2X, I4 torsion
// pair, I3 angle step, I8 backbone code, 2X, I5 link, I5 auxiliary, F7.2 second score.
std::string solution_line(int n, const char* score, const char* sug, const char* v2,
                          const char* lib, const char* link, const char* aux, const char* sc2) {
    return std::string(n < 10 ? "    " : "   ") + std::to_string(n) + score + "  " + sug + v2 +
           lib + "  " + link + aux + sc2;
}

// ---------------------------------------------------------------------------
// Compaction of the candidates of residue P - 2.

TEST(Compaction, KeepsConnectedCandidatesRenumbersLinksAndWritesTheFile) {
    auto s = strand_of_five();
    Job j;
    InDir in(j.dir);
    // Step P = 4: residue 2's four candidates, of which 1, 3 and 4 carry sugars.
    set_candidate(*s, 1, {1.5f, 1, 40, 3, 17, 9, 0.25f, 1});
    set_candidate(*s, 2, {2.5f, 1, 41, 3, 18, 10, 0.5f, 0});
    set_candidate(*s, 3, {3.5f, 2, 42, 4, 19, 11, 0.75f, 1});
    set_candidate(*s, 4, {4.5f, 2, 43, 5, 20, 12, 1.0f, 1});
    s->sol.SOLCNT(2) = 4;
    // The sugar list of residue 3 links to candidates 1, 3, 4, 4.
    s->run.NSOLS = 4;
    const int links[] = {1, 3, 4, 4};
    for (int m = 1; m <= 4; ++m) s->rl.SGLNK(m) = links[m - 1];
    EXPECT_FALSE(modelling::compact_candidates(*s, j.job, 1, 4));

    EXPECT_EQ(s->sol.SOLCNT(2), 3);
    const int sug[] = {40, 42, 43}, lib[] = {17, 19, 20}, lnk[] = {1, 2, 2}, aux[] = {9, 11, 12};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(s->sol.SOLSUG(2, n), sug[n - 1]);
        EXPECT_EQ(s->sol.SOLLIB(2, n), lib[n - 1]);
        EXPECT_EQ(s->sol.SOLLNK(2, n), lnk[n - 1]);
        EXPECT_EQ(s->sol.CNDAUX(n), aux[n - 1]);
    }
    EXPECT_FLOAT_EQ(s->sol.SOLSCR(2, 3), 4.5f);
    EXPECT_FLOAT_EQ(s->sol.CNDSC2(2), 0.75f);
    const int renumbered[] = {1, 2, 3, 3};
    for (int m = 1; m <= 4; ++m) EXPECT_EQ(s->rl.SGLNK(m), renumbered[m - 1]) << m;

    // Listing: "Base" I4 ":  Backbone solutions: " I5 "  connected to next sugar", then " ".
    const Lines listing = {"Base   2:  Backbone solutions:     3  connected to next sugar", " "};
    EXPECT_EQ(j.listed(), listing);
    const Lines file = {
        "Base   2:  Backbone solutions:     3  connected to next sugar",
        solution_line(1, "   1.50", "  40", "  3", "      17", "    1", "    9", "   0.25"),
        solution_line(2, "   3.50", "  42", "  4", "      19", "    2", "   11", "   0.75"),
        solution_line(3, "   4.50", "  43", "  5", "      20", "    2", "   12", "   1.00"),
    };
    EXPECT_EQ(lines_of(j.dir.read("solbb002.dat")), file);
}

TEST(Compaction, OpenTractSolutionStaysAndFollowsItsNewNumber) {
    auto s = strand_of_five();
    Job j;
    InDir in(j.dir);
    set_candidate(*s, 1, {1.0f, 1, 40, 3, 17, 0, 0.0f, 0});
    set_candidate(*s, 2, {2.0f, 1, 41, 3, 18, 0, 0.0f, 0});
    set_candidate(*s, 3, {3.0f, 1, 42, 3, 19, 0, 0.0f, 1});
    s->sol.SOLCNT(2) = 3;
    s->run.NSOLS = 1;
    s->rl.SGLNK(1) = 3;
    // Tract 1 is open with its solution 2 at residue 2; tract 2 is closed.
    s->rl.TRKOPN(1) = 1;
    s->rl.TRKSOL(2, 1) = 2;
    s->rl.TRKOPN(2) = 0;
    s->rl.TRKSOL(2, 2) = 1;
    // Tract 3 holds the same solution: both follow it.
    s->trk.STRTRK(1) = 3;
    s->rl.TRKOPN(3) = 1;
    s->rl.TRKSOL(2, 3) = 2;
    modelling::compact_candidates(*s, j.job, 1, 4);
    EXPECT_EQ(s->rl.TRKSOL(2, 3), 1);
    EXPECT_EQ(s->sol.SOLCNT(2), 2);
    EXPECT_EQ(s->sol.SOLSUG(2, 1), 41);
    EXPECT_EQ(s->sol.SOLSUG(2, 2), 42);
    EXPECT_EQ(s->sol.CNDUSE(2), 2);
    EXPECT_EQ(s->rl.TRKSOL(2, 1), 1);
    EXPECT_EQ(s->rl.TRKSOL(2, 2), 1);  // closed: untouched
    EXPECT_EQ(s->rl.SGLNK(1), 2);
}

TEST(Compaction, GivenResidueKeepsEverySolutionWithoutFileOrLine) {
    auto s = strand_of_five();
    Job j;
    InDir in(j.dir);
    s->seq.BASKND(2) = 2;
    s->rl.GIVSOL(2) = 1;
    s->rl.NRPGIV = 1;  // one repeat line left out of the count for the sugar search
    for (int n = 1; n <= 3; ++n) set_candidate(*s, n, {1.0f * n, 1, 40 + n, 1, 5, 0, 0.0f, 0});
    s->sol.SOLCNT(2) = 2;
    modelling::compact_candidates(*s, j.job, 1, 4);
    EXPECT_EQ(s->sol.SOLCNT(2), 3);
    EXPECT_EQ(s->sol.SOLSUG(2, 3), 43);
    EXPECT_FALSE(j.dir.exists("solbb002.dat"));
    EXPECT_EQ(j.listed(), Lines{});
}

TEST(Compaction, StandardResidueAfterIsReportedAndEndsTheStep) {
    struct Case {
        int kind;
        const char* line;
    };
    const Case cases[] = {{1, "Base   3:  B-DNA backbone"}, {4, "Base   3:  A-DNA backbone"}};
    for (const Case& c : cases) {
        auto s = strand_of_five();
        Job j;
        InDir in(j.dir);
        s->seq.BASKND(3) = c.kind;
        set_candidate(*s, 1, {1.0f, 1, 40, 3, 17, 0, 0.0f, 1});
        s->sol.SOLCNT(2) = 1;
        EXPECT_TRUE(modelling::compact_candidates(*s, j.job, 1, 4));
        const Lines expected = {"Base   2:  Backbone solutions:     1  connected to next sugar",
                                " ", c.line};
        EXPECT_EQ(j.listed(), expected);
    }
}

TEST(Compaction, NothingAtTheSecondStepOrAfterAStandardResidue) {
    auto s = strand_of_five();
    Job j;
    InDir in(j.dir);
    s->sol.SOLCNT(1) = 4;
    EXPECT_FALSE(modelling::compact_candidates(*s, j.job, 1, 2));
    s->seq.STDBB(2) = 1;
    s->sol.SOLCNT(2) = 1;
    EXPECT_FALSE(modelling::compact_candidates(*s, j.job, 1, 4));
    EXPECT_EQ(s->sol.SOLCNT(1), 4);
    EXPECT_EQ(s->sol.SOLCNT(2), 1);
    EXPECT_EQ(j.listed(), Lines{});
}

TEST(Compaction, LastStepRenumbersTheLastBaseLinks) {
    auto s = strand_of_five();
    Job j;
    InDir in(j.dir);
    // P = 6: residue 4's candidates 1 (dropped) and 2 (kept); the 3' sugar
    // search gave residue 5 two solutions linked to candidate 2.
    set_candidate(*s, 1, {1.0f, 1, 40, 3, 17, 0, 0.0f, 0});
    set_candidate(*s, 2, {2.0f, 1, 41, 3, 18, 0, 0.0f, 1});
    s->sol.SOLCNT(4) = 2;
    s->run.NSOLS = 2;
    s->sol.SOLLNK(5, 1) = 2;
    s->sol.SOLLNK(5, 2) = 2;
    modelling::compact_candidates(*s, j.job, 1, 6);
    EXPECT_EQ(s->sol.SOLLNK(5, 1), 1);
    EXPECT_EQ(s->sol.SOLLNK(5, 2), 1);
}

// ---------------------------------------------------------------------------
// Repeat detection of an interior step.

TEST(Repeats, NewTractAtTheThirdStepPrunesTheRepeatsLink) {
    auto s = strand_of_five();
    Job j;
    // Step P = 3 (residue 2): residue 1 has solutions 1 and 2; candidates 1..4 of
    // residue 2, of which 3 repeats solution 1's conformer (40, 3, 17).
    set_solution(*s, 1, 1, 0.5f, 0, 40, 3, 17);
    set_solution(*s, 1, 2, 0.75f, 0, 50, 3, 17);
    s->sol.SOLCNT(1) = 2;
    set_candidate(*s, 1, {1.25f, 1, 41, 3, 17, 1, 0.0f, 0});
    set_candidate(*s, 2, {2.25f, 2, 42, 3, 17, 2, 0.0f, 0});
    set_candidate(*s, 3, {3.25f, 1, 40, 3, 17, 3, 0.0f, 0});
    set_candidate(*s, 4, {4.25f, 1, 43, 3, 17, 4, 0.0f, 0});
    s->sol.SOLCNT(2) = 4;
    s->rl.NREP = 1;
    s->rl.REPLST(1) = 3;
    modelling::repeat_detection(*s, j.job, 1, 3);
    // Candidates 1 and 4 shared the repeat's link and are cut: 2 and 3 stay.
    EXPECT_EQ(s->sol.SOLCNT(2), 2);
    EXPECT_EQ(s->sol.CURSUG(1), 42);
    EXPECT_EQ(s->sol.CURSUG(2), 40);
    EXPECT_EQ(s->rl.REPLST(1), 2);
    EXPECT_EQ(s->trk.STRTRK(1), 1);
    EXPECT_EQ(s->trk.TRKFST(1), 1);
    EXPECT_EQ(s->trk.TRKLST(1), 2);
    EXPECT_EQ(s->rl.TRKOPN(1), 1);
    EXPECT_EQ(s->rl.TRKSOL(2, 1), 2);
    EXPECT_EQ(s->rl.TRKSOL(1, 1), 1);
    // "New Repeat    2 : " I3 t, 2X, I4 I3 I8 conformer, 2(I6, F7.2): candidate
    // and score, link and its score. No backward walk at the third step.
    const Lines expected = {std::string("New Repeat    2 : ") + "  1" + "  " + "  40" + "  3" +
                            "      17" + "     2" + "   3.25" + "     1" + "   0.50"};
    EXPECT_EQ(j.listed(), expected);
    // The tolerances are back at their base values.
    EXPECT_FLOAT_EQ(s->bb.TOLBB(3), 0.2f);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(4), 10.0f);
}

TEST(Repeats, OpenTractsContinueByMatchingRepeatsOrClose) {
    auto s = strand_of_five();
    Job j;
    // Step P = 5 (residue 4). Tracts 1 and 2 are open and end at residue 3 with
    // solutions 1 and 2 of the same conformer; tract 3 ends there too with
    // another conformer.
    for (int n = 1; n <= 3; ++n) set_solution(*s, 3, n, 0.5f * n, 1, n < 3 ? 40 : 60, 3, 17);
    s->sol.SOLCNT(3) = 3;
    s->trk.STRTRK(1) = 3;
    for (int t = 1; t <= 3; ++t) {
        s->rl.TRKOPN(t) = 1;
        s->trk.TRKFST(t) = 2;
        s->trk.TRKLST(t) = 3;
        s->rl.TRKSOL(3, t) = t;
    }
    // One repeat of solution 1 only.
    set_candidate(*s, 1, {1.5f, 1, 40, 3, 17, 0, 0.0f, 0});
    set_candidate(*s, 2, {2.5f, 2, 41, 3, 17, 0, 0.0f, 0});
    s->sol.SOLCNT(4) = 2;
    s->rl.NREP = 1;
    s->rl.REPLST(1) = 1;
    modelling::repeat_detection(*s, j.job, 1, 5);
    EXPECT_EQ(s->rl.TRKOPN(1), 1);
    EXPECT_EQ(s->trk.TRKLST(1), 4);
    EXPECT_EQ(s->rl.TRKSOL(4, 1), 1);
    EXPECT_EQ(s->rl.TRKOPN(2), 0);  // the only repeat is taken
    EXPECT_EQ(s->rl.TRKOPN(3), 0);
    EXPECT_EQ(s->trk.STRTRK(1), 3);  // no new tract
    // "Cont.Repeat " I3 length " : " I3 t 2X I4 I3 I8 2(I6, F7.2).
    const Lines expected = {std::string("Cont.Repeat ") + "  3" + " : " + "  1" + "  " + "  40" +
                            "  3" + "      17" + "     1" + "   1.50" + "     1" + "   0.50"};
    EXPECT_EQ(j.listed(), expected);
}

TEST(Repeats, StepWithoutRepeatsClosesEveryOpenTract) {
    auto s = strand_of_five();
    Job j;
    s->trk.STRTRK(1) = 2;
    for (int t = 1; t <= 2; ++t) {
        s->rl.TRKOPN(t) = 1;
        s->trk.TRKLST(t) = 2;
    }
    set_candidate(*s, 1, {1.0f, 1, 40, 3, 17, 0, 0.0f, 0});
    s->sol.SOLCNT(2) = 1;
    s->sol.SOLCNT(3) = 1;
    s->rl.NREP = 0;
    modelling::repeat_detection(*s, j.job, 1, 4);
    EXPECT_EQ(s->rl.TRKOPN(1), 0);
    EXPECT_EQ(s->rl.TRKOPN(2), 0);
    EXPECT_EQ(j.listed(), Lines{});
}

// ---------------------------------------------------------------------------
// The last step: repeats of the last base and one solution per link.

TEST(Repeats, LastBaseKeepsTheBestSolutionPerLink) {
    auto s = strand_of_five();
    Job j;
    InDir in(j.dir);
    s->bb.TOLBB(1) = 0.2f;
    s->bb.TOLBB(2) = 20.0f;
    // Residue 4 has solutions 1 and 2; residue 5's solutions link 1, 1, 1, 2
    // with scores 3.0, 1.0, 1.0, 2.0. No tract.
    s->sol.SOLCNT(4) = 2;
    set_solution(*s, 4, 1, 0.0f, 1, 40, 3, 17);
    set_solution(*s, 4, 2, 0.0f, 1, 41, 3, 17);
    const float sc[] = {3.0f, 1.0f, 1.0f, 2.0f};
    const int lnk[] = {1, 1, 1, 2}, sug[] = {7, 8, 9, 10};
    for (int c = 1; c <= 4; ++c) set_solution(*s, 5, c, sc[c - 1], lnk[c - 1], sug[c - 1], 0, 0);
    s->sol.SOLCNT(5) = 4;
    modelling::repeat_detection(*s, j.job, 1, 6);
    EXPECT_EQ(s->sol.SOLCNT(5), 2);
    EXPECT_EQ(s->sol.SOLSUG(5, 1), 8);  // the second of the three
    EXPECT_FLOAT_EQ(s->sol.SOLSCR(5, 1), 1.0f);
    EXPECT_EQ(s->sol.SOLSUG(5, 2), 10);
    EXPECT_EQ(s->sol.SOLLNK(5, 2), 2);
    // "Base" I4 ":  Backbone solutions: " I5 3X F5.2 1X F5.1 1X F5.1, then " ";
    // the score limit of the base tolerances is (100 x 0.2 + 20) / 2 = 20.
    const std::string header = std::string("Base   5:  Backbone solutions: ") + "    2" + "   " +
                               " 0.20" + " " + " 20.0" + " " + " 20.0";
    EXPECT_EQ(j.listed(), (Lines{header, " "}));
    // Last-residue solution lines: I5, F7.2, 2X, I4, 3X, 8X, 2X, I5.
    const Lines file = {
        header,
        std::string("    1") + "   1.00" + "  " + "   8" + "   " + "        " + "  " + "    1",
        std::string("    2") + "   2.00" + "  " + "  10" + "   " + "        " + "  " + "    2"};
    EXPECT_EQ(lines_of(j.dir.read("solbb005.dat")), file);
}

TEST(Repeats, LastBaseRepeatContinuesItsTractAndLocksTheLink) {
    auto s = strand_of_five();
    Job j;
    InDir in(j.dir);
    // Tract 1 is open at residue 4, solution 2 (torsion pair 41).
    s->sol.SOLCNT(4) = 2;
    set_solution(*s, 4, 1, 0.5f, 1, 40, 3, 17);
    set_solution(*s, 4, 2, 0.75f, 1, 41, 3, 17);
    s->trk.STRTRK(1) = 1;
    s->rl.TRKOPN(1) = 1;
    s->trk.TRKFST(1) = 3;
    s->trk.TRKLST(1) = 4;
    s->rl.TRKSOL(4, 1) = 2;
    // Residue 5: c1 links 2 with another pair (cut), c2 links 1 with pair 41
    // (cut: no other tract holds solution 1), c3 and c4 link 2 with pair 41
    // (repeats; c3 continues the tract and locks the link although c4 scores
    // better), c5 links 1 with pair 12 (stays).
    struct L {
        float score;
        int link, sug;
    };
    const L last[] = {{1.0f, 2, 12}, {1.5f, 1, 41}, {3.0f, 2, 41}, {0.5f, 2, 41}, {2.0f, 1, 12}};
    for (int c = 1; c <= 5; ++c)
        set_solution(*s, 5, c, last[c - 1].score, last[c - 1].link, last[c - 1].sug, 0, 0);
    s->sol.SOLCNT(5) = 5;
    modelling::repeat_detection(*s, j.job, 1, 6);
    EXPECT_EQ(s->sol.SOLCNT(5), 2);
    EXPECT_EQ(s->sol.SOLSUG(5, 1), 41);
    EXPECT_FLOAT_EQ(s->sol.SOLSCR(5, 1), 3.0f);
    EXPECT_EQ(s->sol.SOLLNK(5, 1), 2);
    EXPECT_EQ(s->sol.SOLSUG(5, 2), 12);
    EXPECT_EQ(s->sol.SOLLNK(5, 2), 1);
    EXPECT_EQ(s->trk.TRKLST(1), 5);
    EXPECT_EQ(s->rl.TRKSOL(5, 1), 1);  // the kept repeat's new number
    // "Repeat" 10X ":" 6X I4 3X 8X 6X F7.2 14X I4 I7 per repeat (old numbers 3
    // and 4 before the compaction made them 2 and 3), then the continuation
    // "Cont.Repeat " I3 " : " I3 2X I4 3X 8X 2(I6, F7.2) with the new number.
    const std::string b11(11, ' '), b14(14, ' ');
    const Lines lines = j.listed();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], std::string("Repeat") + "          " + ":" + "      " + "  41" + b11 +
                            "      " + "   3.00" + b14 + "   3" + "      2");
    EXPECT_EQ(lines[1], std::string("Repeat") + "          " + ":" + "      " + "  41" + b11 +
                            "      " + "   0.50" + b14 + "   4" + "      2");
    EXPECT_EQ(lines[2], std::string("Cont.Repeat ") + "  3" + " : " + "  1" + "  " + "  41" + b11 +
                            "     1" + "   3.00" + "     2" + "   0.75");
    EXPECT_EQ(lines[3].substr(0, 36), "Base   5:  Backbone solutions:     2");
    EXPECT_EQ(lines[4], " ");
}

// ---------------------------------------------------------------------------
// The strand's tract list.

TEST(TractList, ListsLongTractsAndRemembersTheEarliest) {
    auto s = strand_of_five();
    Job j;
    s->bb.MINTRL = 3;
    s->rl.NTRACT = 1;  // tract 1 belongs to the strand before
    s->trk.STRTRK(1) = 4;
    const int fst[] = {1, 3, 2, 2}, lst[] = {5, 5, 3, 4};
    for (int t = 1; t <= 4; ++t) {
        s->trk.TRKFST(t) = fst[t - 1];
        s->trk.TRKLST(t) = lst[t - 1];
        s->rl.TRKNCN(t) = 7;
        s->trk.TRKCON(t, 4) = 1;
    }
    s->seq.BASKND(2) = 3;
    s->rl.TOTSOL(2) = 12;
    s->rl.RCNCNT(3) = 2;
    modelling::strand_tract_list(*s, j.job, 1);
    EXPECT_EQ(s->trk.TRKLEN(2), 3);
    EXPECT_EQ(s->trk.TRKLEN(3), 2);
    EXPECT_EQ(s->rl.TRKMIN, 4);  // first base 2 before tract 2's 3; tract 3 too short
    EXPECT_EQ(s->rl.TRKNCN(1), 7);
    EXPECT_EQ(s->rl.TRKNCN(2), 0);
    EXPECT_EQ(s->trk.TRKCON(2, 4), 0);
    EXPECT_EQ(s->trk.TRKCON(1, 4), 1);
    EXPECT_EQ(s->sol.SOLCNT(2), 12);
    EXPECT_EQ(s->rl.RCNCNT(3), 0);
    // /, "Repeat Tracts:", then 4X "tract" I3 ":" I3 " - " I3, then 1X.
    const Lines expected = {"", "Repeat Tracts:", "    tract  2:  3 -   5",
                            "    tract  4:  2 -   4", " "};
    EXPECT_EQ(j.listed(), expected);
}

TEST(TractList, ShortTractsGiveOnlyTheBlankLineAndNoTractsNothing) {
    auto s = strand_of_five();
    s->bb.MINTRL = 4;
    {
        Job j;
        s->trk.STRTRK(1) = 1;
        s->trk.TRKFST(1) = 1;
        s->trk.TRKLST(1) = 3;
        modelling::strand_tract_list(*s, j.job, 1);
        EXPECT_EQ(j.listed(), Lines{" "});
        EXPECT_EQ(s->rl.TRKMIN, 0);
    }
    {
        Job j;
        s->trk.STRTRK(1) = 0;
        modelling::strand_tract_list(*s, j.job, 1);
        EXPECT_EQ(j.listed(), Lines{});
    }
}

// ---------------------------------------------------------------------------
// The last step when the residue before the last one read given solutions:
// open tracts that end short of it, and the links the pruning spares for
// other tracts.

// The strand of five at its last step P = 6, the residue before the last one
// having read given solutions: residue 4 has solutions 1 and 2 (torsion pairs
// 41 and 12), residue 5's solution 1 links 1 with pair 41 and its solution 2
// links 2 with pair 41.
std::unique_ptr<ModellingState> last_step_of_five() {
    auto s = strand_of_five();
    s->sol.SOLCNT(4) = 2;
    set_solution(*s, 4, 1, 0.5f, 1, 41, 3, 17);
    set_solution(*s, 4, 2, 0.7f, 1, 12, 3, 17);
    s->sol.SOLCNT(5) = 2;
    set_solution(*s, 5, 1, 1.0f, 1, 41, 3, 17);
    set_solution(*s, 5, 2, 2.0f, 2, 41, 3, 17);
    return s;
}

bool has_repeat_line(const Lines& l) {
    for (const std::string& s : l)
        if (s.rfind("Repeat ", 0) == 0 || s.rfind("Cont.Repeat", 0) == 0) return true;
    return false;
}

TEST(LastStepTracts, OpenTractEndingBeforeTheGivenResidueIsClosedUnread) {
    // Tract 1 is open but ends at residue 3: residue 4 read given solutions, so
    // the tract has no solution there. Its entry at residue 4 is either unset
    // or a value left from an earlier structure that would make solution 1 of
    // residue 5 look like a repeat.
    for (const int leftover : {0, 1}) {
        SCOPED_TRACE(leftover);
        auto s = last_step_of_five();
        Job j;
        InDir in(j.dir);
        s->trk.STRTRK(1) = 1;
        s->rl.TRKOPN(1) = 1;
        s->trk.TRKFST(1) = 2;
        s->trk.TRKLST(1) = 3;
        s->rl.TRKSOL(3, 1) = 1;
        s->rl.TRKSOL(4, 1) = leftover;
        ASSERT_NO_THROW(modelling::repeat_detection(*s, j.job, 1, 6));
        EXPECT_EQ(s->rl.TRKOPN(1), 0);
        EXPECT_EQ(s->trk.TRKLST(1), 3);
        // No repeat: each solution of residue 4 keeps its one last-base solution.
        ASSERT_EQ(s->sol.SOLCNT(5), 2);
        EXPECT_EQ(s->sol.SOLLNK(5, 1), 1);
        EXPECT_EQ(s->sol.SOLLNK(5, 2), 2);
        const Lines l = j.listed();
        EXPECT_FALSE(has_repeat_line(l));
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l[0].substr(0, 36), "Base   5:  Backbone solutions:     2");
    }
}

TEST(LastStepTracts, OnlyAnotherOpenTractSparesALinkOfTheTractsTorsionPair) {
    // Tract 1 is open at residue 4, solution 1 (pair 41); tract 2, closed,
    // covers residue 4 with solution 2. Residue 5's solution 2 has the open
    // tract's pair but links to solution 2: no other open tract holds that
    // solution, so its link is cut; a closed tract spares nothing.
    auto s = last_step_of_five();
    Job j;
    InDir in(j.dir);
    s->trk.STRTRK(1) = 2;
    s->rl.TRKOPN(1) = 1;
    s->trk.TRKFST(1) = 3;
    s->trk.TRKLST(1) = 4;
    s->rl.TRKSOL(4, 1) = 1;
    s->rl.TRKOPN(2) = 0;
    s->trk.TRKFST(2) = 3;
    s->trk.TRKLST(2) = 4;
    s->rl.TRKSOL(4, 2) = 2;
    modelling::repeat_detection(*s, j.job, 1, 6);
    ASSERT_EQ(s->sol.SOLCNT(5), 1);
    EXPECT_EQ(s->sol.SOLLNK(5, 1), 1);
    EXPECT_EQ(s->trk.TRKLST(1), 5);
    EXPECT_EQ(s->rl.TRKSOL(5, 1), 1);

    // With tract 2 open too, holding solution 2 with the same pair, the link
    // to it stays (it continues tract 2).
    auto s2 = last_step_of_five();
    Job j2;
    InDir in2(j2.dir);
    s2->trk.STRTRK(1) = 2;
    for (int t = 1; t <= 2; ++t) {
        s2->rl.TRKOPN(t) = 1;
        s2->trk.TRKFST(t) = 3;
        s2->trk.TRKLST(t) = 4;
        s2->rl.TRKSOL(4, t) = t;
    }
    s2->sol.SOLSUG(4, 2) = 41;
    modelling::repeat_detection(*s2, j2.job, 1, 6);
    ASSERT_EQ(s2->sol.SOLCNT(5), 2);
    EXPECT_EQ(s2->sol.SOLLNK(5, 2), 2);
    EXPECT_EQ(s2->trk.TRKLST(2), 5);
}

}  // namespace
