// The backward walk of a new repeat tract on a strand that one conformer
// closes: what it leaves in the frame, at the strand's first residue and at
// residues whose solutions were given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modelling/backbone/repeats.h"
#include "modelling/backbone/sugar_search.h"
#include "modelling/closing_strand_fixture.h"
#include "modelling/job_fixture.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/solution_files.h"
#include "nucleotide/templates.h"
#include "support/test_support.h"

namespace {

using closing::closing_strand;
using closing::kCode;
using closing::kPair;
using closing::kStep;
using nucleotide::ModellingState;
using testfixture::Job;
using testsupport::InDir;
using testsupport::lines_of;
using Lines = std::vector<std::string>;

// Residues 1..P-2 with one solution each (P-2's with the chain's conformer)
// and their solution files; residue P-1's only candidate repeats it. Runs the
// repeat detection of step P.
void walk_at(ModellingState& s, Job& j, int P) {
    for (int b = 1; b <= P - 2; ++b) {
        s.sol.SOLCNT(b) = 1;
        s.sol.SOLSUG(b, 1) = b == P - 2 ? kPair : 1;
        s.sol.SOLV2(b, 1) = b == P - 2 ? kStep : 1;
        s.sol.SOLLIB(b, 1) = b == P - 2 ? kCode : 1;
        s.sol.SOLSCR(b, 1) = 1.0f;
        s.sol.SOLLNK(b, 1) = b == 1 ? 0 : 1;
        if (s.seq.BASKND(b) == 0) nucleotide::SOLFIL(s, -1, 0, 0, 0, 0.0f, 1, b, 1);
    }
    s.sol.CURSUG(1) = kPair;
    s.sol.CURV2(1) = kStep;
    s.sol.CURBB(1) = kCode;
    s.sol.CNDLNK(1) = 1;
    s.sol.CNDSCR(1) = 2.0f;
    s.sol.SOLCNT(P - 1) = 1;
    s.rl.NREP = 1;
    s.rl.REPLST(1) = 1;
    modelling::repeat_detection(s, j.job, 1, P);
}

// Moves residue b (its three anchors and its C1') 50 A away: nothing closes
// onto it or from it.
void move_away(ModellingState& s, int n, int b) {
    for (int i : {3 * b - 2, 3 * b - 1, 3 * b, 3 * n + b})
        for (int k = 1; k <= 3; ++k) s.atoms.STRXYZ(i, k) += 50.0f;
}

TEST(RepeatWalk, EveryWayOutLeavesTheLibraryRowAtTheTemplate) {
    // The closure tests place frame row 7 with a library entry's bond and
    // angle; the standard-residue check of the next step builds on row 7.
    ModellingState fresh;
    nucleotide::BBFRAM(fresh);
    struct Case {
        const char* what;
        int n, P;
        int standard;  // residue with the standard backbone (0: none)
        int away;      // residue moved away (0: none)
        const char* last_line;
    };
    const Case cases[] = {
        {"no previous repeats", 4, 4, 0, 1, "No Previous Repeats Found"},
        {"failure below P-3", 5, 5, 0, 1, nullptr},
        {"standard residue at P-3", 4, 4, 1, 0, nullptr},
        {"standard residue below P-3", 5, 5, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto st = closing_strand(c.n);
        ModellingState& s = *st;
        s.bb.TOLSUG(1) = 0.15f;
        nucleotide::SETERR(s);
        Job j;
        InDir in(j.dir);
        if (c.standard > 0) s.seq.STDBB(c.standard) = 1;
        if (c.away > 0) move_away(s, c.n, c.away);
        walk_at(s, j, c.P);
        EXPECT_FLOAT_EQ(s.frame.FRMBL(7), fresh.frame.FRMBL(7));
        EXPECT_FLOAT_EQ(s.frame.FRMBA(7), fresh.frame.FRMBA(7));
        if (c.last_line != nullptr) {
            EXPECT_EQ(j.listed().back(), c.last_line);
        }
    }
}

TEST(RepeatWalk, FirstResidueTakesTheConformerOnlyWhenItsRingCloses) {
    // The conformer's 5'-terminal ring on residue 1 leaves its ring oxygen
    // 1.556 A from C4': outside the base bond tolerance 0.1 A, inside 0.15 A.
    for (const float tol : {0.1f, 0.15f}) {
        SCOPED_TRACE(tol);
        auto st = closing_strand(5);
        ModellingState& s = *st;
        s.bb.TOLSUG(1) = tol;
        nucleotide::SETERR(s);
        const bool closes = tol > 0.12f;
        ASSERT_EQ(modelling::five_prime_sugar_fits(s, 1, kPair, kStep), closes);
        Job j;
        InDir in(j.dir);
        walk_at(s, j, 5);
        if (closes) {
            EXPECT_EQ(s.trk.TRKFST(1), 1);
            ASSERT_EQ(s.sol.SOLCNT(1), 2);
            EXPECT_EQ(s.sol.SOLSUG(1, 2), kPair);
            EXPECT_EQ(s.sol.SOLLNK(2, 2), 2);
        } else {
            // Residue 2 is the tract's first residue, without a link; residue 1
            // and its solution file keep what they had.
            EXPECT_EQ(s.trk.TRKFST(1), 2);
            EXPECT_EQ(s.sol.SOLCNT(1), 1);
            ASSERT_EQ(s.sol.SOLCNT(2), 2);
            EXPECT_EQ(s.sol.SOLLNK(2, 2), 0);
            EXPECT_EQ(s.sol.SOLLNK(3, 2), 2);
            EXPECT_EQ(lines_of(j.dir.read("solbb001.dat")).size(), 2u);
        }
    }
}

TEST(RepeatWalk, GivenResidueTakesTheSolutionWithoutAFile) {
    // Residue 2 read its solutions from a file (kind 2), or also its
    // connection solutions (kind 3: two lines after its own solution): the
    // walk gives it the conformer in the table and writes no file for it.
    for (const int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        auto st = closing_strand(5);
        ModellingState& s = *st;
        s.bb.TOLSUG(1) = 0.15f;
        nucleotide::SETERR(s);
        Job j;
        InDir in(j.dir);
        s.seq.BASKND(2) = kind;
        if (kind == 3) s.rl.TOTSOL(2) = 3;
        ASSERT_NO_THROW(walk_at(s, j, 5));
        const int n = kind == 3 ? 4 : 2;  // after the connection solutions
        EXPECT_EQ(s.sol.SOLCNT(2), kind == 3 ? 1 : 2);
        if (kind == 3) {
            EXPECT_EQ(s.rl.TOTSOL(2), 4);
        }
        EXPECT_EQ(s.rl.TRKSOL(2, 1), n);
        EXPECT_EQ(s.sol.SOLSUG(2, n), kPair);
        EXPECT_EQ(s.sol.SOLLNK(3, 2), n);
        EXPECT_EQ(s.sol.SOLLNK(2, n), 2);
        EXPECT_EQ(s.trk.TRKFST(1), 1);
        EXPECT_FALSE(j.dir.exists("solbb002.dat"));
        EXPECT_EQ(lines_of(j.dir.read("solbb001.dat")).size(), 3u);
    }
}

}  // namespace
