// Short B-DNA duplexes at fibre steps (rise 3.38, twist 36) on libraries made by
// the project's tool, whose repeat tracts start at a strand's second residue
// with no link: the 5'-terminal ring of the first residue refused the tract's
// conformer. Every strand keeps complete chains and every model closes its
// rings, follows the chain listed for it and links only to solutions that
// exist.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backbone_model_checks.h"
#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

// The data.in of a duplex of `seq` (second strand `seq2`) with every step at
// rise 3.38 and twist 36 in axis mode 1, then the two backbone records.
std::vector<std::string> fibre_job(const std::string& seq, const std::string& seq2,
                                   const std::string& record1, const std::string& record2) {
    std::vector<std::string> l = {"B-DNA duplex at fibre steps", " 2 0 1 1 2 0 0", seq, seq2,
                                  counts(static_cast<int>(seq.size()), 1, 0)};
    for (size_t p = 1; p <= seq.size(); ++p) {
        l.push_back("pair" + I(static_cast<int>(p), 3));
        l.push_back("   3.38  36.00   0.00   0.00   0.00   0.00 1 0");
        l.push_back("   0.00   0.00   0.00   0.00   0.00   0.00");
        l.push_back("   0.00   0.00   0.00   0.00   0.00   0.00");
    }
    l.push_back(record1);
    l.push_back(record2);
    return l;
}

struct StartJob {
    const char* name;
    const char* library;  // the tool's arguments
    const char* record1;
    const char* record2;
};

class TembrilTractStart : public ::testing::TestWithParam<StartJob> {};

// Every strand saves at least one chain and a model is written; in every model
// each sugar ring bond (residue 1 included) has its template length within
// 0.1 A and the torsions are those of the chain listed for it; every link of
// "srtcnnct.dat" names a solution of the residue before.
TEST_P(TembrilTractStart, EveryStrandKeepsChainsAndTheModelsClose) {
    const StartJob& job = GetParam();
    ScratchDir dir;
    RunResult lib = testsupport::run_command(
        dir, "'" + testsupport::program_path("make_backbone_library") + "' " + job.library);
    ASSERT_EQ(lib.status, 0) << lib.err;
    dir.write("data.in", crlf(fibre_job("CGCGAA", "TTCGCG", job.record1, job.record2)));
    RunResult r = testsupport::run_in(dir, "tembril");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> listing = lines_of(dir.read("data.add"));

    // "Strand" I3 " total backbone solutions:" I5, then 9X " saved solutions:" I5.
    int models = 0;
    for (int strand = 1; strand <= 2; ++strand) {
        const std::string head = "Strand" + I(strand, 3) + " total backbone solutions:";
        size_t i = 0;
        while (i < listing.size() && listing[i].rfind(head, 0) != 0) ++i;
        ASSERT_LT(i + 1, listing.size()) << head;
        const int saved = std::stoi(listing[i + 1].substr(26, 5));
        EXPECT_GE(saved, 1) << "strand " << strand;
        models = strand == 1 ? saved : std::min(models, saved);
    }
    ASSERT_GE(models, 1);
    EXPECT_EQ(r.out.find("no model"), std::string::npos) << r.out;

    for (int k = 1; k <= models; ++k) {
        SCOPED_TRACE("model " + std::to_string(k));
        const std::string name = "data" + std::string(k < 10 ? "00" : "0") + std::to_string(k) +
                                 ".pdb";
        ASSERT_TRUE(dir.exists(name)) << name;
        const bbcheck::Model m = bbcheck::read_model(dir, name);
        for (int res = 1; res <= 12; ++res) bbcheck::expect_ring_closed(m, res);
        for (int strand = 1; strand <= 2; ++strand)
            bbcheck::expect_model_torsions(m, bbcheck::listed_chain(listing, strand, k));
    }
    EXPECT_FALSE(dir.exists("data" + std::string(models + 1 < 10 ? "00" : "0") +
                            std::to_string(models + 1) + ".pdb"));
    // Every link names a solution of the residue before; a tract's first
    // solution at a strand's second residue that joined nothing keeps link 0
    // (it starts no chain), and the listing says so.
    const std::vector<std::string> file = lines_of(dir.read("srtcnnct.dat"));
    const bool unjoined =
        std::any_of(listing.begin(), listing.end(), [](const std::string& l) {
            return l.rfind("No Connection Between Tracts", 0) == 0;
        });
    for (const int first : {1, 7}) {
        for (int b = first + 1; b <= first + 5; ++b) {
            const bbcheck::Connections before = bbcheck::connections(file, b - 1, false);
            const bbcheck::Connections here = bbcheck::connections(file, b);
            EXPECT_EQ(static_cast<int>(here.links.size()), here.count) << "base " << b;
            for (const int l : here.links) {
                if (l == 0 && b == first + 1 && unjoined) continue;
                EXPECT_GE(l, 1) << "base " << b;
                EXPECT_LE(l, before.count) << "base " << b;
            }
        }
    }
}

