// The backbone search on a built strand: a chain of residues whose bases are
// placed so that one conformer on the grids closes the backbone from every
// residue onto the next, with a backbone library measured on the frame template.
#include "modelling/backbone/backbone_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modelling/backbone/backbone_search_parts.h"
#include "modelling/backbone/repeats.h"
#include "modelling/closing_strand_fixture.h"
#include "modelling/job_fixture.h"
#include "modelling/stages.h"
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
using testfixture::Job;
using testsupport::InDir;
using testsupport::lines_of;
using testsupport::ScratchDir;
using Lines = std::vector<std::string>;

// The strand that one conformer closes, and that conformer's codes.
using closing::closing_strand;
using closing::kCode;
using closing::kPair;
using closing::kStep;

// The residue step's set-up for the search: the glycosidic N of residue P.
void step_setup(ModellingState& s, int P) {
    nucleotide::GTBSAT(s, P);
    nucleotide::GTGLYN(s);
    nucleotide::SETERR(s);
}

struct Cell {
    int k, a;
    std::vector<std::pair<int, float>> entries;  // (link, score)
};

// Fills the sugar list, maps and step pair lists from cells given in list order.
void set_sugars(ModellingState& s, const std::vector<Cell>& cells) {
    for (int a = 1; a <= 36; ++a) s.rl.STPCNT(a) = 0;
    int m = 0;
    for (const Cell& c : cells) {
        s.sol.SGMAP1(c.k, c.a) = m + 1;
        for (const auto& [link, score] : c.entries) {
            ++m;
            s.rl.SGLNK(m) = link;
            s.rl.SGSCR(m) = score;
        }
        s.sol.SGMAP2(c.k, c.a) = m;
    }
    s.run.NSOLS = m;
    // Pair lists: ascending torsion-pair index per angle step.
    for (int k = 1; k <= 1296; ++k)
        for (const Cell& c : cells)
            if (c.k == k) s.rl.SGPAIR(++s.rl.STPCNT(c.a), c.a) = k;
}

// The closure verdict and score of (a, e, k) built the plain way, one routine
// after the other, for residue r onto P.
bool plain_closure(ModellingState& s, int r, int P, int a, int e, int k, float& score) {
    const float dt = static_cast<float>((a - 1) * s.bb.GRDSTP(3)) - 180.0f;
    nucleotide::GTBSAT(s, P);
    nucleotide::GTGLYN(s);
    nucleotide::GTLIB7(s, e, dt);
    nucleotide::GTBSAT(s, r);
    nucleotide::MKC1A4(s, s.atoms.NATOMSEQ + r);
    nucleotide::GT56TB(s, k, s.bb.N5, s.bb.N6);
    s.frame.COORD(5, 7);
    int ok = 0;
    nucleotide::BCKTST(s, s.atoms.NATOMSEQ + P, ok);
    score = s.bb.TOLBB(6);
    return ok == 1;
}

