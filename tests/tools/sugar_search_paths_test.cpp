// The interior sugar search with the solutions of the residue before tested on
// the workers decides what the plain search on the frame decides: a job run
// each way writes every file with the same bytes (the sugar list, the
// candidates' use and the frame the search leaves all feed the stages after
// it), leaves the frame and state as the plain search does, and is seen to
// have run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "modelling/backbone/sugar_search.h"
#include "runtime/parallel.h"
#include "support/test_support.h"
#include "tools/in_process_job.h"

namespace {

using modelling::SugarSearchPaths;
using Files = testsupport::JobFiles;
using testsupport::fibre_job;

struct DefaultPaths {
    DefaultPaths() { modelling::sugar_search_paths() = SugarSearchPaths{}; }
    ~DefaultPaths() { modelling::sugar_search_paths() = SugarSearchPaths{}; }
};

struct Case {
    const char* name;
    const char* lib_name;
    const char* lib_options;
    const char* strand1;
    const char* strand2;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.lib_name;
}

class SugarSearchPathsTest : public testing::TestWithParam<Case> {};

TEST_P(SugarSearchPathsTest, InteriorSearchOnTheWorkersWritesTheSameFilesAsThePlainSearch) {
    if (rt::WorkerPool::shared().size() < 2)
        GTEST_SKIP() << "one worker: the search runs on the frame only";
    const Case& c = GetParam();
    const std::string lib =
        testsupport::tool_library(std::string(c.lib_name) + "lib", c.lib_options);
    ASSERT_FALSE(lib.empty());
    const std::string job = fibre_job(c.name, c.strand1, c.strand2, c.lib_name);
    const std::string lib_file = std::string(c.lib_name) + "lib";

    DefaultPaths defaults;
    modelling::sugar_search_paths().on_workers = false;
    modelling::sugar_search_paths().fold_left = true;
    int status = 0;
    const Files plain = testsupport::run_tembril_in_process(job, lib_file, lib, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(modelling::sugar_search_paths().counts.interior_on_workers, 0);
    EXPECT_EQ(modelling::sugar_search_paths().counts.three_end_on_workers, 0);
    EXPECT_EQ(modelling::sugar_search_paths().counts.five_end_on_workers, 0);
    const std::uint64_t left = modelling::sugar_search_paths().counts.left;
    int models = 0;
    for (const auto& [name, text] : plain) models += name.rfind("data0", 0) == 0;
    ASSERT_GE(models, 1) << "the job wrote no models to compare";

    // Every search on two solutions or more on the workers, then the
    // defaults.
    for (const int few : {1, SugarSearchPaths{}.few_solutions}) {
        SCOPED_TRACE(few);
        modelling::sugar_search_paths() = SugarSearchPaths{};
        modelling::sugar_search_paths().few_solutions = few;
        modelling::sugar_search_paths().fold_left = true;
        int forced_status = 0;
        const Files forced = testsupport::run_tembril_in_process(job, lib_file, lib, forced_status);
        const SugarSearchPaths::Counts& ran = modelling::sugar_search_paths().counts;
        if (few == 1) {
            EXPECT_GT(ran.interior_on_workers, 0);
            EXPECT_GT(ran.three_end_on_workers, 0);
            EXPECT_GT(ran.five_end_on_workers, 0);
            EXPECT_GT(ran.pairs_on_workers, ran.five_end_on_workers);
            EXPECT_GT(ran.solutions_on_workers, ran.interior_on_workers + ran.three_end_on_workers);
        }
        EXPECT_EQ(forced_status, status);
        // The searches left the frame and state as the plain ones did.
        EXPECT_EQ(ran.left, left);
        testsupport::expect_same_files(plain, forced);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SugarSearchPathsTest,
    testing::Values(Case{"B-DNA 9-mer at fibre steps, searched backbones, 30-degree library", "f30",
                         "--step 30 --v2-step 10", "CGCGAATTC", "GAATTCGCG"},
                    Case{"B-DNA 15-mer at fibre steps, searched backbones, library b20", "b20",
                         "--step 20 --offsets B --family B", "TCTCTGATTTACCCA", "TGGGTAAATCAGAGA"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.lib_name); });

}  // namespace
