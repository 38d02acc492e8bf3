// Conformer search of a flexible ligand (mode -1): the block of "data.in" and its
// echo, the scan over conformer variables, the clash tests (internal, molecules,
// model), target contacts, the contact energy, the stored conformers and the
// table of distances between kept positions of two ligand lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/ligands/ligand_fixture.h"
#include "modelling/stages.h"
#include "runtime/fatal.h"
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

// p moved by `len` along the direction from q to p.
Point beyond(Point q, Point p, float len) {
    const float d = dist(p, q);
    return {p.x + (p.x - q.x) / d * len, p.y + (p.y - q.y) / d * len, p.z + (p.z - q.z) / d * len};
}

// The ligand of the tests, as its file describes it: " C1 " on CC (bond 1.5,
// angle 109.5 with CB, torsion 180 against CA), " C2 " on C1 (1.5, 109.5 with CC,
// torsion T against CB) and an optional third atom on C2 (1.5, angle 30 with C1,
// torsion 180 against CC), 0.776 from C1.
struct Built {
    Point C1, C2, A3;
};
Built build(float T) {
    geometry::Frame f(geometry::kModellingSettings);
    const Point in[3] = {kCA, kCB, kCC};
    for (int p = 1; p <= 3; ++p) f.set_xyz(p, in[p - 1].x, in[p - 1].y, in[p - 1].z);
    const float rows[3][6] = {{3, 2, 1, 1.5f, 109.5f, 180.0f},
                              {4, 3, 2, 1.5f, 109.5f, T},
                              {5, 4, 3, 1.5f, 30.0f, 180.0f}};
    for (int r = 0; r < 3; ++r) {
        f.FRMAT1(4 + r) = static_cast<int>(rows[r][0]);
        f.FRMAT2(4 + r) = static_cast<int>(rows[r][1]);
        f.FRMAT3(4 + r) = static_cast<int>(rows[r][2]);
        f.FRMBL(4 + r) = rows[r][3];
        f.FRMBA(4 + r) = rows[r][4];
        f.FRMTOR(4 + r) = rows[r][5];
    }
    f.COORD(4, 6);
    auto at = [&](int p) { return Point{f.xyz(p, 1), f.xyz(p, 2), f.xyz(p, 3)}; };
    return {at(4), at(5), at(6)};
}

std::string ligand_file(const char* third = nullptr) {
    auto atom = [](const char* n, int b, int a, int t, float bl, float ba, float tor) {
        return rt::write_line("6X,A4,3I6,3F8.2,5X,A4,2I6",
                              {std::string(n), b, a, t, bl, ba, tor, std::string("    "), 0, 0});
    };
    std::string t = rt::write_line("I6,1X,A4,I2,6X,3A4",
                                   {third ? 3 : 2, std::string("LIG "), 0, std::string(" CC "),
                                    std::string(" CB "), std::string(" CA ")}) +
                    "\n";
    t += atom(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f) + "\n";
    t += atom(" C2 ", 4, 3, 2, 1.5f, 109.5f, 0.0f) + "\n";
    if (third) t += atom(third, 5, 4, 3, 1.5f, 30.0f, 180.0f) + "\n";
    return t;
}

std::string ligand_line(const std::string& file) {
    return rt::write_line("A20,I4,I2,F5.2,3I3,3F7.1,2I2",
                          {file, 1, -1, 0.0f, 1, 1, 1, 0.0f, 0.0f, 0.0f, 0, 0});
}

// The 12-6 pair energy of a ligand atom and a model atom: A/R^12 - B/R^6 with
// Rm = R*(i) + R*(j), eps = sqrt(eps(i) eps(j)), A = eps Rm^12, B = 2 eps Rm^6.
double pair_energy(char ei, char ej, double r) {
    auto rstar = [](char e) {
        return e == 'C' ? 1.908 : e == 'N' ? 1.824 : e == 'O' ? 1.6612 : 0.6;
    };
    auto depth = [](char e) {
        return e == 'C' ? 0.086 : e == 'N' ? 0.17 : e == 'O' ? 0.21 : 0.0157;
    };
    const double rm = rstar(ei) + rstar(ej), eps = std::sqrt(depth(ei) * depth(ej));
    const double q6 = std::pow(rm / r, 6);
    return eps * q6 * q6 - 2.0 * eps * q6;
}

