// The repeat-tract walk and its joins on small hand-made tract tables: which
// sides of a tract are walked, known solutions followed base by base, joins by
// known solutions and by the connections a given file requests, the step back
// of a failed join from a tract's end, the give-up of a base that cannot be
// solved, and the listing and console lines of the phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "modelling/closing_strand_fixture.h"
#include "modelling/stages.h"
#include "modelling/tracts/tract_walk.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/solution_files.h"
#include "nucleotide/templates.h"
#include "runtime/files.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using rt::fmt_F;
using rt::fmt_I;
using testsupport::ScratchDir;

struct Code {
    int sug, v2, lib;
};

// Runs the phase for strand 1 in `dir`: the listing lines, the console text
// into `console`.
std::vector<std::string> run_connections(ModellingState& s, const ScratchDir& dir,
                                         std::string& console, int strand = 1) {
    testsupport::InDir in(dir);
    {
        rt::StringSource data("");
        rt::OutputFile listing(nucleotide::LULST, "data.add");
        modelling::JobFiles job(data, listing);
        testing::internal::CaptureStdout();
        modelling::repeat_tract_connections(s, job, strand);
        console = testing::internal::GetCapturedStdout();
    }
    return testsupport::lines_of(dir.read("data.add"));
}

// The solution file of base b in `dir` as the residue loop writes it.
void write_solution_file(ModellingState& s, const ScratchDir& dir, int b) {
    testsupport::InDir in(dir);
    nucleotide::SOLFIL(s, -1, 0, 0, 0, 0.0f, 1, b, 1);
}

// A state with the base tolerances of the test strands as SETERR sets them.
std::unique_ptr<ModellingState> base_tolerances() {
    auto o = std::make_unique<ModellingState>();
    o->bb.TOLSUG(1) = 0.1f;
    o->bb.TOLSUG(2) = 10.0f;
    o->bb.TOLBB(1) = 0.1f;
    o->bb.TOLBB(2) = 10.0f;
    nucleotide::SETERR(*o);
    return o;
}

class TractWalk : public ::testing::Test {
  protected:
    TractWalk() { reset(); }
    // A fresh state and scratch folder (for tables of cases).
    void reset() {
        st_ = std::make_unique<ModellingState>();
        dir_ = std::make_unique<ScratchDir>();
    }
    ModellingState& S() { return *st_; }
    ScratchDir& D() { return *dir_; }

    // One strand of `length` cytosines, ten angstrom apart, each with its three
    // base anchors (C5, C6, N1) and its C1' atom behind the structure's atoms.
    void strand(int length) {
        auto& a = S().atoms;
        a.NSTRND = 1;
        a.STRLEN(1) = length;
        a.NRES = length;
        for (int b = 1; b <= length; ++b) {
            S().seq.SEQLET(b) = "C";
            a.RESFST(b) = 3 * b - 2;
            a.RESLST(b) = 3 * b;
            const char* names[3] = {" C5 ", " C6 ", " N1 "};
            const float x = 10.0f * b;
            const float xyz[3][3] = {{x, 0, 0}, {x + 1.4f, 0, 0}, {x + 1.4f, 1.4f, 0}};
            for (int k = 0; k < 3; ++k) {
                const int i = 3 * b - 2 + k;
                a.STRNAM(i) = names[k];
                a.STRRES(i) = "CYT ";
                for (int c = 0; c < 3; ++c) a.STRXYZ(i, c + 1) = xyz[k][c];
            }
        }
        a.NATOMSEQ = a.NATOM = 3 * length;
        for (int b = 1; b <= length; ++b) {
            a.STRXYZ(a.NATOMSEQ + b, 1) = 10.0f * b + 2.0f;
            a.STRXYZ(a.NATOMSEQ + b, 2) = 2.0f;
            a.STRXYZ(a.NATOMSEQ + b, 3) = 0.5f;
        }
        nucleotide::BBFRAM(S());
        S().frame.FRMTOR(4) = 180.0f;
        auto& bb = S().bb;
        for (int k = 1; k <= 8; ++k) bb.GRDSTP(k) = 120;
        // An empty sugar grid: a base solved again finds no candidate.
        bb.N5 = 0;
        bb.N6 = 1;
        bb.N7 = 1;
        bb.MINTRL = 3;
        bb.NKEEP = 4;
        bb.TOLSUG(1) = 0.1f;
        bb.TOLSUG(2) = 10.0f;
        bb.TOLBB(1) = 0.1f;
        bb.TOLBB(2) = 10.0f;
        S().run.ISTRUC = 1;
        S().pp.NSTRUC = 1;
    }
    // Solution j of base b.
    void sol(int b, int j, Code c, int link, float score) {
        auto& so = S().sol;
        if (so.SOLCNT(b) < j) so.SOLCNT(b) = j;
        so.SOLSUG(b, j) = c.sug;
        so.SOLV2(b, j) = c.v2;
        so.SOLLIB(b, j) = c.lib;
        so.SOLLNK(b, j) = link;
        so.SOLSCR(b, j) = score;
    }
    // Tract t over bases first..last, carried by solution j of every base.
    void tract(int t, int first, int last, int j) {
        auto& trk = S().trk;
        trk.TRKFST(t) = first;
        trk.TRKLST(t) = last;
        trk.TRKLEN(t) = last - first + 1;
        for (int b = first; b <= last; ++b) S().rl.TRKSOL(b, t) = j;
        S().rl.TRKOPN(t) = 1;
        if (t > trk.STRTRK(1)) trk.STRTRK(1) = t;
    }
    // The solution file of base b as the residue loop writes it.
    void solution_file(int b) { write_solution_file(S(), D(), b); }
    // Runs the phase in the scratch folder: the listing lines, the console text.
    std::vector<std::string> run() { return run_connections(S(), D(), console); }

    std::unique_ptr<ModellingState> st_;
    std::unique_ptr<ScratchDir> dir_;
    std::string console;
};

// Console lines: " repeat " and the tract in 12 columns; nine blanks and the base
// in 12 columns at every walk step.
std::string repeat_line(int t) {
    return " repeat " + fmt_I(t, 12) + "\n";
}
std::string step_line(int b) {
    return "         " + fmt_I(b, 12) + "\n";
}
// "Base" I4 ":  <text>" I3 ":" I4 I3 I8 (the tract lines), and the end-side form
// with 2X before the tract number.
std::string tract_line(int b, const std::string& text, int t, Code c) {
    return "Base" + fmt_I(b, 4) + ":  " + text + fmt_I(t, 3) + ":" + fmt_I(c.sug, 4) +
           fmt_I(c.v2, 3) + fmt_I(c.lib, 8);
}
std::string known_line(int b, int n) {
    return "Base" + fmt_I(b, 4) + ":  Known Solutions:" + rt::fmt_X(5) + fmt_I(n, 4);
}
std::string rts(int t, int t2, const std::string& text) {
    return "RTs" + fmt_I(t, 2) + "-" + fmt_I(t2, 2) + ":  " + text;
}

const Code kTract1{7, 3, 41};
const Code kTract2{9, 2, 17};
const Code kOther{4, 1, 5};

// The keep rule on a sequence of passing entries (entry e with score
// scores[e - 1]): every kept entry is noted in CNDLNK of its slot.
struct KeepCase {
    const char* what;
    int nkeep;
    bool uncapped;
    std::vector<float> scores;
    std::vector<int> kept;  // entry in slots 1, 2, ...
};

