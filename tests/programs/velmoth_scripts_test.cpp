// velmoth run in scratch folders: the three scripts of small jobs compared byte for
// byte with lines composed from the text forms, and the error runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "velmoth_fixtures.h"

namespace {

using namespace velmothtest;
using testsupport::crlf;
using testsupport::lines_of;
using testsupport::run_in;
using testsupport::ScratchDir;

// Two segments. Segment 1 holds the label points 1, 2, 3; segment 2 the label points
// 11, 12, 13 at (0,0,0), (3,4,0), (0,0,12): file distances 5, 12 and 13.
struct SmallJob {
    ScratchDir dir;
    std::vector<std::string> restraints = {
        restraint(1, 11, 20.0, 2.0),
        restraint(12, 2, 22.0, 2.0),  // fixed end second: the ends exchange places
        restraint(3, 13, 18.0, 0.0),  // blank tolerance: 0.01
    };
    std::vector<std::string> sequences = {"GGCC'A%T\\", "second strand"};
    std::vector<std::string> strand = {I(2, 3), range(1, 4, 45, 48), range(11, 14, 35, 38)};
    std::string head = header(2, 1, 1, 0);
    std::vector<std::string> limits;

    void write() const {
        dir.write(segment_name(1), crlf({atom("  P  ", " DG ", 4, 5, 5, 5),
                                         label(1, 1.5, -2.25, 10.0), label(2, -12.0, 3.0, 4.5),
                                         atom("  N1 ", " DG ", 4, 6, 6, 6), label(3, 0, 0, 0)}));
        dir.write(segment_name(2), crlf({label(11, 0, 0, 0), atom("  P  ", " DC ", 14, 1, 1, 1),
                                         label(12, 3, 4, 0), label(13, 0, 0, 12)}));
        std::vector<std::string> d{head};
        for (const auto& r : restraints) d.push_back(r);
        d.push_back("LIMITS");
        for (const auto& l : limits) d.push_back(l);
        d.push_back("SEQUENCES");
        for (const auto& q : sequences) d.push_back(q);
        dir.write("datap.in", lf(d));
        dir.write("strand.in", lf(strand));
    }
};

TEST(VelmothScripts, SmallJobByteForByte) {
    SmallJob job;
    job.write();
    const auto r = run_in(job.dir, "velmoth");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    // Point numbers 11 -> 1, 12 -> 2, 13 -> 3. Restraint values D2 = D^2,
    // UP = (D+T)^2 - D2, LOW = D2 - (D-T)^2: 20/2 gives 400, 84, 76; 22/2 gives 484, 92,
    // 84; 18/0.01 gives 324, 0.3601 and 0.3599, both written 0.360. Generated pairs at
    // their file distances: D2 25, 144, 169 with UP = LOW = 1.
    const std::string r1 = fixed_body(1, 1.5, -2.25, 10.0, 400);
    const std::string r2 = fixed_body(2, -12.0, 3.0, 4.5, 484);
    const std::string r3 = fixed_body(3, 0, 0, 0, 324);
    const std::string g1 = pair_body(1, 2, 25);
    const std::string g2 = pair_body(1, 3, 144);
    const std::string g3 = pair_body(2, 3, 169);
    EXPECT_EQ(job.dir.read("objfun.m"),
              crlf({"function f=objfun(x)", "f = ...", r1 + " + ...", r2 + " + ...", r3 + " + ...",
                    g1 + " + ...", g2 + " + ...", g3 + ";"}));
    EXPECT_EQ(
        job.dir.read("constraint.m"),
        crlf({"function [c,ceq]=constraint(x)", upper(1, r1, 84), lower(2, r1, 76, true),
              upper(3, r2, 92), lower(4, r2, 84, true), upper(5, r3, 0.360),
              lower(6, r3, 0.360, true), upper(7, g1, 1), lower(8, g1, 1, false), upper(9, g2, 1),
              lower(10, g2, 1, false), upper(11, g3, 1), lower(12, g3, 1, false),
              " c=[c1;c2;c3;c4;c5;c6;c7;c8;c9;c10;c11;c12];", "ceq=[];"}));
    EXPECT_EQ(F(0.3601, 8, 3), "   0.360");

    // Sequence lines 1 to 2 x 2: two from "datap.in" (quote, percent sign and backslash
    // doubled), two that it does not hold, blank.
    const std::string blank(100, ' ');
    const std::vector<std::string> sequences = {"GGCC''A%%T\\\\" + std::string(100 - 9, ' '),
                                                A("second strand", 100), blank, blank};
    EXPECT_EQ(job.dir.read("run1.m"),
              crlf(driver_script(3,
                                 {point_line(11, 0, 0, 0, 2), point_line(12, 3, 4, 0, 2),
                                  point_line(13, 0, 0, 12, 2)},
                                 sequences, job.strand, 2, 3)));
}

TEST(VelmothScripts, ExchangedFixedEndGivesTheSameScripts) {
    SmallJob given, exchanged;
    exchanged.restraints[1] = restraint(2, 12, 22.0, 2.0);
    exchanged.restraints[0] = restraint(11, 1, 20.0, 2.0);
    given.write();
    exchanged.write();
    ASSERT_EQ(run_in(given.dir, "velmoth").status, 0);
    ASSERT_EQ(run_in(exchanged.dir, "velmoth").status, 0);
    for (const char* f : {"objfun.m", "constraint.m", "run1.m"}) {
        EXPECT_EQ(given.dir.read(f), exchanged.dir.read(f)) << f;
    }
}

TEST(VelmothScripts, BlankAndZeroToleranceAreTakenAs001) {
    for (const std::string& line : {I(1, 4) + I(11, 4) + F(20.0, 6, 1),  // field missing
                                    restraint(1, 11, 20.0, 0.0)}) {
        SmallJob job;
        job.restraints = {line};
        job.write();
        ASSERT_EQ(run_in(job.dir, "velmoth").status, 0);
        // (20.01)^2 - 400 = 0.4001 and 400 - (19.99)^2 = 0.3999: both 0.400.
        const auto c = lines_of(job.dir.read("constraint.m"));
        const std::string body = fixed_body(1, 1.5, -2.25, 10.0, 400);
        EXPECT_EQ(c[1], upper(1, body, 0.400));
        EXPECT_EQ(c[2], lower(2, body, 0.400, true));
    }
}

// D = 0 between label points of different segments: measured between the points as
// their own segment files give them, here 2 at (-12, 3, 4.5) and 12 at (3, 4, 0):
// D2 = 15^2 + 1^2 + 4.5^2 = 246.25, with the window of the blank tolerance 0.01.
TEST(VelmothScripts, MeasuredDistanceAcrossSegments) {
    SmallJob job;
    job.restraints = {restraint(2, 12, 0.0, 0.0)};
    job.write();
    ASSERT_EQ(run_in(job.dir, "velmoth").status, 0);
    const double d = std::sqrt(246.25);
    const std::string body = fixed_body(1, -12.0, 3.0, 4.5, 246.25);
    const auto c = lines_of(job.dir.read("constraint.m"));
    EXPECT_EQ(c[1], upper(1, body, (d + 0.01) * (d + 0.01) - 246.25));
    EXPECT_EQ(c[2], lower(2, body, 246.25 - (d - 0.01) * (d - 0.01), true));
    EXPECT_EQ(F((d + 0.01) * (d + 0.01) - 246.25, 8, 3), "   0.314");
}

TEST(VelmothScripts, OneRestraint) {
    SmallJob job;
    job.restraints = {restraint(1, 11, 20.0, 2.0)};
    job.write();
    ASSERT_EQ(run_in(job.dir, "velmoth").status, 0);
    const std::string body = fixed_body(1, 1.5, -2.25, 10.0, 400);
    EXPECT_EQ(job.dir.read("objfun.m"), crlf({"function f=objfun(x)", "f = ...", body + ";"}));
    EXPECT_EQ(job.dir.read("constraint.m"),
              crlf({"function [c,ceq]=constraint(x)", upper(1, body, 84), lower(2, body, 76, true),
                    " c=[c1;c2];", "ceq=[];"}));
    const auto run1 = lines_of(job.dir.read("run1.m"));
    EXPECT_EQ(run1[8], "   InitialGuess=[];    for iii=1:" + I(1, 1) +
                           "    InitialGuess=[InitialGuess,-0.5*xxx, 2*yyy, -zzz];     end");
}

// Twelve restraints from the fixed point 1 to one label point in each of the segments
// 2 to 13: twelve optimisation points, constraints 1 to 24.
TEST(VelmothScripts, TwelveRestraintsTwelvePoints) {
    ScratchDir dir;
    dir.write(segment_name(1), crlf({label(1, 1, 2, 3)}));
    std::vector<std::string> d{header(13, 1, 1, 0)};
    std::vector<std::string> strand{I(13, 3), range(1, 1, 41, 41)};
    for (int s = 2; s <= 13; ++s) {
        dir.write(segment_name(s), crlf({label(10 + s, s, 0, 0)}));
        d.push_back(restraint(1, 10 + s, 10.0 + s, 1.0));
        strand.push_back(range(s, s, 40 + s, 40 + s));
    }
    d.push_back("LIMITS");
    d.push_back("SEQUEN");
    dir.write("datap.in", lf(d));
    dir.write("strand.in", lf(strand));
    const auto r = run_in(dir, "velmoth");
    ASSERT_EQ(r.status, 0) << r.err;

    const auto c = lines_of(dir.read("constraint.m"));
    ASSERT_EQ(c.size(), 1u + 24u + 2u + 1u);  // head, 24 lines, vector (2 lines), ceq
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        const double d_ = 10.0 + (i + 1);
        const std::string body = fixed_body(i, 1, 2, 3, d_ * d_);
        EXPECT_EQ(c[2 * i - 1], upper(2 * i - 1, body, (d_ + 1) * (d_ + 1) - d_ * d_));
        EXPECT_EQ(c[2 * i], lower(2 * i, body, d_ * d_ - (d_ - 1) * (d_ - 1), true));
    }
    // Restraint 5: its upper line is c9 in one column, its lower line c10 in two.
    EXPECT_EQ(c[9].substr(0, 5), "c9 = ");
    EXPECT_EQ(c[10].substr(0, 10), "c10 = -1*(");
    std::string first = " c=[c1";
    for (int n = 2; n <= 21; ++n) first += ";c" + std::to_string(n);
    EXPECT_EQ(c[25], first);
    EXPECT_EQ(c[26], " ;c22;c23;c24];");
    const auto run1 = lines_of(dir.read("run1.m"));
    EXPECT_EQ(run1[8], "   InitialGuess=[];    for iii=1:" + I(12, 2) +
                           "    InitialGuess=[InitialGuess,-xxx, yyy, -zzz];     end");
}

