// The repeat handling at a strand's last step when the residue before the last
// one read given solutions: open tracts that end short of it, and the links
// that the pruning spares for other tracts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modelling/backbone/repeats.h"
#include "modelling/job_fixture.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testfixture::Job;
using testsupport::InDir;
using Lines = std::vector<std::string>;

void set_solution(ModellingState& s, int b, int n, float score, int link, int sug) {
    s.sol.SOLSCR(b, n) = score;
    s.sol.SOLLNK(b, n) = link;
    s.sol.SOLSUG(b, n) = sug;
    s.sol.SOLV2(b, n) = 3;
    s.sol.SOLLIB(b, n) = 17;
}

// Residues 1..5 of one strand, all searched, at the last step P = 6: residue 4
// has solutions 1 and 2 (torsion pairs 41 and 12), residue 5's solution 1
// links 1 with pair 41 and its solution 2 links 2 with pair 41.
std::unique_ptr<ModellingState> last_step_of_five() {
    auto s = std::make_unique<ModellingState>();
    s->run.FIRST = 1;
    s->run.LAST = 5;
    s->run.ISTRUC = 1;
    s->pp.NSTRUC = 1;
    s->atoms.NSTRND = 1;
    s->rl.NTRACT = 0;
    s->bb.TOLBB(1) = 0.2f;
    s->bb.TOLBB(2) = 20.0f;
    s->sol.SOLCNT(4) = 2;
    set_solution(*s, 4, 1, 0.5f, 1, 41);
    set_solution(*s, 4, 2, 0.7f, 1, 12);
    s->sol.SOLCNT(5) = 2;
    set_solution(*s, 5, 1, 1.0f, 1, 41);
    set_solution(*s, 5, 2, 2.0f, 2, 41);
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
