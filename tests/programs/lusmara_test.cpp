// lusmara cuts "stand.pdb" into one segment file per range line of "strand.in".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atom_line_fixture.h"
#include "support/test_support.h"

using testsupport::crlf;
using testsupport::run_in;
using testsupport::ScratchDir;

namespace {

using programtest::atom_text;
using programtest::AtomLine;
// A small template duplex: residues 1-24 on the first strand and 25-48 on the
// second, two atoms each, a TER line between the strands (residue field blank), a
// blank line, a label point with an index of its own and a line of residue 0.
std::vector<AtomLine> template_entries() {
    std::vector<AtomLine> t;
    for (int m = 1; m <= 48; ++m) {
        const char* res = m <= 24 ? "  DG" : "  DC";
        t.push_back({"ATOM", "  P  ", res, m, 1.0 * m, -0.5 * m, 2.0});
        t.push_back({"ATOM", "  C1'", res, m, 1.0 * m + 0.25, 3.0, -0.125 * m});
        if (m == 24) t.push_back({"TER ", "     ", "    ", 0, 0, 0, 0});
    }
    t.push_back({"    ", "     ", "    ", 0, 0, 0, 0});
    t.push_back({"ATOM", "  N  ", " NOX", 60, 9.0, 9.0, 9.0});
    t.push_back({"HETA", "  O  ", " HOH", 0, 5.0, 5.0, 5.0});
    return t;
}

std::string stand_pdb(const std::vector<AtomLine>& t) {
    std::string s;
    for (const AtomLine& e : t) {
        if (e.rec == "TER ")
            s += "TER\n";
        else if (e.rec == "    ")
            s += "\n";
        else
            s += atom_text(e, e.num) + "   1.00  0.00\n";  // columns after 54 are dropped
    }
    return s;
}

// The segment file of range line P1 P2 P3 P4: template residues m = 1..L1 as
// P1 + m - 1, and m = 49 - L2..48 as P3 + m - (49 - L2), in template line order.
std::vector<std::string> expected_segment(const std::vector<AtomLine>& t, int P1, int P2, int P3,
                                          int P4) {
    const int L1 = P2 - P1 + 1, L2 = P4 - P3 + 1;
    std::vector<std::string> out;
    for (const AtomLine& e : t) {
        const int m = e.num;
        if (m >= 1 && m <= L1) out.push_back(atom_text(e, P1 + m - 1));
        if (m >= 1 && m >= 49 - L2 && m <= 48) out.push_back(atom_text(e, P3 + m - (49 - L2)));
    }
    return out;
}

std::vector<int> residue_numbers(const std::string& file) {
    std::vector<int> out;
    for (const std::string& l : testsupport::lines_of(file))
        out.push_back(std::stoi(l.substr(22, 4)));
    return out;
}

std::vector<int> run_of(int first, int last, int repeat = 2) {
    std::vector<int> v;
    for (int n = first; n <= last; ++n)
        for (int k = 0; k < repeat; ++k) v.push_back(n);
    return v;
}

std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Lusmara, EverySegmentFileLineByLine) {
    ScratchDir dir;
    const auto t = template_entries();
    dir.write("stand.pdb", stand_pdb(t));
    struct Range {
        int P1, P2, P3, P4;
    };
    const std::vector<Range> ranges = {
        {1, 12, 37, 48},       // template residues kept as they are
        {101, 110, 201, 210},  // 1-10 as 101-110, 39-48 as 201-210
        {5, 4, 301, 303},      // no first-strand part: 46-48 as 301-303
        {401, 403, 10, 9},     // no second-strand part: 1-3 as 401-403
        {1, 30, 1, 30},        // 19-30 twice, as 19-30 and as 1-12
    };
    std::string strand = "  5\r\n";  // CR LF line ends read like LF
    char buf[64];
    for (const Range& r : ranges) {
        std::snprintf(buf, sizeof buf, "%6d%6d%6d%6d\r\n", r.P1, r.P2, r.P3, r.P4);
        strand += buf;
    }
    dir.write("strand.in", strand);

    const auto run = run_in(dir, "lusmara");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    for (size_t i = 0; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        char name[48];
        std::snprintf(name, sizeof name, "points%03zu-in.pdb", i + 1);
        ASSERT_TRUE(dir.exists(name)) << name;
        EXPECT_EQ(dir.read(name), crlf(expected_segment(t, r.P1, r.P2, r.P3, r.P4))) << name;
    }
    EXPECT_FALSE(dir.exists("points006-in.pdb"));

    // The edge cases spelled out on the residue numbers.
    EXPECT_EQ(residue_numbers(dir.read("points001-in.pdb")), joined(run_of(1, 12), run_of(37, 48)));
    EXPECT_EQ(residue_numbers(dir.read("points002-in.pdb")),
              joined(run_of(101, 110), run_of(201, 210)));
    EXPECT_EQ(residue_numbers(dir.read("points003-in.pdb")), run_of(301, 303));
    EXPECT_EQ(residue_numbers(dir.read("points004-in.pdb")), run_of(401, 403));
    // Template residue m of 19..30 is written twice in a row: m, then m - 18; the
    // rest of the second-strand part, 31..48, becomes 13..30.
    std::vector<int> both = run_of(1, 18);
    for (int m = 19; m <= 30; ++m)
        for (int k = 0; k < 2; ++k) both.insert(both.end(), {m, m - 18});
    both = joined(both, run_of(13, 30));
    EXPECT_EQ(residue_numbers(dir.read("points005-in.pdb")), both);
    // Record names, atom names, residue names and coordinates stay; blank, TER,
    // residue-0 lines and the label point of the template are never written.
    const auto seg2 = testsupport::lines_of(dir.read("points002-in.pdb"));
    EXPECT_EQ(seg2.front(), std::string("ATOM") + "       " + "  P  " + "  DG" + "  " + " 101" +
                                "    " + "   1.000" + "  -0.500" + "   2.000");
    for (const std::string& l : seg2) {
        EXPECT_EQ(l.size(), 54u);
        EXPECT_EQ(l.substr(0, 4), "ATOM");
    }
}

