// tembril with backbone modelling (FLBB = 1) on a short B-DNA duplex: the
// backbone input and summary in the listing, the per-residue sugar solution
// files and listing lines, and the model the search decided: closed sugar
// rings, the listed torsions, valid links in the connection file.
#include "backbone_model_checks.h"
#include "modelling/backbone_library_fixture.h"
#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

// A library around the B-DNA backbone torsions (eps 41.6, zeta 264.9, alpha
// 313.2, beta 214.0, gam 279.1): steps of 120 through the rounded values, so
// the B-DNA combination (digits 0, 2, 2, 1, 2) is one of its 243 entries:
// backbone code 1 + 0 x 81 + 2 x 27 + 2 x 9 + 1 x 3 + 2 = 78.
testfixture::LibraryGrids bdna_library() {
    testfixture::LibraryGrids grids;
    grids.v2_step = 30;
    const int offsets[5] = {42, 25, 73, 94, 39};  // 42, 265, 313, 214, 279 modulo 120
    for (int k = 0; k < 5; ++k) {
        grids.steps[k] = 120;
        grids.offsets[k] = offsets[k];
    }
    return grids;
}

constexpr int kCode = 1 + 0 * 81 + 2 * 27 + 2 * 9 + 1 * 3 + 2;
// The sugar grid point (chi, v1) = (330, 150) on 30-degree grids (12 x 12):
// torsion-pair index 11 x 12 + 6; (v2) = 90: angle step 4.
constexpr int kPair = 11 * 12 + 6;
constexpr int kStep = 4;

// Pair parameters (P1..P6 step, P7..P12 and P13..P18 the two bases) of a
// uniform duplex on which that conformer, with entry kCode, closes every
// step: each residue's backbone lands its ring oxygen on the next C1', and
// the next sugar closes on it (fitted to the frame template's geometry).
const std::vector<double> kStep6 = {3.83, 30.81, -1.38, 0.70, 6.19, 10.33};
const std::vector<double> kBase6 = {9.57, -6.31, 0.44, -0.46, -0.32, -0.65};

struct BackboneJob {
    std::string strand1 = "CGA", strand2 = "TCG";
    std::string kinds1, kinds2;               // base kind lines (FLKIND = 1 when given)
    std::vector<std::string> solution_files;  // one name per residue of kind 2 or 3
    // A standard-like unit has internal contacts below 2.0: its candidates
    // appear once the relaxation has lowered the clash distance, which the
    // search reaches while it wants more than one candidate.
    int minsg = 1, minbb = 4, nout = 1;

    int flkind() const { return kinds1.empty() ? 0 : 1; }
    // R20 (A3,5I4) and R21 (2I3,F5.2,F5.1,F5.2,F5.1,1X,7I2).
    std::string line1() const {
        return A("tst", 3) + I(nout, 4) + I(minsg, 4) + I(minbb, 4) + I(2, 4) + I(3, 4);
    }
    std::string line2() const {
        return I(30, 3) + I(30, 3) + F(0.3, 5, 2) + F(20.0, 5, 1) + F(0.3, 5, 2) + F(20.0, 5, 1) +
               X(1) + I(0, 2) + I(flkind(), 2) + I(0, 2) + I(1, 2) + I(0, 2) + I(0, 2) + I(0, 2);
    }
    std::vector<std::string> data_in() const {
        std::vector<std::string> l = {title("backbone"), control(2, 0, 1, 1, 2, 0, 0), strand1,
                                      strand2, counts(static_cast<int>(strand1.size()), 1, 0)};
        for (size_t j = 0; j < strand1.size(); ++j) append(l, pair_block(kStep6, kBase6, kBase6));
        l.push_back(line1());
        l.push_back(line2());
        if (flkind() == 1) {
            l.push_back(kinds1);
            l.push_back(kinds2);
        }
        append(l, solution_files);
        return l;
    }
};

struct BackboneRun {
    RunResult run;
    std::vector<std::string> listing;
};

BackboneRun run_backbone(const ScratchDir& dir, const BackboneJob& job) {
    dir.write("tstlib", testfixture::measured_library(bdna_library()));
    BackboneRun r;
    r.run = run_job(dir, job.data_in());
    if (dir.exists("data.add")) r.listing = lines_of(dir.read("data.add"));
    return r;
}

