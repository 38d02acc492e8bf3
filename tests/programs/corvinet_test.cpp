// corvinet on hand-made result files: rigid placement of the moving segments on
// their solved guide points, the intermediate files, the frame files and "rms.out".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/test_support.h"

using testsupport::crlf;
using testsupport::lines_of;
using testsupport::run_in;
using testsupport::ScratchDir;

namespace {

struct Pt {
    double x, y, z;
};

struct Atom {
    std::string rec, atom, res;
    int num;
    Pt p;
    bool blank = false;  // a blank line: an atom at the origin with residue 0
};

// Atom line layout (A4,7X,A5,A4,2X,I4,4X,3F8.3).
std::string atom_text(const Atom& a, const Pt& p) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%-4.4s%7s%-5.5s%-4.4s%2s%4d%4s%8.3f%8.3f%8.3f", a.rec.c_str(),
                  "", a.atom.c_str(), a.res.c_str(), "", a.num, "", p.x, p.y, p.z);
    return buf;
}

Atom label(int index, Pt p) {
    return {"ATOM", "  N  ", " NOX", index, p};
}
Atom blank_line() {
    return {"    ", "     ", "    ", 0, {0, 0, 0}, true};
}

std::string segment_file(const std::vector<Atom>& atoms, const char* eol = "\n") {
    std::string s;
    for (const Atom& a : atoms) s += (a.blank ? std::string() : atom_text(a, a.p)) + eol;
    return s;
}

// Point line (I10,3F10.3,I10).
std::string point_line(int index, const Pt& p, int segment) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%10d%10.3f%10.3f%10.3f%10d", index, p.x, p.y, p.z, segment);
    return buf;
}

// A solution row as the driver script writes it: '%16.10f ' per value.
std::string row_text(const std::vector<Pt>& points) {
    std::string s;
    char buf[40];
    for (const Pt& p : points)
        for (double v : {p.x, p.y, p.z}) {
            std::snprintf(buf, sizeof buf, "%16.10f ", v);
            s += buf;
        }
    return s;
}

struct ResultFile {
    std::vector<std::string> points;  // point lines
    std::vector<std::string> rows;
    int nseg = 0, nmove = 0, flag = 0;
    std::string text(const char* eol = "\n") const {
        std::vector<std::string> l = points;
        l.push_back("SOLUTIONS");
        l.insert(l.end(), rows.begin(), rows.end());
        l.push_back("SEQUENCES");
        for (int i = 0; i < 2 * nseg; ++i) l.push_back(std::string(100, ' '));
        l.push_back("RANGES");
        l.push_back("  1");
        l.push_back("     1    10    39    48");
        l.push_back("INFORMATION");
        char buf[32];
        std::snprintf(buf, sizeof buf, "%5d%5d%5d", nseg, nmove, flag);
        l.push_back(buf);
        std::string s;
        for (const auto& x : l) s += x + eol;
        return s;
    }
};

using Move = std::function<Pt(const Pt&)>;

Pt shifted(const Pt& p, const Pt& t) {
    return {p.x + t.x, p.y + t.y, p.z + t.z};
}

// Coordinates of columns 31-54 of an atom line.
Pt coords_of(const std::string& line) {
    return {std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)),
            std::stod(line.substr(46, 8))};
}

void expect_placed(const std::vector<std::string>& frame, size_t& n, const std::vector<Atom>& seg,
                   const Move& move, const std::string& what) {
    for (const Atom& a : seg) {
        ASSERT_LT(n, frame.size()) << what;
        const std::string& l = frame[n++];
        ASSERT_EQ(l.size(), 54u) << what;
        // Everything but the coordinates as in the segment file.
        EXPECT_EQ(l.substr(0, 30), atom_text(a, a.p).substr(0, 30)) << what;
        const Pt want = move(a.p);
        const Pt got = coords_of(l);
        EXPECT_NEAR(got.x, want.x, 0.002) << what << ": " << l;
        EXPECT_NEAR(got.y, want.y, 0.002) << what << ": " << l;
        EXPECT_NEAR(got.z, want.z, 0.002) << what << ": " << l;
    }
}

