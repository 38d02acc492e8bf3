// tembril end to end with ligand lines on a modelled duplex: a mode 0 ligand
// built once on its residue, two spin labels fitted by turning them about
// their first three bonds, and the label distance statistics of the two.
// The listing lines are composed from their layouts; the geometry is measured
// on the written model file.
#include <cmath>
#include <map>

#include "modelling/backbone_library_fixture.h"
#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

testfixture::LibraryGrids bdna_library() {
    testfixture::LibraryGrids grids;
    grids.v2_step = 30;
    const int offsets[5] = {42, 25, 73, 94, 39};
    for (int k = 0; k < 5; ++k) {
        grids.steps[k] = 120;
        grids.offsets[k] = offsets[k];
    }
    return grids;
}

const std::vector<double> kStep6 = {3.83, 30.81, -1.38, 0.70, 6.19, 10.33};
const std::vector<double> kBase6 = {9.57, -6.31, 0.44, -0.46, -0.32, -0.65};

// A ligand line (A20,I4,I2,F5.2,3I3,3F7.1,2I2); `with_table` false gives the
// echo of a line before the model's last one, which ends after the print flag.
struct LigandLine {
    std::string file;
    int residue, mode;
    double scale;
    int steps[3];
    double angles[3];
    int print, table;
    std::string text(bool with_table = true) const {
        std::string s = A(file, 20) + I(residue, 4) + I(mode, 2) + F(scale, 5, 2);
        for (int k = 0; k < 3; ++k) s += I(steps[k], 3);
        for (int k = 0; k < 3; ++k) s += F(angles[k], 7, 1);
        s += I(print, 2);
        if (with_table) s += I(table, 2);
        return s;
    }
};

// Ligand file header I6,1X,A4,I2,6X,3A4 (atoms, name, attachment records, the
// three frame atoms of the target residue, the first the bonded one) and atom
// lines 6X,A4,3I6,3F8.2,5X,A4,2I6 (partners in the file's numbering: 1 to 3
// the frame atoms from the third to the first, 3 + k ligand atom k).
std::string header(int nat, const std::string& name, const std::string& h1, const std::string& h2,
                   const std::string& h3) {
    return I(nat, 6) + X(1) + A(name, 4) + I(0, 2) + X(6) + A(h1, 4) + A(h2, 4) + A(h3, 4);
}
struct AtomRow {
    const char* name;
    int b, a, t;
    double bl, ba, tor;
};
std::string atom_line(const AtomRow& r) {
    return X(6) + A(r.name, 4) + I(r.b, 6) + I(r.a, 6) + I(r.t, 6) + F(r.bl, 8, 2) + F(r.ba, 8, 2) +
           F(r.tor, 8, 2) + X(5) + A("", 4) + I(0, 6) + I(0, 6);
}

// The mode 0 ligand: X1 on C1' (1.50, angle with C2' 109.5, torsion with C3'
// 60.0), X2 on X1 (1.20, angle with C1' 120.0, torsion with C2' 180.0).
const AtomRow kLigand[2] = {{" X1 ", 3, 2, 1, 1.5, 109.5, 60.0},
                            {" X2 ", 4, 3, 2, 1.2, 120.0, 180.0}};
// The label on C3' (frame C3', C2', C1'): C1 on C3', N1 on C1, O1 on N1 with
// the three fitted torsions, the ring atoms C3 and C4 on N1.
const AtomRow kLabel[5] = {{" C1 ", 3, 2, 1, 1.5, 109.5, 0.0},
                           {" N1 ", 4, 3, 2, 1.5, 109.5, 0.0},
                           {" O1 ", 5, 4, 3, 1.3, 109.5, 0.0},
                           {" C3 ", 5, 4, 6, 1.5, 109.5, 120.0},
                           {" C4 ", 5, 4, 6, 1.5, 109.5, -120.0}};

std::string ligand_file(const std::string& name, const std::vector<std::string>& frame,
                        const AtomRow* rows, int n) {
    std::vector<std::string> l = {header(n, name, frame[0], frame[1], frame[2])};
    for (int k = 0; k < n; ++k) l.push_back(atom_line(rows[k]));
    return crlf(l);
}

// Residue 1 gets the ligand; residues 2 (strand 1) and 5 (strand 2) a label
// each, on 3 x 3 x 3 orientations, the second from a first angle of 60.0; a
// contact scale of 0.10 leaves most orientations free of clashes.
const LigandLine kLines[3] = {
    {"lig.dat", 1, 0, 0.0, {0, 0, 0}, {0, 0, 0}, 0, 0},
    {"nox.dat", 2, 1, 0.10, {3, 3, 3}, {0, 0, 0}, 1, 0},
    {"nox.dat", 5, 1, 0.10, {3, 3, 3}, {60, 0, 0}, 1, 1},
};

std::vector<std::string> job() {
    std::vector<std::string> l = {title("labels"), control(2, 0, 1, 1, 2, 0, 0), "GAT", "ATC",
                                  counts(3, 1, 0)};
    for (int j = 0; j < 3; ++j) append(l, pair_block(kStep6, kBase6, kBase6));
    // R20: NOUT 1; R21: NLIGND 3 in columns 36-37.
    l.push_back(A("tst", 3) + I(1, 4) + I(1, 4) + I(4, 4) + I(2, 4) + I(2, 4));
    l.push_back(I(30, 3) + I(30, 3) + F(0.3, 5, 2) + F(20.0, 5, 1) + F(0.3, 5, 2) + F(20.0, 5, 1) +
                X(1) + I(0, 2) + I(0, 2) + I(0, 2) + I(1, 2) + I(3, 2) + I(0, 2) + I(0, 2));
    for (const LigandLine& g : kLines) l.push_back(g.text());
    return l;
}

struct V {
    double x, y, z;
};
V pos(const PdbAtom& a) {
    return {a.x, a.y, a.z};
}
V sub(V a, V b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V cross(V a, V b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double len(V a) {
    return std::sqrt(dot(a, a));
}
constexpr double kDeg = 180.0 / 3.14159265358979323846;
double angle(V a, V b, V c) {
    return std::acos(dot(sub(a, b), sub(c, b)) / (len(sub(a, b)) * len(sub(c, b)))) * kDeg;
}
double torsion(V a, V b, V c, V d) {
    const V n1 = cross(sub(b, a), sub(c, b)), n2 = cross(sub(c, b), sub(d, c));
    return std::atan2(dot(cross(n1, n2), sub(c, b)) / len(sub(c, b)), dot(n1, n2)) * kDeg;
}
// Difference of two angles on the circle.
double turn(double a, double b) {
    return std::remainder(a - b, 360.0);
}

// A listing line of the layout 2I5,3F7.1 and a text.
std::string fit_line(int c, int n, const double t[3], const std::string& text) {
    return I(c, 5) + I(n, 5) + F(t[0], 7, 1) + F(t[1], 7, 1) + F(t[2], 7, 1) + text;
}

// The grid torsion of step K: K x 360 / count + start, above 180.01 less 360.
double grid(int k, int count, double start) {
    double t = k * (360.0 / count) + start;
    return t > 180.01 ? t - 360.0 : t;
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