// Index of the first listing line equal to `line` at or after `from`, or -1.
int find(const std::vector<std::string>& l, const std::string& line, size_t from = 0) {
    for (size_t i = from; i < l.size(); ++i)
        if (l[i] == line) return static_cast<int>(i);
    return -1;
}

using bbcheck::Model;
using bbcheck::read_model;

// What the search decided for the duplex (strands 1-3 and 4-6): every sugar
// ring of the model is closed at its template bond lengths (except at
// `unchecked`, 0: none), the model's torsions are those of the chain listed
// for model k, and every link of the connection file names a solution of the
// residue before.
void expect_model_of_search(const ScratchDir& dir, const std::vector<std::string>& listing,
                            int k = 1, int unchecked = 0) {
    const std::string name = "data" + I(1000 + k, 4).substr(1) + ".pdb";
    ASSERT_TRUE(dir.exists(name)) << name;
    const Model m = read_model(dir, name);
    for (int res = 1; res <= 6; ++res)
        if (res != unchecked) bbcheck::expect_ring_closed(m, res);
    for (int strand = 1; strand <= 2; ++strand) {
        SCOPED_TRACE(strand);
        bbcheck::expect_model_torsions(m, bbcheck::listed_chain(listing, strand, k));
    }
    ASSERT_TRUE(dir.exists("srtcnnct.dat"));
    const std::vector<std::string> file = lines_of(dir.read("srtcnnct.dat"));
    bbcheck::expect_links_valid(file, 1, 3);
    bbcheck::expect_links_valid(file, 4, 6);
}