// Segment 1, fixed; segment 2 guided by points 11, 12, 13; segment 3 by 21, 22, 23.
const std::vector<Atom> kSeg1 = {
    {"ATOM", "  P  ", "  DG", 1, {0, 0, 0}},
    {"ATOM", "  C1'", "  DG", 1, {1.5, 0.5, -0.25}},
    {"HETA", "  O  ", " HOH", 2, {0, 12.5, 2}},
};
const std::vector<Atom> kSeg2 = {
    {"ATOM", "  P  ", "  DC", 5, {11, 1, 1}},
    label(11, {10, 0, 0}),
    {"ATOM", "  O1P", "  DC", 5, {13.5, -2.25, 0.75}},
    label(12, {10, 4, 0}),
    blank_line(),
    label(13, {12, 2, 3}),
};
const std::vector<Atom> kSeg3 = {
    label(21, {20, 0, 0}),
    label(22, {20, 5, 1}),
    label(23, {23, 1, -2}),
    {"ATOM", "  N1 ", "  DA", 9, {21, 2, 2}},
};

// Solution 1: pure translations. Solution 2: a quarter turn of segment 2 about z
// (x, y, z) -> (-y, x, z) then a shift by (1, 1, 1); of segment 3 about x,
// (x, y, z) -> (x, -z, y).
const Move kMove2[2] = {[](const Pt& p) {
                            return shifted(p, {5, -3, 2});
                        },
                        [](const Pt& p) {
                            return Pt{-p.y + 1, p.x + 1, p.z + 1};
                        }};
const Move kMove3[2] = {[](const Pt& p) {
                            return shifted(p, {-1.5, 2.25, 0.5});
                        },
                        [](const Pt& p) {
                            return Pt{p.x, -p.z, p.y};
                        }};

ResultFile three_segment_result() {
    ResultFile r;
    const Pt g2[3] = {{10, 0, 0}, {10, 4, 0}, {12, 2, 3}};
    const Pt g3[3] = {{20, 0, 0}, {20, 5, 1}, {23, 1, -2}};
    for (int k = 0; k < 3; ++k) r.points.push_back(point_line(11 + k, g2[k], 2));
    for (int k = 0; k < 3; ++k) r.points.push_back(point_line(21 + k, g3[k], 3));
    for (int s = 0; s < 2; ++s) {
        std::vector<Pt> q;
        for (const Pt& p : g2) q.push_back(kMove2[s](p));
        for (const Pt& p : g3) q.push_back(kMove3[s](p));
        r.rows.push_back(row_text(q));
    }
    r.nseg = 3;
    r.nmove = 6;
    return r;
}

void write_job(const ScratchDir& dir, const char* eol) {
    dir.write("matlab.res", three_segment_result().text(eol));
    dir.write("points001-in.pdb", segment_file(kSeg1, eol));
    dir.write("points002-in.pdb", segment_file(kSeg2, eol));
    dir.write("points003-in.pdb", segment_file(kSeg3, eol));
}

// Score line ('ref',I6,F8.3,I8,I8).
std::string score(int s, int clashes, int violated) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "ref%6d%8.3f%8d%8d", s, 0.0, clashes, violated);
    return buf;
}

TEST(Corvinet, TranslationAndQuarterTurnOfTheGuidePoints) {
    ScratchDir dir;
    write_job(dir, "\n");
    const auto run = run_in(dir, "corvinet");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    for (int s = 0; s < 2; ++s) {
        const std::string name = s == 0 ? "frame_001.pdb" : "frame_002.pdb";
        ASSERT_TRUE(dir.exists(name));
        const auto frame = lines_of(dir.read(name));
        ASSERT_EQ(frame.size(), kSeg1.size() + kSeg2.size() + kSeg3.size());
        size_t n = 0;
        // Segment 1 as read, in the atom line layout.
        for (const Atom& a : kSeg1) EXPECT_EQ(frame[n++], atom_text(a, a.p));
        expect_placed(frame, n, kSeg2, kMove2[s], name + " segment 2");
        expect_placed(frame, n, kSeg3, kMove3[s], name + " segment 3");
    }
    EXPECT_FALSE(dir.exists("frame_003.pdb"));
    // In solution 2 the P of segment 2 lands 0.5 from the water of segment 1.
    EXPECT_EQ(dir.read("rms.out"), crlf({score(1, 0, 0), score(2, 1, 0)}));
}