TEST(Lusmara, LongSecondStrandPartStillSkipsLinesWithoutResidue) {
    // L2 = 50 reaches below template residue 1: residue-0 lines stay out.
    ScratchDir dir;
    const auto t = template_entries();
    dir.write("stand.pdb", stand_pdb(t));
    dir.write("strand.in", "  1\n     1     0   101   150\n");
    const auto run = run_in(dir, "lusmara");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto nums = residue_numbers(dir.read("points001-in.pdb"));
    // Template residue m becomes P3 + m - (49 - L2) = 101 + m + 1.
    EXPECT_EQ(nums, run_of(103, 150));
}

// An existing segment file stops the cut before any segment file is written, so
// the rerun after its removal is not blocked by files of this run.
TEST(Lusmara, ExistingSegmentFileStopsTheCutBeforeAnyIsWritten) {
    ScratchDir dir;
    const auto t = template_entries();
    dir.write("stand.pdb", stand_pdb(t));
    dir.write(
        "strand.in",
        "  3\n     1    12    37    48\n     1     2     3     4\n     1     2     3     4\n");
    dir.write("points002-in.pdb", "keep me\n");
    const auto run = run_in(dir, "lusmara");
    EXPECT_EQ(run.status, 10);
    EXPECT_EQ(run.err, "severe (10): cannot overwrite existing file, unit 12, file " +
                           dir.file("points002-in.pdb") + "\n");
    EXPECT_FALSE(dir.exists("points001-in.pdb"));
    EXPECT_EQ(dir.read("points002-in.pdb"), "keep me\n");
    EXPECT_FALSE(dir.exists("points003-in.pdb"));
}

}  // namespace
