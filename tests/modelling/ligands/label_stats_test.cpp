// Label distance statistics: the orientation table, the per residue pair averages
// and standard deviations of the N1-N1, O1-O1 and midpoint distances, and the
// summary over several PDB input files. The label tables are filled by hand with
// points on the x axis, so every distance is a difference of two numbers.
#include "modelling/ligands/label_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "runtime/files.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;

struct Orientation {
    int flag;      // 1 accepted, -m refined, 0 rejected
    float n1, o1;  // x of N1 and O1
};

// Label c of residue `res` with its orientations, as the fit records them.
void set_label(ModellingState& s, int c, int res, const std::vector<Orientation>& o) {
    auto& g = s.lig;
    g.NLABEL = std::max(g.NLABEL, c);
    g.LABRES(c) = res;
    g.LABNOR(c) = static_cast<int>(o.size());
    for (int n = 1; n <= g.LABNOR(c); ++n) {
        const Orientation& x = o[n - 1];
        g.LABFLG(c, n) = x.flag;
        for (int k = 1; k <= 3; ++k) g.LABN1(c, n, k) = g.LABO1(c, n, k) = g.LABMID(c, n, k) = 0.0f;
        if (x.flag == 0) continue;
        g.LABN1(c, n, 1) = x.n1;
        g.LABO1(c, n, 1) = x.o1;
        g.LABMID(c, n, 1) = (x.n1 + x.o1) / 2.0f;
    }
}

struct Fixture {
    testsupport::ScratchDir dir;
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    Fixture() { s.mol.NLIGND = 1; }
    std::vector<std::string> stats(bool table) {
        s.lig.LTABLE(s.mol.NLIGND) = table ? 1 : 0;
        rt::StringSource src("");
        {
            rt::OutputFile listing(nucleotide::LULST, dir.file("data.add"),
                                   rt::OutputFile::Mode::Replace);
            modelling::JobFiles job(src, listing);
            modelling::label_statistics(s, job);
        }
        return testsupport::lines_of(dir.read("data.add"));
    }
};

const std::vector<std::string> kTableHead = {"", "nitroxide - nitroxide distances(A)",
                                             "  nox (base) -   nox (base)     N-N    O-O  mNO-mNO"};

// 2I3," (",I3,")"," - ",2I3," (",I3,")",1X,3F7.1 and the variant counts.
std::string pair_line(int c1, int i, int r1, int c2, int j, int r2, float dnn, float doo, float dmm,
                      const std::string& tail = "") {
    return rt::write_line("2I3,\" (\",I3,\")\",\" - \",2I3,\" (\",I3,\")\",1X,3F7.1",
                          {c1, i, r1, c2, j, r2, dnn, doo, dmm}) +
           tail;
}

// The one-pair block: averages, deviations (3F7.1 each) and the count (I7).
std::vector<std::string> one_pair(const std::string& avg, const std::string& dev, int n) {
    return {"", std::string(31, ' ') + "dN-N   dO-O  dNO-NO    (dist pairs)",
            std::string(8, ' ') + "average distance   =" + avg,
            std::string(8, ' ') + "standard deviation =" + dev + "     (" + rt::fmt_I(n, 7) + ")"};
}
std::string three(float a, float b, float c) {
    return rt::write_line("3F7.1", {a, b, c});
}

// Label 1 on residue 12 at N1 0, 2 and O1 1, 3; label 2 on residue 5 at N1 10, 14
// and O1 12, 16. N-N 10, 14, 8, 12: mean 11, squared deviations 1 + 9 + 9 + 1 = 20,
// SD sqrt(20 / 3) = 2.58. O-O 11, 15, 9, 13: mean 12, SD 2.58. Midpoints
// 10.5, 14.5, 8.5, 12.5: mean 11.5, SD 2.58.
void two_labels(ModellingState& s) {
    set_label(s, 1, 12, {{1, 0.0f, 1.0f}, {-25, 2.0f, 3.0f}});
    set_label(s, 2, 5, {{1, 10.0f, 12.0f}, {-3, 14.0f, 16.0f}});
}