// The repeat detection at step P: residue P - 1's only candidate carries the
// chain's conformer, linked to solution 1 of the residue before with the
// closure score 2, and the repeat list holds candidate 1.
void detect_repeat(ModellingState& s, Job& j, int P) {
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

int find_candidate(const ModellingState& s, int k, int a, int e) {
    for (int n = 1; n <= s.run.NBBSOL; ++n)
        if (s.sol.CURSUG(n) == k && s.sol.CURV2(n) == a && s.sol.CURBB(n) == e) return n;
    return 0;
}

// "Base" I4 ":  Backbone solutions:" I6 3X F5.2 2F6.1 F5.1.
std::string solutions_line(int r, int n, float t3, float t4, float t5, float cld) {
    return "Base" + rt::fmt_I(r, 4) + ":  Backbone solutions:" + rt::fmt_I(n, 6) + "   " +
           rt::fmt_F(t3, 5, 2) + rt::fmt_F(t4, 6, 1) + rt::fmt_F(t5, 6, 1) + rt::fmt_F(cld, 5, 1);
}

TEST(BackboneSearch, FirstResidueFindsTheClosingConformerInGridOrder) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    set_sugars(s, {{kPair - 1, kStep, {{0, 0.3f}}},
                   {kPair, kStep, {{0, 0.4f}}},
                   {kPair, kStep + 1, {{0, 0.5f}}}});
    modelling::backbone_search(s, j.job, 1, 2);

    const int n = s.run.NBBSOL;
    ASSERT_GE(n, 1);
    const int c = find_candidate(s, kPair, kStep, kCode);
    ASSERT_GT(c, 0);
    EXPECT_EQ(s.sol.CNDLNK(c), 0);
    EXPECT_EQ(s.sol.CNDAUX(c), 2);
    EXPECT_FLOAT_EQ(s.sol.CNDSC2(c), 0.4f);
    // Every candidate closes when built the plain way, with the same score, and
    // the list runs in the order angle step, library entry, torsion pair.
    long last_key = -1;
    for (int i = 1; i <= n; ++i) {
        float score = 0.0f;
        const int k = s.sol.CURSUG(i), a = s.sol.CURV2(i), e = s.sol.CURBB(i);
        ASSERT_TRUE(plain_closure(s, 1, 2, a, e, k, score)) << i;
        EXPECT_EQ(s.sol.CNDSCR(i), score + s.sol.CNDSC2(i)) << i;
        const long key = (static_cast<long>(a) * 100 + e) * 10000 + k;
        EXPECT_GT(key, last_key);
        last_key = key;
    }
    EXPECT_EQ(s.sol.SOLCNT(1), n);
    EXPECT_EQ(s.rl.RLXSG, 1);
    EXPECT_EQ(s.rl.NREP, 0);
    const Lines expected = {solutions_line(1, n, 0.3f, 15.0f, 22.5f, 2.0f)};
    EXPECT_EQ(j.listed(), expected);
}

TEST(BackboneSearch, EveryClosingCombinationIsTriedAgainstThePlainBuild) {
    // All combinations of three cells: the fast closure keeps the same set as the
    // plain build, before the clash tests (which only drop).
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    const std::vector<Cell> cells = {{kPair, kStep - 1, {{0, 0.1f}}},
                                     {kPair, kStep, {{0, 0.1f}}},
                                     {kPair + 1, kStep, {{0, 0.1f}}}};
    set_sugars(s, cells);
    modelling::backbone_search(s, j.job, 1, 2);
    for (const Cell& cell : cells)
        for (int e = 1; e <= s.lib.NLIBT; ++e) {
            float score = 0.0f;
            const bool closes = plain_closure(s, 1, 2, cell.a, e, cell.k, score);
            if (!closes) {
                EXPECT_EQ(find_candidate(s, cell.k, cell.a, e), 0);
            }
        }
    EXPECT_GT(find_candidate(s, kPair, kStep, kCode), 0);
}

TEST(BackboneSearch, RepeatOfTheLinkedConformerIsTakenBeforeABetterSugar) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 3);
    // Residue 1's solutions: 1 with another backbone code, 2 with the chain's
    // conformer.
    const int other = kCode == 1 ? 2 : 1;
    const int codes[] = {other, kCode};
    for (int i = 1; i <= 2; ++i) {
        s.sol.SOLSUG(1, i) = kPair;
        s.sol.SOLV2(1, i) = kStep;
        s.sol.SOLLIB(1, i) = codes[i - 1];
    }
    s.sol.SOLCNT(1) = 2;
    set_sugars(s, {{kPair, kStep, {{1, 0.2f}, {2, 0.5f}}}});
    modelling::backbone_search(s, j.job, 1, 3);
    const int c = find_candidate(s, kPair, kStep, kCode);
    ASSERT_GT(c, 0);
    EXPECT_EQ(s.sol.CNDLNK(c), 2);
    EXPECT_EQ(s.sol.CNDAUX(c), 2);
    ASSERT_EQ(s.rl.NREP, 1);
    EXPECT_EQ(s.rl.REPLST(1), c);
    EXPECT_EQ(s.rl.RLXSG, 0);
    float bb = 0.0f;
    ASSERT_TRUE(plain_closure(s, 2, 3, kStep, kCode, kPair, bb));
    EXPECT_EQ(s.sol.CNDSCR(c), bb + 0.5f);
    // "Repeat" 10X ":" 6X I4 I3 I8 6X F7.2 I6 2F7.2 I6, written when found,
    // before the pass's solutions line.
    const std::string repeat = "Repeat" + std::string(10, ' ') + ":" + std::string(6, ' ') +
                               rt::fmt_I(kPair, 4) + rt::fmt_I(kStep, 3) + rt::fmt_I(kCode, 8) +
                               std::string(6, ' ') + rt::fmt_F(bb + 0.5f, 7, 2) + rt::fmt_I(2, 6) +
                               rt::fmt_F(bb, 7, 2) + rt::fmt_F(0.5f, 7, 2) + rt::fmt_I(2, 6);
    const Lines lines = j.listed();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], repeat);
    EXPECT_EQ(lines.back(), solutions_line(2, s.run.NBBSOL, 0.3f, 15.0f, 22.5f, 2.0f));
}