// Segment count 3, label lists 5, 6 (segment 2) and 8 (segment 3); limits (12, 30) and
// (31, 52); three restraints from point 3 of the fixed segment.
TEST(VelmothScripts, LimitCouplingAndLimitPairSections) {
    ScratchDir dir;
    dir.write(segment_name(1), crlf({label(3, 1, 1, 1), atom("  P  ", " DG ", 12, 9, 9, 9),
                                     atom("  N1 ", " DG ", 12, 2, -3, 4)}));
    dir.write(segment_name(2),
              crlf({label(5, 0, 0, 0), label(6, 0, 3, 4), atom("  N1 ", " DG ", 30, 0, 0, 5),
                    atom("  N3 ", " DC ", 31, 0, 12, 0)}));
    dir.write(segment_name(3), crlf({label(8, 1, 1, 1), atom("  C5 ", " DT ", 52, 1, 1, 3)}));
    dir.write("datap.in",
              lf({header(3, 1, 1, 1), restraint(3, 5, 20, 2), restraint(3, 6, 20, 2),
                  restraint(3, 8, 20, 2), "LIMITS", limit("  P ", 12, "  N1", 30, 10, 20),
                  limit("  C5", 52, "  N3", 31, 5, 8), "SEQUEN"}));
    dir.write("strand.in",
              lf({I(3, 3), range(1, 2, 47, 48), range(30, 31, 32, 33), range(50, 52, 53, 54)}));
    const auto r = run_in(dir, "velmoth");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto c = lines_of(dir.read("constraint.m"));
    ASSERT_EQ(c.size(), 1u + 24u + 2u + 1u);  // head, 24 lines, vector (2 lines), ceq

    // Points: 5 -> 1, 6 -> 2, 8 -> 3, limit atoms 30 -> 4, 31 -> 5, 52 -> 6.
    // Constraints 1-8: the three restraints and the generated pair (5, 6) at distance 5.
    EXPECT_EQ(c[7], upper(7, pair_body(1, 2, 25), 1));
    // Limit 1 (10..20): MID 15, D2 225, UP 400 - 225, LOW 225 - 100; its fixed end is the
    // N1 atom of residue 12, though the line names P.
    const std::string l1 = fixed_body(4, 2, -3, 4, 225);
    EXPECT_EQ(c[9], upper(9, l1, 175));
    EXPECT_EQ(c[10], lower(10, l1, 125, true));
    // Limit 2 (5..8) between residues 52 and 31: MID 6, D2 36, UP 28, LOW 11.
    const std::string l2 = pair_body(6, 5, 36);
    EXPECT_EQ(c[11], upper(11, l2, 28));
    EXPECT_EQ(c[12], lower(12, l2, 11, false));
    // Couplings 5-30 (5), 5-31 (12), 6-30 (sqrt(9+1) ), 6-31 (sqrt(81+16)) and 8-52 (2):
    // constraints 13 to 22, D2 the squared file distance, UP = LOW = 1.
    const struct {
        int a, b;
        double d2;
    } couplings[] = {{1, 4, 25}, {1, 5, 144}, {2, 4, 10}, {2, 5, 97}, {3, 6, 4}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const std::string body = pair_body(couplings[k].a, couplings[k].b, couplings[k].d2);
        EXPECT_EQ(c[13 + 2 * k], upper(13 + 2 * k, body, 1));
        EXPECT_EQ(c[14 + 2 * k], lower(14 + 2 * k, body, 1, false));
    }
    // The limit pair 30-31: distance 13, constraints 23 and 24.
    EXPECT_EQ(c[23], upper(23, pair_body(4, 5, 169), 1));
    EXPECT_EQ(c[24], lower(24, pair_body(4, 5, 169), 1, false));
    // Only the three restraints and the generated pair are objective terms; the driver places six
    // points.
    EXPECT_EQ(lines_of(dir.read("objfun.m")).size(), 2u + 4u);
    EXPECT_EQ(lines_of(dir.read("run1.m"))[8].substr(0, 35), "   InitialGuess=[];    for iii=1:6 ");
}

