// tembril end to end with ligand lines on a modelled duplex: a mode 0 ligand
// built once on its residue, two spin labels fitted by turning them about
// their first three bonds, and the label distance statistics of the two.
// The listing lines are composed from their layouts; the geometry is measured
// on the written model file.
#include <cmath>
#include <map>

#include "tembril_e2e_helpers.h"

namespace {

using namespace tembriltest;

// The mode 0 ligand: X1 on C1' (1.50, angle with C2' 109.5, torsion with C3'
// 60.0), X2 on X1 (1.20, angle with C1' 120.0, torsion with C2' 180.0).
const AtomRow kLigand[2] = {{" X1 ", 3, 2, 1, 1.5, 109.5, 60.0},
                            {" X2 ", 4, 3, 2, 1.2, 120.0, 180.0}};
// Residue 1 gets the ligand; residues 2 (strand 1) and 5 (strand 2) a label
// each, on 3 x 3 x 3 orientations, the second from a first angle of 60.0; a
// contact scale of 0.10 leaves most orientations free of clashes.
const LigandLine kLines[3] = {
    {"lig.dat", 1, 0, 0.0, {0, 0, 0}, {0, 0, 0}, 0, 0},
    {"nox.dat", 2, 1, 0.10, {3, 3, 3}, {0, 0, 0}, 1, 0},
    {"nox.dat", 5, 1, 0.10, {3, 3, 3}, {60, 0, 0}, 1, 1},
};

// The job: the fitted duplex GAT / ATC, one model, the three ligand lines.
std::vector<std::string> job() {
    std::vector<std::string> lines;
    for (const LigandLine& g : kLines) lines.push_back(g.text());
    return duplex_job("GAT", "ATC", 1, lines);
}

// Compares a line of fixed text with F7.1 fields: the text byte for byte, the
// numbers to within the rounding of the model file's coordinates.
void expect_fields(const std::string& got, const std::string& prefix,
                   const std::vector<double>& values, const std::string& suffix = "") {
    ASSERT_EQ(got.size(), prefix.size() + 7 * values.size() + suffix.size()) << got;
    EXPECT_EQ(got.substr(0, prefix.size()), prefix);
    for (size_t k = 0; k < values.size(); ++k) {
        EXPECT_NEAR(std::stod(got.substr(prefix.size() + 7 * k, 7)), values[k], 0.051)
            << got << " field " << k;
    }
    EXPECT_EQ(got.substr(prefix.size() + 7 * values.size()), suffix);
}

TEST(TembrilLabels, LigandBuildLabelFitsAndDistanceStatistics) {
    ScratchDir dir;
    dir.write("tstlib", testfixture::measured_library(bdna_library()));
    dir.write("lig.dat", ligand_file("LIG ", {" C1'", " C2'", " C3'"}, kLigand, 2));
    dir.write("nox.dat", ligand_file("NOX ", {" C3'", " C2'", " C1'"}, kLabel, 5));
    RunResult r = run_job(dir, job());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> l = lines_of(dir.read("data.add"));
    ASSERT_TRUE(dir.exists("data001.pdb"));
    const std::vector<PdbAtom> atoms = read_atoms(dir, "data001.pdb");

    // The phase start: a blank line after the model's torsion tables, then the
    // echo of each line, the table flag only on the last.
    int at = -1;
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == kLines[0].text(false)) at = static_cast<int>(i);
    ASSERT_GT(at, 0);
    EXPECT_EQ(l[at - 1], "");
    EXPECT_EQ(l[at + 1], kLines[1].text(false));
    at += 2;

    // Mode 0: the ligand's atoms after the model's own, as residue 1 of "LIG ",
    // where their file lines put them on residue 1.
    const PdbAtom& x1 = atom_of(atoms, 1, " X1 ");
    ASSERT_EQ(x1.residue, "LIG ");
    std::vector<PdbAtom> lig;
    for (const PdbAtom& a : atoms)
        if (a.residue == "LIG ") lig.push_back(a);
    ASSERT_EQ(lig.size(), 2u);
    const PdbAtom* c1 = nullptr;
    const PdbAtom* c2 = nullptr;
    const PdbAtom* c3 = nullptr;
    for (const PdbAtom& a : atoms) {
        if (a.residue == "LIG " || a.residue == "NOX " || a.resno != 1) continue;
        if (a.name == " C1'") c1 = &a;
        if (a.name == " C2'") c2 = &a;
        if (a.name == " C3'") c3 = &a;
    }
    ASSERT_TRUE(c1 && c2 && c3);
    const V a1 = pos(lig[0]), a2 = pos(lig[1]);
    EXPECT_EQ(lig[0].name, " X1 ");
    EXPECT_EQ(lig[1].name, " X2 ");
    EXPECT_NEAR(len(sub(a1, pos(*c1))), 1.50, 0.002);
    EXPECT_NEAR(angle(a1, pos(*c1), pos(*c2)), 109.5, 0.1);
    EXPECT_NEAR(turn(torsion(a1, pos(*c1), pos(*c2), pos(*c3)), 60.0), 0.0, 0.2);
    EXPECT_NEAR(len(sub(a2, a1)), 1.20, 0.002);
    EXPECT_NEAR(angle(a2, a1, pos(*c1)), 120.0, 0.1);
    EXPECT_NEAR(turn(torsion(a2, a1, pos(*c1), pos(*c2)), 180.0), 0.0, 0.2);

    // The label residues of the model, in file order: every accepted
    // orientation is a residue of its own, numbered on from the ligand's entry.
    std::map<int, std::map<std::string, V>> nox;
    std::vector<int> order;
    for (const PdbAtom& a : atoms) {
        if (a.residue != "NOX ") continue;
        if (!nox.count(a.resno)) order.push_back(a.resno);
        nox[a.resno][a.name] = pos(a);
    }