bool has_prefix(const std::vector<std::string>& l, const std::string& prefix) {
    for (const std::string& s : l)
        if (s.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(TembrilBackbone, ShortDuplexSearchedAndModelled) {
    ScratchDir dir;
    BackboneJob job;
    BackboneRun r = run_backbone(dir, job);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_EQ(r.run.err, "");
    const std::vector<std::string>& l = r.listing;
    EXPECT_FALSE(has_prefix(l, "Base   1:  Insufficient") ||
                 has_prefix(l, "Base   2:  Insufficient"));

    // The backbone input as read, the summary (all residues searched), then
    // the strand heads.
    const int head = find(l, "Backbone Input:");
    ASSERT_GT(head, 0);
    EXPECT_EQ(l[head - 1], "");
    EXPECT_EQ(l[head + 1], job.line1());
    EXPECT_EQ(l[head + 2], job.line2());
    EXPECT_EQ(l[head + 3], "backbone summary");
    EXPECT_EQ(l[head + 4], "000");
    EXPECT_EQ(l[head + 5], "000");
    EXPECT_EQ(l[head + 6], " ");
    EXPECT_EQ(l[head + 7], "");
    EXPECT_EQ(l[head + 8], "Strand 1");
    const int strand2 = find(l, "Strand 2", static_cast<size_t>(head));
    ASSERT_GT(strand2, head + 8);
    EXPECT_EQ(l[strand2 - 1], "");
    EXPECT_NE(r.run.out.find(" reading backbone library"), std::string::npos);

    // Every residue reports its sugars, in residue order, with the tolerances
    // of the step's start (the sugars need no relaxation: bond 0.30, angle
    // 20.0, score limit (100 x 0.30 + 4 x 20.0) / 2 = 55.0, clash distance 2.0).
    int at = head;
    for (int res = 1; res <= 6; ++res) {
        const std::string prefix = "Base" + I(res, 4) + ":  Sugar solutions:";
        int found = -1;
        for (size_t i = static_cast<size_t>(at); i < l.size(); ++i)
            if (l[i].rfind(prefix, 0) == 0) {
                found = static_cast<int>(i);
                break;
            }
        ASSERT_GT(found, at) << res;
        const std::string& line = l[found];
        ASSERT_EQ(line.size(), 61u);
        EXPECT_GT(std::stoi(line.substr(27, 9)), 0) << line;
        EXPECT_EQ(line.substr(36), F(0.3, 8, 2) + F(20.0, 6, 1) + F(55.0, 6, 1) + F(2.0, 5, 1))
            << line;
        at = found;
        // One sugar solution file per residue: its header repeats the count
        // (I5 in columns 26-30; the listing's I9 in columns 28-36).
        const std::string file = "solsg" + I(1000 + res, 4).substr(1) + ".dat";
        ASSERT_TRUE(dir.exists(file)) << file;
        const std::vector<std::string> sf = lines_of(dir.read(file));
        ASSERT_FALSE(sf.empty());
        EXPECT_EQ(sf[0].substr(0, 25), "Base" + I(res, 4) + ": Sugar solutions");
        EXPECT_EQ(sf[0].substr(25, 5), line.substr(31, 5));
    }
    // The first residue of each strand lists its cells one line each; the
    // closing cell (kPair, kStep) is among them.
    bool cell = false;
    for (const std::string& s : lines_of(dir.read("solsg001.dat")))
        cell |= s.size() == 22 && s.substr(5, 10) == I(kPair, 5) + I(kStep, 5);
    EXPECT_TRUE(cell);

    expect_model_of_search(dir, l);
}

TEST(TembrilBackbone, StandardResiduesAfterASearchedOne) {
    // Strand 1: residue 1 searched, residues 2 and 3 with the standard B-DNA
    // backbone; strand 2 searched.
    ScratchDir dir;
    BackboneJob job;
    job.kinds1 = "011";
    job.kinds2 = "000";
    BackboneRun r = run_backbone(dir, job);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    const std::vector<std::string>& l = r.listing;
    const int head = find(l, "backbone summary");
    ASSERT_GT(head, 0);
    EXPECT_EQ(l[head + 1], "011");
    EXPECT_EQ(l[head + 2], "000");
    // Residue 1's solutions that the standard sugar of residue 2 closes onto
    // are kept; its line comes before the standard lines of residues 2 and 3.
    const int kept = find(l, "Base   2:  B-DNA backbone") - 2;
    ASSERT_GT(kept, head);
    EXPECT_EQ(l[kept].substr(0, 31), "Base   1:  Backbone solutions: ");
    EXPECT_EQ(l[kept].substr(36), "  connected to next sugar");
    EXPECT_GT(std::stoi(l[kept].substr(31, 5)), 0);
    EXPECT_EQ(l[kept + 1], " ");
    EXPECT_EQ(l[kept + 3], "Base   3:  B-DNA backbone");
    EXPECT_EQ(find(l, "Base   2:  Sugar solutions:" + I(1, 9)), -1);
    // A standard residue after a searched one gets a sugar file of count 1;
    // one after a standard residue gets none.
    ASSERT_TRUE(dir.exists("solsg002.dat"));
    EXPECT_EQ(lines_of(dir.read("solsg002.dat"))[0].substr(0, 30),
              "Base   2: Sugar solutions" + I(1, 5));
    EXPECT_FALSE(dir.exists("solsg003.dat"));
    EXPECT_FALSE(dir.exists("solbb002.dat"));
    // Residue 3 follows a standard residue with the standard backbone: no
    // test joins it to its base, and on this duplex its ring stays open.
    expect_model_of_search(dir, l, 1, 3);
}

TEST(TembrilBackbone, GivenSolutionsOfTheFirstResidue) {
    // Residue 1 takes its one solution, the closing conformer, from a file in
    // the solution-file layout: the count in columns 31-36, then
    // I5, F7.2, 2X, I4, I3, I8, 2X, 2I5, F7.2.
    ScratchDir dir;
    BackboneJob job;
    job.kinds1 = "200";
    job.kinds2 = "000";
    job.solution_files = {"given1.dat"};
    dir.write("given1.dat", crlf({A("Base   1: given", 30) + I(1, 6),
                                  I(1, 5) + F(10.0, 7, 2) + "  " + I(kPair, 4) + I(kStep, 3) +
                                      I(kCode, 8) + "  " + I(0, 5) + I(0, 5) + F(0.0, 7, 2)}));
    BackboneRun r = run_backbone(dir, job);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    const std::vector<std::string>& l = r.listing;
    const int given =
        find(l, "Base   1:  Backbone solutions:" + I(1, 6) + "  from " + A("given1.dat", 30));
    ASSERT_GT(given, 0);
    EXPECT_EQ(l[given - 1].substr(0, 27), "Base   1:  Sugar solutions:");
    EXPECT_EQ(l[given + 1], " ");
    EXPECT_EQ(l[given + 2].substr(0, 27), "Base   2:  Sugar solutions:");
    // A given residue writes no solution file of its own.
    EXPECT_FALSE(dir.exists("solbb001.dat"));
    EXPECT_TRUE(dir.exists("solbb002.dat"));
    expect_model_of_search(dir, l);
}

}  // namespace