TEST(LabelStatistics, OnePairWithTheOrientationTable) {
    Fixture fx;
    two_labels(fx.s);
    std::vector<std::string> want = kTableHead;
    // The rows keep the labels' own order (residue 12 first); a refined state
    // shows its variant count, after 4X when only the second label's is.
    want.push_back(pair_line(1, 1, 12, 2, 1, 5, 10.0f, 11.0f, 10.5f));
    want.push_back(pair_line(1, 1, 12, 2, 2, 5, 14.0f, 15.0f, 14.5f, "       3"));
    want.push_back(pair_line(1, 2, 12, 2, 1, 5, 8.0f, 9.0f, 8.5f, "  25"));
    want.push_back(pair_line(1, 2, 12, 2, 2, 5, 12.0f, 13.0f, 12.5f, "  25   3"));
    for (const auto& l : one_pair(three(11.0f, 12.0f, 11.5f), three(2.582f, 2.582f, 2.582f), 4))
        want.push_back(l);
    EXPECT_EQ(fx.stats(true), want);
    EXPECT_EQ(fx.s.lig.NPAIRS, 1);
    EXPECT_EQ(fx.s.lig.PAIRR1(1), 5);
    EXPECT_EQ(fx.s.lig.PAIRR2(1), 12);
}

TEST(LabelStatistics, EdgeCasesOfTheLabelSet) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::vector<Orientation>>> labels;  // residue, orientations
        std::vector<std::string> rows;  // the orientation table's rows
        std::vector<std::string> want;  // the statistics
    };
    const std::vector<Case> cases = {
        {"one label", {{4, {{1, 0.0f, 1.0f}}}}, {}, {}},
        {"two labels on one residue", {{4, {{1, 0.0f, 1.0f}}}, {4, {{1, 5.0f, 6.0f}}}}, {}, {}},
        {"no accepted orientation pair",
         {{4, {{0, 0.0f, 0.0f}}}, {6, {{1, 5.0f, 6.0f}}}},
         {},
         {"", "no nitroxide - nitroxide distances"}},
        // Residues 3, 9, 3: the label pairs 1-2 and 2-3 both count for 3 - 9. N-N
        // 6 and 4 (mean 5, SD sqrt(2)), O-O 6 and 4, midpoints 6 and 4.
        {"one residue pair from two label pairs",
         {{3, {{1, 0.0f, 1.0f}}}, {9, {{1, 6.0f, 7.0f}}}, {3, {{1, 2.0f, 3.0f}}}},
         {pair_line(1, 1, 3, 2, 1, 9, 6.0f, 6.0f, 6.0f),
          pair_line(2, 1, 9, 3, 1, 3, 4.0f, 4.0f, 4.0f)},
         one_pair(three(5.0f, 5.0f, 5.0f), three(1.414f, 1.414f, 1.414f), 2)},
        // One distance has no spread.
        {"a single distance",
         {{2, {{1, 0.0f, 1.0f}}}, {8, {{1, 7.5f, 9.0f}}}},
         {pair_line(1, 1, 2, 2, 1, 8, 7.5f, 8.0f, 7.75f)},
         one_pair(three(7.5f, 8.0f, 7.75f), three(0.0f, 0.0f, 0.0f), 1)},
        // Equal distances: rounding must not take the deviation below zero.
        {"equal distances",
         {{2, {{1, 0.1f, 0.3f}, {1, 0.1f, 0.3f}, {1, 0.1f, 0.3f}}}, {8, {{1, 7.4f, 9.7f}}}},
         {pair_line(1, 1, 2, 2, 1, 8, 7.3f, 9.4f, 8.35f),
          pair_line(1, 2, 2, 2, 1, 8, 7.3f, 9.4f, 8.35f),
          pair_line(1, 3, 2, 2, 1, 8, 7.3f, 9.4f, 8.35f)},
         one_pair(three(7.3f, 9.4f, 8.35f), three(0.0f, 0.0f, 0.0f), 3)},
    };
    for (const auto& c : cases) {
        for (const bool table : {false, true}) {
            Fixture fx;
            int n = 0;
            for (const auto& [res, o] : c.labels) set_label(fx.s, ++n, res, o);
            std::vector<std::string> want;
            if (table) {
                want = kTableHead;
                want.insert(want.end(), c.rows.begin(), c.rows.end());
            }
            want.insert(want.end(), c.want.begin(), c.want.end());
            EXPECT_EQ(fx.stats(table), want) << c.what << (table ? " (table)" : "");
        }
    }
}