TEST(BackboneSearch, TooFewCandidatesRelaxUntilTheInsufficientStop) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    s.bb.MINBB = 100000;
    set_sugars(s, {{kPair, kStep, {{0, 0.4f}}}});
    EXPECT_THROW(modelling::backbone_search(s, j.job, 1, 2), modelling::RunStop);
    const Lines lines = j.listed();
    ASSERT_GE(lines.size(), 4u);
    // Pass 1 with the base tolerances, pass 2 with the score limit doubled,
    // pass 3 with the clash distance 0.1 lower; columns 31-36 hold the count.
    const auto tail = [](const std::string& l) { return l.substr(0, 30) + l.substr(36); };
    EXPECT_EQ(tail(lines[0]), tail(solutions_line(1, 0, 0.3f, 15.0f, 22.5f, 2.0f)));
    EXPECT_EQ(tail(lines[1]), tail(solutions_line(1, 0, 0.3f, 15.0f, 45.0f, 2.0f)));
    EXPECT_EQ(tail(lines[2]), tail(solutions_line(1, 0, 0.3f, 15.0f, 45.0f, 1.9f)));
    EXPECT_EQ(lines.back(), "Base   1:  Insufficient backbone solutions");
}

TEST(BackboneSearch, StandardOrGivenResidueIsNotSearched) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    set_sugars(s, {{kPair, kStep, {{0, 0.4f}}}});
    s.run.NBBSOL = 77;
    s.seq.STDBB(1) = 1;
    modelling::backbone_search(s, j.job, 1, 2);
    s.seq.STDBB(1) = 0;
    s.rl.GIVSOL(1) = 1;
    modelling::backbone_search(s, j.job, 1, 2);
    s.rl.GIVSOL(1) = 0;
    modelling::backbone_search(s, j.job, 1, 4);  // the last step searches nothing
    EXPECT_EQ(s.run.NBBSOL, 77);
    EXPECT_EQ(j.listed(), Lines{});
}

// ---------------------------------------------------------------------------
// The backward walk of a new tract.