// Limits-only mode: the limits and limit pairs are the objective, the limit atoms are
// numbered from 1, and no label point is listed.
TEST(VelmothScripts, LimitsOnlyMode) {
    ScratchDir dir;
    dir.write(segment_name(1), crlf({atom("  N1 ", " DG ", 12, 2, -3, 4)}));
    dir.write(segment_name(2), crlf({atom("  N1 ", " DG ", 30, 0, 0, 5)}));
    dir.write(segment_name(3), crlf({atom("  C5 ", " DT ", 52, 1, 1, 3)}));
    dir.write("datap.in", lf({header(3, 0, 0, 1), "LIMITS", limit("  N1", 12, "  N1", 30, 10, 20),
                              limit("  C5", 52, "  N1", 30, 5, 6), "SEQUEN"}));
    dir.write("strand.in", lf({I(0, 3)}));
    const auto r = run_in(dir, "velmoth");
    ASSERT_EQ(r.status, 0) << r.err;
    // 30 -> 1, 52 -> 2. Limit 2 (5..6): MID 5, D2 25, UP 11, LOW 0.
    const std::string l1 = fixed_body(1, 2, -3, 4, 225);
    const std::string l2 = pair_body(2, 1, 25);
    EXPECT_EQ(dir.read("objfun.m"),
              crlf({"function f=objfun(x)", "f = ...", l1 + " + ...", l2 + ";"}));
    EXPECT_EQ(dir.read("constraint.m"),
              crlf({"function [c,ceq]=constraint(x)", upper(1, l1, 175), lower(2, l1, 125, true),
                    upper(3, l2, 11), lower(4, l2, 0, false), " c=[c1;c2;c3;c4];", "ceq=[];"}));
    const auto run1 = lines_of(dir.read("run1.m"));
    EXPECT_EQ(run1[35], "fprintf(fID,'SOLUTIONS\\n');");  // no point line before it
    EXPECT_EQ(run1[run1.size() - 2], printed(I(3, 5) + I(0, 5) + I(0, 5)));
}