TEST(LabelStatistics, SeveralResiduePairs) {
    // Labels on residues 9, 3 and 7; the label on 3 has no accepted orientation,
    // so the pairs 3 - 7 and 3 - 9 have no distances and no heading is written
    // before the row of 7 - 9 (N-N 4, O-O 5, midpoint 4.5).
    {
        Fixture fx;
        set_label(fx.s, 1, 9, {{1, 4.0f, 6.0f}});
        set_label(fx.s, 2, 3, {{0, 0.0f, 0.0f}});
        set_label(fx.s, 3, 7, {{1, 0.0f, 1.0f}});
        const std::string none = "        no nitroxide - nitroxide distances";
        EXPECT_EQ(fx.stats(false),
                  (std::vector<std::string>{
                      rt::write_line("I5,2X,I5", {3, 7}) + none,
                      rt::write_line("I5,2X,I5", {3, 9}) + none,
                      rt::write_line("I5,2X,I5,2X,3F7.1,2X,3F7.1,5X,I5",
                                     {7, 9, 4.0f, 5.0f, 4.5f, 0.0f, 0.0f, 0.0f, 1}),
                  }));
    }
    // With distances on the first pair the heading comes first.
    {
        Fixture fx;
        set_label(fx.s, 1, 2, {{1, 0.0f, 1.0f}});
        set_label(fx.s, 2, 4, {{1, 3.0f, 4.0f}});
        set_label(fx.s, 3, 6, {{1, 10.0f, 11.0f}});
        EXPECT_EQ(fx.stats(false),
                  (std::vector<std::string>{
                      "",
                      "  nuc1 - nuc2    dN-N   dO-O  dNO-NO    SDN-N  SDO-O  SDNO-NO   Tot d",
                      rt::write_line("I5,2X,I5,2X,3F7.1,2X,3F7.1,5X,I5",
                                     {2, 4, 3.0f, 3.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1}),
                      rt::write_line("I5,2X,I5,2X,3F7.1,2X,3F7.1,5X,I5",
                                     {2, 6, 10.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 1}),
                      rt::write_line("I5,2X,I5,2X,3F7.1,2X,3F7.1,5X,I5",
                                     {4, 6, 7.0f, 7.0f, 7.0f, 0.0f, 0.0f, 0.0f, 1}),
                  }));
    }
}

TEST(LabelStatistics, EveryModelCountsOnlyItsOwnOrientationPairs) {
    Fixture fx;
    two_labels(fx.s);
    const std::vector<std::string> want =
        one_pair(three(11.0f, 12.0f, 11.5f), three(2.582f, 2.582f, 2.582f), 4);
    EXPECT_EQ(fx.stats(false), want);
    EXPECT_EQ(fx.stats(false), want);
}