    // Each label's fit lists its 27 orientations (LPRINT 1) in grid order with
    // " conformer fit" or " clash"; the accepted ones are the label's residues.
    struct Accepted {
        int n;
        std::map<std::string, V> at;
    };
    std::vector<Accepted> accepted[2];
    size_t next = 0;
    for (int c = 1; c <= 2; ++c) {
        const LigandLine& g = kLines[c];
        if (c == 2) {
            ASSERT_EQ(l[at], g.text(true));
            ++at;
        }
        // The label's target residue atoms that carry it.
        std::map<std::string, V> target;
        for (const PdbAtom& a : atoms)
            if (a.resno == g.residue && a.residue != "LIG " && a.residue != "NOX ")
                target[a.name] = pos(a);
        ASSERT_TRUE(target.count(" C3'") && target.count(" C2'") && target.count(" C1'"));
        int n = 0;
        for (int k1 = 0; k1 < 3; ++k1)
            for (int k2 = 0; k2 < 3; ++k2)
                for (int k3 = 0; k3 < 3; ++k3) {
                    ++n;
                    const double t[3] = {grid(k1, 3, g.angles[0]), grid(k2, 3, g.angles[1]),
                                         grid(k3, 3, g.angles[2])};
                    const std::string& line = l.at(static_cast<size_t>(at++));
                    if (line == fit_line(c, n, t, " clash")) continue;
                    ASSERT_EQ(line, fit_line(c, n, t, " conformer fit"));
                    ASSERT_LT(next, order.size());
                    const std::map<std::string, V>& o = nox[order[next++]];
                    ASSERT_EQ(o.size(), 5u);
                    // The three torsions as listed, measured on the model file.
                    const V c1l = o.at(" C1 "), n1 = o.at(" N1 "), o1 = o.at(" O1 ");
                    EXPECT_NEAR(len(sub(c1l, target.at(" C3'"))), 1.50, 0.002);
                    EXPECT_NEAR(
                        turn(torsion(c1l, target.at(" C3'"), target.at(" C2'"), target.at(" C1'")),
                             t[0]),
                        0.0, 0.2);
                    EXPECT_NEAR(turn(torsion(n1, c1l, target.at(" C3'"), target.at(" C2'")), t[1]),
                                0.0, 0.2);
                    EXPECT_NEAR(turn(torsion(o1, n1, c1l, target.at(" C3'")), t[2]), 0.0, 0.2);
                    EXPECT_NEAR(len(sub(o1, n1)), 1.30, 0.002);
                    accepted[c - 1].push_back({n, o});
                }
    }
    EXPECT_EQ(next, order.size());
    ASSERT_FALSE(accepted[0].empty());
    ASSERT_FALSE(accepted[1].empty());
    // Label residues take the entry numbers from 2 on (the ligand line is entry 1).
    for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], static_cast<int>(k) + 2);

    // The statistics: the table head (the last line's table flag is 1), one
    // line per pair of accepted orientations (2I3, " (", I3, ")", " - ", 2I3,
    // " (", I3, ")", 1X, 3F7.1 with the N-N, O-O and mid N-O distances), then
    // the block of the only residue pair.
    EXPECT_EQ(l.at(static_cast<size_t>(at++)), "");
    EXPECT_EQ(l.at(static_cast<size_t>(at++)), "nitroxide - nitroxide distances(A)");
    EXPECT_EQ(l.at(static_cast<size_t>(at++)),
              "  nox (base) -   nox (base)" + X(5) + "N-N    O-O  mNO-mNO");
    double s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    int count = 0;
    const auto mid = [](const std::map<std::string, V>& o) {
        const V n1 = o.at(" N1 "), o1 = o.at(" O1 ");
        return V{(n1.x + o1.x) / 2, (n1.y + o1.y) / 2, (n1.z + o1.z) / 2};
    };
    for (const Accepted& i : accepted[0])
        for (const Accepted& j : accepted[1]) {
            const double d[3] = {len(sub(i.at.at(" N1 "), j.at.at(" N1 "))),
                                 len(sub(i.at.at(" O1 "), j.at.at(" O1 "))),
                                 len(sub(mid(i.at), mid(j.at)))};
            expect_fields(l.at(static_cast<size_t>(at++)),
                          I(1, 3) + I(i.n, 3) + " (" + I(2, 3) + ")" + " - " + I(2, 3) + I(j.n, 3) +
                              " (" + I(5, 3) + ")" + X(1),
                          {d[0], d[1], d[2]});
            for (int k = 0; k < 3; ++k) {
                s[k] += d[k];
                q[k] += d[k] * d[k];
            }
            ++count;
        }
    std::vector<double> avg, sd;
    for (int k = 0; k < 3; ++k) {
        avg.push_back(s[k] / count);
        sd.push_back(std::sqrt((q[k] - s[k] * s[k] / count) / (count - 1)));
    }
    EXPECT_EQ(l.at(static_cast<size_t>(at++)), "");
    EXPECT_EQ(l.at(static_cast<size_t>(at++)), X(31) + "dN-N   dO-O  dNO-NO    (dist pairs)");
    expect_fields(l.at(static_cast<size_t>(at++)), X(8) + "average distance   =", avg);
    expect_fields(l.at(static_cast<size_t>(at++)), X(8) + "standard deviation =", sd,
                  X(5) + "(" + I(count, 7) + ")");
    EXPECT_EQ(static_cast<size_t>(at), l.size());
}

}  // namespace