TEST(NewTractWalk, StopsAtAStandardResidueOrAFailedClosureBeforeTheTract) {
    struct Case {
        const char* what;
        bool standard_first;  // residue 1 takes the standard backbone
        bool far_first;       // residue 1 lies far away: no closure onto residue 2
        Lines tail;           // listing after the "New Repeat" line
    };
    const Case cases[] = {
        {"standard", true, false, {}},
        {"no closure", false, true, {"No Previous Repeats Found"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        auto st = closing_strand(4);
        ModellingState& s = *st;
        Job j;
        InDir in(j.dir);
        if (cs.standard_first) s.seq.STDBB(1) = 1;
        if (cs.far_first)
            for (int i : {1, 2, 3, 13})
                for (int k = 1; k <= 3; ++k) s.atoms.STRXYZ(i, k) += 50.0f;
        // Step P = 4: residue 2 has one solution with the chain's conformer,
        // residue 3's only candidate repeats it.
        s.sol.SOLCNT(1) = 1;
        s.sol.SOLCNT(2) = 1;
        s.sol.SOLSUG(2, 1) = kPair;
        s.sol.SOLV2(2, 1) = kStep;
        s.sol.SOLLIB(2, 1) = kCode;
        s.sol.SOLSCR(2, 1) = 1.0f;
        s.sol.SOLLNK(2, 1) = 1;
        detect_repeat(s, j, 4);
        EXPECT_EQ(s.trk.STRTRK(1), 1);
        EXPECT_EQ(s.trk.TRKFST(1), 2);
        EXPECT_EQ(s.sol.SOLCNT(2), 1);
        EXPECT_EQ(s.sol.CNDLNK(1), 1);
        Lines expected = {"New Repeat    2 : " + rt::fmt_I(1, 3) + "  " + rt::fmt_I(kPair, 4) +
                          rt::fmt_I(kStep, 3) + rt::fmt_I(kCode, 8) + rt::fmt_I(1, 6) +
                          rt::fmt_F(2.0f, 7, 2) + rt::fmt_I(1, 6) + rt::fmt_F(1.0f, 7, 2)};
        expected.insert(expected.end(), cs.tail.begin(), cs.tail.end());
        EXPECT_EQ(j.listed(), expected);
    }
}

}  // namespace

namespace {

TEST(NewTractWalk, RepeatConformerCarriesTheTractBackToTheStrandStart) {
    auto st = closing_strand(5);
    ModellingState& s = *st;
    Job j;
    InDir in(j.dir);
    // The conformer's 5'-terminal ring on residue 1 closes within 0.15 A (its
    // ring oxygen lies 1.556 A from C4'), so residue 1 may take it.
    s.bb.TOLSUG(1) = 0.15f;
    nucleotide::SETERR(s);
    // Step P = 5: residues 1..3 have one solution each (3's with the chain's
    // conformer) and their solution files; residue 4's candidate 1 repeats it.
    for (int b = 1; b <= 3; ++b) {
        s.sol.SOLCNT(b) = 1;
        s.sol.SOLSUG(b, 1) = b == 3 ? kPair : 1;
        s.sol.SOLV2(b, 1) = 1;
        s.sol.SOLLIB(b, 1) = 1;
        s.sol.SOLSCR(b, 1) = 1.0f * b;
        s.sol.SOLLNK(b, 1) = b == 1 ? 0 : 1;
    }
    s.sol.SOLV2(3, 1) = kStep;
    s.sol.SOLLIB(3, 1) = kCode;
    for (int b = 1; b <= 3; ++b) nucleotide::SOLFIL(s, -1, 0, 0, 0, 0.0f, 1, b, 1);
    detect_repeat(s, j, 5);

    // The walk passed residues 3 and 2 and reached the strand start: each of
    // bases 3, 2, 1 has a second solution with the conformer, in tract 1,
    // linked to the second solution of the base before (0 at the start).
    EXPECT_EQ(s.trk.TRKFST(1), 1);
    EXPECT_EQ(s.trk.TRKLST(1), 4);
    EXPECT_EQ(s.sol.CNDLNK(1), 2);
    for (int b = 1; b <= 3; ++b) {
        SCOPED_TRACE(b);
        ASSERT_EQ(s.sol.SOLCNT(b), 2);
        EXPECT_EQ(s.rl.TRKSOL(b, 1), 2);
        EXPECT_EQ(s.sol.SOLSUG(b, 2), kPair);
        EXPECT_EQ(s.sol.SOLV2(b, 2), kStep);
        EXPECT_EQ(s.sol.SOLLIB(b, 2), kCode);
        EXPECT_EQ(s.sol.SOLLNK(b, 2), b == 1 ? 0 : 2);
    }
    // The start copies the score of the tract's solution of the base after it.
    EXPECT_EQ(s.sol.SOLSCR(1, 2), s.sol.SOLSCR(2, 2));
    // A solution's score is its sugar score plus the closure onto the base after.
    float closure34 = 0.0f;
    ASSERT_TRUE(plain_closure(s, 3, 4, kStep, kCode, kPair, closure34));
    const Lines lines = j.listed();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Previous Repeats: " + rt::fmt_I(1, 3) + "  " + rt::fmt_I(kPair, 4) +
                            rt::fmt_I(kStep, 3) + rt::fmt_I(kCode, 8));
    // 6X "New data" 16X "base " I3 I6 F7.2 I6 2F7.2: base, count, score, link,
    // pending closure score, sugar score.
    for (int i = 0; i < 3; ++i) {
        const int b = 3 - i;
        const std::string& l = lines[static_cast<size_t>(2 + i)];
        EXPECT_EQ(l.substr(0, 57), "      New data" + std::string(16, ' ') + "base " +
                                       rt::fmt_I(b, 3) + rt::fmt_I(2, 6) +
                                       rt::fmt_F(s.sol.SOLSCR(b, 2), 7, 2) +
                                       rt::fmt_I(s.sol.SOLLNK(b, 2), 6));
    }
    EXPECT_EQ(lines[2].substr(57, 7), rt::fmt_F(closure34, 7, 2));
    EXPECT_EQ(lines[4].substr(57), rt::fmt_F(0.0f, 7, 2) + rt::fmt_F(0.0f, 7, 2));
    // Each solution file was rewritten with the new count and the repeat line.
    const Lines file2 = lines_of(j.dir.read("solbb002.dat"));
    ASSERT_EQ(file2.size(), 3u);
    EXPECT_EQ(file2[0], "Base   2:  Backbone solutions:     2  connected to next sugar");
    EXPECT_NE(file2[2].find("(repeat)"), std::string::npos);
}

}  // namespace