struct Fixture {
    testsupport::ScratchDir dir;
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    struct Atom {
        char element;
        Point p;
    };
    std::vector<Atom> model;

    Fixture() {
        add(" CA ", 1, kCA);
        add(" CB ", 1, kCB);
        add(" CC ", 1, kCC);
        s.run.ICHAIN = 1;
        s.mol.NLIGND = 1;
        dir.write("lig.dat", ligand_file());
    }
    void add(const char* name, int res, Point p) {
        testfixture::add_atom(s, name, res, p);
        model.push_back({name[1], p});
    }
    // Contact energy of the ligand's atoms 2.. (given) with every model atom.
    double energy(const std::vector<Atom>& ligand) const {
        double e = 0.0;
        for (const auto& l : ligand)
            for (const auto& m : model) e += pair_energy(l.element, m.element, dist(l.p, m.p));
        return e;
    }
    std::vector<std::string> stage(const std::string& data) {
        return testfixture::ligand_stage_listing(s, dir, data);
    }
};

// The conformation line: I10 number, 10I4 the variable values (unused ones 1), text.
std::string conformation(int n, int v1, const std::string& text, int v2 = 1) {
    std::string t = rt::fmt_I(n, 10) + rt::fmt_I(v1, 4) + rt::fmt_I(v2, 4);
    for (int v = 3; v <= 10; ++v) t += rt::fmt_I(1, 4);
    return t + text;
}
std::string accepted(int n, int v1, int count, double e, int v2 = 1) {
    return conformation(n, v1, " ligand" + rt::fmt_I(count, 6) + rt::fmt_F(e, 8, 1), v2);
}

// One torsion variable of C2 (file number 5): 0, 120, 240. Value 0 puts C2 0.5 from
// an obstacle " N8 " (in the model or in "mol.in"); value 120 puts it 2.0 from
// " O9 " of residue 2, the target contact; value 240 has no contact.
TEST(ConformerSearch, TorsionScanWithClashTargetContactAndKeptAtom) {
    struct Case {
        bool obstacle_in_mol;
        const char* clash;
    };
    for (const Case c : {Case{false, " clash with DNA"}, Case{true, " clash with mol"}}) {
        Fixture fx;
        const Built b0 = build(0.0f), b120 = build(120.0f), b240 = build(240.0f);
        const Point N8 = beyond(b0.C1, b0.C2, 0.5f), O9 = beyond(b120.C1, b120.C2, 2.0f);
        if (c.obstacle_in_mol) {
            fx.s.bb.FLMOL = 1;
            fx.dir.write("mol.in", "REMARK obstacle\nHETATM    1  N8  OBS     1    " +
                                       rt::fmt_F(N8.x, 8, 3) + rt::fmt_F(N8.y, 8, 3) +
                                       rt::fmt_F(N8.z, 8, 3) + "\n");
        } else {
            fx.add(" N8 ", 2, N8);
        }
        fx.add(" O9 ", 2, O9);
        const std::vector<std::string> block = {
            "  1  1  1  1",         // c1 c2 c3 c4 (4I3)
            "  5   0 240 120 0 0",  // variable: atom 5, 0..240 by 120, no dependents, torsion
            "  5  2.5",             // target: atom 5 within 2.5 (I3,F5.1)
            "  2",                  // kept atom: line 2 (I3)
            " O9    2   0   0   0   0   0   0   0   0   0",  // contact: " O9 " of residue 2
        };
        std::string data = ligand_line("lig.dat") + "\n";
        for (const auto& l : block) data += l + "\n";
        const double e120 = fx.energy({{'C', b120.C2}}), e240 = fx.energy({{'C', b240.C2}});
        const std::vector<std::string> want = {
            "",
            ligand_line("lig.dat"),
            block[0],
            block[1],
            "total conformations:" + rt::fmt_I(3, 9),
            block[2],
            block[3],
            block[4],
            conformation(1, 0, c.clash),
            accepted(2, 120, 1, e120),
            "ligand-DNA bond" + rt::fmt_I(1, 8) + rt::fmt_F(dist(b120.C2, O9), 7, 2) +
                rt::fmt_I(2, 4) + " target ligand " + rt::fmt_I(1, 4),
            accepted(3, 240, 2, e240),  // clash-free, counted, but no contact
        };
        EXPECT_EQ(fx.stage(data), want) << c.clash;
        // Only conformation 2 is stored, as residue 1 (its accepted number).
        const auto& m = fx.s.mol;
        ASSERT_EQ(m.NLIGAT, 2);
        EXPECT_EQ(m.MOLRNO(1), 1);
        EXPECT_TRUE(m.MOLRES(2) == "LIG ");
        EXPECT_NEAR(m.MOLXYZ(2, 1), b120.C2.x, 1e-4f);
        EXPECT_NEAR(m.MOLXYZ(2, 3), b120.C2.z, 1e-4f);
        ASSERT_EQ(fx.s.lig.NKPOS(1), 1);
        EXPECT_NEAR(fx.s.lig.KEPXYZ(1, 1, 2), b120.C2.y, 1e-4f);
    }
}