TEST(Corvinet, IntermediateFilesHoldThePointLinesAndTheWholeRows) {
    ScratchDir dir;
    write_job(dir, "\n");
    ASSERT_EQ(run_in(dir, "corvinet").status, 0);
    // "mm.txt": (I5,13X,F8.3,9X,F8.3,9X,F8.3,9X,I4).
    std::vector<std::string> mm;
    char buf[128];
    const Pt pts[6] = {{10, 0, 0}, {10, 4, 0}, {12, 2, 3}, {20, 0, 0}, {20, 5, 1}, {23, 1, -2}};
    const int index[6] = {11, 12, 13, 21, 22, 23};
    for (int k = 0; k < 6; ++k) {
        std::snprintf(buf, sizeof buf, "%5d%13s%8.3f%9s%8.3f%9s%8.3f%9s%4d", index[k], "", pts[k].x,
                      "", pts[k].y, "", pts[k].z, "", k < 3 ? 2 : 3);
        mm.push_back(buf);
    }
    EXPECT_EQ(dir.read("mm.txt"), crlf(mm));
    // "mm1.txt": every row, padded to 1000 columns.
    std::vector<std::string> rows = three_segment_result().rows;
    for (auto& r : rows) r.resize(1000, ' ');
    EXPECT_EQ(dir.read("mm1.txt"), crlf(rows));
}

TEST(Corvinet, LfAndCrLfResultFilesReadAlike) {
    ScratchDir lf, crlf_dir;
    write_job(lf, "\n");
    write_job(crlf_dir, "\r\n");
    ASSERT_EQ(run_in(lf, "corvinet").status, 0);
    ASSERT_EQ(run_in(crlf_dir, "corvinet").status, 0);
    for (const char* f : {"frame_001.pdb", "frame_002.pdb", "rms.out", "mm.txt", "mm1.txt"})
        EXPECT_EQ(lf.read(f), crlf_dir.read(f)) << f;
}

// A moving segment with many label points before the last segment's guide points:
// the guide points of segment 3 are moving points n-2, n-1 and n.
void long_row_case(int moving_points) {
    ScratchDir dir;
    std::vector<Atom> seg2;
    ResultFile r;
    std::vector<Pt> row;
    const int in_seg2 = moving_points - 3;
    for (int k = 1; k <= in_seg2; ++k) {
        const Pt p = {10.0 + k, 0.5 * k, k % 3 == 0 ? 1.0 : 0.0};
        seg2.push_back(label(100 + k, p));
        r.points.push_back(point_line(100 + k, p, 2));
        row.push_back(p);  // segment 2 stays in place
    }
    const Pt g3[3] = {{20, 0, 0}, {20, 5, 1}, {23, 1, -2}};
    const Move move = [](const Pt& p) { return shifted(p, {-7.25, 3.5, 11.75}); };
    for (int k = 0; k < 3; ++k) {
        r.points.push_back(point_line(21 + k, g3[k], 3));
        row.push_back(move(g3[k]));
    }
    r.rows.push_back(row_text(row));
    r.nseg = 3;
    r.nmove = moving_points;
    dir.write("matlab.res", r.text());
    dir.write("points001-in.pdb", segment_file(kSeg1));
    dir.write("points002-in.pdb", segment_file(seg2));
    dir.write("points003-in.pdb", segment_file(kSeg3));
    const auto run = run_in(dir, "corvinet");
    ASSERT_EQ(run.status, 0) << run.err;
    // The copy holds the whole row, however long.
    const auto mm1 = lines_of(dir.read("mm1.txt"));
    ASSERT_EQ(mm1.size(), 1u);
    EXPECT_EQ(mm1[0].substr(0, r.rows[0].size()), r.rows[0]);
    EXPECT_EQ(mm1[0].size(), std::max<size_t>(1000, r.rows[0].size()));
    const auto frame = lines_of(dir.read("frame_001.pdb"));
    size_t n = kSeg1.size();
    expect_placed(
        frame, n, seg2, [](const Pt& p) { return p; }, "segment 2");
    expect_placed(frame, n, kSeg3, move, "segment 3");
}

TEST(Corvinet, RowOfTwentyMovingPointsKeepsItsSixtiethValue) {
    long_row_case(20);
}

TEST(Corvinet, RowOfMoreThanHundredValuesIsReadWhole) {
    long_row_case(34);
}