TEST(TractKeepRule, CapAndFirstLargestReplacedOnTies) {
    std::vector<float> rising25;
    for (int e = 1; e <= 25; ++e) rising25.push_back(static_cast<float>((e * 7) % 25));
    const KeepCase cases[] = {
        // Ten kept; entry 11 replaces the first of the equal largest (slot 1),
        // and entry 12 replaces it again; slots 2-10 stay.
        {"12 equal scores, NKEEP 10",
         10,
         false,
         std::vector<float>(12, 1.0f),
         {12, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // Uncapped (first base after a tract, recalculation): all stay.
        {"12 equal scores, uncapped",
         10,
         true,
         std::vector<float>(12, 1.0f),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // A greater score than every kept one is dropped; an equal one replaces
        // the first slot that holds the largest.
        {"greater dropped, equal replaces",
         3,
         false,
         {2.0f, 5.0f, 5.0f, 6.0f, 5.0f, 1.0f},
         {1, 6, 3}},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto st = std::make_unique<ModellingState>();
        auto& so = st->sol;
        int n = 0;
        for (size_t e = 1; e <= c.scores.size(); ++e) {
            const int before = n;
            const int slot =
                modelling::tract_keep_slot(so, n, c.nkeep, c.scores[e - 1], c.uncapped);
            if (slot == 0) {
                EXPECT_EQ(n, before);
                continue;
            }
            EXPECT_TRUE(slot == n || n == before) << e;
            so.CNDSCR(slot) = c.scores[e - 1];
            so.CNDLNK(slot) = static_cast<int>(e);
        }
        ASSERT_EQ(n, static_cast<int>(c.kept.size()));
        for (int k = 1; k <= n; ++k) EXPECT_EQ(so.CNDLNK(k), c.kept[k - 1]) << "slot " << k;
    }
    // 25 distinct scores 0..24 in scrambled order with NKEEP 10: the ten
    // lowest stay.
    auto st = std::make_unique<ModellingState>();
    auto& so = st->sol;
    int n = 0;
    for (float x : rising25) {
        const int slot = modelling::tract_keep_slot(so, n, 10, x, false);
        if (slot > 0) so.CNDSCR(slot) = x;
    }
    ASSERT_EQ(n, 10);
    std::vector<float> kept;
    for (int k = 1; k <= 10; ++k) kept.push_back(so.CNDSCR(k));
    std::sort(kept.begin(), kept.end());
    for (int k = 0; k < 10; ++k) EXPECT_EQ(kept[static_cast<size_t>(k)], static_cast<float>(k));
}

// Another pass of a walk step: the strand's last base without a candidate;
// the first base after a tract with fewer than NKEEP / 5 (integer division,
// also when it is the last base); any later base with fewer than NKEEP.
TEST(TractKeepRule, RetryThresholds) {
    struct Case {
        bool last, first_after;
        int found, nkeep;
        bool retry;
    };
    const Case cases[] = {
        {false, true, 1, 10, true},  {false, true, 2, 10, false},   {false, true, 0, 4, false},
        {false, false, 9, 10, true}, {false, false, 10, 10, false}, {true, false, 0, 10, true},
        {true, false, 1, 10, false}, {true, true, 1, 10, true},     {true, true, 2, 10, false},
        {true, true, 0, 4, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelling::tract_step_needs_retry(c.last, c.first_after, c.found, c.nkeep),
                  c.retry)
            << "last " << c.last << " first after " << c.first_after << " found " << c.found
            << " NKEEP " << c.nkeep;
}

TEST_F(TractWalk, ShortTractsAreSkippedAndATractEndingAtTheLastBaseHasNoWalk) {
    ModellingState& s = S();
    strand(6);
    tract(1, 1, 2, 1);  // shorter than MINTRL = 3
    tract(2, 4, 6, 1);  // ends at the strand's last base
    for (int b = 1; b <= 6; ++b) sol(b, 1, kTract1, 1, 1.0f);
    s.rl.TRKMIN = 2;
    // Tract 2 starts at TRKFST(TRKMIN): its backward side comes first, and its
    // first solution is linked already.
    const std::vector<std::string> want = {
        tract_line(4, "Initial Repeat Tract", 2, kTract1),
        "           Connected to Previous Solution   1",
    };
    EXPECT_EQ(run(), want);
    EXPECT_EQ(console, repeat_line(2));
    EXPECT_EQ(s.rl.TRKOPN(1), 0);
    EXPECT_EQ(s.rl.TRKOPN(2), 0);
    EXPECT_EQ(s.rl.NTRACT, 2);
}

// Tract 1 (bases 2-4) is linked at its start; from its end the walk follows the
// solutions that continue solution 1 of base 4: base 5 {1, 3}, base 6 {1, 2}.
// Tract 2 (bases 7-9, solution 2) links to solution 2 of base 6, so the join is
// known; the walk stops there. Tract 2's own walk finds base 10 known.
TEST_F(TractWalk, KnownSolutionsLeadToAKnownJoin) {
    ModellingState& s = S();
    strand(10);
    for (int b = 1; b <= 4; ++b) sol(b, 1, kTract1, 1, 1.0f);
    sol(5, 1, kOther, 1, 1.0f);
    sol(5, 2, kOther, 2, 1.0f);
    sol(5, 3, kOther, 1, 1.0f);
    sol(6, 1, kOther, 3, 1.0f);
    sol(6, 2, kOther, 1, 1.5f);
    sol(6, 3, kOther, 2, 1.0f);
    sol(7, 1, kOther, 3, 1.0f);
    sol(7, 2, kTract2, 2, 1.0f);
    sol(8, 1, kTract2, 2, 1.0f);
    sol(8, 2, kTract2, 2, 1.0f);
    sol(9, 1, kOther, 1, 1.0f);
    sol(9, 2, kTract2, 2, 1.0f);
    sol(10, 1, kOther, 2, 1.0f);
    tract(1, 2, 4, 1);
    tract(2, 7, 9, 2);
    s.rl.TRKMIN = 1;
    solution_file(6);
    const std::string before = D().read("solbb006.dat");
    std::vector<std::string> l = run();

    const std::vector<std::string> want = {
        tract_line(2, "Initial Repeat Tract", 1, kTract1),
        "           Connected to Previous Solution   1",
        tract_line(4, "End of Repeat Tract  ", 1, kTract1),
        known_line(5, 2),
        known_line(6, 2),
        tract_line(7, "Start of Repeat Tract", 2, kTract2),
        // 3X, then the joined solution and its base, the target solution and its base.
        rts(1, 2, "Connected (Known)   ") + "    2(  6)    2(  7)",
        tract_line(9, "End of Repeat Tract  ", 2, kTract2),
        known_line(10, 1),
    };
    EXPECT_EQ(l, want);
    EXPECT_EQ(console, repeat_line(1) + step_line(4) + step_line(5) + step_line(6) +
                           repeat_line(2) + step_line(9) + step_line(10));
    EXPECT_EQ(s.trk.TRKCON(1, 2), 1);
    EXPECT_EQ(s.rl.TRKNCN(2), 1);
    EXPECT_EQ(s.sol.SOLLNK(7, 2), 2);
    // The joined solution 2 of base 6 is tagged "(repcon)" with the target
    // solution 2 in columns 57-61; the other lines stay as they were.
    std::vector<std::string> was = testsupport::lines_of(before);
    std::vector<std::string> now = testsupport::lines_of(D().read("solbb006.dat"));
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(now[0], was[0]);
    EXPECT_EQ(now[1], was[1]);
    EXPECT_EQ(now[2], was[2].substr(0, 48) + "(repcon)" + fmt_I(2, 5));
    EXPECT_EQ(now[3], was[3]);
    EXPECT_EQ(s.rl.NTRACT, 2);
}

// The stop rule after a join keeps the walk going while an eligible tract
// starts after the end of the walked tract and within the target's span:
// tract 1 (bases 2-4) joins tract 2 (bases 6-9) by a known solution of base 5;
// tract 3 starts at base 8, inside tract 2, so the walk goes on through the
// known solutions of bases 6 and 7 and joins tract 3 from base 7 as well. When
// tract 3 is too short to count (two bases, MINTRL 3) the walk stops at base 5.
TEST_F(TractWalk, TheStopRuleKeepsTheWalkGoingIntoATractWithinTheTarget) {
    const Code kTract3{11, 3, 29};
    for (const bool eligible : {true, false}) {
        SCOPED_TRACE(eligible ? "tract 3 eligible" : "tract 3 too short");
        reset();
        ModellingState& s = S();
        strand(10);
        for (int b = 1; b <= 4; ++b) sol(b, 1, kTract1, 1, 1.0f);
        sol(5, 1, kOther, 1, 1.0f);
        for (int b = 6; b <= 9; ++b) sol(b, 1, kTract2, 1, 1.0f);
        sol(10, 1, kOther, 1, 1.0f);
        for (int b = 8; b <= 10; ++b) sol(b, 2, kTract3, b == 8 ? 1 : 2, 1.0f);
        tract(1, 2, 4, 1);
        tract(2, 6, 9, 1);
        tract(3, 8, eligible ? 10 : 9, 2);
        s.rl.TRKMIN = 1;
        solution_file(5);
        solution_file(7);
        std::vector<std::string> l = run();

        std::vector<std::string> want = {
            tract_line(2, "Initial Repeat Tract", 1, kTract1),
            "           Connected to Previous Solution   1",
            tract_line(4, "End of Repeat Tract  ", 1, kTract1),
            known_line(5, 1),
            tract_line(6, "Start of Repeat Tract", 2, kTract2),
            rts(1, 2, "Connected (Known)   ") + "    1(  5)    1(  6)",
        };
        std::string console_want = repeat_line(1) + step_line(4) + step_line(5);
        if (eligible) {
            want.push_back(known_line(6, 1));
            want.push_back(known_line(7, 1));
            want.push_back(tract_line(8, "Start of Repeat Tract", 3, kTract3));
            want.push_back(rts(1, 3, "Connected (Known)   ") + "    1(  7)    2(  8)");
            console_want += step_line(6) + step_line(7);
        }
        // Tract 2's own walk: base 10 continues its end solution.
        want.push_back(tract_line(9, "End of Repeat Tract  ", 2, kTract2));
        want.push_back(known_line(10, 1));
        console_want += repeat_line(2) + step_line(9) + step_line(10);
        // Tract 3 ends at the strand's last base: no walk.
        if (eligible) console_want += repeat_line(3);
        EXPECT_EQ(l, want);
        EXPECT_EQ(console, console_want);
        EXPECT_EQ(s.trk.TRKCON(1, 2), 1);
        EXPECT_EQ(s.trk.TRKCON(1, 3), eligible ? 1 : 0);
    }
}

// A given base (kind 3) before a tract joins where its file's next "(repcon)"
// entry says, or refuses the join; either way the walk stops there and nothing
// is recorded for the given base.
TEST_F(TractWalk, AGivenBaseJoinsOnlyWhereItsFileAsks) {
    struct Case {
        int requested;  // the target solution that the file's entry names
        std::string join_line;
        int link;  // link of the target solution afterwards
    };
    const std::vector<Case> cases = {
        {2, rts(1, 2, "Connected (Known)   ") + "    3(  5)    2(  6)", 3},
        {1, rts(1, 2, "No Connection Requested"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        reset();
        ModellingState& s = S();
        strand(8);
        for (int b = 1; b <= 4; ++b) sol(b, 1, kTract1, 1, 1.0f);
        s.seq.BASKND(5) = 3;
        sol(5, 1, kOther, 1, 1.0f);
        sol(5, 2, kOther, 1, 1.0f);
        sol(5, 3, kOther, 1, 1.0f);
        for (int b = 6; b <= 8; ++b) {
            sol(b, 1, kOther, 1, 1.0f);
            sol(b, 2, kTract2, 1, 1.0f);
        }
        tract(1, 2, 4, 1);
        tract(2, 6, 8, 2);
        s.rl.TRKMIN = 1;
        // The entry is kept under the base after the given one.
        s.rl.RCNREP(6, 1) = c.requested;
        s.rl.RCNSOL(6, 1) = 3;
        const std::vector<std::string> want = {
            tract_line(2, "Initial Repeat Tract", 1, kTract1),
            "           Connected to Previous Solution   1",
            tract_line(4, "End of Repeat Tract  ", 1, kTract1),
            known_line(5, 3),
            tract_line(6, "Start of Repeat Tract", 2, kTract2),
            c.join_line,
        };
        EXPECT_EQ(run(), want);
        EXPECT_EQ(console, repeat_line(1) + step_line(4) + step_line(5) + repeat_line(2));
        EXPECT_EQ(s.rl.RCNCNT(6), 1);
        EXPECT_EQ(s.sol.SOLLNK(6, 2), c.link);
        EXPECT_EQ(s.rl.TRKNCN(2), 0);
        EXPECT_EQ(s.trk.TRKCON(1, 2), c.requested == 2 ? 1 : 0);
    }
}

// Tract 2 starts right after tract 1: the join is tried at once from tract 1's
// end solution. It fails (the bases lie far apart), so the walk steps back one
// base and solves the old end base again from there, in indirect mode; with an
// empty sugar grid that base is accepted without candidates (NKEEP / 5 = 0), and
// the join from it fails too: "No Indirect Connection" ends the walk.
TEST_F(TractWalk, AFailedJoinFromTheTractEndStepsBackOnce) {
    ModellingState& s = S();
    strand(8);
    for (int b = 1; b <= 4; ++b) sol(b, 1, kTract1, 1, 1.0f);
    for (int b = 5; b <= 7; ++b) {
        sol(b, 1, kOther, 1, 1.0f);
        sol(b, 2, kTract2, 2, 1.0f);
    }
    sol(8, 1, kOther, 2, 1.0f);
    tract(1, 2, 4, 1);
    tract(2, 5, 7, 2);
    s.rl.TRKMIN = 1;
    solution_file(4);
    const std::string file4 = D().read("solbb004.dat");
    std::vector<std::string> l = run();

    // "Solutions:" I5, 2(F6.2, 2F6.1), F5.1: the count, the tolerances as SETERR
    // sets them for the base, the clash distance 2.0.
    auto o = base_tolerances();
    const auto& sg = o->bb.TOLSUG;
    const auto& bk = o->bb.TOLBB;
    const std::string solutions = "Base   4:  Solutions:    0" + fmt_F(sg(3), 6, 2) +
                                  fmt_F(sg(4), 6, 1) + fmt_F(sg(5), 6, 1) + fmt_F(bk(3), 6, 2) +
                                  fmt_F(bk(4), 6, 1) + fmt_F(bk(5), 6, 1) + "  2.0";
    const std::vector<std::string> want = {
        tract_line(2, "Initial Repeat Tract", 1, kTract1),
        "           Connected to Previous Solution   1",
        tract_line(4, "End of Repeat Tract  ", 1, kTract1),
        tract_line(5, "Start of Repeat Tract", 2, kTract2),
        rts(1, 2, "No Direct Connection"),
        solutions,
        tract_line(5, "Start of Repeat Tract", 2, kTract2),
        rts(1, 2, "No Indirect Connection"),
        tract_line(7, "End of Repeat Tract  ", 2, kTract2),
        known_line(8, 1),
    };
    EXPECT_EQ(l, want);
    EXPECT_EQ(console, repeat_line(1) + step_line(4) + step_line(3) + step_line(4) +
                           repeat_line(2) + step_line(7) + step_line(8));
    // Nothing joined, nothing added.
    EXPECT_EQ(s.trk.TRKCON(1, 2), 0);
    EXPECT_EQ(s.sol.SOLCNT(4), 1);
    EXPECT_EQ(s.sol.SOLCNT(3), 1);
    EXPECT_EQ(D().read("solbb004.dat"), file4);
}

// The base before a tract that is not linked at its start is solved from all
// solutions of the base before it; when no candidate is found and the
// relaxation gives up, "No Connection Between Tracts" ends the tract, whose end
// side is then not walked.
TEST_F(TractWalk, ABackwardSideThatCannotBeSolvedGivesUp) {
    ModellingState& s = S();
    strand(8);
    sol(1, 1, kOther, 0, 1.0f);
    sol(2, 1, kOther, 1, 1.0f);
    sol(2, 2, kOther, 1, 2.0f);
    sol(3, 1, kOther, 2, 1.0f);
    for (int b = 4; b <= 8; ++b) sol(b, 1, kTract1, b == 4 ? 0 : 1, 1.0f);
    tract(1, 4, 6, 1);
    s.rl.TRKMIN = 1;
    std::vector<std::string> l = run();

    // The relaxation schedule of ADJESB from the base tolerances to its end.
    auto o = base_tolerances();
    int ok = 1, step = 1;
    float cld = 2.0f;
    while (ok == 1) nucleotide::ADJESB(*o, ok, step, cld, 0);
    const auto& sg = o->bb.TOLSUG;
    const auto& bk = o->bb.TOLBB;
    // "No Connection Between Tracts", 2(F7.2, 2F7.1), F6.1, I4 (window 1), then
    // an empty line.
    const std::vector<std::string> want = {
        tract_line(4, "Initial Repeat Tract", 1, kTract1),
        "No Connection Between Tracts" + fmt_F(sg(3), 7, 2) + fmt_F(sg(4), 7, 1) +
            fmt_F(sg(5), 7, 1) + fmt_F(bk(3), 7, 2) + fmt_F(bk(4), 7, 1) + fmt_F(bk(5), 7, 1) +
            fmt_F(cld, 6, 1) + fmt_I(1, 4),
        "",
    };
    EXPECT_EQ(l, want);
    EXPECT_EQ(console, repeat_line(1) + step_line(3));
    EXPECT_EQ(s.sol.SOLCNT(2), 2);
    EXPECT_EQ(s.rl.NTRACT, 1);
}

// ---- Solving again on a strand whose bases the closing conformer connects.

// Runs the phase for strand 1 of a closing strand in a scratch folder.
struct GeoRun {
    explicit GeoRun(ModellingState& s) : s(s) {}
    std::vector<std::string> run(int strand = 1) { return run_connections(s, dir, console, strand); }
    void solution_file(int b) { write_solution_file(s, dir, b); }
    ModellingState& s;
    ScratchDir dir;
    std::string console;
};

// The tract's conformer as solution j of base b.
void closing_solution(ModellingState& s, int b, int j, int link, float score) {
    auto& so = s.sol;
    if (so.SOLCNT(b) < j) so.SOLCNT(b) = j;
    so.SOLSUG(b, j) = closing::kPair;
    so.SOLV2(b, j) = closing::kStep;
    so.SOLLIB(b, j) = closing::kCode;
    so.SOLLNK(b, j) = link;
    so.SOLSCR(b, j) = score;
}

void closing_tract(ModellingState& s, int t, int first, int last) {
    s.trk.TRKFST(t) = first;
    s.trk.TRKLST(t) = last;
    s.trk.TRKLEN(t) = last - first + 1;
    for (int b = first; b <= last; ++b) s.rl.TRKSOL(b, t) = 1;
    s.trk.STRTRK(1) = std::max(s.trk.STRTRK(1), t);
}

// "solbb" + the three digits of base b + ".dat".
std::string solbb_name(int b) {
    char name[16];
    std::snprintf(name, sizeof name, "solbb%03d.dat", b);
    return name;
}

bool starts_with(const std::string& line, const std::string& head) {
    return line.compare(0, head.size(), head) == 0;
}

// Tract 1 covers bases 1-3 of five; bases 4 and 5 have no solution that
// continues it. The walk solves base 4 from the tract's end solution (every
// candidate kept, linked to it) and base 5 from the candidates of base 4; the
// used candidates of base 4 become its solutions, and the candidates of base 5
// replace the solutions of the strand's last base.
TEST(TractWalkGeometry, TheBasesAfterATractAreSolvedFromItsEnd) {
    auto st = closing::closing_strand(5);
    ModellingState& s = *st;
    s.bb.NKEEP = 5;
    s.bb.MINTRL = 3;
    for (int b = 1; b <= 3; ++b) closing_solution(s, b, 1, b == 1 ? 0 : 1, 0.5f);
    closing_tract(s, 1, 1, 3);
    s.rl.TRKMIN = 1;
    GeoRun g(s);
    g.solution_file(4);  // base 4 was searched and kept no solution
    std::vector<std::string> l = g.run();

    auto& so = s.sol;
    // Base 4: the candidates found from the end solution link to it; those that
    // base 5 uses were appended as solutions of base 4 and recorded "(intcon)".
    const int n4 = so.SOLCNT(4);
    ASSERT_GE(n4, 1);
    bool closing_found = false;
    for (int j = 1; j <= n4; ++j) {
        EXPECT_EQ(so.SOLLNK(4, j), 1) << j;
        if (so.SOLSUG(4, j) == closing::kPair && so.SOLV2(4, j) == closing::kStep &&
            so.SOLLIB(4, j) == closing::kCode)
            closing_found = true;
    }
    EXPECT_TRUE(closing_found);
    std::vector<std::string> file4 = testsupport::lines_of(g.dir.read("solbb004.dat"));
    ASSERT_EQ(static_cast<int>(file4.size()), 1 + n4);
    for (int j = 1; j <= n4; ++j) {
        EXPECT_EQ(file4[j], rt::fmt_I(j, 5) + rt::fmt_F(so.SOLSCR(4, j), 7, 2) + "  " +
                                rt::fmt_I(so.SOLSUG(4, j), 4) + rt::fmt_I(so.SOLV2(4, j), 3) +
                                rt::fmt_I(so.SOLLIB(4, j), 8) + "  " + rt::fmt_I(1, 5) +
                                rt::fmt_X(12) + "(intcon)");
    }
    // Base 5, the last: every solution links to a solution of base 4 and carries
    // its sugar score.
    const int n5 = so.SOLCNT(5);
    ASSERT_GE(n5, 1);
    for (int j = 1; j <= n5; ++j) {
        EXPECT_GE(so.SOLLNK(5, j), 1);
        EXPECT_LE(so.SOLLNK(5, j), n4);
        EXPECT_GE(so.SOLSUG(5, j), 1);
        EXPECT_LE(so.SOLSUG(5, j), 1296);
    }
    // Listing: the end of the tract, base 4 solved (no recording at the first
    // base after the tract), base 5 solved with the count of base 4's new
    // solutions before its "Solutions:" line.
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], tract_line(3, "End of Repeat Tract  ", 1,
                               {closing::kPair, closing::kStep, closing::kCode}));
    EXPECT_TRUE(starts_with(l[1], "Base   4:  Solutions:")) << l[1];
    EXPECT_EQ(l[2], rt::fmt_X(10) + rt::fmt_I(n4, 5) + " connected to next sugar");
    EXPECT_EQ(l[3].substr(0, 26), "Base   5:  Solutions:" + rt::fmt_I(n5, 5));
    EXPECT_EQ(g.console, repeat_line(1) + step_line(3) + step_line(4) + step_line(5));
}

// The walk's candidates of the strand's last base replace its solutions while
// one of them ends a complete chain (above). When none does (the walked tract
// starts at base 2 without a link, a table the phase may meet for a tract it
// walks on its end side only) and the last base's own solutions end one, the
// candidates are added behind them: the chain the residue loop found stays.
TEST(TractWalkGeometry, ALastBaseKeepsItsChainsWhenTheWalksCandidatesEndNone) {
    auto st = closing::closing_strand(5);
    ModellingState& s = *st;
    s.bb.NKEEP = 5;
    s.bb.MINTRL = 2;
    auto& so = s.sol;
    // The residue loop's chain: solution 2 of bases 2-4, solution 1 of base 5.
    closing_solution(s, 1, 1, 0, 0.5f);
    for (int b = 2; b <= 3; ++b) closing_solution(s, b, 1, b == 2 ? 0 : 1, 0.5f);
    for (int b = 2; b <= 4; ++b) {
        so.SOLCNT(b) = 2;
        so.SOLSUG(b, 2) = kOther.sug;
        so.SOLV2(b, 2) = kOther.v2;
        so.SOLLIB(b, 2) = kOther.lib;
        so.SOLLNK(b, 2) = b == 2 ? 1 : 2;
        so.SOLSCR(b, 2) = 1.0f;
    }
    so.SOLLNK(4, 1) = 0;  // base 4's first solution is not used
    so.SOLCNT(5) = 1;
    so.SOLSUG(5, 1) = kOther.sug;
    so.SOLLNK(5, 1) = 2;
    so.SOLSCR(5, 1) = 1.0f;
    closing_tract(s, 1, 2, 3);
    s.rl.TRKMIN = 0;  // only the end side is walked
    GeoRun g(s);
    g.solution_file(4);
    std::vector<std::string> l = g.run();

    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[0], tract_line(3, "End of Repeat Tract  ", 1,
                               {closing::kPair, closing::kStep, closing::kCode}));
    const int n5 = so.SOLCNT(5);
    ASSERT_GE(n5, 2);
    // The residue loop's solution stays first; the walk's follow it, each
    // linked to a solution of base 4 that base 4 appended for it.
    EXPECT_EQ(so.SOLSUG(5, 1), kOther.sug);
    EXPECT_EQ(so.SOLLNK(5, 1), 2);
    EXPECT_FLOAT_EQ(so.SOLSCR(5, 1), 1.0f);
    for (int j = 2; j <= n5; ++j) {
        EXPECT_GE(so.SOLLNK(5, j), 3) << j;
        EXPECT_LE(so.SOLLNK(5, j), so.SOLCNT(4)) << j;
        for (int k = 1; k < j; ++k)
            EXPECT_FALSE(so.SOLSUG(5, k) == so.SOLSUG(5, j) && so.SOLLNK(5, k) == so.SOLLNK(5, j))
                << k << " " << j;
    }
    EXPECT_TRUE(starts_with(l.back(), "Base   5:  Solutions:" + rt::fmt_I(n5 - 1, 5))) << l.back();
}

// A tract that starts at the strand's second base without a link (its 5'
// extension stopped there) has no base before the first to solve from: the
// first base's own solutions are the candidates of the join onto the tract's
// first solution, with the 5'-terminal atoms of the first base in the clash
// test. Joined: the first base gets the joining solution (a copy of the one
// that joins, recorded "(repcon)" with the target's number), the target links
// to it and the end side is walked. Nothing joins: "No Connection Between
// Tracts" with the tolerances tried, the end side is not walked and the last
// base keeps its solutions. The same on the second strand of two.
TEST(TractWalkGeometry, ATractAtTheSecondBaseJoinsTheFirstBasesSolutions) {
    const Code closing_code{closing::kPair, closing::kStep, closing::kCode};
    struct Case {
        const char* name;
        int strand;
        bool joins;
    };
    const Case cases[] = {{"joined", 1, true},
                          {"nothing joins", 1, false},
                          {"joined, strand 2", 2, true},
                          {"nothing joins, strand 2", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto st = closing::closing_strand(c.strand == 1 ? 5 : 10);
        ModellingState& s = *st;
        const int first = c.strand == 1 ? 1 : 6;
        const int last = first + 4;
        if (c.strand == 2) {
            s.atoms.NSTRND = 2;
            s.atoms.STRLEN(1) = 5;
            s.atoms.STRLEN(2) = 5;
            s.run.FIRST = first;
            s.run.LAST = last;
        }
        s.bb.NKEEP = 5;
        s.bb.MINTRL = 3;
        auto& so = s.sol;
        // The first base: the closing conformer, or one that does not reach
        // the ring of the second base.
        if (c.joins) {
            closing_solution(s, first, 1, 0, 0.5f);
        } else {
            so.SOLCNT(first) = 1;
            so.SOLSUG(first, 1) = kOther.sug;
            so.SOLV2(first, 1) = kOther.v2;
            so.SOLLIB(first, 1) = kOther.lib;
            so.SOLLNK(first, 1) = 0;
            so.SOLSCR(first, 1) = 1.0f;
        }
        // Tract 1 over bases first+1..first+3, unlinked at its start; base
        // first+3 has a second solution, to which the last base's solution links.
        for (int b = first + 1; b <= first + 3; ++b)
            closing_solution(s, b, 1, b == first + 1 ? 0 : 1, 0.5f);
        so.SOLCNT(first + 3) = 2;
        so.SOLSUG(first + 3, 2) = kOther.sug;
        so.SOLV2(first + 3, 2) = kOther.v2;
        so.SOLLIB(first + 3, 2) = kOther.lib;
        so.SOLLNK(first + 3, 2) = 1;
        so.SOLSCR(first + 3, 2) = 1.0f;
        so.SOLCNT(last) = 1;
        so.SOLSUG(last, 1) = kOther.sug;
        so.SOLLNK(last, 1) = 2;
        so.SOLSCR(last, 1) = 2.5f;
        s.trk.TRKFST(1) = first + 1;
        s.trk.TRKLST(1) = first + 3;
        s.trk.TRKLEN(1) = 3;
        for (int b = first + 1; b <= first + 3; ++b) s.rl.TRKSOL(b, 1) = 1;
        s.trk.STRTRK(c.strand) = 1;
        s.rl.NTRACT = 0;
        s.rl.TRKMIN = 1;
        GeoRun g(s);
        g.solution_file(first);
        g.solution_file(first + 1);
        const std::string file1 = g.dir.read(solbb_name(first));
        std::vector<std::string> l = g.run(c.strand);

        ASSERT_GE(l.size(), 3u);
        EXPECT_EQ(l[0], tract_line(first + 1, "Initial Repeat Tract", 1, closing_code));
        EXPECT_EQ(l[1], tract_line(first + 1, "Start of Repeat Tract", 1, closing_code));
        if (c.joins) {
            // "RTs" I2 "-" I2 ":" 2X "Connected" 3X F7.2 1X 2(I5,"(",I3,")") ...
            EXPECT_TRUE(starts_with(l[2], rts(1, 1, "Connected") + rt::fmt_X(3))) << l[2];
            EXPECT_EQ(l[2].substr(31, 20), rt::fmt_I(2, 5) + "(" + rt::fmt_I(first, 3) + ")" +
                                               rt::fmt_I(1, 5) + "(" + rt::fmt_I(first + 1, 3) +
                                               ")")
                << l[2];
            EXPECT_EQ(s.trk.TRKCON(1, 1), 1);
            // The joining solution: solution 2 of the first base, a copy of
            // solution 1; the target links to it with its sugar score added.
            ASSERT_EQ(so.SOLCNT(first), 2);
            EXPECT_EQ(so.SOLSUG(first, 2), closing::kPair);
            EXPECT_EQ(so.SOLV2(first, 2), closing::kStep);
            EXPECT_EQ(so.SOLLIB(first, 2), closing::kCode);
            EXPECT_EQ(so.SOLLNK(first, 2), 0);
            EXPECT_FLOAT_EQ(so.SOLSCR(first, 2), 0.5f);
            EXPECT_EQ(so.SOLLNK(first + 1, 1), 2);
            EXPECT_GE(so.SOLSCR(first + 1, 1), 0.5f);
            std::vector<std::string> f1 = testsupport::lines_of(
                g.dir.read(solbb_name(first)));
            ASSERT_EQ(f1.size(), 3u);
            EXPECT_EQ(f1[2].substr(48), "(repcon)" + rt::fmt_I(1, 5));
            // The end side is walked: the last base is solved from the tract's
            // end solution, and its new solutions end complete chains.
            ASSERT_GE(l.size(), 5u);
            EXPECT_EQ(l[3], tract_line(first + 3, "End of Repeat Tract  ", 1, closing_code));
            EXPECT_TRUE(starts_with(l[4], "Base" + rt::fmt_I(last, 4) + ":  Solutions:")) << l[4];
            ASSERT_GE(so.SOLCNT(last), 1);
            for (int j = 1; j <= so.SOLCNT(last); ++j) EXPECT_EQ(so.SOLLNK(last, j), 1) << j;
            EXPECT_EQ(g.console, repeat_line(1) + step_line(first) + step_line(first + 3) +
                                     step_line(last));
        } else {
            // The relaxation of the score limit and the clash distance at the
            // start tolerances, both chirality windows; the ring tolerances
            // are not widened.
            auto o = base_tolerances();
            const std::vector<std::string> want = {
                "No Connection Between Tracts" + fmt_F(0.1f, 7, 2) + fmt_F(10.0f, 7, 1) +
                    fmt_F(2.0f * o->bb.TOLSUG(5), 7, 1) + fmt_F(s.bb.TOLBB(1), 7, 2) +
                    fmt_F(s.bb.TOLBB(2), 7, 1) +
                    fmt_F((100.0f * s.bb.TOLBB(1) + s.bb.TOLBB(2)) / 2.0f, 7, 1) +
                    fmt_F(1.5f, 6, 1) + fmt_I(1, 4),
                ""};
            EXPECT_EQ(std::vector<std::string>(l.begin() + 2, l.end()), want);
            EXPECT_EQ(s.trk.TRKCON(1, 1), 0);
            EXPECT_EQ(so.SOLCNT(first), 1);
            EXPECT_EQ(so.SOLLNK(first + 1, 1), 0);
            EXPECT_EQ(g.dir.read(solbb_name(first)), file1);
            // No end walk: the last base is as it was.
            ASSERT_EQ(so.SOLCNT(last), 1);
            EXPECT_EQ(so.SOLLNK(last, 1), 2);
            EXPECT_FLOAT_EQ(so.SOLSCR(last, 1), 2.5f);
            EXPECT_EQ(g.console, repeat_line(1) + step_line(first));
        }
    }
}

// The strand's last base keeps of its candidates only the torsion pair, the
// link and the sugar score, and the sugar score does not depend on the angle
// step: the walk gives it one solution per anchor and torsion pair, however
// many angle steps pass the C3' test there (on the 10-degree grid the closing
// sugar passes several). Tract 1 ends at base 3 of four, so base 4 is solved
// from the tract's end solution alone; on a strand of five, from the kept
// candidates of base 4.
TEST(TractWalkGeometry, TheLastBaseHasOneSolutionPerAnchorAndTorsionPair) {
    for (const int n : {4, 5}) {
        SCOPED_TRACE(n);
        auto st = closing::closing_strand(n);
        ModellingState& s = *st;
        s.bb.NKEEP = 5;
        s.bb.MINTRL = 3;
        for (int b = 1; b <= 3; ++b) closing_solution(s, b, 1, b == 1 ? 0 : 1, 0.5f);
        closing_tract(s, 1, 1, 3);
        s.rl.TRKMIN = 1;
        GeoRun g(s);
        for (int b = 4; b < n; ++b) g.solution_file(b);
        g.run();

        auto& so = s.sol;
        const int count = so.SOLCNT(n);
        ASSERT_GE(count, 1);
        bool closing_found = false;
        for (int j = 1; j <= count; ++j) {
            closing_found = closing_found || so.SOLSUG(n, j) == closing::kPair;
            for (int k = 1; k < j; ++k)
                EXPECT_FALSE(so.SOLSUG(n, k) == so.SOLSUG(n, j) &&
                             so.SOLLNK(n, k) == so.SOLLNK(n, j))
                    << "solutions " << k << " and " << j << " of base " << n;
        }
        // The closing sugar is still among them.
        EXPECT_TRUE(closing_found);
    }
}

// A tract that ends on a given base (kind 3, bases 1-3, base 3 given): base 4
// is still the first base after the tract. Its previous-base set is every
// given solution of base 3, candidate links naming them; it keeps every
// passing entry (no NKEEP cap), needs only NKEEP / 5 candidates, and appends
// nothing to the given base, so no "connected to next sugar" line precedes its
// "Solutions:" line.
TEST(TractWalkGeometry, ATractEndingOnAGivenBaseKeepsTheFirstBaseRules) {
    const Code closing_code{closing::kPair, closing::kStep, closing::kCode};
    // NKEEP 1: given solutions 1 and 2 of base 3 both carry the closing
    // conformer, so each gives base 4 the same candidates: with the cap base 4
    // would keep one, without it both anchors' candidates stay.
    {
        auto st = closing::closing_strand(5);
        ModellingState& s = *st;
        s.bb.NKEEP = 1;
        s.bb.MINTRL = 3;
        for (int b = 1; b <= 3; ++b) closing_solution(s, b, 1, b == 1 ? 0 : 1, 0.5f);
        closing_solution(s, 3, 2, 1, 0.7f);
        s.seq.BASKND(3) = 3;
        closing_tract(s, 1, 1, 3);
        s.rl.TRKMIN = 1;
        GeoRun g(s);
        g.solution_file(4);
        std::vector<std::string> l = g.run();

        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[0], tract_line(3, "End of Repeat Tract  ", 1, closing_code));
        ASSERT_TRUE(starts_with(l[1], "Base   4:  Solutions:")) << l[1];
        const int n4 = std::stoi(l[1].substr(21, 5));
        EXPECT_GE(n4, 2);
        EXPECT_EQ(n4 % 2, 0);
        // The given base keeps its two solutions; base 4's solutions (the
        // candidates base 5 used) link to them, to both.
        auto& so = s.sol;
        EXPECT_EQ(so.SOLCNT(3), 2);
        bool links[3] = {false, false, false};
        for (int j = 1; j <= so.SOLCNT(4); ++j) {
            const int lk = so.SOLLNK(4, j);
            ASSERT_TRUE(lk == 1 || lk == 2) << j;
            links[lk] = true;
        }
        EXPECT_TRUE(links[1] && links[2]);
    }
    // NKEEP 4 (4 / 5 = 0): base 4 is accepted on its first pass, at the start
    // tolerances, whatever it finds from the given solution that closes
    // nothing well.
    {
        auto st = closing::closing_strand(5);
        ModellingState& s = *st;
        s.bb.NKEEP = 4;
        s.bb.MINTRL = 3;
        for (int b = 1; b <= 2; ++b) closing_solution(s, b, 1, b == 1 ? 0 : 1, 0.5f);
        s.seq.BASKND(3) = 3;
        s.sol.SOLCNT(3) = 1;
        s.sol.SOLSUG(3, 1) = kOther.sug;
        s.sol.SOLV2(3, 1) = kOther.v2;
        s.sol.SOLLIB(3, 1) = kOther.lib;
        s.sol.SOLLNK(3, 1) = 1;
        s.sol.SOLSCR(3, 1) = 1.0f;
        closing_tract(s, 1, 1, 3);
        s.rl.TRKMIN = 1;
        GeoRun g(s);
        g.solution_file(4);
        std::vector<std::string> l = g.run();
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[0], tract_line(3, "End of Repeat Tract  ", 1, kOther));
        // "Base" I4 ":  Solutions:" I5 2(F6.2,2F6.1) F5.1: SETERR's tolerances
        // (0.1, 10 and (10 + 40) / 2; 0.3, 15 and (30 + 15) / 2) and CLD 2.0.
        ASSERT_TRUE(starts_with(l[1], "Base   4:  Solutions:")) << l[1];
        EXPECT_EQ(l[1].substr(26), "  0.10  10.0  25.0  0.30  15.0  22.5  2.0");
    }
}

// Entry kCode - 1 of the library closes like the closing entry kCode and is
// tested just before it: once an entry has closed and built its nucleotide
// over the frame, the next entry is again tested on the sugar of the base, so
// the closing conformer is still found at base 4, next to its twin.
TEST(TractWalkGeometry, AnEntryAfterAClosingEntryIsTestedOnTheSameSugar) {
    auto st = closing::closing_strand(5);
    ModellingState& s = *st;
    s.bb.NKEEP = 5;
    s.bb.MINTRL = 3;
    const int twin = closing::kCode - 1;
    s.lib.LIBBL7(twin) = s.lib.LIBBL7(closing::kCode);
    s.lib.LIBBA7(twin) = s.lib.LIBBA7(closing::kCode);
    s.lib.LIBTO7(twin) = s.lib.LIBTO7(closing::kCode);
    for (int b = 1; b <= 3; ++b) closing_solution(s, b, 1, b == 1 ? 0 : 1, 0.5f);
    closing_tract(s, 1, 1, 3);
    s.rl.TRKMIN = 1;
    GeoRun g(s);
    g.solution_file(4);
    g.run();

    auto& so = s.sol;
    bool closing_found = false;
    for (int j = 1; j <= so.SOLCNT(4); ++j)
        if (so.SOLSUG(4, j) == closing::kPair && so.SOLV2(4, j) == closing::kStep &&
            so.SOLLIB(4, j) == closing::kCode)
            closing_found = true;
    EXPECT_TRUE(closing_found);
}

// Tract 2 starts at base 5 with a first solution that nothing links to; the walk
// of tract 1 solves base 4 and joins it directly: a new solution of base 4 (the
// candidate with the least summed score among those the ring of base 5 closes
// on), the target's link to it, the connection matrix and both solution files.
// When base 4 already has a solution that continues the tract but is not the
// target's link, the known join fails first and base 4 is solved after all.
TEST(TractWalkGeometry, ADirectJoinLinksTheNextTract) {
    const Code c{closing::kPair, closing::kStep, closing::kCode};
    struct Case {
        const char* what;
        bool known;  // base 4 holds a solution linked to the tract's end
    };
    for (const Case& k : {Case{"base 4 without solutions", false},
                          Case{"a known solution of base 4 that tract 2 does not link to", true}}) {
        SCOPED_TRACE(k.what);
        auto st = closing::closing_strand(6);
        ModellingState& s = *st;
        s.bb.NKEEP = 5;
        s.bb.MINTRL = 2;
        for (int b = 1; b <= 3; ++b) closing_solution(s, b, 1, b == 1 ? 0 : 1, 0.5f);
        if (k.known) {
            s.sol.SOLCNT(4) = 1;
            s.sol.SOLSUG(4, 1) = kOther.sug;
            s.sol.SOLV2(4, 1) = kOther.v2;
            s.sol.SOLLIB(4, 1) = kOther.lib;
            s.sol.SOLLNK(4, 1) = 1;
            s.sol.SOLSCR(4, 1) = 1.0f;
        }
        closing_solution(s, 5, 1, 0, 0.5f);
        closing_solution(s, 6, 1, 1, 0.5f);
        closing_tract(s, 1, 1, 3);
        closing_tract(s, 2, 5, 6);
        s.rl.TRKMIN = 1;
        GeoRun g(s);
        g.solution_file(4);
        g.solution_file(5);
        std::vector<std::string> l = g.run();

        auto& so = s.sol;
        const int n = k.known ? 2 : 1;  // the join's solution
        ASSERT_EQ(so.SOLCNT(4), n);
        EXPECT_EQ(so.SOLLNK(5, 1), n);
        EXPECT_EQ(so.SOLLNK(4, n), 1);  // a candidate found from the tract's end solution
        EXPECT_EQ(s.trk.TRKCON(1, 2), 1);
        EXPECT_EQ(s.rl.TRKNCN(2), 1);
        EXPECT_EQ(s.trw.TRKBST(2), n);
        std::vector<std::string> want = {tract_line(3, "End of Repeat Tract  ", 1, c)};
        if (k.known) {
            want.push_back(known_line(4, 1));
            want.push_back(tract_line(5, "Start of Repeat Tract", 2, c));
            want.push_back(rts(1, 2, "No Connection from Known"));
            want.push_back(known_line(3, 0));
        }
        // Tract 2 ends at the strand's last base: it has no walk of its own.
        ASSERT_EQ(l.size(), want.size() + 3);
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(l[i], want[i]);
        const size_t at = want.size();
        EXPECT_TRUE(starts_with(l[at], "Base   4:  Solutions:")) << l[at];
        EXPECT_EQ(l[at + 1], tract_line(5, "Start of Repeat Tract", 2, c));
        // "Connected", 3X, F7.2 score of the new solution, 1X, 2(I5 "(" I3 ")"):
        // the new solution at base 4, the target at base 5; then the sugar
        // tolerances, the clash distance and the chirality window.
        const auto& bb = s.bb;
        EXPECT_EQ(l[at + 2], rts(1, 2, "Connected   ") + rt::fmt_F(so.SOLSCR(4, n), 7, 2) + " " +
                                 rt::fmt_I(n, 5) + "(  4)    1(  5)" +
                                 rt::fmt_F(bb.TOLSUG(3), 6, 2) + rt::fmt_F(bb.TOLSUG(4), 6, 1) +
                                 rt::fmt_F(bb.TOLSUG(5), 6, 1) + rt::fmt_F(bb.CLD, 5, 1) +
                                 rt::fmt_I(1, 2));
        // Base 4's file gains the joining solution tagged "(repcon)" with the
        // target solution; base 5's line 1 takes the new link and score.
        std::vector<std::string> f4 = testsupport::lines_of(g.dir.read("solbb004.dat"));
        ASSERT_EQ(f4.size(), static_cast<size_t>(n + 1));
        EXPECT_EQ(f4[n].substr(0, 5), rt::fmt_I(n, 5));
        EXPECT_EQ(f4[n].substr(48), "(repcon)" + rt::fmt_I(1, 5));
        EXPECT_EQ(f4[n].substr(31, 5), rt::fmt_I(1, 5));
        std::vector<std::string> f5 = testsupport::lines_of(g.dir.read("solbb005.dat"));
        ASSERT_EQ(f5.size(), 2u);
        EXPECT_EQ(f5[1].substr(5, 7), rt::fmt_F(so.SOLSCR(5, 1), 7, 2));
        EXPECT_EQ(f5[1].substr(31, 5), rt::fmt_I(n, 5));
        EXPECT_EQ(g.console, repeat_line(1) + step_line(3) + step_line(4) + repeat_line(2));
    }
}

// Runs the chain ranking on the solution table in a fresh scratch folder.
void rank(ModellingState& s) {
    ScratchDir dir;
    testsupport::InDir in(dir);
    rt::StringSource data("");
    rt::OutputFile listing(nucleotide::LULST, "data.add");
    modelling::JobFiles job(data, listing);
    modelling::chain_ranking(s, job);
}

// Tracts 2 and 3 both start at base 6 of seven; the walk of tract 1 solves
// bases 4 and 5 and tries both from base 5. One target's first solution has a
// sugar the ring of base 6 does not take, so its join fails; the other joins
// directly, through a solution of base 4 that the acceptance of base 5
// appended.
// - The failing target first: the walk goes straight on to the next target at
//   the same base, without a message, and that one joins.
// - The joining target first: a recalculation of base 5 for the failing one
//   would take back the solutions of base 4 that the join runs through; the
//   failure goes to the stop rule instead, without a message.
// Either way the ranking finds the complete chain through the join: bases 1-3
// on the tract, base 4 and 5 as joined, the joined tract at bases 6 and 7.
TEST(TractWalkGeometry, TwoTargetsAtOneBaseOneJoinsAndTheChainStands) {
    for (const bool joining_first : {false, true}) {
        SCOPED_TRACE(joining_first ? "joining target first" : "failing target first");
        auto st = closing::closing_strand(7);
        ModellingState& s = *st;
        s.bb.NKEEP = 2;
        s.bb.MINTRL = 2;
        s.bb.NOUT = 5;
        for (int b = 1; b <= 3; ++b) closing_solution(s, b, 1, b == 1 ? 0 : 1, 0.5f);
        const int wrong_pair = 14 * 36 + 15;  // chi 140, v1 140
        for (int b = 6; b <= 7; ++b) {
            closing_solution(s, b, 1, b == 6 ? 0 : 1, 0.5f);
            closing_solution(s, b, 2, b == 6 ? 0 : 2, 0.5f);
            s.sol.SOLSUG(b, 2) = wrong_pair;
        }
        const int joined = joining_first ? 2 : 3, failed = joining_first ? 3 : 2;
        closing_tract(s, 1, 1, 3);
        closing_tract(s, 2, 6, 7);
        closing_tract(s, 3, 6, 7);
        for (int b = 6; b <= 7; ++b) s.rl.TRKSOL(b, failed) = 2;
        s.rl.TRKMIN = 1;
        GeoRun g(s);
        g.solution_file(4);
        g.solution_file(5);
        g.solution_file(6);
        std::vector<std::string> l = g.run();

        for (const std::string& x : l) {
            EXPECT_NE(x, "Recalculating Solutions");
            EXPECT_FALSE(starts_with(x, "No Connection Between Tracts")) << x;
        }
        const Code good{closing::kPair, closing::kStep, closing::kCode};
        const Code wrong{wrong_pair, closing::kStep, closing::kCode};
        const std::string start_joined = tract_line(6, "Start of Repeat Tract", joined, good);
        const std::string start_failed = tract_line(6, "Start of Repeat Tract", failed, wrong);
        int at = -1;
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i] == (joining_first ? start_joined : start_failed)) at = static_cast<int>(i);
        ASSERT_GE(at, 0);
        ASSERT_EQ(l.size(), static_cast<size_t>(at + 3));
        if (joining_first) {
            EXPECT_TRUE(starts_with(l[at + 1], rts(1, joined, "Connected   "))) << l[at + 1];
            EXPECT_EQ(l[at + 2], start_failed);
        } else {
            EXPECT_EQ(l[at + 1], start_joined);
            EXPECT_TRUE(starts_with(l[at + 2], rts(1, joined, "Connected   "))) << l[at + 2];
        }
        const auto& so = s.sol;
        EXPECT_EQ(s.trk.TRKCON(1, joined), 1);
        EXPECT_EQ(s.trk.TRKCON(1, failed), 0);
        // The join: solution 1 of base 6 links to a solution of base 5 that
        // links to a solution of base 4 still in the table, which continues
        // the tract.
        const int j5 = so.SOLLNK(6, 1);
        ASSERT_GE(j5, 1);
        ASSERT_LE(j5, so.SOLCNT(5));
        const int j4 = so.SOLLNK(5, j5);
        ASSERT_GE(j4, 1);
        ASSERT_LE(j4, so.SOLCNT(4));
        EXPECT_EQ(so.SOLLNK(4, j4), 1);

        rank(s);
        ASSERT_GE(s.trk.NSAVED(1), 1);
        EXPECT_EQ(s.run.NMODEL, s.trk.NSAVED(1));
        bool through_join = false;
        for (int k = 1; k <= s.trk.NSAVED(1); ++k) {
            const std::vector<int> want = {1, 1, 1, j4, j5, 1, 1};
            bool same = true;
            for (int b = 1; b <= 7; ++b) same = same && s.trk.CHNSOL(1, b, k) == want[b - 1];
            through_join = through_join || same;
        }
        EXPECT_TRUE(through_join);
    }
}