namespace {

TEST(NewTractWalk, StandardResidueBeforeTheTractLeavesItsSuccessorUnlinked) {
    auto st = closing_strand(5);
    ModellingState& s = *st;
    Job j;
    InDir in(j.dir);
    // As above, but residue 1 took the standard backbone: the walk passes
    // residues 3 and 2, and residue 2's new solution, whose predecessor cannot
    // take the conformer, has no link.
    s.seq.STDBB(1) = 1;
    for (int b = 1; b <= 3; ++b) {
        s.sol.SOLCNT(b) = 1;
        s.sol.SOLSUG(b, 1) = b == 3 ? kPair : -1;
        s.sol.SOLV2(b, 1) = b == 3 ? kStep : -1;
        s.sol.SOLLIB(b, 1) = b == 3 ? kCode : -1;
        s.sol.SOLSCR(b, 1) = 0.0f;
        s.sol.SOLLNK(b, 1) = 1;
    }
    for (int b = 2; b <= 3; ++b) nucleotide::SOLFIL(s, -1, 0, 0, 0, 0.0f, 1, b, 1);
    detect_repeat(s, j, 5);
    EXPECT_EQ(s.trk.TRKFST(1), 2);
    EXPECT_EQ(s.sol.SOLCNT(1), 1);
    ASSERT_EQ(s.sol.SOLCNT(3), 2);
    EXPECT_EQ(s.sol.SOLLNK(3, 2), 2);  // the solution residue 2 received
    ASSERT_EQ(s.sol.SOLCNT(2), 2);
    EXPECT_EQ(s.sol.SOLLNK(2, 2), 0);
    EXPECT_EQ(s.rl.TRKSOL(2, 1), 2);
    // Its score is the closure onto residue 3 alone.
    float closure23 = 0.0f;
    ASSERT_TRUE(plain_closure(s, 2, 3, kStep, kCode, kPair, closure23));
    EXPECT_FLOAT_EQ(s.sol.SOLSCR(2, 2), closure23);
    EXPECT_EQ(lines_of(j.dir.read("solbb002.dat")).size(), 3u);
}

TEST(BackboneSearch, EmptySugarListWithoutMinimumKeepsNoCandidate) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    s.bb.MINBB = 0;
    set_sugars(s, {});
    modelling::backbone_search(s, j.job, 1, 2);
    EXPECT_EQ(s.run.NBBSOL, 0);
    EXPECT_EQ(s.sol.SOLCNT(1), 0);
    EXPECT_EQ(j.listed(), Lines{solutions_line(1, 0, 0.3f, 15.0f, 22.5f, 2.0f)});
}

