// One distance-model job end to end in a scratch folder: lusmara cuts three segments
// from a small template duplex, velmoth writes the scripts, octave-cli runs the
// unchanged "run1.m" with the Octave layer on its path, corvinet builds and scores
// the models, pentrow rebuilds the segment files from arm files, and a second velmoth
// pass writes the scripts again. The optimiser's numbers are never compared: the test
// checks the layouts and that every solution row meets its restraints within the
// rounding of the result file. Skipped where octave-cli is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "velmoth_fixtures.h"

namespace {

using namespace velmothtest;
using testsupport::crlf;
using testsupport::lines_of;
using testsupport::run_command;
using testsupport::run_in;
using testsupport::ScratchDir;

struct Vec {
    double x, y, z;
};
double dist(const Vec& a, const Vec& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Template duplex: residues 1-24 (first strand) and 25-48 (second strand), atoms P and
// N1 each; label points in template residues 1, 2 and 3. All coordinates above -100.
struct TemplateAtom {
    std::string name, residue;
    int m;
    Vec p;
};
const Vec kLabels[3] = {{0, 0, 6}, {6, 1, 6}, {1, 7, 6}};

std::vector<TemplateAtom> template_atoms() {
    std::vector<TemplateAtom> t;
    for (int m = 1; m <= 48; ++m) {
        const bool first = m <= 24;
        const double u = first ? m : 49 - m;
        const double side = first ? 1 : -1;
        const std::string res = first ? " DG " : " DC ";
        t.push_back({"  P  ", res, m, {u, 2.0 * side, 0.5 * side}});
        t.push_back({"  N1 ", res, m, {u, 3.5 * side, 1.0 * side}});
        if (m <= 3) t.push_back({"  N  ", " NOX", m, kLabels[m - 1]});
    }
    return t;
}

// Segments: residues 1-4 / 45-48, 11-14 / 35-38 and 21-24 / 25-28.
const int kRanges[3][4] = {{1, 4, 45, 48}, {11, 14, 35, 38}, {21, 24, 25, 28}};

// The global residue number of template residue m in segment s (0: not in it).
int global(int s, int m) {
    const int* r = kRanges[s - 1];
    const int l1 = r[1] - r[0] + 1, l2 = r[3] - r[2] + 1;
    if (m >= 1 && m <= l1) return r[0] + m - 1;
    if (m >= 49 - l2 && m <= 48) return r[2] + m - (49 - l2);
    return 0;
}
// The local residue number of an arm file: 1..L1, then L1+1..L1+L2.
int local(int s, int m) {
    const int* r = kRanges[s - 1];
    const int l1 = r[1] - r[0] + 1, l2 = r[3] - r[2] + 1;
    if (m >= 1 && m <= l1) return m;
    if (m >= 49 - l2 && m <= 48) return l1 + m - (49 - l2) + 1;
    return 0;
}

// Restraints: each label point k of segment 2 at 20 +- 2 from point k of segment 1,
// each of segment 3 at 15 +- 1.5 from point k of segment 2 (the third given the other
// way round).
struct R {
    int a, b;
    double d, t;
};
const R kRestraints[] = {{1, 11, 20, 2},    {2, 12, 20, 2},    {3, 13, 20, 2},
                         {21, 11, 15, 1.5}, {22, 12, 15, 1.5}, {13, 23, 15, 1.5}};
const char* kSequences[6] = {"GCAT strand 1", "ATGC strand 2", "it's 50% done",
                             "back\\slash",   "five",          "six"};

std::vector<std::string> datap() {
    std::vector<std::string> d{header(3, 1, 1, 0)};
    for (const R& r : kRestraints) d.push_back(restraint(r.a, r.b, r.d, r.t));
    d.push_back("LIMITS");
    d.push_back("SEQUENCES");
    for (const char* q : kSequences) d.push_back(q);
    return d;
}

std::vector<std::string> strand_in() {
    std::vector<std::string> s{I(3, 3)};
    for (const auto& r : kRanges) s.push_back(range(r[0], r[1], r[2], r[3]));
    return s;
}

double field(const std::string& line, int first, int width) {
    return std::stod(line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(width)));
}

std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& key,
                                 const std::string& next) {
    std::vector<std::string> out;
    bool in = false;
    for (const auto& l : lines) {
        if (l == next && in) break;
        if (in) out.push_back(l);
        if (l == key) in = true;
    }
    return out;
}

