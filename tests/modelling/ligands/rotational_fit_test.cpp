// Rotational fit of a rigid ligand (modes 1 and 2): the grid of the three torsions
// and its wrap, clash rejection against the model and the molecules with contact
// distances, the refined fit of negative step counts, the hydrophobic-contact
// rescue of mode 2, and the label positions of the accepted orientations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/ligands/ligand_fixture.h"
#include "modelling/stages.h"
#include "runtime/files.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testfixture::dist;
using testfixture::kCA;
using testfixture::kCB;
using testfixture::kCC;
using testfixture::Point;

Point plus(Point p, Point v, float s) {
    return {p.x + v.x * s, p.y + v.y * s, p.z + v.z * s};
}
Point unit(Point from, Point to) {
    const float d = dist(from, to);
    return {(to.x - from.x) / d, (to.y - from.y) / d, (to.z - from.z) / d};
}
Point cross(Point a, Point b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The label: " C1 " on CC (bond 1.5, angle 109.5 with CB, torsion T1 against CA),
// " N1 " on C1 (1.5, 109.5, T2 against CB), " O1 " on N1 (1.3, 109.5, T3 against
// CC), and the ring atoms " C3 ", " C4 " on N1 (1.5, 109.5, +-120 against O1).
constexpr int kAtoms = 5;
const char* const kNames[kAtoms] = {" C1 ", " N1 ", " O1 ", " C3 ", " C4 "};
const float kRows[kAtoms][6] = {{3, 2, 1, 1.5f, 109.5f, 0.0f},
                                {4, 3, 2, 1.5f, 109.5f, 0.0f},
                                {5, 4, 3, 1.3f, 109.5f, 0.0f},
                                {5, 4, 6, 1.5f, 109.5f, 120.0f},
                                {5, 4, 6, 1.5f, 109.5f, -120.0f}};

struct Label {
    Point a[kAtoms];
};
// The label built apart with the kernel, for torsions T1, T2, T3.
Label build(float t1, float t2, float t3) {
    geometry::Frame f(geometry::kModellingSettings);
    const Point in[3] = {kCA, kCB, kCC};
    for (int p = 1; p <= 3; ++p) f.set_xyz(p, in[p - 1].x, in[p - 1].y, in[p - 1].z);
    const float tor[3] = {t1, t2, t3};
    for (int r = 0; r < kAtoms; ++r) {
        f.FRMAT1(4 + r) = static_cast<int>(kRows[r][0]);
        f.FRMAT2(4 + r) = static_cast<int>(kRows[r][1]);
        f.FRMAT3(4 + r) = static_cast<int>(kRows[r][2]);
        f.FRMBL(4 + r) = kRows[r][3];
        f.FRMBA(4 + r) = kRows[r][4];
        f.FRMTOR(4 + r) = r < 3 ? tor[r] : kRows[r][5];
    }
    f.COORD(4, 3 + kAtoms);
    Label l;
    for (int r = 0; r < kAtoms; ++r) l.a[r] = {f.xyz(4 + r, 1), f.xyz(4 + r, 2), f.xyz(4 + r, 3)};
    return l;
}

std::string ligand_file() {
    std::string t =
        rt::write_line("I6,1X,A4,I2,6X,3A4", {kAtoms, std::string("NOX "), 0, std::string(" CC "),
                                              std::string(" CB "), std::string(" CA ")}) +
        "\n";
    for (int r = 0; r < kAtoms; ++r)
        t += rt::write_line("6X,A4,3I6,3F8.2,5X,A4,2I6",
                            {std::string(kNames[r]), static_cast<int>(kRows[r][0]),
                             static_cast<int>(kRows[r][1]), static_cast<int>(kRows[r][2]),
                             kRows[r][3], kRows[r][4], kRows[r][5], std::string("    "), 0, 0}) +
             "\n";
    return t;
}

struct Line {
    int residue = 1;
    int mode = 1;
    float scale = 0.5f;
    int steps[3] = {3, 3, 3};
    float start[3] = {0.0f, 180.0f, 0.0f};
    std::string text() const {
        return rt::write_line("A20,I4,I2,F5.2,3I3,3F7.1,2I2",
                              {std::string("nox.dat"), residue, mode, scale, steps[0], steps[1],
                               steps[2], start[0], start[1], start[2], 1, 0});
    }
};

// 2I5,3F7.1 then the text: label, orientation, the three torsions.
std::string fit_line(int c, int n, float t1, float t2, float t3, const std::string& text) {
    return rt::write_line("2I5,3F7.1", {c, n, t1, t2, t3}) + text;
}

struct Fixture {
    testsupport::ScratchDir dir;
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;

    Fixture() {
        add(" CA ", 1, kCA);
        add(" CB ", 1, kCB);
        add(" CC ", 1, kCC);
        s.run.ICHAIN = 1;
        s.mol.NLIGND = 1;
        dir.write("nox.dat", ligand_file());
    }
    void add(const char* name, int res, Point p) { testfixture::add_atom(s, name, res, p); }
    void molecule(const char* name, Point p) {
        s.bb.FLMOL = 1;
        dir.write("mol.in", std::string("HETATM    1 ") + name + " OBS     1    " +
                                rt::fmt_F(p.x, 8, 3) + rt::fmt_F(p.y, 8, 3) + rt::fmt_F(p.z, 8, 3) +
                                "\n");
    }
    // The ligand stage's listing after its blank line and the echo.
    std::vector<std::string> fit(const Line& l) {
        std::vector<std::string> out = testfixture::ligand_stage_listing(s, dir, l.text() + "\n");
        EXPECT_GE(out.size(), 2u);
        EXPECT_EQ(out[1], l.text());
        return std::vector<std::string>(out.begin() + 2, out.end());
    }
    Point label_n1(int c, int n) const {
        return {s.lig.LABN1(c, n, 1), s.lig.LABN1(c, n, 2), s.lig.LABN1(c, n, 3)};
    }
    Point stored(int e) const {
        return {s.mol.MOLXYZ(e, 1), s.mol.MOLXYZ(e, 2), s.mol.MOLXYZ(e, 3)};
    }
};

// The grid value k of a torsion with `count` values from `start`, wrapped once.
float grid(int k, int count, float start) {
    float t = static_cast<float>(k) * (360.0f / static_cast<float>(count)) + start;
    return t > 180.01f ? t - 360.0f : t;
}

TEST(RotationalFit, ThreeByThreeByThreeGridAcceptsEveryFreeOrientation) {
    Fixture fx;
    Line l;  // 3, 3, 3 from 0, 180, 0: T2 takes 180, -60 (300) and 60 (420)
    const auto out = fx.fit(l);
    ASSERT_EQ(out.size(), 27u);
    int n = 0;
    for (int k1 = 0; k1 < 3; ++k1)
        for (int k2 = 0; k2 < 3; ++k2)
            for (int k3 = 0; k3 < 3; ++k3) {
                ++n;
                EXPECT_EQ(out[n - 1], fit_line(1, n, grid(k1, 3, 0.0f), grid(k2, 3, 180.0f),
                                               grid(k3, 3, 0.0f), " conformer fit"));
            }
    EXPECT_EQ(out[26], "    1   27 -120.0   60.0 -120.0 conformer fit");
    const auto& g = fx.s.lig;
    EXPECT_EQ(g.NLABEL, 1);
    EXPECT_EQ(g.LABRES(1), 1);
    EXPECT_EQ(g.LABNOR(1), 27);
    // Every orientation its own residue NLIG + ILIG = 1 .. 27.
    EXPECT_EQ(fx.s.mol.NLIGAT, 27 * kAtoms);
    EXPECT_EQ(fx.s.mol.MOLRNO(1), 1);
    EXPECT_EQ(fx.s.mol.MOLRNO(27 * kAtoms), 27);
    EXPECT_TRUE(fx.s.mol.MOLRES(6) == "NOX ");
    // Orientation 14 = (1, 1, 1): torsions 120, -60, 120; N1 and O1 recorded.
    const Label b = build(120.0f, -60.0f, 120.0f);
    EXPECT_EQ(g.LABFLG(1, 14), 1);
    EXPECT_LT(dist(fx.label_n1(1, 14), b.a[1]), 1e-4f);
    const Point mid{g.LABMID(1, 14, 1), g.LABMID(1, 14, 2), g.LABMID(1, 14, 3)};
    const Point half{(b.a[1].x + b.a[2].x) / 2, (b.a[1].y + b.a[2].y) / 2,
                     (b.a[1].z + b.a[2].z) / 2};
    EXPECT_LT(dist(mid, half), 1e-4f);
    EXPECT_LT(dist(fx.stored(13 * kAtoms + 3), b.a[2]), 1e-4f);
}

TEST(RotationalFit, StepCountsSetTheGrid) {
    struct Case {
        int steps[3];
        float start[3];
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        // One orientation at the start angles.
        {{1, 1, 1}, {10.0f, 180.0f, -30.0f}, {"    1    1   10.0  180.0  -30.0 conformer fit"}},
        // Start 170, 4 values: 170, -100 (260), -10 (350), 80 (440).
        {{4, 1, 1},
         {170.0f, 180.0f, 0.0f},
         {"    1    1  170.0  180.0    0.0 conformer fit",
          "    1    2 -100.0  180.0    0.0 conformer fit",
          "    1    3  -10.0  180.0    0.0 conformer fit",
          "    1    4   80.0  180.0    0.0 conformer fit"}},
        // A count of 0: no orientation at all.
        {{3, 0, 3}, {0.0f, 180.0f, 0.0f}, {}},
    };
    for (const auto& c : cases) {
        Fixture fx;
        Line l;
        for (int k = 0; k < 3; ++k) {
            l.steps[k] = c.steps[k];
            l.start[k] = c.start[k];
        }
        EXPECT_EQ(fx.fit(l), c.want) << c.steps[0];
        EXPECT_EQ(fx.s.mol.NLIGAT, static_cast<int>(c.want.size()) * kAtoms);
    }
}

// An obstacle " O9 " set off the label's C1 of orientation 1 (T1 = 0): 0.5 out
// from CC, 1.5 against the direction C1 moves as T1 grows, 0.5 across. Contact
// distances at scale 0.5: it clashes with T1 = -24, -12 and 0 and leaves 12 and 24
// (and the other two grid orientations) free.
Point obstacle() {
    const Point c0 = build(0.0f, 180.0f, 0.0f).a[0], c1 = build(1.0f, 180.0f, 0.0f).a[0];
    const Point out = unit(kCC, c0), tan = unit(c0, c1), across = cross(out, tan);
    return plus(plus(plus(c0, out, 0.5f), tan, -1.5f), across, 0.5f);
}

TEST(RotationalFit, ClashingOrientationsAreRejected) {
    struct Case {
        bool in_mol;
        const char* text;
    };
    for (const Case c : {Case{false, " clash"}, Case{true, " clash with ligand"}}) {
        Fixture fx;
        if (c.in_mol)
            fx.molecule(" O9 ", obstacle());
        else
            fx.add(" O9 ", 2, obstacle());
        Line l;
        l.steps[1] = l.steps[2] = 1;
        EXPECT_EQ(fx.fit(l), (std::vector<std::string>{
                                 fit_line(1, 1, 0.0f, 180.0f, 0.0f, c.text),
                                 fit_line(1, 2, 120.0f, 180.0f, 0.0f, " conformer fit"),
                                 fit_line(1, 3, -120.0f, 180.0f, 0.0f, " conformer fit")}))
            << c.text;
        const auto& g = fx.s.lig;
        EXPECT_EQ(g.LABFLG(1, 1), 0);
        EXPECT_EQ(g.LABFLG(1, 2), 1);
        EXPECT_LT(dist(fx.label_n1(1, 1), Point{0, 0, 0}), 1e-6f);  // rejected: zero positions
        // The accepted ones are residues 1 and 2.
        EXPECT_EQ(fx.s.mol.NLIGAT, 2 * kAtoms);
        EXPECT_EQ(fx.s.mol.MOLRNO(2 * kAtoms), 2);
    }
}

TEST(RotationalFit, AResidueFarFromTheLabelIsPassedOver) {
    // Residue 2 starts with an atom more than 20 from every label atom: its
    // obstacle that follows is not tested; the same obstacle in residue 3 is.
    for (const int res : {2, 3}) {
        Fixture fx;
        fx.add(" P  ", 2, Point{30.0f, 30.0f, 30.0f});
        fx.add(" O9 ", res, obstacle());
        Line l;
        l.steps[0] = l.steps[1] = l.steps[2] = 1;
        EXPECT_EQ(fx.fit(l),
                  (std::vector<std::string>{
                      fit_line(1, 1, 0.0f, 180.0f, 0.0f, res == 2 ? " conformer fit" : " clash")}));
    }
}

TEST(RotationalFit, NegativeCountRefinesAClashAndAveragesTheFreeVariants) {
    Fixture fx;
    fx.add(" O9 ", 2, obstacle());
    Line l;
    l.steps[0] = -3;  // T1 varies by tenths of 120: -24, -12, 0, 12, 24
    l.steps[1] = l.steps[2] = 1;
    // T1 = 12 and 24 are free, each repeated over the 25 fixed combinations.
    EXPECT_EQ(
        fx.fit(l),
        (std::vector<std::string>{
            fit_line(1, 1, 0.0f, 180.0f, 0.0f, " modified fit" + rt::fmt_I(50, 4) + " conformers"),
            fit_line(1, 2, 120.0f, 180.0f, 0.0f, " conformer fit"),
            fit_line(1, 3, -120.0f, 180.0f, 0.0f, " conformer fit")}));
    const auto& g = fx.s.lig;
    EXPECT_EQ(g.LABFLG(1, 1), -50);
    // The stored atoms are the averages of the two free variants.
    const Label a = build(12.0f, 180.0f, 0.0f), b = build(24.0f, 180.0f, 0.0f);
    for (int r = 0; r < kAtoms; ++r) {
        const Point want{(a.a[r].x + b.a[r].x) / 2, (a.a[r].y + b.a[r].y) / 2,
                         (a.a[r].z + b.a[r].z) / 2};
        EXPECT_LT(dist(fx.stored(r + 1), want), 1e-4f) << kNames[r];
    }
    // The next orientations are built from the grid torsions again.
    EXPECT_LT(dist(fx.stored(kAtoms + 1), build(120.0f, 180.0f, 0.0f).a[0]), 1e-4f);
}

TEST(RotationalFit, HydrophobicContactRescuesMildClashesInModeTwo) {
    // One orientation (0, 180, 0) with " O9 " straight out from C1: at 1.0 a mild
    // clash (contact distance 1.595, half of it 0.80), at 0.5 a severe one. A
    // " C5M" lies 5.0 from the ring centre, a " C7 " 8.0 from it (out of range).
    struct Case {
        int mode;
        float off;
        const char* text;  // empty: rescued
    };
    const Label b = build(0.0f, 180.0f, 0.0f);
    const Point N1 = b.a[1], C3 = b.a[3], C4 = b.a[4];
    const Point Q{(N1.x + (C3.x + C4.x) / 2) / 2, (N1.y + (C3.y + C4.y) / 2) / 2,
                  (N1.z + (C3.z + C4.z) / 2) / 2};
    const Point away = unit(b.a[0], Q);
    for (const Case c : {Case{1, 1.0f, " clash"}, Case{2, 1.0f, ""}, Case{2, 0.5f, " clash"}}) {
        Fixture fx;
        fx.add(" O9 ", 2, plus(b.a[0], unit(kCC, b.a[0]), c.off));
        fx.add(" C5M", 3, plus(Q, away, 5.0f));
        fx.add(" C7 ", 3, plus(Q, away, 8.0f));
        Line l;
        l.mode = c.mode;
        l.steps[0] = l.steps[1] = l.steps[2] = 1;
        const std::string text =
            *c.text ? c.text : " hydrophobic contact fit" + rt::fmt_F(5.0, 4, 1);
        EXPECT_EQ(fx.fit(l), (std::vector<std::string>{fit_line(1, 1, 0.0f, 180.0f, 0.0f, text)}))
            << c.mode << " " << c.off;
        EXPECT_EQ(fx.s.lig.LABFLG(1, 1), *c.text ? 0 : 1);
    }
}

TEST(RotationalFit, ZeroScaleIsUsedAsThreeQuarters) {
    // C1 lies 2.45 from CB (two bonds of 1.5 at 109.5 degrees): closer than the
    // C-C contact distance 3.4 x 0.75 = 2.55, farther than 3.4 x 0.5 = 1.7.
    for (const float scale : {0.0f, 0.5f}) {
        Fixture fx;
        Line l;
        l.scale = scale;
        l.steps[0] = l.steps[1] = l.steps[2] = 1;
        const auto out = fx.fit(l);  // the echo still shows the scale as read
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].substr(31), scale == 0.0f ? " clash" : " conformer fit");
    }
}

