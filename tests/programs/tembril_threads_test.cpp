// The searches judge candidates on worker threads: a job's every output file
// is the same whatever the number of workers (NM_THREADS).
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

std::string source_text(const std::string& relative) {
    std::ifstream f(std::string(NM_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs tembril in `dir` with the given number of workers.
RunResult run_with_workers(const ScratchDir& dir, int workers) {
    return testsupport::run_command(dir, "NM_THREADS=" + std::to_string(workers) + " '" +
                                             testsupport::program_path("tembril") + "'");
}

// The job of a folder (data.in and a library) run in two folders with one and
// with several workers: the same files with the same bytes.
// The listing of the one-worker run goes to `listing` when asked for.
void expect_same_outputs(const std::string& data_in, const std::string& library_command,
                         const std::string& library_file, int workers,
                         std::string* listing = nullptr) {
    ScratchDir one, many;
    for (const ScratchDir* d : {&one, &many}) {
        d->write("data.in", data_in);
        RunResult lib = testsupport::run_command(*d, library_command);
        ASSERT_EQ(lib.status, 0) << lib.err;
    }
    RunResult a = run_with_workers(one, 1);
    RunResult b = run_with_workers(many, workers);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    const std::vector<std::string> files = one.files();
    EXPECT_EQ(files, many.files());
    int models = 0;
    for (const std::string& f : files) {
        if (f == library_file) continue;
        EXPECT_EQ(one.read(f), many.read(f)) << f;
        models += f.rfind("data0", 0) == 0;
    }
    EXPECT_GE(models, 2) << "the job wrote no models to compare";
    if (listing) *listing = one.read("data.add");
}

// The small library of examples/backbone.
TEST(TembrilWorkers, BackboneExampleGivesTheSameFilesForAnyNumberOfWorkers) {
    const std::string library = source_text("examples/backbone/bdnlib");
    ASSERT_FALSE(library.empty());
    ScratchDir lib;
    lib.write("bdnlib", library);
    expect_same_outputs(source_text("examples/backbone/data.in"),
                        "cp '" + lib.file("bdnlib") + "' bdnlib", "bdnlib", 3);
}

// The README's main job: the dodecamer on the B-family 20-degree library,
// with relaxation passes at several clash distances.
TEST(TembrilWorkers, DodecamerGivesTheSameFilesForAnyNumberOfWorkers) {
    expect_same_outputs(source_text("examples/dodecamer/data.in"),
                        "'" + testsupport::program_path("make_backbone_library") +
                            "' b20lib --step 20 --offsets B --family B",
                        "b20lib", 4);
}

// A 9-pair duplex at fibre steps on a 30-degree library with a finer angle
// grid: its repeat tracts are walked, the base after a tract's end solved from
// one solution, the next from the 50 kept at it, with relaxation passes.
TEST(TembrilWorkers, TractWalkFromManyKeptSolutionsGivesTheSameFilesForAnyNumberOfWorkers) {
    const std::string strand1 = "CGCGAATTC", strand2 = "GAATTCGCG";
    std::string data_in =
        "B-DNA 9-mer at fibre steps, searched backbones, 30-degree library\n"
        " 2 0 1 1 2 0 0\n" +
        strand1 + "\n" + strand2 + "\n   9   1   0\n";
    for (int k = 1; k <= 9; ++k) {
        data_in += "pair " + std::string(k < 10 ? " " : "") + std::to_string(k) + "\n";
        data_in += "   3.38  36.00   0.00   0.00   0.00   0.00 1 0\n";
        data_in += "   0.00   0.00   0.00   0.00   0.00   0.00\n";
        data_in += "   0.00   0.00   0.00   0.00   0.00   0.00\n";
    }
    data_in += "f30   5   1 300  50   2\n";
    data_in += " 10 10 0.10 10.0 0.10 10.0  0 0 0 1 0 0 0\n";
    std::string listing;
    expect_same_outputs(data_in,
                        "'" + testsupport::program_path("make_backbone_library") +
                            "' f30lib --step 30 --v2-step 10",
                        "f30lib", 4, &listing);
    // The walk solved base 8 from the candidates kept at base 7 and linked
    // more than one of them.
    EXPECT_NE(listing.find("Base   8:  Solutions:   50"), std::string::npos) << listing;
    EXPECT_NE(listing.find("              4 connected to next sugar"), std::string::npos);
}

}  // namespace
