// The bundled spin-label and distance-model jobs run from the repository's files
// alone, as scripts/example.sh runs them: the label's geometry and its distance
// statistics are measured on the written models, and the distance job's accepted
// solutions, models and second pass are checked against its restraints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "job_files.h"
#include "support/test_support.h"
#include "tembril_e2e_helpers.h"
#include "velmoth_fixtures.h"

namespace tembriltest {
inline bool operator==(const V& a, const V& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
}  // namespace tembriltest

namespace {

using tembriltest::angle;
using tembriltest::len;
using tembriltest::pos;
using tembriltest::sub;
using tembriltest::V;
using testsupport::lines_of;
using testsupport::run_command;
using testsupport::run_in;
using testsupport::ScratchDir;

// A file of the bundled examples, e.g. "label/data.in".
std::string example_file(const std::string& relative) {
    return jobfiles::source_file("examples/" + relative);
}

double distance(V a, V b) {
    return len(sub(a, b));
}
double number(const std::string& line, size_t first, size_t width) {
    return std::stod(line.substr(first - 1, width));
}

// ---- the spin label ------------------------------------------------------------------

// The label orientations of one model, by the residue they are fitted on (the one
// whose phosphorothioate sulfur S1P lies at the C-S bond length from the label's CA).
std::map<int, std::vector<std::map<std::string, V>>> orientations(
    const std::vector<tembriltest::PdbAtom>& atoms) {
    std::map<int, std::map<std::string, V>> nox;
    std::map<int, V> sulfur;
    for (const auto& a : atoms) {
        if (a.residue == "NOX ") nox[a.resno][a.name] = pos(a);
        if (a.name == " S1P") sulfur[a.resno] = pos(a);
    }
    std::map<int, std::vector<std::map<std::string, V>>> by_target;
    for (const auto& [n, o] : nox) {
        int target = 0;
        for (const auto& [r, s] : sulfur)
            if (std::fabs(distance(o.at(" CA "), s) - 1.82) < 0.01) target = r;
        EXPECT_NE(target, 0) << "orientation " << n << " sits on no sulfur";
        by_target[target].push_back(o);
    }
    return by_target;
}

TEST(BundledJobs, SpinLabelOnTwoResidues) {
    ScratchDir dir;
    dir.write("data.in", example_file("label/data.in"));
    dir.write("nox.lab", example_file("label/nox.lab"));
    dir.write("bdnlib", example_file("backbone/bdnlib"));
    const auto r = run_in(dir, "tembril");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> listing = lines_of(dir.read("data.add"));

    // The statistics blocks of the listing, one per model, in model order:
    // 8X,"average distance   =",3F7.1 and 8X,"standard deviation =",3F7.1,5X,"(",I7,")".
    std::vector<size_t> blocks;
    for (size_t i = 0; i + 1 < listing.size(); ++i)
        if (listing[i].rfind(std::string(8, ' ') + "average distance   =", 0) == 0)
            blocks.push_back(i);
    ASSERT_EQ(blocks.size(), 2u);

    for (int model = 1; model <= 2; ++model) {
        SCOPED_TRACE(model);
        char name[16];
        std::snprintf(name, sizeof name, "data%03d.pdb", model);
        const auto atoms = tembriltest::read_atoms(dir, name);
        const auto labels = orientations(atoms);
        ASSERT_EQ(labels.size(), 2u);
        ASSERT_TRUE(labels.count(2) && labels.count(5));
        // The 6 x 6 x 6 grid of the ligand lines bounds the kept orientations.
        for (const auto& [target, list] : labels) {
            EXPECT_GE(list.size(), 1u);
            EXPECT_LE(list.size(), 216u);
        }

        // The label as its file builds it: a planar five-membered ring that closes,
        // the nitroxide bond, the gem-dimethyl carbons, the tether to the sulfur.
        for (const auto& [target, list] : labels) {
            const V s = [&] {
                for (const auto& a : atoms)
                    if (a.resno == target && a.name == " S1P") return pos(a);
                return V{0, 0, 0};
            }();
            const V p = pos(tembriltest::atom_of(atoms, target, " P  "));
            EXPECT_NEAR(distance(s, p), 1.96, 0.002);
            for (const auto& o : list) {
                EXPECT_NEAR(distance(o.at(" N1 "), o.at(" O1 ")), 1.28, 0.002);
                EXPECT_NEAR(distance(o.at(" N1 "), o.at(" C3 ")), 1.49, 0.002);
                EXPECT_NEAR(distance(o.at(" N1 "), o.at(" C4 ")), 1.49, 0.002);
                EXPECT_NEAR(distance(o.at(" C4 "), o.at(" C6 ")), 1.54, 0.002);
                EXPECT_NEAR(distance(o.at(" C5 "), o.at(" C6 ")), 1.52, 0.002);
                // C3-C5 closes the ring without an internal coordinate of its own.
                EXPECT_NEAR(distance(o.at(" C3 "), o.at(" C5 ")), 1.54, 0.01);
                EXPECT_NEAR(angle(o.at(" C3 "), o.at(" N1 "), o.at(" C4 ")), 114.0, 0.1);
                EXPECT_NEAR(angle(o.at(" C3 "), o.at(" N1 "), o.at(" O1 ")), 123.0, 0.1);
                for (const char* m : {" C7 ", " C8 "})
                    EXPECT_NEAR(distance(o.at(" C3 "), o.at(m)), 1.53, 0.002);
                EXPECT_NEAR(distance(o.at(" CA "), o.at(" C5 ")), 1.53, 0.002);
                EXPECT_NEAR(distance(o.at(" CA "), s), 1.82, 0.002);
                EXPECT_NEAR(angle(o.at(" CA "), s, p), 100.0, 0.1);
                EXPECT_NEAR(angle(o.at(" C5 "), o.at(" CA "), s), 112.0, 0.1);
                EXPECT_NEAR(distance(o.at(" CA "), o.at(" HA1")), 1.09, 0.002);
                EXPECT_NEAR(angle(o.at(" HA1"), o.at(" CA "), o.at(" HA2")), 109.9, 0.5);
            }
        }

        // The statistics over every pair of orientations of the two labels.
        double sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
        long n = 0;
        for (const auto& a : labels.at(2))
            for (const auto& b : labels.at(5)) {
                auto mid = [](const std::map<std::string, V>& o) {
                    const V n1 = o.at(" N1 "), o1 = o.at(" O1 ");
                    return V{(n1.x + o1.x) / 2, (n1.y + o1.y) / 2, (n1.z + o1.z) / 2};
                };
                const double d[3] = {distance(a.at(" N1 "), b.at(" N1 ")),
                                     distance(a.at(" O1 "), b.at(" O1 ")),
                                     distance(mid(a), mid(b))};
                for (int k = 0; k < 3; ++k) {
                    sum[k] += d[k];
                    squares[k] += d[k] * d[k];
                }
                ++n;
            }
        const std::string& average = listing[blocks[model - 1]];
        const std::string& deviation = listing[blocks[model - 1] + 1];
        ASSERT_EQ(average.size(), 28u + 21u);
        ASSERT_EQ(deviation.size(), 28u + 21u + 5u + 9u);
        EXPECT_EQ(deviation.substr(0, 28), std::string(8, ' ') + "standard deviation =");
        for (int k = 0; k < 3; ++k) {
            const double mean = sum[k] / n;
            const double sd = std::sqrt((squares[k] - sum[k] * sum[k] / n) / (n - 1));
            EXPECT_NEAR(number(average, 29 + 7 * k, 7), mean, 0.051) << k;
            EXPECT_NEAR(number(deviation, 29 + 7 * k, 7), sd, 0.051) << k;
        }
        EXPECT_EQ(deviation.substr(49), "     (" + rt::fmt_I(n, 7) + ")");
    }
}

// ---- the distance-model job -------------------------------------------------------------

struct Restraint {
    int a, b;
    double d, t;
};

// The restraint lines of "datap.in" (I4,I4,F6.1,F6.3) up to the "LIMITS" line.
std::vector<Restraint> restraints(const std::string& datap) {
    std::vector<Restraint> out;
    const auto lines = lines_of(datap);
    for (size_t i = 1; i < lines.size() && lines[i].rfind("LIMITS", 0) != 0; ++i)
        out.push_back({std::stoi(lines[i].substr(0, 4)), std::stoi(lines[i].substr(4, 4)),
                       number(lines[i], 9, 6), number(lines[i], 15, 6)});
    return out;
}

// The label points (atom name "  N  ", residue name " NOX") of a file of atom lines.
std::map<int, V> label_points(const std::string& text) {
    std::map<int, V> out;
    for (const auto& l : lines_of(text))
        if (l.size() >= 54 && l.substr(11, 9) == "  N   NOX")
            out[std::stoi(l.substr(22, 4))] = {number(l, 31, 8), number(l, 39, 8),
                                               number(l, 47, 8)};
    return out;
}

TEST(BundledJobs, DistanceModelJobAndItsSecondPass) {
    if (!velmothtest::octave_available()) GTEST_SKIP() << "octave-cli is not installed";
    ScratchDir dir;
    ScratchDir template_dir, arm_dir;
    template_dir.write("data.in", example_file("distance/template.in"));
    arm_dir.write("data.in", example_file("distance/arm.in"));
    ASSERT_EQ(run_in(template_dir, "tembril").status, 0);
    ASSERT_EQ(run_in(arm_dir, "tembril").status, 0);
    const std::string labels = example_file("distance/labels.pdb");
    const std::string datap = example_file("distance/datap.in");
    dir.write("stand.pdb", template_dir.read("data.pdb") + labels);
    dir.write("strand.in", example_file("distance/strand.in"));
    dir.write("datap.in", datap);

    for (const char* program : {"lusmara", "velmoth"}) {
        const auto r = run_in(dir, program);
        ASSERT_EQ(r.status, 0) << program << ": " << r.err;
    }
    std::map<std::string, std::string> first_pass;
    for (const char* f : {"objfun.m", "constraint.m", "run1.m"}) first_pass[f] = dir.read(f);
    auto r = run_command(dir, velmothtest::octave_command());
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_in(dir, "corvinet");
    ASSERT_EQ(r.status, 0) << r.err;

    // The label points of the two segment files: the fixed ones and the moving ones.
    const std::map<int, V> fixed = label_points(dir.read("points001-in.pdb"));
    const std::map<int, V> moving = label_points(dir.read("points002-in.pdb"));
    ASSERT_EQ(fixed.size(), 3u);
    ASSERT_EQ(moving.size(), 3u);
    const std::vector<Restraint> wanted = restraints(datap);
    ASSERT_EQ(wanted.size(), 9u);

    // Every accepted solution (a row of "matlab.res": the moving points in point-line
    // order, values rounded to 0.01) meets every restraint.
    const auto res = lines_of(dir.read("matlab.res"));
    std::vector<int> order;
    size_t at = 0;
    for (; at < res.size() && res[at] != "SOLUTIONS"; ++at)
        order.push_back(std::stoi(res[at].substr(0, 10)));
    ASSERT_EQ(order.size(), 3u);
    std::vector<std::map<int, V>> solutions;
    for (++at; at < res.size() && res[at] != "SEQUENCES"; ++at) {
        std::map<int, V> s;
        for (size_t m = 0; m < order.size(); ++m)
            s[order[m]] = {number(res[at], 17 * (3 * m) + 1, 16),
                           number(res[at], 17 * (3 * m + 1) + 1, 16),
                           number(res[at], 17 * (3 * m + 2) + 1, 16)};
        solutions.push_back(s);
    }
    ASSERT_GE(solutions.size(), 1u);
    const double rounding = 0.005 * std::sqrt(3.0) + 1e-4;
    for (size_t s = 0; s < solutions.size(); ++s) {
        SCOPED_TRACE(s + 1);
        for (const Restraint& q : wanted) {
            const double d = distance(fixed.at(q.a), solutions[s].at(q.b));
            EXPECT_GE(d, q.d - q.t - rounding) << q.a << "-" << q.b;
            EXPECT_LE(d, q.d + q.t + rounding) << q.a << "-" << q.b;
        }
        // The model of the solution: segment 1 as its file gives it, segment 2 moved
        // rigidly so that its label points meet the restraints.
        char name[32];
        std::snprintf(name, sizeof name, "frame_%03zu.pdb", s + 1);
        const std::string frame = dir.read(name);
        const std::string segment1 = dir.read("points001-in.pdb");
        ASSERT_EQ(frame.substr(0, segment1.size()), segment1);
        const std::map<int, V> placed = label_points(frame.substr(segment1.size()));
        for (const Restraint& q : wanted) {
            const double d = distance(fixed.at(q.a), placed.at(q.b));
            EXPECT_GE(d, q.d - q.t - 0.05) << q.a << "-" << q.b;
            EXPECT_LE(d, q.d + q.t + 0.05) << q.a << "-" << q.b;
        }
        // The segment stays rigid: its label points keep their distances.
        for (const auto& [i, p] : moving)
            for (const auto& [j, q] : moving)
                EXPECT_NEAR(distance(placed.at(i), placed.at(j)), distance(p, q), 0.01);
    }
    EXPECT_EQ(lines_of(dir.read("rms.out")).size(), solutions.size());

    // The second pass: the first pass's files go, pentrow rebuilds the segment files
    // from the result file's points and the arm models (arm 01 with the fixed
    // segment's label points), and velmoth writes the same scripts, the arm models
    // being the template's first 12 base pairs.
    for (const std::string& f : dir.files())
        if (f.rfind("points", 0) == 0 || f.rfind("frame_", 0) == 0 ||
            (f.size() > 2 && f.substr(f.size() - 2) == ".m"))
            std::remove(dir.file(f).c_str());
    dir.write("arm01.pdb", arm_dir.read("data.pdb") + labels);
    dir.write("arm02.pdb", arm_dir.read("data.pdb"));
    r = run_in(dir, "pentrow");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(label_points(dir.read("points001-in.pdb")), fixed);
    EXPECT_EQ(label_points(dir.read("points002-in.pdb")).size(), 3u);
    r = run_in(dir, "velmoth");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"objfun.m", "constraint.m", "run1.m"})
        EXPECT_EQ(dir.read(f), first_pass[f]) << f;
}

}  // namespace