TEST(RotationalFit, TwoLabelsOnTwoResiduesGiveTheirDistanceStatistics) {
    // Residue 2 is residue 1 moved 30 along z; each line fits 3 orientations, so
    // the statistics count 3 x 3 orientation pairs.
    Fixture fx;
    const Point shift{0.0f, 0.0f, 30.0f};
    fx.add(" CA ", 2, plus(kCA, shift, 1.0f));
    fx.add(" CB ", 2, plus(kCB, shift, 1.0f));
    fx.add(" CC ", 2, plus(kCC, shift, 1.0f));
    fx.s.mol.NLIGND = 2;
    Line a, b;
    a.steps[1] = a.steps[2] = b.steps[1] = b.steps[2] = 1;
    b.residue = 2;
    const std::string data = a.text() + "\n" + b.text() + "\n";
    const auto out = testfixture::ligand_stage_listing(fx.s, fx.dir, data);
    float S[3] = {0, 0, 0}, Q[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const Label p = build(grid(i, 3, 0.0f), 180.0f, 0.0f),
                        q = build(grid(j, 3, 0.0f), 180.0f, 0.0f);
            const Point qn = plus(q.a[1], shift, 1.0f), qo = plus(q.a[2], shift, 1.0f);
            const Point pm{(p.a[1].x + p.a[2].x) / 2, (p.a[1].y + p.a[2].y) / 2,
                           (p.a[1].z + p.a[2].z) / 2};
            const Point qm{(qn.x + qo.x) / 2, (qn.y + qo.y) / 2, (qn.z + qo.z) / 2};
            const float d[3] = {dist(p.a[1], qn), dist(p.a[2], qo), dist(pm, qm)};
            for (int k = 0; k < 3; ++k) {
                S[k] += d[k];
                Q[k] += d[k] * d[k];
            }
        }
    std::string avg, dev;
    for (int k = 0; k < 3; ++k) {
        avg += rt::fmt_F(S[k] / 9.0f, 7, 1);
        dev += rt::fmt_F(std::sqrt((Q[k] - S[k] * S[k] / 9.0f) / 8.0f), 7, 1);
    }
    ASSERT_EQ(out.size(), 1u + 1u + 3u + 1u + 3u + 4u);
    EXPECT_EQ(out[1], a.text().substr(0, 63));
    EXPECT_EQ(out[6].substr(0, 10), "    2    1");  // label 2, orientation 1
    EXPECT_EQ(
        std::vector<std::string>(out.end() - 4, out.end()),
        (std::vector<std::string>{"", std::string(31, ' ') + "dN-N   dO-O  dNO-NO    (dist pairs)",
                                  std::string(8, ' ') + "average distance   =" + avg,
                                  std::string(8, ' ') + "standard deviation =" + dev + "     (" +
                                      rt::fmt_I(9, 7) + ")"}));
    EXPECT_EQ(fx.s.lig.LABRES(2), 2);
    // Label 2's orientations are residues 4, 5, 6: ILIG is 3 after line 1, 4 at
    // line 2, lowered to 3 by the fit and raised by each accepted orientation.
    EXPECT_EQ(fx.s.mol.MOLRNO(3 * kAtoms + 1), 4);
    EXPECT_EQ(fx.s.mol.MOLRNO(6 * kAtoms), 6);
}

}  // namespace
