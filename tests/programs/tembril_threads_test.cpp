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
void expect_same_outputs(const std::string& data_in, const std::string& library_command,
                         const std::string& library_file, int workers) {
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

}  // namespace
