// tembril's backbone stage on the bundled backbone example's pair parameters
// and library ("bdnlib"), with standard and given residues among searched
// ones: which solution a standard residue links to, the last step after a
// given residue, and repeat tracts whose 5' extension reaches a given residue.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "backbone_model_checks.h"
#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

std::string source_file(const std::string& name) {
    std::ifstream f(std::string(NM_SOURCE_DIR) + "/examples/backbone/" + name, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

// A job on the example's records: its title, control line and pair lines
// (the same three for every pair), the given backbone input line 1, and base
// kind lines (FLKIND 1) followed by the given solution file names.
struct ExampleJob {
    std::string strand1, strand2;
    std::string line1 = "bdn   3   1   4   2   2";
    std::string kinds1, kinds2;
    std::vector<std::string> given_files;

    std::vector<std::string> data_in() const {
        const std::vector<std::string> ex = lines_of(source_file("data.in"));
        std::vector<std::string> l = {ex[0], ex[1], strand1, strand2,
                                      counts(static_cast<int>(strand1.size()), 1, 0)};
        for (size_t j = 1; j <= strand1.size(); ++j) {
            l.push_back("pair" + I(static_cast<int>(j), 3));
            l.insert(l.end(), ex.begin() + 6, ex.begin() + 9);
        }
        l.push_back(line1);
        // Record 2 with FLKIND (columns 30-31) 1.
        std::string line2 = ex.back();
        line2.replace(29, 2, I(1, 2));
        l.push_back(line2);
        l.push_back(kinds1);
        l.push_back(kinds2);
        l.insert(l.end(), given_files.begin(), given_files.end());
        return l;
    }
};

struct StageRun {
    RunResult run;
    std::vector<std::string> listing;
};

StageRun run_example(const ScratchDir& dir, const ExampleJob& job) {
    dir.write("bdnlib", source_file("bdnlib"));
    StageRun r;
    r.run = run_job(dir, job.data_in());
    if (dir.exists("data.add")) r.listing = lines_of(dir.read("data.add"));
    return r;
}

// A given solution file: "Base" I4 ": given" in 30 columns and the count I6,
// then I5 number, F7.2 score, 2X, I4 torsion pair, I3 angle step, I8 backbone
// code, 2X, I5 link, I5, F7.2 per solution.
struct Given {
    float score;
    int pair, step, code, link;
};
std::string given_file(int base, const std::vector<Given>& lines) {
    std::vector<std::string> l = {A("Base" + I(base, 4) + ": given", 30) +
                                  I(static_cast<int>(lines.size()), 6)};
    int n = 0;
    for (const Given& g : lines)
        l.push_back(I(++n, 5) + F(g.score, 7, 2) + "  " + I(g.pair, 4) + I(g.step, 3) +
                    I(g.code, 8) + "  " + I(g.link, 5) + I(6, 5) + F(3.12, 7, 2));
    return crlf(l);
}

// The example's conformer that closes every step (torsion pair 138, angle
// step 4, backbone code 78), and one that does not close the next sugar.
constexpr Given kCloses = {9.20f, 138, 4, 78, 1};
constexpr Given kOpen = {46.98f, 90, 5, 15, 1};

TEST(TembrilBackboneStage, StandardResidueLinksToTheGivenSolutionItClosesOnto) {
    // Residue 2's given file: the first line does not close residue 3's
    // standard sugar, the second does. Residue 3 links to solution 2.
    ScratchDir dir;
    ExampleJob job{"GAT", "ATC", "bdn   3   1   4   2   9", "021", "111", {"given2.dat"}};
    dir.write("given2.dat", given_file(2, {kOpen, kCloses}));
    StageRun r = run_example(dir, job);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    const std::vector<std::string> file = lines_of(dir.read("srtcnnct.dat"));
    EXPECT_EQ(bbcheck::connections(file, 2).count, 2);
    const bbcheck::Connections c3 = bbcheck::connections(file, 3);
    ASSERT_EQ(c3.links.size(), 1u);
    EXPECT_EQ(c3.links[0], 2);
    const bbcheck::Model m = bbcheck::read_model(dir, "data001.pdb");
    for (int res = 1; res <= 3; ++res) bbcheck::expect_ring_closed(m, res);
    bbcheck::expect_model_torsions(m, bbcheck::listed_chain(r.listing, 1, 1));
}

TEST(TembrilBackboneStage, LastStepAfterAGivenResidueReadsNoTractThere) {
    // Residue 3 (the last but one) reads one solution that repeats nothing;
    // the tract of residues 1-2 is still open at the last step and has no
    // solution at residue 3: it is closed, and no last-residue repeat is listed.
    ScratchDir dir;
    ExampleJob job{"GATA", "TATC", "bdn   3   1   4   2   2", "0020", "0000", {"given3.dat"}};
    dir.write("given3.dat", given_file(3, {{9.20f, 138, 4, 78, 0}}));
    StageRun r = run_example(dir, job);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    const std::vector<std::string>& l = r.listing;
    size_t i = 0;
    while (i < l.size() && l[i].rfind("Base   4:  Sugar solutions:", 0) != 0) ++i;
    ASSERT_LT(i, l.size());
    for (; i < l.size() && l[i] != "Strand 2"; ++i) {
        EXPECT_NE(l[i].rfind("Repeat  ", 0), 0u) << l[i];
        EXPECT_NE(l[i].rfind("Cont.Repeat", 0), 0u) << l[i];
    }
    EXPECT_LT(i, l.size());
}

TEST(TembrilBackboneStage, TractExtensionOntoAGivenResidueWritesNoFile) {
    // Residue 2 is given with the closing conformer; the tract that residues
    // 3 and 4 open extends through it to residue 1. The given file, also when
    // it bears residue 2's solution-file name, is only read.
    for (const std::string name : {"given2.dat", "solbb002.dat"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        ExampleJob job{"GATAT", "ATATC", "bdn   3   1   4   2   2", "02001", "00000", {name}};
        const std::string given = given_file(2, {kCloses});
        dir.write(name, given);
        StageRun r = run_example(dir, job);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        EXPECT_EQ(dir.read(name), given);
        if (name != "solbb002.dat") {
            EXPECT_FALSE(dir.exists("solbb002.dat"));
        }
        // Residue 2 took the tract's conformer as its second solution, linked
        // to the one residue 1 received.
        EXPECT_NE(std::find(r.listing.begin(), r.listing.end(),
                            "      New data" + std::string(16, ' ') + "base " + I(2, 3) + I(2, 6) +
                                F(9.20, 7, 2) + I(3, 6) + F(6.08, 7, 2) + F(3.12, 7, 2)),
                  r.listing.end());
        const bbcheck::Model m = bbcheck::read_model(dir, "data001.pdb");
        for (int res = 1; res <= 4; ++res) bbcheck::expect_ring_closed(m, res);
        bbcheck::expect_model_torsions(m, bbcheck::listed_chain(r.listing, 1, 1));
        const std::vector<std::string> file = lines_of(dir.read("srtcnnct.dat"));
        bbcheck::expect_links_valid(file, 1, 5);
    }
}

TEST(TembrilBackboneStage, GridStepOutsideATurnIsRefusedWhereItIsRead) {
    // Record 2 holds the sugar grid steps in columns 1-6 (2I3); the library
    // header the backbone grid steps after its entry count (I10, 6I3).
    struct Case {
        const char* what;
        int column;  // first column of the I3 field, in record 2 or the library header
        bool library;
        int step;
        const char* file;  // the file the error names
    };
    const Case cases[] = {
        {"(chi) step 0", 1, false, 0, "data.in"},    {"(v1) step 361", 4, false, 361, "data.in"},
        {"(v2) step 0", 11, true, 0, "bdnlib"},      {"zeta step -30", 17, true, -30, "bdnlib"},
        {"(gam) step 400", 26, true, 400, "bdnlib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ExampleJob job{"GAT", "ATC", "bdn   3   1   4   2   2", "000", "000", {}};
        std::vector<std::string> data = job.data_in();
        std::vector<std::string> lib = lines_of(source_file("bdnlib"));
        std::string& line = c.library ? lib[0] : data[data.size() - 3];
        line.replace(static_cast<size_t>(c.column - 1), 3, I(c.step, 3));
        dir.write("bdnlib", crlf(lib));
        const RunResult run = run_job(dir, data);
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.err, std::string("severe (64): input conversion error, unit ") +
                               (c.library ? "3" : "1") + ", file " + full(dir, c.file) + "\n");
        // Nothing of a refused record is listed, nor anything after it.
        const std::string listing = dir.exists("data.add") ? dir.read("data.add") : "";
        if (!c.library) {
            EXPECT_EQ(listing.find("Backbone Input:"), std::string::npos);
        } else {
            EXPECT_EQ(listing.find("Strand"), std::string::npos);
            EXPECT_EQ(run.out.find("reading backbone library"), std::string::npos);
        }
    }
}

}  // namespace
