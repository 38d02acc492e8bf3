// Chain ranking on hand-filled solution tables: the chains of every strand, their
// summed scores and order, the kept counts, NMODEL, the connection file and the
// strand summaries of the listing.
#include "modelling/tracts/ranking.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modelling/stages.h"
#include "runtime/fatal.h"
#include "runtime/files.h"
#include "runtime/records.h"
#include "support/fatal_errors.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testsupport::ScratchDir;

// One solution of a base: its score and its link to the base before.
struct Sol {
    float score;
    int link;
};

class Ranking : public ::testing::Test {
  protected:
    Ranking() : st_(std::make_unique<ModellingState>()), s(*st_) {
        s.run.ISTRUC = 1;
        s.pp.NSTRUC = 1;
        s.bb.NOUT = 10;
    }

    // Strands of the given lengths, the bases numbered through all strands.
    void strands(const std::vector<int>& lengths) {
        s.atoms.NSTRND = static_cast<int>(lengths.size());
        for (std::size_t i = 0; i < lengths.size(); ++i) s.atoms.STRLEN(int(i) + 1) = lengths[i];
    }
    void base(int b, const std::vector<Sol>& sols) {
        s.sol.SOLCNT(b) = static_cast<int>(sols.size());
        for (std::size_t j = 0; j < sols.size(); ++j) {
            s.sol.SOLSCR(b, int(j) + 1) = sols[j].score;
            s.sol.SOLLNK(b, int(j) + 1) = sols[j].link;
        }
    }
    // Runs the ranking in the scratch folder; returns the listing lines.
    std::vector<std::string> run() {
        testsupport::InDir in(dir);
        {
            rt::StringSource data("");
            rt::OutputFile listing(nucleotide::LULST, "data.add");
            modelling::JobFiles job(data, listing);
            modelling::chain_ranking(s, job);
        }
        return testsupport::lines_of(dir.read("data.add"));
    }
    // Runs the ranking in the current folder; the number of the error it stops
    // with (0 when it returns).
    int error_number_here() {
        rt::StringSource data("");
        rt::OutputFile listing(nucleotide::LULST, "data.add");
        modelling::JobFiles job(data, listing);
        return testsupport::error_number([&] { modelling::chain_ranking(s, job); });
    }
    // Chain at position k of a strand as its solution numbers, base by base.
    std::vector<int> chain(int strand, int first, int last, int k) {
        std::vector<int> c;
        for (int b = first; b <= last; ++b) c.push_back(s.trk.CHNSOL(strand, b, k));
        return c;
    }

    std::unique_ptr<ModellingState> st_;
    ModellingState& s;
    ScratchDir dir;
};

// The summary record: an empty line, "Strand" I3 " total backbone solutions:" I5,
// then 9X " saved solutions:" I5.
std::vector<std::string> summary(const std::string& strand3, const std::string& total5,
                                 const std::string& saved5) {
    return {"", "Strand" + strand3 + " total backbone solutions:" + total5,
            "          saved solutions:" + saved5};
}