// ---- error runs -------------------------------------------------------------------

struct ErrorCase {
    const char* what;
    void (*change)(SmallJob&);
    int status;
    std::string message;  // after "severe (N): "; "%" stands for the folder
};

std::string expand(const std::string& m, const ScratchDir& dir) {
    std::string s = m;
    const auto at = s.find('%');
    if (at != std::string::npos) s.replace(at, 1, dir.path());
    return s;
}

TEST(VelmothScripts, ErrorRuns) {
    const std::string bounds = "Program Exception - array bounds exceeded";
    const std::vector<ErrorCase> cases = {
        {"missing datap.in", [](SmallJob& j) { std::remove(j.dir.file("datap.in").c_str()); }, 29,
         "file not found, unit 14, file %/datap.in"},
        {"missing segment file",
         [](SmallJob& j) { std::remove(j.dir.file("points002-in.pdb").c_str()); }, 29,
         "file not found, unit 12, file %/points002-in.pdb"},
        {"missing strand.in", [](SmallJob& j) { std::remove(j.dir.file("strand.in").c_str()); }, 29,
         "file not found, unit 11, file %/strand.in"},
        {"existing constraint.m", [](SmallJob& j) { j.dir.write("constraint.m", "mine\n"); }, 10,
         "cannot overwrite existing file, unit 16, file %/constraint.m"},
        {"existing objfun.m", [](SmallJob& j) { j.dir.write("objfun.m", "mine\n"); }, 10,
         "cannot overwrite existing file, unit 15, file %/objfun.m"},
        {"existing run1.m", [](SmallJob& j) { j.dir.write("run1.m", "mine\n"); }, 10,
         "cannot overwrite existing file, unit 17, file %/run1.m"},
        {"letter in a restraint field",
         [](SmallJob& j) {
             j.restraints[0] = "   1  1x  20.0 2.000";
             j.write();
         },
         64, "input conversion error, unit 14, file %/datap.in"},
        {"letter in a coordinate",
         [](SmallJob& j) {
             j.dir.write("points002-in.pdb",
                         label(11, 0, 0, 0) + "\n" +
                             atom("  P  ", " DC ", 14, 1, 1, 1).replace(33, 1, "x") + "\n");
         },
         64, "input conversion error, unit 12, file %/points002-in.pdb"},
        {"letter in strand.in",
         [](SmallJob& j) { j.dir.write("strand.in", "  2\n     1    x4\n"); }, 64,
         "input conversion error, unit 11, file %/strand.in"},
        {"D2 beyond F8.3",  // D = 100: 10000.000
         [](SmallJob& j) {
             j.restraints = {restraint(1, 11, 100.0, 2.0)};
             j.write();
         },
         161, bounds},
        {"no restraint",
         [](SmallJob& j) {
             j.restraints = {};
             j.write();
         },
         161, bounds},
        {"restraint between two fixed points only",
         [](SmallJob& j) {
             j.restraints = {restraint(1, 2, 10.0, 1.0)};
             j.write();
         },
         161, bounds},  // left out of the scripts, which then hold nothing
        {"no initial-guess line (pair flag 0)",
         [](SmallJob& j) {
             j.head = header(2, 1, 0, 0);
             j.write();
         },
         161, bounds},
        {"restraint end in no segment",
         [](SmallJob& j) {
             j.restraints.push_back(restraint(1, 44, 10.0, 1.0));
             j.write();
         },
         161, bounds},
        {"point index above 100",
         [](SmallJob& j) {
             j.restraints.push_back(restraint(1, 101, 10.0, 1.0));
             j.write();
             j.dir.write(segment_name(2), crlf({label(11, 0, 0, 0), label(12, 3, 4, 0),
                                                label(13, 0, 0, 12), label(101, 1, 1, 1)}));
         },
         161, bounds},
        {"fixed limit end without an N1 atom",
         [](SmallJob& j) {
             j.head = header(2, 1, 1, 1);
             j.limits = {limit("  N1", 1, "  P ", 14, 10, 20)};  // residue 1: a label point only
             j.write();
         },
         161, bounds},
        {"limit atom not in its segment file under its name",
         [](SmallJob& j) {
             j.head = header(2, 1, 1, 1);
             j.limits = {limit("  N1", 4, "  N1", 14, 10, 20)};  // residue 14 holds P only
             j.write();
         },
         161, bounds},
        {"limit end in no segment",
         [](SmallJob& j) {
             j.head = header(2, 1, 1, 1);
             j.limits = {limit("  N1", 4, "  P ", 99, 10, 20)};
             j.write();
         },
         161, bounds},
        {"letter in a limit field",
         [](SmallJob& j) {
             j.head = header(2, 1, 1, 1);
             j.limits = {limit("  N1", 4, "  P ", 14, 10, 20).replace(29, 1, "x")};
             j.write();
         },
         64, "input conversion error, unit 14, file %/datap.in"},
        {"fixed end without its label point in segment 1",
         [](SmallJob& j) {
             j.restraints.push_back(restraint(4, 11, 10.0, 1.0));  // residue 4: a nucleotide
             j.write();
         },
         161, bounds},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        SmallJob job;
        job.write();
        c.change(job);
        const auto before = job.dir.files();
        std::vector<std::string> contents;
        for (const auto& f : before) contents.push_back(job.dir.read(f));
        const auto r = run_in(job.dir, "velmoth");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "severe (" + std::to_string(c.status) +
                             "): " + expand(c.message, job.dir) + "\n");
        EXPECT_EQ(r.out, "");
        // Nothing created, nothing touched.
        EXPECT_EQ(job.dir.files(), before);
        for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(job.dir.read(before[k]), contents[k]);
    }
}

