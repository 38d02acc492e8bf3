// pentrow rebuilds the segment files from the result file and the arm files.
#include <gtest/gtest.h>

#include <algorithm>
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
// Label point line ("ATOM         N   NOX",I6,4X,3F8.3).
std::string label_text(int index, double x, double y, double z) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "ATOM         N   NOX%6d%4s%8.3f%8.3f%8.3f", index, "", x, y, z);
    return buf;
}

// Point line (I10,3F10.3,I10).
std::string point_line(int index, double x, double y, double z, int segment) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%10d%10.3f%10.3f%10.3f%10d", index, x, y, z, segment);
    return buf;
}

struct Point {
    int index;
    double x, y, z;
    int segment;
};

// Point lines of segments 2 and 3 only, as the driver script writes them.
const std::vector<Point> kPoints = {{11, 1.5, -2.25, 10.0, 2},
                                    {12, 0.0, 3.0, -4.5, 2},
                                    {21, 7.0, 8.0, 9.0, 3},
                                    {13, -1.0, -1.0, -1.0, 2},
                                    {22, 0.25, 0.5, 0.75, 3}};

struct Range {
    int P1, P2, P3, P4;
};
// Segment 3 has no first-strand part (P2 < P1 - 1, a count below 0).
const std::vector<Range> kRanges = {{1, 3, 10, 12}, {4, 5, 8, 9}, {10, 7, 20, 21}};

std::string result_text(const char* eol, bool with_ranges = true) {
    std::vector<std::string> l;
    for (const Point& p : kPoints) l.push_back(point_line(p.index, p.x, p.y, p.z, p.segment));
    l.push_back("SOLUTIONS");
    l.push_back("   1.0000000000    2.0000000000 ");
    l.push_back("SEQUENCES");
    for (int i = 0; i < 6; ++i) l.push_back("GATTACA" + std::string(93, ' '));
    if (with_ranges) {
        l.push_back("RANGES");
        l.push_back("  3");
        char buf[64];
        for (const Range& r : kRanges) {
            std::snprintf(buf, sizeof buf, "%6d%6d%6d%6d", r.P1, r.P2, r.P3, r.P4);
            l.push_back(buf);
        }
    }
    l.push_back("INFORMATION");
    l.push_back("    3    5    0");
    std::string s;
    for (const auto& x : l) s += x + eol;
    return s;
}

// Arm file of segment i: local residues 1..L1 + L2 and one beyond, plus a blank
// line and a residue-0 line that are passed over.
std::vector<AtomLine> arm_atoms(int i) {
    const Range& r = kRanges[static_cast<size_t>(i - 1)];
    const int L1 = std::max(0, r.P2 - r.P1 + 1), L2 = std::max(0, r.P4 - r.P3 + 1);
    std::vector<AtomLine> a;
    for (int k = 1; k <= L1 + L2 + 1; ++k) {
        a.push_back({"ATOM", "  P  ", "  DG", k, 1.0 * i, 0.5 * k, -0.25 * k});
        a.push_back({"HETA", "  C1'", "  DG", k, -1.0 * i, 1.5, 2.0 * k});
    }
    a.push_back({"ATOM", "  O  ", " HOH", 0, 1, 2, 3});
    return a;
}

std::string arm_text(const std::vector<AtomLine>& atoms, const char* eol) {
    std::string s;
    for (size_t n = 0; n < atoms.size(); ++n) {
        s += atom_text(atoms[n], atoms[n].num) + eol;
        if (n == 1) s += eol;  // a blank line
    }
    return s;
}

// Local residue k: P1 + k - 1 up to L1, P3 + (k - L1) - 1 up to L1 + L2, else 0.
int global_number(const Range& r, int k) {
    const int L1 = std::max(0, r.P2 - r.P1 + 1), L2 = std::max(0, r.P4 - r.P3 + 1);
    if (k <= L1) return r.P1 + k - 1;
    if (k <= L1 + L2) return r.P3 + (k - L1) - 1;
    return 0;
}

std::vector<std::string> expected_segment(int i) {
    std::vector<std::string> out;
    for (const Point& p : kPoints)
        if (p.segment == i) out.push_back(label_text(p.index, p.x, p.y, p.z));
    for (const AtomLine& a : arm_atoms(i))
        if (a.num != 0)
            out.push_back(atom_text(a, global_number(kRanges[static_cast<size_t>(i - 1)], a.num)));
    return out;
}