// The screen of a pair's entries on vectors: the same point, bit for bit, as
// each coordinate's float expression x6 + bl (-cbeta u2 + sbeta ct m + sbeta st n)
// gives, and the same verdict, also where the squared distance is the window's
// bound itself.
TEST(BackboneSearchHits, PairScreenOnVectorsMatchesTheCoordinateExpressions) {
    std::uint64_t state = 90210;
    const auto uniform = [&state](float lo, float hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<float>(state >> 40) / static_cast<float>(1 << 24);
    };
    using modelling::backbone_search_parts::EntryRow;
    using modelling::backbone_search_parts::lanes3;
    using modelling::backbone_search_parts::PairScreen;
    int inside = 0, outside = 0;
    for (int i = 0; i < 20000; ++i) {
        float x6[3], u2[3], m[3], n[3], c1[3];
        for (int c = 0; c < 3; ++c) {
            x6[c] = uniform(-40.0f, 40.0f);
            u2[c] = uniform(-1.0f, 1.0f);
            m[c] = uniform(-1.0f, 1.0f);
            n[c] = uniform(-1.0f, 1.0f);
            c1[c] = x6[c] + uniform(-3.0f, 3.0f);
        }
        const float beta = uniform(1.5f, 2.2f), tor = uniform(-3.2f, 3.2f);
        EntryRow w;
        w.bl = uniform(1.3f, 1.7f);
        w.cbeta = std::cos(beta);
        w.sbeta = std::sin(beta);
        w.ct = std::cos(tor);
        w.st = std::sin(tor);
        const float cb = -w.cbeta, sc = w.sbeta * w.ct, ss = w.sbeta * w.st;
        float x7[3];
        for (int c = 0; c < 3; ++c) x7[c] = x6[c] + w.bl * (cb * u2[c] + sc * m[c] + ss * n[c]);
        const float dx = x7[0] - c1[0], dy = x7[1] - c1[1], dz = x7[2] - c1[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Windows around the point, and ones whose bound is its distance.
        float near2 = uniform(0.0f, 4.0f), far2 = near2 + uniform(0.0f, 6.0f);
        if (i % 4 == 1) near2 = d2;
        if (i % 4 == 2) far2 = d2;
        if (i % 4 == 3) near2 = std::nextafter(d2, 100.0f);
        const bool expected = !(d2 > far2 || d2 < near2);
        const PairScreen q{lanes3(x6), lanes3(u2), lanes3(m), lanes3(n), lanes3(c1), far2, near2};
        float got[4];
        const bool passes = modelling::backbone_search_parts::screen_lanes(q, w, got);
        ASSERT_EQ(passes, expected) << i;
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got[c]), std::bit_cast<std::uint32_t>(x7[c]))
                << i << " " << c;
        (expected ? inside : outside) += 1;
    }
    EXPECT_GT(inside, 5000);
    EXPECT_GT(outside, 5000);
}

// A memo keeps a clash's witness rounded up to 1/4096: the rounding of the
// product as the double ceiling gives it, and no witness where that falls
// outside 0..65535 (or the witness is NaN or infinite), over every float of
// the range's edges and a sweep of values between.
TEST(BackboneSearchHits, MemoWitnessRoundedUpAsTheCeilingRoundsIt) {
    using modelling::backbone_search_parts::HitMemo;
    using modelling::backbone_search_parts::kOrdinaryLimit;
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 2.0f,
                                 16.0f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 1e30f,
                                 -1e30f};
    const float edges[] = {-1.0f / 4096.0f, 0.0f, 65535.0f / 4096.0f, 16.0f, 1.0f, 1.5f, 2.3f};
    for (const float e : edges) {
        float up = e, down = e;
        for (int i = 0; i < 2000; ++i) {
            values.push_back(up);
            values.push_back(down);
            up = std::nextafter(up, 100.0f);
            down = std::nextafter(down, -100.0f);
        }
    }
    for (int i = -5000; i <= 70000; ++i)
        values.push_back(static_cast<float>(i) / 4096.0f + 0.3e-4f);
    int kept = 0, not_kept = 0;
    for (const float w : values) {
        const double q = std::ceil(static_cast<double>(w) * 4096.0);
        const bool keeps = q >= 0.0 && q <= 65535.0;
        HitMemo m{};
        m.keep_witness(w, kOrdinaryLimit);
        ASSERT_EQ(m.witness_limit != 0, keeps) << w;
        if (keeps) {
            ASSERT_EQ(m.witness, static_cast<std::uint16_t>(q)) << w;
            ++kept;
        } else {
            ++not_kept;
        }
    }
    EXPECT_GT(kept, 10000);
    EXPECT_GT(not_kept, 5000);
}

}  // namespace