TEST(ConformerSearch, NoVariablesBuildsTheLigandOnceAndHydrogensMayTouch) {
    // Without variables the one conformation is the file's. A third atom 0.776
    // from C1 clashes inside the ligand unless it is a hydrogen.
    struct Case {
        const char* third;
        bool internal;
    };
    for (const Case c : {Case{" C3 ", true}, Case{" H3 ", false}}) {
        Fixture fx;
        fx.dir.write("lig.dat", ligand_file(c.third));
        const Built b = build(0.0f);
        const std::string data = ligand_line("lig.dat") + "\n" + "  0  0  0  0\n";
        const std::string last = c.internal
                                     ? conformation(1, 1, " internal clash")
                                     : accepted(1, 1, 1, fx.energy({{'C', b.C2}, {'H', b.A3}}));
        EXPECT_EQ(fx.stage(data),
                  (std::vector<std::string>{"", ligand_line("lig.dat"), "  0  0  0  0",
                                            "total conformations:" + rt::fmt_I(1, 9), last}))
            << c.third;
        EXPECT_EQ(fx.s.mol.NLIGAT, c.internal ? 0 : 3);
    }
}

TEST(ConformerSearch, TwoVariablesWithDependentTorsionAndTheTruncatingTotal) {
    Fixture fx;
    fx.dir.write("lig.dat", ligand_file(" H3 "));
    // Variable 1: torsion of C2, 0..100 by 60 (values 0, 60; total term 100/60+1 = 2).
    // Variable 2: bond length of C2 in tenths, 15..16 by 1; the dependent torsion
    // of H3 (file number 6) follows C2's torsion by 180.
    const std::vector<std::string> block = {"  2  0  0  0", "  5   0 100  60 0 0",
                                            "  5  15  16   1 1 2", "  6 180"};
    std::string data = ligand_line("lig.dat") + "\n";
    for (const auto& l : block) data += l + "\n";
    const auto out = fx.stage(data);
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out[6], "total conformations:" + rt::fmt_I(4, 9));
    // Values in loop order, variable 1 outermost.
    const int v1[4] = {0, 0, 60, 60}, v2[4] = {15, 16, 15, 16};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[7 + k].substr(0, 18),
                  rt::fmt_I(k + 1, 10) + rt::fmt_I(v1[k], 4) + rt::fmt_I(v2[k], 4));
        EXPECT_EQ(out[7 + k].substr(50, 7), " ligand");
    }
    // The last conformation: C2 1.6 from C1, H3's torsion 60 + 180.
    const auto& m = fx.s.mol;
    ASSERT_EQ(m.NLIGAT, 12);
    const Point C1{m.MOLXYZ(10, 1), m.MOLXYZ(10, 2), m.MOLXYZ(10, 3)};
    const Point C2{m.MOLXYZ(11, 1), m.MOLXYZ(11, 2), m.MOLXYZ(11, 3)};
    const Point H3{m.MOLXYZ(12, 1), m.MOLXYZ(12, 2), m.MOLXYZ(12, 3)};
    EXPECT_NEAR(dist(C1, C2), 1.6f, 1e-4f);
    float tor;
    geometry::CONFOR(kCC.x, kCC.y, kCC.z, C1.x, C1.y, C1.z, C2.x, C2.y, C2.z, H3.x, H3.y, H3.z,
                     tor);
    EXPECT_NEAR(std::fabs(tor), 120.0f, 0.01f);  // 240 is -120 on the circle
    EXPECT_EQ(m.MOLRNO(12), 4);
}