// Two tracts join tract 3 (bases 6-7) from base 5. Tract 1 (bases 1-3) does
// it first, through the known solution 1 of base 5 (score 99.0, or 0.0); tract
// 2 (base 3, its own end solution 2) reaches base 5 by solving bases 4 and 5
// and joins directly, with a new solution 2 of base 5 whose score lies between
// the two. A better second join takes the target's link and becomes the kept
// join: line 1 of base 5's file loses its target number and the new line is
// "(repcon)" with it. A worse one leaves the target linked to solution 1 with
// its own score, and the new line is "(repcon)" without a number.
TEST(TractWalkGeometry, ASecondJoinIntoATargetKeepsTheBetterOne) {
    for (const float known_score : {99.0f, 0.0f}) {
        const bool better = known_score > 50.0f;
        SCOPED_TRACE(better ? "second join better" : "second join worse");
        auto st = closing::closing_strand(7);
        ModellingState& s = *st;
        s.bb.NKEEP = 5;
        s.bb.MINTRL = 1;
        for (int b = 1; b <= 3; ++b) closing_solution(s, b, 1, b == 1 ? 0 : 1, 0.5f);
        closing_solution(s, 3, 2, 1, 0.6f);
        closing_solution(s, 4, 1, 1, 0.5f);
        closing_solution(s, 5, 1, 1, known_score);
        closing_solution(s, 6, 1, 1, 0.25f);
        closing_solution(s, 7, 1, 1, 0.5f);
        closing_tract(s, 1, 1, 3);
        closing_tract(s, 2, 3, 3);
        s.rl.TRKSOL(3, 2) = 2;
        closing_tract(s, 3, 6, 7);
        s.rl.TRKMIN = 1;
        GeoRun g(s);
        for (int b = 4; b <= 6; ++b) g.solution_file(b);
        const std::vector<std::string> before5 = testsupport::lines_of(g.dir.read("solbb005.dat"));
        const std::vector<std::string> before6 = testsupport::lines_of(g.dir.read("solbb006.dat"));
        std::vector<std::string> l = g.run();

        auto& so = s.sol;
        EXPECT_EQ(s.trk.TRKCON(1, 3), 1);
        EXPECT_EQ(s.trk.TRKCON(2, 3), 1);
        EXPECT_EQ(s.rl.TRKNCN(3), 2);
        ASSERT_EQ(so.SOLCNT(5), 2);
        const float direct = so.SOLSCR(5, 2);
        ASSERT_LT(direct, 99.0f);
        ASSERT_GT(direct, 0.0f);
        // The direct join's listing names the new solution as the target's link.
        bool connected = false;
        for (const std::string& x : l)
            connected = connected || starts_with(x, rts(2, 3, "Connected   ") +
                                                        rt::fmt_F(direct, 7, 2) + "     2(  5)");
        EXPECT_TRUE(connected);
        std::vector<std::string> f5 = testsupport::lines_of(g.dir.read("solbb005.dat"));
        ASSERT_EQ(f5.size(), 3u);
        EXPECT_EQ(f5[2].substr(0, 5), rt::fmt_I(2, 5));
        EXPECT_EQ(f5[2].substr(31, 5), rt::fmt_I(so.SOLLNK(5, 2), 5));
        if (better) {
            EXPECT_EQ(s.trw.TRKBST(3), 2);
            EXPECT_EQ(so.SOLLNK(6, 1), 2);
            EXPECT_EQ(f5[1], before5[1].substr(0, 48) + "(repcon)");
            EXPECT_EQ(f5[2].substr(48), "(repcon)" + rt::fmt_I(1, 5));
        } else {
            EXPECT_EQ(s.trw.TRKBST(3), 1);
            EXPECT_EQ(so.SOLLNK(6, 1), 1);
            EXPECT_EQ(so.SOLSCR(6, 1), 0.25f);
            EXPECT_EQ(f5[1], before5[1].substr(0, 48) + "(repcon)" + rt::fmt_I(1, 5));
            EXPECT_EQ(f5[2].substr(48), "(repcon)");
        }
        // Line 1 of base 6's file carries the target's link and score.
        std::vector<std::string> f6 = testsupport::lines_of(g.dir.read("solbb006.dat"));
        ASSERT_EQ(f6.size(), 2u);
        EXPECT_EQ(f6[1], before6[1].substr(0, 5) + rt::fmt_F(so.SOLSCR(6, 1), 7, 2) +
                             before6[1].substr(12, 19) + rt::fmt_I(so.SOLLNK(6, 1), 5) +
                             before6[1].substr(36));
    }
}