// Strand 1 (bases 1-3) has three chains, found in the order of their solutions
// at bases 2 and 3: (1,1,1) 2.5, (2,2,3) 2.75, (1,3,2) 2.75. Strand 2 (bases 4-5)
// is short: one chain per solution of base 5.
TEST_F(Ranking, ChainsAscendingTiesKeepTheEarlierAndStrandSummaries) {
    strands({3, 2});
    base(1, {{1.0f, 0}, {2.0f, 0}});
    base(2, {{0.5f, 1}, {0.25f, 2}, {1.5f, 1}});
    base(3, {{1.0f, 1}, {0.25f, 3}, {0.5f, 2}});
    base(4, {{3.0f, 0}});
    base(5, {{1.0f, 1}, {0.5f, 1}, {1.0f, 1}});
    s.bb.NOUT = 3;
    s.trk.MODCNT(1) = 7;
    s.trk.MODCNT(2) = 7;
    std::vector<std::string> l = run();

    EXPECT_EQ(s.trk.NSAVED(1), 3);
    EXPECT_EQ(chain(1, 1, 3, 1), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(chain(1, 1, 3, 2), (std::vector<int>{2, 2, 3}));  // found before (1,3,2)
    EXPECT_EQ(chain(1, 1, 3, 3), (std::vector<int>{1, 3, 2}));
    EXPECT_FLOAT_EQ(s.trk.CHNSCR(1, 1), 2.5f);
    EXPECT_FLOAT_EQ(s.trk.CHNSCR(1, 2), 2.75f);
    EXPECT_FLOAT_EQ(s.trk.CHNSCR(1, 3), 2.75f);
    // Short strand: 3.0 + 1.0, 3.0 + 0.5, 3.0 + 1.0; all kept, equal scores in order.
    EXPECT_EQ(s.trk.NSAVED(2), 3);
    EXPECT_EQ(chain(2, 4, 5, 1), (std::vector<int>{1, 2}));
    EXPECT_EQ(chain(2, 4, 5, 2), (std::vector<int>{1, 1}));
    EXPECT_EQ(chain(2, 4, 5, 3), (std::vector<int>{1, 3}));
    EXPECT_FLOAT_EQ(s.trk.CHNSCR(2, 1), 3.5f);
    EXPECT_EQ(s.run.NMODEL, 3);
    EXPECT_EQ(s.trk.MODCNT(1), 0);
    EXPECT_EQ(s.trk.MODCNT(2), 0);

    std::vector<std::string> want = summary("  1", "    3", "    3");
    for (const std::string& x : summary("  2", "    3", "    3")) want.push_back(x);
    want.push_back(" ");  // the closing 1X record
    EXPECT_EQ(l, want);
}

TEST_F(Ranking, FullListKeepsTheBestAndAnEqualNewcomerReplacesTheLast) {
    strands({3});
    base(1, {{1.0f, 0}, {2.0f, 0}});
    base(2, {{0.5f, 1}, {0.25f, 2}, {1.5f, 1}});
    base(3, {{1.0f, 1}, {0.25f, 3}, {0.5f, 2}});
    s.bb.NOUT = 2;
    run();
    EXPECT_EQ(s.trk.NSAVED(1), 2);
    EXPECT_EQ(chain(1, 1, 3, 1), (std::vector<int>{1, 1, 1}));
    // (1,3,2) scores as (2,2,3) at the full list's last place and displaces it.
    EXPECT_EQ(chain(1, 1, 3, 2), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(s.run.NMODEL, 2);
}

TEST_F(Ranking, OneKeptChainIsTheLastFoundOfLeastScore) {
    strands({3});
    base(1, {{1.0f, 0}});
    base(2, {{1.0f, 1}, {0.0f, 1}, {3.0f, 1}});
    // Each solution of base 3 continues one of base 2: scores 2.5, 1.5, 1.5, 0.5 + 4.
    base(3, {{0.5f, 1}, {0.5f, 2}, {-0.5f, 1}, {0.5f, 3}});
    s.bb.NOUT = 1;
    run();
    EXPECT_EQ(s.trk.NSAVED(1), 1);
    // Chains in order: (1,1,1) 2.5, (1,1,3) 1.5, (1,2,2) 1.5, (1,3,4) 4.5.
    EXPECT_EQ(chain(1, 1, 3, 1), (std::vector<int>{1, 2, 2}));
    EXPECT_FLOAT_EQ(s.trk.CHNSCR(1, 1), 1.5f);
}

TEST_F(Ranking, ScoresAddInBaseOrderAsSinglePrecision) {
    strands({3});
    // 2^24 + 1 rounds back to 2^24 in single precision, twice: base order gives
    // 16777216, while the two small scores added first would give 16777218.
    base(1, {{16777216.0f, 0}});
    base(2, {{1.0f, 1}});
    base(3, {{1.0f, 1}});
    run();
    EXPECT_EQ(s.trk.CHNSCR(1, 1), 16777216.0f);
}

TEST_F(Ranking, MissingLinksGiveNoChainAndNoModel) {
    struct Case {
        const char* what;
        std::vector<std::vector<Sol>> bases;
    };
    const std::vector<Case> cases = {
        {"a base without solutions", {{{1.0f, 0}}, {}, {{1.0f, 1}}}},
        {"base 3 links to no solution of base 2", {{{1.0f, 0}}, {{1.0f, 1}}, {{1.0f, 2}}}},
        {"the first base without solutions", {{}, {{1.0f, 1}}, {{1.0f, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir fresh;
        auto st = std::make_unique<ModellingState>();
        ModellingState& t = *st;
        t.run.ISTRUC = 1;
        t.pp.NSTRUC = 1;
        t.bb.NOUT = 5;
        t.run.NMODEL = 9;
        t.atoms.NSTRND = 1;
        t.atoms.STRLEN(1) = 3;
        for (int b = 1; b <= 3; ++b) {
            const auto& v = c.bases[b - 1];
            t.sol.SOLCNT(b) = int(v.size());
            for (std::size_t j = 0; j < v.size(); ++j) {
                t.sol.SOLSCR(b, int(j) + 1) = v[j].score;
                t.sol.SOLLNK(b, int(j) + 1) = v[j].link;
            }
        }
        testsupport::InDir in(fresh);
        {
            rt::StringSource data("");
            rt::OutputFile listing(nucleotide::LULST, "data.add");
            modelling::JobFiles job(data, listing);
            modelling::chain_ranking(t, job);
        }
        EXPECT_EQ(t.trk.NSAVED(1), 0);
        EXPECT_EQ(t.run.NMODEL, 0);
        std::vector<std::string> want = summary("  1", "    0", "    0");
        want.push_back(" ");
        EXPECT_EQ(testsupport::lines_of(fresh.read("data.add")), want);
    }
}

TEST_F(Ranking, NModelIsTheLeastCountOverStrands) {
    // Three short strands with 2, 1 and 3 chains.
    strands({2, 2, 2});
    base(1, {{0.0f, 0}});
    base(2, {{1.0f, 1}, {2.0f, 1}});
    base(3, {{0.0f, 0}});
    base(4, {{1.0f, 1}});
    base(5, {{0.0f, 0}});
    base(6, {{1.0f, 1}, {2.0f, 1}, {3.0f, 1}});
    run();
    EXPECT_EQ(s.trk.NSAVED(1), 2);
    EXPECT_EQ(s.trk.NSAVED(2), 1);
    EXPECT_EQ(s.trk.NSAVED(3), 3);
    EXPECT_EQ(s.run.NMODEL, 1);
}

TEST_F(Ranking, ShortStrandKeepsEveryChainBeyondNout) {
    strands({2});
    base(1, {{1.0f, 0}, {0.0f, 0}});
    std::vector<Sol> last;
    // 25 solutions with descending scores, alternately linked to 1 and 2.
    for (int i = 1; i <= 25; ++i) last.push_back({float(30 - i), i % 2 == 1 ? 1 : 2});
    base(2, last);
    s.bb.NOUT = 10;
    std::vector<std::string> l = run();
    EXPECT_EQ(s.trk.NSAVED(1), 25);
    EXPECT_EQ(s.run.NMODEL, 25);
    // Solution 24 (6 + 0) is offered before solution 25 (5 + 1) of equal score.
    EXPECT_EQ(chain(1, 1, 2, 1), (std::vector<int>{2, 24}));
    EXPECT_EQ(chain(1, 1, 2, 2), (std::vector<int>{1, 25}));
    EXPECT_FLOAT_EQ(s.trk.CHNSCR(1, 1), 6.0f);
    EXPECT_FLOAT_EQ(s.trk.CHNSCR(1, 2), 6.0f);
    for (int k = 2; k <= 25; ++k) EXPECT_LE(s.trk.CHNSCR(1, k - 1), s.trk.CHNSCR(1, k));
    EXPECT_EQ(l[1], "Strand  1 total backbone solutions:   25");
}

TEST_F(Ranking, SingleResidueStrandTakesEachSolutionAsAChain) {
    strands({1});
    base(1, {{2.0f, 0}, {1.0f, 0}});
    run();
    EXPECT_EQ(s.trk.NSAVED(1), 2);
    EXPECT_EQ(s.trk.CHNSOL(1, 1, 1), 2);
    EXPECT_FLOAT_EQ(s.trk.CHNSCR(1, 1), 1.0f);
    EXPECT_EQ(s.trk.CHNSOL(1, 1, 2), 1);
}

TEST_F(Ranking, NoutOutsideTheKeptListIsTheBoundsError) {
    for (int nout : {0, 2001}) {
        SCOPED_TRACE(nout);
        ScratchDir fresh;
        testsupport::InDir in(fresh);
        strands({3});
        base(1, {{1.0f, 0}});
        base(2, {{1.0f, 1}});
        base(3, {{1.0f, 1}});
        s.bb.NOUT = nout;
        EXPECT_EQ(error_number_here(), rt::kBoundsExceeded);
    }
}

// The connection file: "strand " I2 " Sorted Connections"; per base "base " I3 I6;
// per group of ten solutions 10I7 numbers, 10F7.2 scores and, past the strand's
// first base, 10I7 links; then the summary record.
TEST_F(Ranking, ConnectionFileByteForByte) {
    strands({2, 3});
    base(1, {{1.25f, 0}});
    std::vector<Sol> many;
    for (int i = 1; i <= 23; ++i) many.push_back({0.5f * i, 1});
    base(2, many);
    base(3, {});  // first base of strand 2 without solutions
    base(4, {{-1.5f, 1}});
    base(5, {{123.456f, 1}, {12345.0f, 2}});
    run();

    auto I7 = [](int v) { return rt::fmt_I(v, 7); };
    auto F72 = [](float v) { return rt::fmt_F(v, 7, 2); };
    std::vector<std::string> want = {
        "strand  1 Sorted Connections", "base   1     1", "      1", "   1.25", "base   2    23",
    };
    for (int g = 1; g <= 23; g += 10) {
        std::string n, sc, ln;
        for (int j = g; j <= std::min(23, g + 9); ++j) {
            n += I7(j);
            sc += F72(0.5f * j);
            ln += I7(1);
        }
        want.push_back(n);
        want.push_back(sc);
        want.push_back(ln);
    }
    // The third group holds three fields: 21 to 23.
    EXPECT_EQ(want[want.size() - 3], "     21     22     23");
    EXPECT_EQ(want[want.size() - 2], "  10.50  11.00  11.50");
    for (const std::string& x : summary("  1", "   23", "   23")) want.push_back(x);
    const std::vector<std::string> strand2 = {
        "strand  2 Sorted Connections",
        "base   3     0",
        "base   4     1",
        "      1",
        "  -1.50",
        "      1",
        "base   5     2",
        "      1      2",
        " 123.46*******",  // 12345.00 is too wide for F7.2
        "      1      2",
    };
    want.insert(want.end(), strand2.begin(), strand2.end());
    for (const std::string& x : summary("  2", "    0", "    0")) want.push_back(x);
    EXPECT_EQ(dir.read("srtcnnct.dat"), testsupport::crlf(want));
}

TEST_F(Ranking, ConnectionFileNames) {
    EXPECT_EQ(modelling::connection_file_name(1, 1), "srtcnnct.dat");
    EXPECT_EQ(modelling::connection_file_name(2, 2), "srtcnnct002.dat");
    EXPECT_EQ(modelling::connection_file_name(12, 20), "srtcnnct012.dat");

    strands({1});
    base(1, {{1.0f, 0}});
    s.run.ISTRUC = 2;
    s.pp.NSTRUC = 2;
    run();
    EXPECT_TRUE(dir.exists("srtcnnct002.dat"));
    EXPECT_FALSE(dir.exists("srtcnnct.dat"));
}

TEST_F(Ranking, ConnectionFileNameOfAPdbPass) {
    // Pass 3 of a run of several PDB files (one structure each) takes the
    // file's number; a run of one file keeps the plain name.
    s.run.IPDB = 3;
    s.run.NPDB = 4;
    EXPECT_EQ(modelling::connection_file_name(s), "srtcnnct003.dat");
    s.run.IPDB = 1;
    s.run.NPDB = 1;
    EXPECT_EQ(modelling::connection_file_name(s), "srtcnnct.dat");
}

TEST_F(Ranking, AnExistingConnectionFileIsTheFileError) {
    strands({1});
    base(1, {{1.0f, 0}});
    dir.write("srtcnnct.dat", "old\r\n");
    testsupport::InDir in(dir);
    EXPECT_EQ(error_number_here(), rt::kOverwriteExisting);
    EXPECT_EQ(dir.read("srtcnnct.dat"), "old\r\n");
}

}  // namespace