// Two labels of 729 orientations each (531441 orientation pairs) about 30 apart,
// with spreads of 0.098 and 0.52 A: single-precision sums would lose
// the spread (0.098 listed as 0.0). The reference sums the same distances in
// long double.
TEST(LabelStatistics, ManyPairsKeepTheirSpread) {
    Fixture fx;
    std::vector<Orientation> o1, o2;
    for (int i = 0; i < 729; ++i) {
        const float e = 0.098f * std::sin(0.37f * static_cast<float>(i));
        o1.push_back({1, e, 1.2f + 0.52f * std::cos(0.11f * static_cast<float>(i))});
        const float f = 0.098f * std::cos(1.3f * static_cast<float>(i));
        o2.push_back({1, 30.0f + f, 31.2f + 0.52f * std::sin(0.23f * static_cast<float>(i))});
    }
    set_label(fx.s, 1, 3, o1);
    set_label(fx.s, 2, 17, o2);
    long double S[3] = {0, 0, 0}, Q[3] = {0, 0, 0};
    for (const Orientation& a : o1)
        for (const Orientation& b : o2) {
            const float ma = (a.n1 + a.o1) / 2.0f, mb = (b.n1 + b.o1) / 2.0f;
            const float x[3][2] = {{a.n1, b.n1}, {a.o1, b.o1}, {ma, mb}};
            for (int k = 0; k < 3; ++k) {
                float d;
                geometry::DISTIJ(x[k][0], x[k][1], 0.0f, 0.0f, 0.0f, 0.0f, d);
                S[k] += d;
                Q[k] += static_cast<long double>(d) * d;
            }
        }
    const long double n = 531441.0L;
    float avg[3], dev[3];
    for (int k = 0; k < 3; ++k) {
        avg[k] = static_cast<float>(S[k] / n);
        dev[k] = static_cast<float>(std::sqrt((Q[k] - S[k] * S[k] / n) / (n - 1.0L)));
    }
    // The spreads are those the orientations were given.
    EXPECT_NEAR(dev[0], 0.098f, 0.005f);
    EXPECT_NEAR(dev[1], 0.52f, 0.02f);
    EXPECT_EQ(fx.stats(false),
              one_pair(three(avg[0], avg[1], avg[2]), three(dev[0], dev[1], dev[2]), 531441));
}

TEST(LabelStatistics, SummaryOverTwoInputFiles) {
    Fixture fx;
    fx.s.run.NPDB = 2;
    fx.s.run.PDBLST(1) = nucleotide::Text35(rt::fmt_A("first_structure_of_the_set.pdb", 35));
    fx.s.run.PDBLST(2) = nucleotide::Text35(rt::fmt_A("second.pdb", 35));
    // File 1: the two labels above (4 distances). File 2: one orientation pair,
    // N-N 6, O-O 7, midpoint 6.5.
    fx.s.run.IPDB = 1;
    two_labels(fx.s);
    const auto first = fx.stats(false);
    EXPECT_EQ(first, one_pair(three(11.0f, 12.0f, 11.5f), three(2.582f, 2.582f, 2.582f), 4));
    fx.s.run.IPDB = 2;
    set_label(fx.s, 1, 12, {{1, 0.0f, 1.0f}});
    set_label(fx.s, 2, 5, {{1, 6.0f, 8.0f}});
    fx.s.lig.NLABEL = 2;
    fx.s.lig.LABNOR(1) = fx.s.lig.LABNOR(2) = 1;
    std::vector<std::string> want = one_pair(three(6.0f, 7.0f, 6.5f), three(0.0f, 0.0f, 0.0f), 1);
    // Overall: N-N 10, 14, 8, 12, 6: mean 10, squares 0 + 16 + 4 + 4 + 16 = 40,
    // SD sqrt(40 / 4) = 3.16; O-O and midpoints likewise one higher and half higher.
    const std::vector<std::string> summary = {
        "",
        "summary of data",
        "        averages              standard dev.        total",
        "    NN     OO     NO        NN     OO     NO     distances     structure",
        three(11.0f, 12.0f, 11.5f) + "  " + three(2.582f, 2.582f, 2.582f) + "      " +
            rt::fmt_I(4, 5) + "     " + "first_structure_of_t",
        three(6.0f, 7.0f, 6.5f) + "  " + three(0.0f, 0.0f, 0.0f) + "      " + rt::fmt_I(1, 5) +
            "     " + rt::fmt_A("second.pdb", 20),
        "",
        three(10.0f, 11.0f, 10.5f) + "  " + three(3.162f, 3.162f, 3.162f) + "      " +
            rt::fmt_I(5, 5) + "     overall",
    };
    for (const auto& l : summary) want.push_back(l);
    EXPECT_EQ(fx.stats(false), want);
}

}  // namespace
