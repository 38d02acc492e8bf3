// tembril end to end with searched backbones on short duplexes whose steps one
// library conformer closes: a repeat tract opened by the residue loop and
// walked from its end, the connection file, the ranking into several models,
// models beyond the least kept count skipped, a tract joined to the standard
// tract after it; and the bundled backbone example.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "tembril_e2e_helpers.h"

namespace {

using namespace tembriltest;

// The closing conformer: sugar grid point (chi, v1) = (330, 150) on 12 x 12
// grids (index 11 x 12 + 6), (v2) = 90 (angle step 4), library entry 78.
constexpr int kPair = 11 * 12 + 6;
constexpr int kStep = 4;
constexpr int kCode = 1 + 0 * 81 + 2 * 27 + 2 * 9 + 1 * 3 + 2;

int find(const std::vector<std::string>& l, const std::string& line, size_t from = 0) {
    for (size_t i = from; i < l.size(); ++i)
        if (l[i] == line) return static_cast<int>(i);
    return -1;
}

int find_prefix(const std::vector<std::string>& l, const std::string& prefix, size_t from = 0) {
    for (size_t i = from; i < l.size(); ++i)
        if (l[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

// One base of the connection file: its solutions' scores and links (link 0
// for the strand's first base, which has no link line).
struct ConnBase {
    int base = 0;
    std::vector<double> score;
    std::vector<int> link;
    std::vector<std::string> score_field;  // the F7.2 fields as written
};
struct ConnStrand {
    std::vector<ConnBase> bases;
    int total = 0, saved = 0;  // the report record
};

std::vector<std::string> fields(const std::string& line, int w) {
    std::vector<std::string> out;
    for (size_t i = 0; i + static_cast<size_t>(w) <= line.size(); i += static_cast<size_t>(w))
        out.push_back(line.substr(i, static_cast<size_t>(w)));
    return out;
}

// Reads the connection file by its layout: "strand ", I2, " Sorted
// Connections"; per base "base ", I3, I6 and groups of ten solutions (10I7
// numbers, 10F7.2 scores, 10I7 links after the first base); then the report
// record /, "Strand", I3, " total backbone solutions:", I5, /, 9X,
// " saved solutions:", I5. Layout faults fail the test.
std::vector<ConnStrand> read_connections(const std::vector<std::string>& l, int nstrand,
                                         const std::vector<int>& lengths) {
    std::vector<ConnStrand> out;
    size_t at = 0;
    int base = 0;
    for (int s = 1; s <= nstrand; ++s) {
        ConnStrand cs;
        EXPECT_EQ(l.at(at++), "strand " + I(s, 2) + " Sorted Connections");
        for (int r = 0; r < lengths[static_cast<size_t>(s - 1)]; ++r) {
            ++base;
            ConnBase cb;
            cb.base = base;
            const std::string& head = l.at(at++);
            EXPECT_EQ(head.substr(0, 8), "base " + I(base, 3));
            const int n = std::stoi(head.substr(8));
            EXPECT_EQ(head, "base " + I(base, 3) + I(n, 6));
            for (int first = 1; first <= n; first += 10) {
                const int group = std::min(10, n - first + 1);
                std::string numbers;
                for (int j = first; j < first + group; ++j) numbers += I(j, 7);
                EXPECT_EQ(l.at(at++), numbers);
                for (const std::string& f : fields(l.at(at++), 7)) {
                    cb.score_field.push_back(f);
                    cb.score.push_back(std::stod(f));
                }
                if (r > 0) {
                    for (const std::string& f : fields(l.at(at++), 7))
                        cb.link.push_back(std::stoi(f));
                } else {
                    cb.link.insert(cb.link.end(), static_cast<size_t>(group), 0);
                }
            }
            EXPECT_EQ(cb.score.size(), static_cast<size_t>(n)) << base;
            EXPECT_EQ(cb.link.size(), static_cast<size_t>(n)) << base;
            cs.bases.push_back(cb);
        }
        EXPECT_EQ(l.at(at++), "");
        const std::string& total = l.at(at++);
        EXPECT_EQ(total.substr(0, 35), "Strand" + I(s, 3) + " total backbone solutions:");
        cs.total = std::stoi(total.substr(35));
        const std::string& saved = l.at(at++);
        EXPECT_EQ(saved.substr(0, 26), X(9) + " saved solutions:");
        cs.saved = std::stoi(saved.substr(26));
        out.push_back(cs);
    }
    EXPECT_EQ(at, l.size());
    return out;
}

// Every complete chain of a strand: one solution per base, each linked to the
// one chosen at the base before.
std::vector<std::vector<int>> chains_of(const ConnStrand& cs) {
    std::vector<std::vector<int>> out;
    std::vector<int> chain;
    const auto walk = [&](auto&& self, size_t r) -> void {
        const ConnBase& b = cs.bases[r];
        for (size_t j = 1; j <= b.score.size(); ++j) {
            if (r > 0 && b.link[j - 1] != chain.back()) continue;
            chain.push_back(static_cast<int>(j));
            if (r + 1 == cs.bases.size()) {
                out.push_back(chain);
            } else {
                self(self, r + 1);
            }
            chain.pop_back();
        }
    };
    walk(walk, 0);
    return out;
}

double chain_score(const ConnStrand& cs, const std::vector<int>& chain) {
    double sum = 0;
    for (size_t r = 0; r < chain.size(); ++r)
        sum += cs.bases[r].score[static_cast<size_t>(chain[r] - 1)];
    return sum;
}

struct ModelsCase {
    const char* name;
    std::string strand1, strand2;
    int nout;
};

void PrintTo(const ModelsCase& c, std::ostream* os) {
    *os << c.name;
}

// The scores of the connection file are rounded to two decimals: sums of
// them agree with the program's sums to within this.
constexpr double kSumSlack = 0.02;

class TembrilModels : public ::testing::TestWithParam<ModelsCase> {};

// A residue loop whose last base finds no sugar: the repeat tract that the
// second residue opens (its conformer repeats the one of the first) is walked
// from its end and re-solves the last base from it. The connection file lists
// every solution; the ranking keeps the NOUT best chains of each strand and
// the models are as many as the least kept count: later models are skipped.
TEST_P(TembrilModels, TractWalkConnectionFileAndModels) {
    const ModelsCase& c = GetParam();
    ScratchDir dir;
    dir.write("tstlib", testfixture::measured_library(bdna_library()));
    RunResult r = run_job(dir, duplex_job(c.strand1, c.strand2, c.nout));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(dir.exists("data.add"));
    const std::vector<std::string> l = lines_of(dir.read("data.add"));
    const int n = static_cast<int>(c.strand1.size());

    ASSERT_TRUE(dir.exists("srtcnnct.dat"));
    const std::vector<ConnStrand> conn =
        read_connections(lines_of(dir.read("srtcnnct.dat")), 2, {n, n});
    ASSERT_EQ(conn.size(), 2u);

    int nmodel = 0;
    for (int s = 1; s <= 2; ++s) {
        const ConnStrand& cs = conn[static_cast<size_t>(s - 1)];
        const int first = (s - 1) * n + 1, last = first + n - 1;
        const int t = s;  // tract numbers run on over the strands
        // The search start tolerances, as the first search of the strand lists them.
        const int bb = find_prefix(l, "Base" + I(first, 4) + ":  Backbone solutions: ");
        ASSERT_GT(bb, 0);
        const std::string start_bb = l[bb].substr(36, 23);  // F8.2, F6.1, F6.1, F5.1
        EXPECT_EQ(start_bb.substr(0, 14), F(0.3, 8, 2) + F(20.0, 6, 1));

        // The second residue's one solution repeats the closing conformer of
        // the first residue's solution 1: "New Repeat    2 : ", I3, 2X, I4,
        // I3, I8, 2(I6, F7.2) with the tract, the conformer, candidate 1 and
        // its score, the linked solution 1 and its score.
        const ConnBase& b1 = cs.bases[0];
        const ConnBase& b2 = cs.bases[1];
        ASSERT_EQ(b2.score.size(), 1u);
        EXPECT_EQ(b2.link[0], 1);
        const std::string repeat = "New Repeat    2 : " + I(t, 3) + "  " + I(kPair, 4) +
                                   I(kStep, 3) + I(kCode, 8) + I(1, 6) + b2.score_field[0] +
                                   I(1, 6) + b1.score_field[0];
        const int opened = find(l, repeat);
        ASSERT_GT(opened, bb) << repeat;

        // The last base's sugar list is empty, so its step keeps no solution:
        // "Base", I4, ":  Backbone solutions: ", I5, 3X, F5.2, 1X, F5.1, 1X,
        // F5.1 with the start tolerances, and the record 1X. The tract list
        // follows the loop: an empty line, the heading, the tract, 1X.
        const int sugar = find(l,
                               "Base" + I(last, 4) + ":  Sugar solutions:" + I(0, 9) +
                                   F(0.3, 8, 2) + F(20.0, 6, 1) + F(55.0, 6, 1) + F(2.0, 5, 1),
                               static_cast<size_t>(opened));
        ASSERT_GT(sugar, opened);
        const double bb_limit = std::stod(start_bb.substr(14, 6));
        EXPECT_EQ(l[sugar + 1], "Base" + I(last, 4) + ":  Backbone solutions: " + I(0, 5) + X(3) +
                                    F(0.3, 5, 2) + X(1) + F(20.0, 5, 1) + X(1) + F(bb_limit, 5, 1));
        EXPECT_EQ(l[sugar + 2], " ");
        EXPECT_EQ(l[sugar + 3], "");
        EXPECT_EQ(l[sugar + 4], "Repeat Tracts:");
        EXPECT_EQ(l[sugar + 5],
                  X(4) + "tract" + I(t, 3) + ":" + I(first, 3) + " - " + I(last - 1, 3));
        EXPECT_EQ(l[sugar + 6], " ");
        // The walk from the tract's end: "Base", I4, ":  End of Repeat Tract",
        // 2X, I3, ":", I4, I3, I8, then the last base solved from the tract's
        // end solution with the start tolerances: "Base", I4, ":  Solutions:",
        // I5, 2(F6.2, 2F6.1), F5.1; its candidates are the last base's solutions.
        EXPECT_EQ(l[sugar + 7], "Base" + I(last - 1, 4) + ":  End of Repeat Tract" + X(2) +
                                    I(t, 3) + ":" + I(kPair, 4) + I(kStep, 3) + I(kCode, 8));
        const ConnBase& bl = cs.bases.back();
        ASSERT_FALSE(bl.score.empty());
        EXPECT_EQ(l[sugar + 8], "Base" + I(last, 4) + ":  Solutions:" +
                                    I(static_cast<long long>(bl.score.size()), 5) + F(0.3, 6, 2) +
                                    F(20.0, 6, 1) + F(55.0, 6, 1) + F(0.3, 6, 2) + F(20.0, 6, 1) +
                                    F(bb_limit, 6, 1) + F(2.0, 5, 1));
        for (int link : bl.link) EXPECT_EQ(link, 1);

        // The report record: every chain counted, at most NOUT kept; the same
        // record in the listing after the walks.
        const std::vector<std::vector<int>> chains = chains_of(cs);
        EXPECT_EQ(cs.total, static_cast<int>(chains.size()));
        EXPECT_EQ(cs.saved, std::min(c.nout, cs.total));
        const int report =
            find(l, "Strand" + I(s, 3) + " total backbone solutions:" + I(cs.total, 5));
        ASSERT_GT(report, sugar);
        EXPECT_EQ(l[report - 1], "");
        EXPECT_EQ(l[report + 1], X(9) + " saved solutions:" + I(cs.saved, 5));
        nmodel = s == 1 ? cs.saved : std::min(nmodel, cs.saved);
    }
    ASSERT_GT(nmodel, 0);
    ASSERT_LT(nmodel, c.nout + 1);

    // One model file per kept position up to the least kept count; the later
    // models (up to NOUT) are skipped without a file or a "Structure" line.
    for (int k = 1; k <= c.nout + 1; ++k) {
        const std::string file = "data" + I(1000 + k, 4).substr(1) + ".pdb";
        EXPECT_EQ(dir.exists(file), k <= nmodel) << file;
        EXPECT_EQ(find(l, "Structure" + I(k, 4)) >= 0, k <= nmodel) << k;
    }

    // Every model's torsion table: per strand "Strand ", I2, "    Solution ",
    // I3, "    Score ", F8.2 (k, the chain's total), the heading, one row per
    // residue ending with the solution's score F7.2 and number I5. The rows
    // give a chain of the connection file; the models' chains are distinct, in
    // ascending score, and no chain left out scores lower.
    for (int s = 1; s <= 2; ++s) {
        const ConnStrand& cs = conn[static_cast<size_t>(s - 1)];
        const int first = (s - 1) * n + 1;
        std::vector<std::vector<int>> kept;
        double previous = -1.0;
        for (int k = 1; k <= nmodel; ++k) {
            const int st = find(l, "Structure" + I(k, 4));
            ASSERT_GE(st, 0);
            const std::string head = "Strand " + I(s, 2) + "    Solution " + I(k, 3) + "    Score ";
            const int at = find_prefix(l, head, static_cast<size_t>(st));
            ASSERT_GT(at, st);
            ASSERT_EQ(l[at].size(), head.size() + 8);
            const double total = std::stod(l[at].substr(head.size()));
            EXPECT_EQ(l[at + 1], X(4) + "(chi) (v1)  (v2)  (eps)  zeta alpha beta (gam)");
            std::vector<int> chain;
            for (int p = 0; p < n; ++p) {
                const std::string& row = l[at + 2 + p];
                ASSERT_EQ(row.size(), 3u + 8 * 6 + 3 + 7 + 5) << row;
                EXPECT_EQ(row.substr(0, 3), I(first + p, 3));
                const int sol = std::stoi(row.substr(row.size() - 5));
                ASSERT_GE(sol, 1);
                ASSERT_LE(sol, static_cast<int>(cs.bases[p].score.size()));
                EXPECT_EQ(row.substr(row.size() - 12, 7),
                          cs.bases[p].score_field[static_cast<size_t>(sol - 1)]);
                chain.push_back(sol);
            }
            const std::vector<std::vector<int>> all = chains_of(cs);
            EXPECT_NE(std::find(all.begin(), all.end(), chain), all.end()) << "model " << k;
            EXPECT_EQ(std::find(kept.begin(), kept.end(), chain), kept.end()) << "model " << k;
            EXPECT_NEAR(total, chain_score(cs, chain), kSumSlack) << "model " << k;
            EXPECT_GE(total, previous - kSumSlack);
            previous = total;
            kept.push_back(chain);
        }
        for (const std::vector<int>& chain : chains_of(cs)) {
            if (std::find(kept.begin(), kept.end(), chain) != kept.end()) continue;
            if (cs.saved == nmodel) {
                EXPECT_GE(chain_score(cs, chain), previous - kSumSlack);
            }
        }
    }

    // Each model closes its backbone: within a strand O3' of a residue lies at
    // the phosphorus bond length 1.60 from P of the next.
    for (int k = 1; k <= nmodel; ++k) {
        const std::vector<PdbAtom> atoms =
            read_atoms(dir, "data" + I(1000 + k, 4).substr(1) + ".pdb");
        for (int res = 1; res < 2 * n; ++res) {
            if (res == n) continue;
            EXPECT_NEAR(dist(atom_of(atoms, res, " O3'"), atom_of(atoms, res + 1, " P  ")), 1.60,
                        0.01)
                << "model " << k << " residue " << res;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Duplexes, TembrilModels,
    ::testing::Values(
        // Both strands keep three of their four chains: three models.
        ModelsCase{"BothStrandsWalked", "GAT", "ATC", 3},
        // NOUT 5 keeps every chain of both strands: four models, the fifth skipped.
        ModelsCase{"FifthModelSkipped", "GAT", "ATC", 5}),
    [](const ::testing::TestParamInfo<ModelsCase>& i) { return std::string(i.param.name); });

// Strand 2 of this duplex keeps one chain while strand 1 keeps three: only
// the first model is built, models 2 and 3 are skipped.
TEST(TembrilModelsSkipped, LeastKeptCountBoundsTheModels) {
    ScratchDir dir;
    dir.write("tstlib", testfixture::measured_library(bdna_library()));
    RunResult r = run_job(dir, duplex_job("CGT", "ACG", 3));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> l = lines_of(dir.read("data.add"));
    const std::vector<ConnStrand> conn =
        read_connections(lines_of(dir.read("srtcnnct.dat")), 2, {3, 3});
    ASSERT_EQ(conn.size(), 2u);
    EXPECT_EQ(conn[0].saved, std::min(3, static_cast<int>(chains_of(conn[0]).size())));
    EXPECT_EQ(conn[1].saved, static_cast<int>(chains_of(conn[1]).size()));
    const int nmodel = std::min(conn[0].saved, conn[1].saved);
    ASSERT_GE(nmodel, 1);
    ASSERT_LT(nmodel, 3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(dir.exists("data" + I(1000 + k, 4).substr(1) + ".pdb"), k <= nmodel) << k;
        EXPECT_EQ(find(l, "Structure" + I(k, 4)) >= 0, k <= nmodel) << k;
    }
}

// Strand 1 of CGCGA / TCGCG ends in two residues with the standard B-DNA
// backbone (base kinds 00011): the residue loop's repeat tract 1 (residues 1
// to 3) and the standard residues' tract 2 (4 and 5). The walk from tract 1's
// end joins it at once to tract 2, which starts right after it: a new solution
// of residue 3 carries the join, and the standard solution of residue 4 links
// to it, so the ranked chain runs through both tracts.
TEST(TembrilTractJoin, RepeatTractJoinedToTheStandardTractAfterIt) {
    ScratchDir dir;
    dir.write("tstlib", testfixture::measured_library(bdna_library()));
    std::vector<std::string> in = duplex_job("CGCGA", "TCGCG", 1);
    // FLKIND 1 (R21 columns 30-31) and the two base kind lines (80I1).
    in.back().replace(29, 2, I(1, 2));
    in.push_back("00011");
    in.push_back("00000");
    RunResult r = run_job(dir, in);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> l = lines_of(dir.read("data.add"));
    const std::vector<ConnStrand> conn =
        read_connections(lines_of(dir.read("srtcnnct.dat")), 2, {5, 5});
    ASSERT_EQ(conn.size(), 2u);
    const ConnStrand& cs = conn[0];

    const int heading = find(l, "Repeat Tracts:");
    ASSERT_GT(heading, 0);
    EXPECT_EQ(l[heading - 2], "Base   5:  B-DNA backbone");
    EXPECT_EQ(l[heading - 1], "");
    EXPECT_EQ(l[heading + 1], X(4) + "tract" + I(1, 3) + ":" + I(1, 3) + " - " + I(3, 3));
    EXPECT_EQ(l[heading + 2], X(4) + "tract" + I(2, 3) + ":" + I(4, 3) + " - " + I(5, 3));
    EXPECT_EQ(l[heading + 3], " ");
    EXPECT_EQ(l[heading + 4], "Base" + I(3, 4) + ":  End of Repeat Tract" + X(2) + I(1, 3) + ":" +
                                  I(kPair, 4) + I(kStep, 3) + I(kCode, 8));
    // "Base", I4, ":  Start of Repeat Tract", I3, ":", I4, I3, I8: the target
    // tract's first solution, a standard B-DNA one (its three codes -1).
    EXPECT_EQ(l[heading + 5], "Base" + I(4, 4) + ":  Start of Repeat Tract" + I(2, 3) + ":" +
                                  I(-1, 4) + I(-1, 3) + I(-1, 8));
    // The join: "RTs", I2, "-", I2, ":", 2X, "Connected", 3X, F7.2, 1X,
    // 2(I5, "(", I3, ")"), F6.2, 2F6.1, F5.1, I2: the new solution n of
    // residue 3 (its last one) with its score, solution 1 of residue 4, the
    // start tolerances of the sugar, the clash distance and the window 1.
    const ConnBase& b3 = cs.bases[2];
    const ConnBase& b4 = cs.bases[3];
    const int n = static_cast<int>(b3.score.size());
    ASSERT_GE(n, 2);
    ASSERT_EQ(b4.score.size(), 1u);
    EXPECT_EQ(l[heading + 6], "RTs" + I(1, 2) + "-" + I(2, 2) + ":" + X(2) + "Connected" + X(3) +
                                  b3.score_field[static_cast<size_t>(n - 1)] + X(1) + I(n, 5) +
                                  "(" + I(3, 3) + ")" + I(1, 5) + "(" + I(4, 3) + ")" +
                                  F(0.3, 6, 2) + F(20.0, 6, 1) + F(55.0, 6, 1) + F(2.0, 5, 1) +
                                  I(1, 2));
    EXPECT_EQ(b4.link[0], n);
    // The joining solution continues the tract's end solution: linked to the
    // same solution of residue 2.
    EXPECT_EQ(b3.link[static_cast<size_t>(n - 1)], b3.link[0]);

    // The one chain of strand 1 runs through the join into the standard tract.
    const std::vector<std::vector<int>> chains = chains_of(cs);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0][2], n);
    EXPECT_EQ(cs.total, 1);
    EXPECT_EQ(cs.saved, 1);
    const int table = find_prefix(l, "Strand " + I(1, 2) + "    Solution " + I(1, 3));
    ASSERT_GT(table, heading);
    for (int p = 0; p < 5; ++p) {
        const std::string& row = l.at(static_cast<size_t>(table + 2 + p));
        EXPECT_EQ(row.substr(row.size() - 5), I(chains[0][static_cast<size_t>(p)], 5)) << row;
    }
    ASSERT_TRUE(dir.exists("data001.pdb"));
    const std::vector<PdbAtom> atoms = read_atoms(dir, "data001.pdb");
    for (int res = 1; res < 5; ++res) {
        EXPECT_NEAR(dist(atom_of(atoms, res, " O3'"), atom_of(atoms, res + 1, " P  ")), 1.60, 0.01)
            << res;
    }
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The bundled backbone example, run in a scratch folder beside its library
// file: it ends with status 0 and writes its model files, one per position
// that every strand's kept chains fill (the least "saved solutions:" count of
// the strands, at most NOUT of its first backbone line), each a closed duplex
// of six residues, no two of them alike: every kept chain is a different
// backbone, so no model may be a copy of another.
TEST(TembrilBackboneExample, RunsAndWritesItsModels) {
    ScratchDir dir;
    const std::string folder = std::string(NM_SOURCE_DIR) + "/examples/backbone/";
    const std::string data_in = read_file(folder + "data.in");
    const std::vector<std::string> lines = lines_of(data_in);
    ASSERT_GT(lines.size(), 2u);
    dir.write("data.in", data_in);
    dir.write("bdnlib", read_file(folder + "bdnlib"));
    // The backbone lines are the two after the parameter blocks of the pairs.
    const int nbp = std::stoi(lines.at(4).substr(0, 4));
    const std::string& bb1 = lines.at(static_cast<size_t>(5 + 4 * nbp));
    ASSERT_EQ(bb1.substr(0, 3), "bdn");
    const int nout = std::stoi(bb1.substr(3, 4));
    RunResult r = testsupport::run_in(dir, "tembril");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> l = lines_of(dir.read("data.add"));
    EXPECT_EQ(find(l, "Backbone Input:") >= 0, true);
    // 9X " saved solutions:" I5, once per strand.
    int models = -1;
    for (const std::string& line : l) {
        if (line.rfind(X(9) + " saved solutions:", 0) != 0) continue;
        const int saved = std::stoi(line.substr(26, 5));
        if (models < 0 || saved < models) models = saved;
    }
    ASSERT_GE(models, 2);
    ASSERT_LE(models, nout);
    auto model_name = [](int k) { return "data" + I(1000 + k, 4).substr(1) + ".pdb"; };
    EXPECT_FALSE(dir.exists(model_name(models + 1)));
    std::vector<std::string> written;
    for (int k = 1; k <= models; ++k) {
        const std::string file = model_name(k);
        ASSERT_TRUE(dir.exists(file)) << file;
        written.push_back(dir.read(file));
        for (int i = 1; i < k; ++i)
            EXPECT_TRUE(written[static_cast<size_t>(i - 1)] != written.back())
                << model_name(i) << " and " << file << " are the same model";
        const std::vector<PdbAtom> atoms = read_atoms(dir, file);
        for (int res = 1; res < 2 * nbp; ++res) {
            if (res == nbp) continue;
            EXPECT_NEAR(dist(atom_of(atoms, res, " O3'"), atom_of(atoms, res + 1, " P  ")), 1.60,
                        0.01)
                << file << " residue " << res;
        }
    }
    EXPECT_TRUE(dir.exists("srtcnnct.dat"));
}

}  // namespace