TEST(DistanceJob, EndToEnd) {
    if (!octave_available()) GTEST_SKIP() << "octave-cli is not installed";
    ScratchDir dir;
    std::string stand;
    for (const auto& a : template_atoms()) {
        stand += atom(a.name, a.residue, a.m, a.p.x, a.p.y, a.p.z) + "\n";
    }
    dir.write("stand.pdb", stand);
    dir.write("strand.in", lf(strand_in()));
    dir.write("datap.in", lf(datap()));

    // ---- lusmara and velmoth ----
    auto r = run_in(dir, "lusmara");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_in(dir, "velmoth");
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> first_pass;
    for (const char* f : {"objfun.m", "constraint.m", "run1.m"}) first_pass[f] = dir.read(f);

    // ---- the unchanged driver script in Octave ----
    r = run_command(dir, octave_command());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto res = lines_of(dir.read("matlab.res"));

    // Point lines (I10,3F10.3,I10): the label points of segments 2 and 3 as the segment
    // files give them.
    std::vector<std::string> points;
    for (int s = 2; s <= 3; ++s) {
        for (int k = 0; k < 3; ++k) {
            points.push_back(
                point_line(global(s, k + 1), kLabels[k].x, kLabels[k].y, kLabels[k].z, s));
        }
    }
    ASSERT_GE(res.size(), points.size() + 1);
    for (size_t k = 0; k < points.size(); ++k) EXPECT_EQ(res[k], points[k]);
    EXPECT_EQ(res[points.size()], "SOLUTIONS");

    // Solution rows: 18 values, value k in columns 17k-16..17k-1 (F16.10, a multiple of
    // 0.01) and a blank in column 17k.
    const auto rows = section(res, "SOLUTIONS", "SEQUENCES");
    ASSERT_GE(rows.size(), 1u);
    std::vector<std::vector<double>> solved;
    for (const auto& row : rows) {
        SCOPED_TRACE(row);
        ASSERT_EQ(row.size(), 18u * 17u);
        std::vector<double> v;
        for (int k = 1; k <= 18; ++k) {
            const std::string text = row.substr(17 * k - 17, 16);
            EXPECT_EQ(text.substr(16 - 8), "00000000");
            EXPECT_EQ(row[17 * k - 1], ' ');
            v.push_back(std::stod(text));
        }
        solved.push_back(v);
    }
    // Sequences, ranges and the information line.
    const auto seq = section(res, "SEQUENCES", "RANGES");
    ASSERT_EQ(seq.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(seq[k], A(kSequences[k], 100));
    EXPECT_EQ(section(res, "RANGES", "INFORMATION"), strand_in());
    EXPECT_EQ(res[res.size() - 2], "INFORMATION");
    EXPECT_EQ(res.back(), I(3, 5) + I(6, 5) + I(0, 5));

    // Every row meets every restraint. Point number p (points 11, 12, 13, 21, 22, 23) is
    // values 3p-2..3p; each value is rounded to 0.01, which moves a point by at most
    // 0.005 sqrt(3) and a distance by twice that.
    const double rounding = 2 * 0.005 * std::sqrt(3.0) + 1e-4;
    const std::map<int, int> number = {{11, 1}, {12, 2}, {13, 3}, {21, 4}, {22, 5}, {23, 6}};
    for (size_t s = 0; s < solved.size(); ++s) {
        SCOPED_TRACE(s + 1);
        auto pos = [&](int index) {
            if (index <= 3) return kLabels[index - 1];
            const int p = number.at(index);
            return Vec{solved[s][3 * p - 3], solved[s][3 * p - 2], solved[s][3 * p - 1]};
        };
        for (const R& q : kRestraints) {
            const double d = dist(pos(q.a), pos(q.b));
            EXPECT_GE(d, q.d - q.t - rounding) << q.a << "-" << q.b;
            EXPECT_LE(d, q.d + q.t + rounding) << q.a << "-" << q.b;
        }
        // Generated pairs: the squared file distance +- 1.
        for (int seg = 2; seg <= 3; ++seg) {
            for (int j = 1; j <= 3; ++j) {
                for (int m = j + 1; m <= 3; ++m) {
                    const double file = dist(kLabels[j - 1], kLabels[m - 1]);
                    const double d = dist(pos(global(seg, j)), pos(global(seg, m)));
                    EXPECT_GE(d, std::sqrt(file * file - 1) - rounding);
                    EXPECT_LE(d, std::sqrt(file * file + 1) + rounding);
                }
            }
        }
    }

    // ---- corvinet ----
    r = run_in(dir, "corvinet");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rms = lines_of(dir.read("rms.out"));
    ASSERT_EQ(rms.size(), rows.size());
    std::vector<std::string> segment_lines[4];
    for (int s = 1; s <= 3; ++s) segment_lines[s] = lines_of(dir.read(segment_name(s)));
    for (size_t s = 0; s < rows.size(); ++s) {
        SCOPED_TRACE(s + 1);
        // Score line ('ref',I6,F8.3,I8,I8); no limit check, so the last field is 0.
        ASSERT_EQ(rms[s].size(), 33u);
        EXPECT_EQ(rms[s].substr(0, 17), "ref" + I(static_cast<long long>(s) + 1, 6) + F(0, 8, 3));
        EXPECT_EQ(rms[s].substr(25), I(0, 8));
        // The frame file: segment 1 as read, then segments 2 and 3 placed; guide point 3
        // of each moving segment lands on its solved position.
        char name[32];
        std::snprintf(name, sizeof name, "frame_%03zu.pdb", s + 1);
        const auto frame = lines_of(dir.read(name));
        ASSERT_EQ(frame.size(),
                  segment_lines[1].size() + segment_lines[2].size() + segment_lines[3].size());
        for (size_t k = 0; k < segment_lines[1].size(); ++k)
            EXPECT_EQ(frame[k], segment_lines[1][k]);
        size_t at = segment_lines[1].size();
        int guides = 0;
        for (int seg = 2; seg <= 3; ++seg) {
            for (size_t k = 0; k < segment_lines[seg].size(); ++k, ++at) {
                const std::string& line = frame[at];
                ASSERT_EQ(line.size(), 54u);
                EXPECT_EQ(line.substr(0, 30), segment_lines[seg][k].substr(0, 30));
                if (line.substr(11, 9) == "  N   NOX" && field(line, 23, 4) == global(seg, 3)) {
                    const int p = number.at(global(seg, 3));
                    EXPECT_NEAR(field(line, 31, 8), solved[s][3 * p - 3], 0.002);
                    EXPECT_NEAR(field(line, 39, 8), solved[s][3 * p - 2], 0.002);
                    EXPECT_NEAR(field(line, 47, 8), solved[s][3 * p - 1], 0.002);
                    ++guides;
                }
            }
        }
        EXPECT_EQ(guides, 2);  // one per moving segment
    }

    // ---- pentrow with arm files ----
    for (int s = 1; s <= 3; ++s) {
        std::remove(dir.file(segment_name(s)).c_str());
        std::string arm;
        for (const auto& a : template_atoms()) {
            const int k = local(s, a.m);
            if (k == 0) continue;
            // Segment 1's arm keeps its label points: the next pass takes the fixed ends
            // from them. The moving segments get theirs from the result file.
            if (a.residue == " NOX" && s != 1) continue;
            arm += atom(a.name, a.residue, k, a.p.x, a.p.y, a.p.z) + "\n";
        }
        dir.write("arm0" + std::to_string(s) + ".pdb", arm);
    }
    r = run_in(dir, "pentrow");
    ASSERT_EQ(r.status, 0) << r.err;
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE(s);
        std::vector<std::string> expected;
        if (s > 1) {
            // Label point lines ("ATOM         N   NOX",I6,4X,3F8.3) first.
            for (int k = 0; k < 3; ++k) {
                expected.push_back("ATOM         N   NOX" + I(global(s, k + 1), 6) + "    " +
                                   F(kLabels[k].x, 8, 3) + F(kLabels[k].y, 8, 3) +
                                   F(kLabels[k].z, 8, 3));
            }
        }
        for (const auto& a : template_atoms()) {
            if (local(s, a.m) == 0 || (a.residue == " NOX" && s != 1)) continue;
            expected.push_back(atom(a.name, a.residue, global(s, a.m), a.p.x, a.p.y, a.p.z));
        }
        EXPECT_EQ(dir.read(segment_name(s)), crlf(expected));
    }

    // ---- a second velmoth pass on the rebuilt segment files ----
    for (const char* f : {"objfun.m", "constraint.m", "run1.m"}) std::remove(dir.file(f).c_str());
    r = run_in(dir, "velmoth");
    ASSERT_EQ(r.status, 0) << r.err;
    // The rebuilt files hold the same points at the same places: the same scripts.
    for (const char* f : {"objfun.m", "constraint.m", "run1.m"}) {
        EXPECT_EQ(dir.read(f), first_pass[f]) << f;
    }
}

}  // namespace