void write_job(const ScratchDir& dir, const char* eol) {
    dir.write("matlab.res", result_text(eol));
    for (int i = 1; i <= 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "arm%02d.pdb", i);
        dir.write(name, arm_text(arm_atoms(i), eol));
    }
}

TEST(Pentrow, LabelPointsThenRenumberedArmAtoms) {
    ScratchDir dir;
    write_job(dir, "\n");
    const auto run = run_in(dir, "pentrow");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    for (int i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "points%03d-in.pdb", i);
        EXPECT_EQ(dir.read(name), crlf(expected_segment(i))) << name;
    }
    EXPECT_FALSE(dir.exists("points004-in.pdb"));
    // Spelled out: segment 1 has no label point; its local residue 4 (L1 + 1) is P3 = 10,
    // residue 7 (L1 + L2 + 1) becomes 0; segment 2 starts with points 11, 12, 13.
    const auto seg1 = testsupport::lines_of(dir.read("points001-in.pdb"));
    ASSERT_EQ(seg1.size(), 14u);
    EXPECT_EQ(seg1[0].substr(0, 4) + seg1[0].substr(22, 4), "ATOM   1");
    EXPECT_EQ(seg1[6].substr(22, 4), "  10");
    EXPECT_EQ(seg1[12].substr(22, 4), "   0");
    const auto seg2 = testsupport::lines_of(dir.read("points002-in.pdb"));
    EXPECT_EQ(seg2[0], std::string("ATOM         N   NOX") + "    11" + "    " + "   1.500" +
                           "  -2.250" + "  10.000");
    EXPECT_EQ(seg2[2].substr(20, 6), "    13");
    // Segment 3 without a first-strand part: local 1 and 2 are 20 and 21.
    const auto seg3 = testsupport::lines_of(dir.read("points003-in.pdb"));
    EXPECT_EQ(seg3[2].substr(22, 4), "  20");
    EXPECT_EQ(seg3[4].substr(22, 4), "  21");
}

TEST(Pentrow, LfAndCrLfResultFilesReadAlike) {
    ScratchDir lf, crlf_dir;
    write_job(lf, "\n");
    write_job(crlf_dir, "\r\n");
    ASSERT_EQ(run_in(lf, "pentrow").status, 0);
    ASSERT_EQ(run_in(crlf_dir, "pentrow").status, 0);
    for (const char* f : {"points001-in.pdb", "points002-in.pdb", "points003-in.pdb"})
        EXPECT_EQ(lf.read(f), crlf_dir.read(f)) << f;
}

// Without a "SOLUTIONS" line no line is a point line, and the count line is still
// the line after the "RANGES" line: every segment file holds its arm atoms,
// renumbered by its own range line, and no label point.
TEST(Pentrow, WithoutSolutionsLineNoLabelPointsAndTheRangesStillRead) {
    ScratchDir dir;
    write_job(dir, "\n");
    std::string text = result_text("\n");
    const std::string key = "SOLUTIONS\n";
    text.erase(text.find(key), key.size());
    dir.write("matlab.res", text);
    ASSERT_EQ(run_in(dir, "pentrow").status, 0);
    for (int i = 1; i <= 3; ++i) {
        std::vector<std::string> want;
        for (const AtomLine& a : arm_atoms(i))
            if (a.num != 0)
                want.push_back(
                    atom_text(a, global_number(kRanges[static_cast<size_t>(i - 1)], a.num)));
        char name[20];
        std::snprintf(name, sizeof name, "points%03d-in.pdb", i);
        EXPECT_EQ(dir.read(name), crlf(want)) << name;
    }
}

TEST(Pentrow, WithoutRangesSectionTheResultFileEndsTooSoon) {
    ScratchDir dir;
    write_job(dir, "\n");
    dir.write("matlab.res", result_text("\n", false));
    const auto run = run_in(dir, "pentrow");
    EXPECT_EQ(run.status, 24);
    EXPECT_EQ(run.err, "severe (24): end-of-file during read, unit 18, file " +
                           dir.file("matlab.res") + "\n");
    EXPECT_FALSE(dir.exists("points001-in.pdb"));
}

}  // namespace