// The B-family library of the README's main job with its records (NKEEP 5
// here), and a full library on 30-degree grids ((v2) on 10 degrees).
INSTANTIATE_TEST_SUITE_P(
    ShortDuplexes, TembrilTractStart,
    ::testing::Values(StartJob{"BFamily", "b20lib --step 20 --offsets B --family B",
                               "b20   5   1 300   5   2",
                               " 10 10 0.10 10.0 0.10 10.0  0 0 0 1 0 0 0"},
                      StartJob{"Full30", "d30lib --step 30 --v2-step 10", "d30   5  10 300  10   3",
                               " 10 10 0.10 10.0 0.10 10.0  0 0 0 0 0 0 0"}),
    [](const ::testing::TestParamInfo<StartJob>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

std::string example_file(const std::string& name) {
    std::ifstream f(std::string(NM_SOURCE_DIR) + "/examples/backbone/" + name, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

struct EmptyJob {
    const char* name;
    std::vector<std::string> records;  // after the example's pair lines
    std::string given;                 // "g2.dat" when not empty
    std::string console;               // the line that ends the console output
};

// A structure that ends without a model says so on the console, naming the
// structure and the strand, and the run still ends with status 0: an
// insufficient-solutions stop (MINBB 999 on the example's three pairs), and a
// strand without a complete chain (residue 2 given, its one solution linked
// to nothing).
TEST(TembrilNoModel, TheConsoleNamesTheStructureAndTheStrand) {
    const std::string line_head = " no model for structure" + I(1, 12) + " strand" + I(1, 12);
    const EmptyJob jobs[] = {
        {"insufficient",
         {"bdn   3   1 999   2   2", " 30 30 0.30 20.0 0.30 20.0  0 0 0 1 0 0 0"},
         "",
         line_head + ": insufficient solutions"},
        {"no chain",
         {"bdn   3   1   4   2   2", " 30 30 0.30 20.0 0.30 20.0  0 1 0 1 0 0 0", "020", "000",
          "g2.dat"},
         A("Base   2: given", 30) + I(1, 6) + "\r\n" + I(1, 5) + F(9.20, 7, 2) + "  " + I(138, 4) +
             I(4, 3) + I(78, 8) + "  " + I(0, 5) + I(6, 5) + F(3.12, 7, 2) + "\r\n",
         line_head + ": no complete chain"},
    };
    for (const EmptyJob& job : jobs) {
        SCOPED_TRACE(job.name);
        ScratchDir dir;
        dir.write("bdnlib", example_file("bdnlib"));
        if (!job.given.empty()) dir.write("g2.dat", job.given);
        std::vector<std::string> l = lines_of(example_file("data.in"));
        l.resize(17);
        l.insert(l.end(), job.records.begin(), job.records.end());
        RunResult r = run_job(dir, l);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(dir.exists("data001.pdb"));
        ASSERT_GE(r.out.size(), job.console.size() + 1);
        EXPECT_EQ(r.out.substr(r.out.size() - job.console.size() - 1), job.console + "\n")
            << r.out;
        EXPECT_EQ(r.out.find(" no model"), r.out.size() - job.console.size() - 1);
    }
}

}  // namespace

namespace {

// With backbones searched only the first window of a sliding window is built
// and modelled. The backbone example's records on strands GATA / TATC with the
// window at base 1 (FLWIN, the control line's last value): its first window
// is the example's duplex GAT / ATC, so its models and its connection file are
// the example's, byte for byte.
TEST(TembrilWindow, TheFirstWindowIsModelledAsTheDuplexItHolds) {
    ScratchDir plain, window;
    for (const ScratchDir* d : {&plain, &window}) d->write("bdnlib", example_file("bdnlib"));
    std::vector<std::string> l = lines_of(example_file("data.in"));
    ASSERT_EQ(l[1], " 2 0 1 1 2 0 0");
    RunResult a = run_job(plain, l);
    ASSERT_EQ(a.status, 0) << a.err;
    l[1] = " 2 0 1 1 2 0 1";
    l[2] = "GATA";
    l[3] = "TATC";
    RunResult b = run_job(window, l);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out.find(" no model"), std::string::npos) << b.out;
    ASSERT_TRUE(plain.exists("data001.pdb"));
    for (int k = 1; k <= 9; ++k) {
        const std::string name = "data00" + std::to_string(k) + ".pdb";
        ASSERT_EQ(window.exists(name), plain.exists(name)) << name;
        if (plain.exists(name)) {
            EXPECT_EQ(window.read(name), plain.read(name)) << name;
        }
    }
    EXPECT_EQ(window.read("srtcnnct.dat"), plain.read("srtcnnct.dat"));
}

}  // namespace

namespace {

// A given line that repeats the solution a tract holds at P - 3 continues the
// tract also when that solution is one the tract's 5' extension gave to a
// given residue of kind 3 (numbered after the residue's connection
// solutions). Five pairs GATAT / ATATC on the backbone example's pair lines,
// residue 2 given (kind 3) and residue 4 given (kind 2), each file holding the
// one line of the closing conformer (138, 4, 78) linked to solution 1: the
// tract of residues 1-3 goes on through residues 4 and 5 ("tract 2: 1 - 5"),
// instead of ending at 3 with a new tract 3-4 beside it.
TEST(TembrilGivenTract, AGivenLineContinuesATractThroughAGivenResidue) {
    ScratchDir dir;
    dir.write("bdnlib", example_file("bdnlib"));
    const std::string given_line =
        I(1, 5) + F(9.20, 7, 2) + "  " + I(138, 4) + I(4, 3) + I(78, 8) + "  " + I(1, 5) +
        I(6, 5) + F(3.12, 7, 2) + "\r\n";
    dir.write("g2.dat", A("Base   2: given", 30) + I(1, 6) + "\r\n" + given_line);
    dir.write("g4.dat", A("Base   4: given", 30) + I(1, 6) + "\r\n" + given_line);
    const std::vector<std::string> ex = lines_of(example_file("data.in"));
    std::vector<std::string> l = {ex[0], ex[1], "GATAT", "ATATC", counts(5, 1, 0)};
    for (int j = 1; j <= 5; ++j) {
        l.push_back("pair" + I(j, 3));
        l.insert(l.end(), ex.begin() + 6, ex.begin() + 9);
    }
    for (const char* r : {"bdn   3   1   4   2   2", " 30 30 0.30 20.0 0.30 20.0  0 1 0 1 0 0 0",
                          "03020", "00000", "g2.dat", "g4.dat"})
        l.push_back(r);
    RunResult r = run_job(dir, l);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> listing = lines_of(dir.read("data.add"));
    size_t i = 0;
    while (i < listing.size() && listing[i] != "Repeat Tracts:") ++i;
    ASSERT_LT(i + 3, listing.size());
    // 4X "tract" I3 ":" I3 " - " I3, then the line of one blank.
    EXPECT_EQ(listing[i + 1], "    tract  1:  1 -   2");
    EXPECT_EQ(listing[i + 2], "    tract  2:  1 -   5");
    EXPECT_EQ(listing[i + 3], " ");
    ASSERT_TRUE(dir.exists("data001.pdb"));
    const bbcheck::Model m = bbcheck::read_model(dir, "data001.pdb");
    for (int res = 1; res <= 10; ++res) bbcheck::expect_ring_closed(m, res);
    for (int strand = 1; strand <= 2; ++strand)
        bbcheck::expect_model_torsions(m, bbcheck::listed_chain(listing, strand, 1));
}

}  // namespace