// The restraint section writes constraint numbers in at most two columns: 49 restraints
// end at c98, 50 would need c100.
TEST(VelmothScripts, HundredthConstraintOfTheRestraintSection) {
    for (int given : {46, 47}) {  // and the three generated pairs of 11, 12, 13
        SCOPED_TRACE(given);
        SmallJob job;
        job.restraints.clear();
        for (int k = 0; k < given; ++k)
            job.restraints.push_back(restraint(1 + k % 3, 11 + k % 3, 20.0, 2.0));
        job.write();
        const auto r = run_in(job.dir, "velmoth");
        if (given == 46) {
            ASSERT_EQ(r.status, 0) << r.err;
            const auto c = lines_of(job.dir.read("constraint.m"));
            EXPECT_EQ(c[98].substr(0, 4), "c98=");
        } else {
            EXPECT_EQ(r.status, 161);
            EXPECT_FALSE(job.dir.exists("constraint.m"));
        }
    }
}

// Point numbers: three label points of segment 2, then limit atoms two to a segment
// (segments 3 on), each limited against the N1 atom of residue 1 of segment 1. Point 34
// has the indices 100 to 102, which do not fit the two columns of the scripts.
TEST(VelmothScripts, PointNumberThirtyFour) {
    for (int points : {33, 34}) {
        SCOPED_TRACE(points);
        SmallJob job;
        job.head = header(20, 1, 1, 1);
        job.restraints = {restraint(1, 11, 20.0, 2.0), restraint(2, 12, 20.0, 2.0),
                          restraint(3, 13, 20.0, 2.0)};
        job.write();
        job.dir.write(segment_name(1),
                      crlf({label(1, 1, 0, 0), label(2, 0, 1, 0), label(3, 0, 0, 1),
                            atom("  N1 ", " DG ", 1, 2, 2, 2)}));
        std::vector<std::string> d{job.head};
        for (const auto& r : job.restraints) d.push_back(r);
        d.push_back("LIMITS");
        for (int k = 0; k < points - 3; ++k) {
            const int res = 200 + k;
            d.push_back(limit("  N1", 1, "  N1", res, 10, 20));
        }
        d.push_back("SEQUEN");
        job.dir.write("datap.in", lf(d));
        for (int s = 3; s <= 20; ++s) {
            std::vector<std::string> seg;
            for (int k = 2 * (s - 3); k < 2 * (s - 2) && k < points - 3; ++k) {
                seg.push_back(atom("  N1 ", " DG ", 200 + k, k, 1, 1));
            }
            job.dir.write(segment_name(s), crlf(seg));
        }
        const auto r = run_in(job.dir, "velmoth");
        if (points == 33) {
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_NE(job.dir.read("constraint.m").find("x(99)"), std::string::npos);
        } else {
            EXPECT_EQ(r.status, 161);
            EXPECT_EQ(r.err, "severe (161): Program Exception - array bounds exceeded\n");
            EXPECT_FALSE(job.dir.exists("constraint.m"));
            EXPECT_FALSE(job.dir.exists("objfun.m"));
            EXPECT_FALSE(job.dir.exists("run1.m"));
        }
    }
}

}  // namespace