TEST(ConformerSearch, KeptPositionsOfTwoLinesAreTabulatedAfterTheSecond) {
    Fixture fx;
    fx.s.mol.NLIGND = 2;
    const std::vector<std::string> block = {"  1  0  1  0", "  5   0 240 120 0 0", "  2"};
    std::string data;
    for (int l = 0; l < 2; ++l) {
        data += ligand_line("lig.dat") + "\n";
        for (const auto& b : block) data += b + "\n";
    }
    const auto out = fx.stage(data);
    // Line 1: 1 + 1 + 2 block lines + total + kept line + 3 conformations; no table yet.
    // Line 2 the same, then the table of 3 x 3 positions.
    ASSERT_EQ(out.size(), 1u + 2u * 8u + 1u + 9u + 1u);
    const Point kept[3] = {build(0.0f).C2, build(120.0f).C2, build(240.0f).C2};
    std::vector<std::string> table = {rt::write_line("4I5", {1, 2, 3, 3})};
    float sum = 0.0f;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            const float d = dist(kept[i - 1], kept[j - 1]);
            sum += d;
            table.push_back(rt::write_line("4I5,F7.1", {1, 2, i, j, d}));
        }
    table.push_back(rt::write_line("2I5,10X,F7.1", {1, 2, sum / 9.0f}));
    EXPECT_EQ(std::vector<std::string>(out.end() - 11, out.end()), table);
    EXPECT_EQ(fx.s.lig.NKPOS(2), 3);
    // Conformers of a line are numbered 1, 2, 3 again; their ligand entries
    // run on from line to line, one per conformer.
    EXPECT_EQ(fx.s.mol.MOLRNO(12), 3);
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(fx.s.mol.MOLLIG(n), (n + 1) / 2) << n;
}

TEST(ConformerSearch, EmptyLoopVisitsNothing) {
    Fixture fx;
    // 10 down to 0 by a positive step: total (0 - 10) / 5 + 1 = -1, no conformation.
    const std::string data =
        ligand_line("lig.dat") + "\n" + "  1  0  0  0\n" + "  5  10   0   5 0 0\n";
    const auto out = fx.stage(data);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[4], "total conformations:" + rt::fmt_I(-1, 9));
    EXPECT_EQ(fx.s.mol.NLIGAT, 0);
}

TEST(ConformerSearch, TotalBeyondItsFieldPrintsAsterisks) {
    Fixture fx;
    // Variable 1: 1 up to 0 by 2, total term (0 - 1) / 2 + 1 = 1 but no pass, so
    // nothing is visited. Variables 2..10: -999 to 9999 by 1, 10999 values each;
    // their product (about 2.4e36) is far beyond any count the I9 field shows.
    std::string data = ligand_line("lig.dat") + "\n" + " 10  0  0  0\n";
    data += rt::write_line("I3,3I4,2I2", {5, 1, 0, 2, 0, 0}) + "\n";
    for (int v = 2; v <= 10; ++v)
        data += rt::write_line("I3,3I4,2I2", {5, -999, 9999, 1, 0, 0}) + "\n";
    const auto out = fx.stage(data);
    ASSERT_EQ(out.size(), 14u);
    EXPECT_EQ(out[13], "total conformations:" + std::string(9, '*'));
    EXPECT_EQ(fx.s.mol.NLIGAT, 0);
}

TEST(ConformerSearch, BlockFailures) {
    struct Case {
        const char* what;
        std::string block;
        int number;
    };
    const std::vector<Case> cases = {
        {"step 0", "  1  0  0  0\n  5   0 240   0 0 0\n", rt::kInputConversion},
        {"kept atom beyond the ligand", "  0  0  1  0\n  3\n", rt::kInputConversion},
        {"eleven variables", " 11  0  0  0\n", rt::kBoundsExceeded},
        {"block ends early", "  1  0  0  0\n", rt::kEndOfFile},
    };
    for (const auto& c : cases) {
        Fixture fx;
        try {
            fx.stage(ligand_line("lig.dat") + "\n" + c.block);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            if (c.number != rt::kBoundsExceeded) {
                EXPECT_NE(e.text().find("unit 1, file " + fx.dir.file("data.in")),
                          std::string::npos)
                    << c.what << ": " << e.text();
            }
        }
    }
}

}  // namespace