// Tract 2's first solution at base 6 has a sugar that the ring of base 6 does
// not take (chi 140 instead of 320): every direct join from base 5 fails, so
// base 5 is solved again with relaxed tolerances ("Recalculating Solutions")
// until the relaxation gives up. Each recalculation first takes back the
// solutions that the acceptance before appended to base 4; the last one, which
// gives up, leaves base 4 with its count from before the step, while its file
// still shows the solutions of the last acceptance, as recorded then.
TEST(TractWalkGeometry, AJoinThatNeverClosesRecalculatesUntilTheRelaxationEnds) {
    auto st = closing::closing_strand(7);
    ModellingState& s = *st;
    s.bb.NKEEP = 2;
    s.bb.MINTRL = 2;
    s.bb.TOLSUG(1) = 0.9f;
    s.bb.TOLBB(1) = 0.9f;
    for (int b = 1; b <= 3; ++b) closing_solution(s, b, 1, b == 1 ? 0 : 1, 0.5f);
    const int wrong_pair = 14 * 36 + 15;  // chi 140, v1 140
    for (int b = 6; b <= 7; ++b) {
        closing_solution(s, b, 1, b == 6 ? 0 : 1, 0.5f);
        s.sol.SOLSUG(b, 1) = wrong_pair;
    }
    closing_tract(s, 1, 1, 3);
    closing_tract(s, 2, 6, 7);
    s.rl.TRKMIN = 1;
    GeoRun g(s);
    g.solution_file(4);
    g.solution_file(5);
    std::vector<std::string> l = g.run();

    int recalculations = 0;
    for (const std::string& x : l) recalculations += x == "Recalculating Solutions";
    EXPECT_GE(recalculations, 1);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), "");
    EXPECT_TRUE(starts_with(l[l.size() - 2], "No Connection Between Tracts"));
    for (const std::string& x : l) EXPECT_FALSE(starts_with(x, "RTs 1- 2:  Connected")) << x;
    EXPECT_EQ(s.trk.TRKCON(1, 2), 0);
    int last_appended = -1;
    for (const std::string& x : l)
        if (x.size() > 15 && x.substr(15) == " connected to next sugar")
            last_appended = std::stoi(x.substr(10, 5));
    EXPECT_GE(last_appended, 1);
    EXPECT_EQ(s.sol.SOLCNT(4), 0);
    std::vector<std::string> f4 = testsupport::lines_of(g.dir.read("solbb004.dat"));
    EXPECT_EQ(static_cast<int>(f4.size()), 1 + last_appended);
}

}  // namespace