TEST(Corvinet, AtomOnTheGuideLineBeyondP3) {
    // An atom on the line through P2 and P3 beyond P3 (angle 180 at P3) lands on the
    // line through Q2 and Q3 beyond Q3, at its distance from P3.
    ScratchDir dir;
    const std::vector<Atom> seg2 = {label(11, {0, 5, 5}),
                                    label(12, {0, 0, 0}),
                                    label(13, {2, 0, 0}),
                                    {"ATOM", "  C  ", "  DT", 7, {5, 0, 0}}};
    ResultFile r;
    for (int k = 0; k < 3; ++k) r.points.push_back(point_line(11 + k, seg2[k].p, 2));
    // Q: quarter turn about z, (x, y, z) -> (-y, x, z), shifted by (3, 3, 3).
    const Move move = [](const Pt& p) { return Pt{-p.y + 3, p.x + 3, p.z + 3}; };
    r.rows.push_back(row_text({move(seg2[0].p), move(seg2[1].p), move(seg2[2].p)}));
    r.nseg = 2;
    r.nmove = 3;
    dir.write("matlab.res", r.text());
    dir.write("points001-in.pdb", segment_file(kSeg1));
    dir.write("points002-in.pdb", segment_file(seg2));
    ASSERT_EQ(run_in(dir, "corvinet").status, 0);
    const auto frame = lines_of(dir.read("frame_001.pdb"));
    size_t n = kSeg1.size();
    expect_placed(frame, n, seg2, move, "segment 2");
}

// Limit line as corvinet reads it, (A5,I4,I4,A5,4I4), the unused fields blank.
std::string limit_line(const char* name1, int res1, const char* name2, int res2, int lo, int hi) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-5s%4d%4s%-5s%4d%4s%4d%4d", name1, res1, "", name2, res2, "",
                  lo, hi);
    return buf;
}

TEST(Corvinet, LimitCheckCountsViolatedLimits) {
    // Flag 1: the limits after the last "LIMITS" line of "datap.in" are checked.
    ScratchDir dir;
    ResultFile r = three_segment_result();
    r.flag = 1;
    dir.write("matlab.res", r.text());
    dir.write("points001-in.pdb", segment_file(kSeg1));
    dir.write("points002-in.pdb", segment_file(kSeg2));
    dir.write("points003-in.pdb", segment_file(kSeg3));
    // (A5,I4,I4,A5,4I4): P of residue 1 (segment 1) to P of residue 5 (segment 2);
    // solution 1 puts it at (16, -2, 3): 16.401; solution 2 at (0, 12, 2): 12.166.
    // The second limit names no atom at its second end: measured from the origin to
    // the N1 of residue 9: solution 1 (19.5, 4.25, 2.5) 20.114, solution 2 (21, -2, 2)
    // 21.190.
    dir.write("datap.in", "  3 1 1 0\n  11  21   0.0 0.000\nLIMITS\n" +
                              limit_line("  P  ", 1, "  P  ", 5, 12, 16) + "\n" +
                              limit_line("  N1 ", 9, "  XX ", 77, 20, 21) + "\n");
    const auto run = run_in(dir, "corvinet");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("rms.out"), crlf({score(1, 0, 1), score(2, 1, 1)}));
}

}  // namespace

namespace {

TEST(Corvinet, PointLineOfSegmentOneAndRepeatedGuideLabel) {
    // A point line of segment 1 first: END(1) = 1, and segment 3's guide points are
    // still moving points 4, 5, 6. Segment 2's file holds label 12 twice: the later
    // one is the guide point.
    ScratchDir dir;
    ResultFile r = three_segment_result();
    r.points.insert(r.points.begin(), point_line(1, {0, 0, 0}, 1));
    dir.write("matlab.res", r.text());
    std::vector<Atom> seg2 = kSeg2;
    seg2.insert(seg2.begin(), label(12, {-40, 7, 7}));
    dir.write("points001-in.pdb", segment_file(kSeg1));
    dir.write("points002-in.pdb", segment_file(seg2));
    dir.write("points003-in.pdb", segment_file(kSeg3));
    const auto run = run_in(dir, "corvinet");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto frame = lines_of(dir.read("frame_001.pdb"));
    size_t n = kSeg1.size();
    std::vector<Atom> placed2(seg2.begin() + 1, seg2.end());
    ++n;  // the decoy label is moved too, but not checked here
    expect_placed(frame, n, placed2, kMove2[0], "segment 2");
    expect_placed(frame, n, kSeg3, kMove3[0], "segment 3");
}

}  // namespace