// The hit keys of a step (entry << 32 | pair) sorted as the plain sort sorts
// them, for lists long enough to be sorted by digits: in the visit's pair
// order, in no order, with entries beyond 2^22 and with pairs too many for
// one digit.
TEST(BackboneSearchHits, SortedAsThePlainSortSortsThem) {
    struct Case {
        const char* what;
        int entries, pairs;
        bool pair_order;
        std::size_t count;
    };
    const Case cases[] = {
        {"pair order, 20-degree library", 1889568, 1296, true, 200000},
        {"no order, 20-degree library", 1889568, 1296, false, 200000},
        {"no order, entries past 2^22", 9000000, 700, false, 50000},
        {"pairs past one digit", 100000, 5000, false, 50000},
        {"short list", 1000, 12, false, 3000},
    };
    std::uint64_t state = 12345;
    const auto next = [&state](std::uint64_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % below;
    };
    for (const Case& c : cases) {
        std::vector<std::uint64_t> keys;
        for (std::size_t i = 0; i < c.count; ++i) {
            const int e = 1 + static_cast<int>(next(c.entries));
            const int j = static_cast<int>(next(c.pairs));
            keys.push_back(modelling::backbone_search_parts::hit_key(e, j));
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        std::vector<std::uint64_t> expected = keys;
        if (c.pair_order)
            std::stable_sort(keys.begin(), keys.end(), [](std::uint64_t a, std::uint64_t b) {
                return (a & 0xffffffffu) < (b & 0xffffffffu);
            });
        else
            for (std::size_t i = keys.size(); i > 1; --i) std::swap(keys[i - 1], keys[next(i)]);
        ASSERT_NE(keys, expected) << c.what;
        modelling::backbone_search_parts::sort_hits(keys);
        EXPECT_EQ(keys, expected) << c.what;
    }
}

// A pair's entries marked in cell order are taken by entry: the keys the
// sorted visit gives, for short and long runs over the library and entries far
// apart; the marks are clear after each take (a second pair's take holds its
// own entries only).
TEST(BackboneSearchHits, MarkedEntriesTakenByEntry) {
    std::uint64_t state = 4417;
    const auto next = [&state](std::uint64_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % below;
    };
    modelling::backbone_search_parts::EntryMarks marks;
    const struct {
        int entries;
        std::size_t count;
    } cases[] = {{1889568, 5000}, {1889568, 3},    {64, 64},
                 {300, 1},        {9000000, 3000}, {1889568, 200}};
    int pair = 0;
    for (const auto& c : cases) {
        std::vector<int> entries;
        for (std::size_t i = 0; i < c.count; ++i)
            entries.push_back(1 + static_cast<int>(next(static_cast<std::uint64_t>(c.entries))));
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        std::vector<std::uint64_t> expected;
        for (const int e : entries)
            expected.push_back(modelling::backbone_search_parts::hit_key(e, pair));
        // Marked in an order of cells: runs of ascending entries, shuffled.
        std::vector<std::vector<int>> cells(40);
        for (const int e : entries) cells[next(cells.size())].push_back(e);
        for (const auto& cell : cells)
            for (const int e : cell) marks.mark(e);
        std::vector<std::uint64_t> keys{7};  // taken keys are appended
        marks.take(pair, keys);
        ASSERT_EQ(keys.front(), 7u);
        keys.erase(keys.begin());
        EXPECT_EQ(keys, expected) << c.entries << " " << c.count;
        ++pair;
    }
    std::vector<std::uint64_t> none;
    marks.take(pair, none);
    EXPECT_TRUE(none.empty());
}
