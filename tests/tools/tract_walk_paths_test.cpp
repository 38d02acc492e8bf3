// The tract walk's searches on the workers (with the findings of a walk step
// kept across its relaxation passes, or judged afresh in slices when they
// outgrow their bound; the strand's last base by its sugars alone), and the
// direct joins that carry their candidates' chirality verdicts over from one
// attempt to the next, decide what the plain search and join on the frame
// decide: a job run each way writes every file with the same bytes, and the
// path is seen to have run.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "modelling/run.h"
#include "modelling/tracts/tract_walk.h"
#include "nucleotide/state.h"
#include "runtime/fatal.h"
#include "runtime/parallel.h"
#include "support/test_support.h"
#include "tools/in_process_job.h"

namespace {

using modelling::TractWalkPaths;
using testsupport::ScratchDir;

using Files = testsupport::JobFiles;
using testsupport::fibre_job;

Files run_job(const std::string& data_in, const std::string& lib_name, const std::string& lib,
              int& status) {
    return testsupport::run_tembril_in_process(data_in, lib_name, lib, status);
}

// The settings of the defaults back after each case.
struct DefaultPaths {
    DefaultPaths() { modelling::tract_walk_paths() = TractWalkPaths{}; }
    ~DefaultPaths() { modelling::tract_walk_paths() = TractWalkPaths{}; }
};

// A 9-pair duplex at fibre steps on a 30-degree library with a finer angle
// grid: its repeat tracts are walked, the base after a tract's end solved from
// one solution, the next from the 54 kept at it, with relaxation passes at
// several clash distances.
std::string walk_job() {
    return fibre_job("B-DNA 9-mer at fibre steps, searched backbones, 30-degree library",
                     "CGCGAATTC", "GAATTCGCG", "f30");
}

struct WalkPath {
    const char* name;
    std::size_t memo_bytes;
    // Whether the counts show that the path ran.
    std::function<bool(const TractWalkPaths::Counts&)> ran;
};

TEST(TractWalkPaths, WalkJobWritesTheSameFilesOnEveryPathAsThePlainSearch) {
    if (rt::WorkerPool::shared().size() < 2)
        GTEST_SKIP() << "one worker: the walk runs on the frame only";
    const std::string lib = testsupport::tool_library("f30lib", "--step 30 --v2-step 10");
    ASSERT_FALSE(lib.empty());
    const std::string job = walk_job();

    DefaultPaths defaults;
    modelling::tract_walk_paths().on_workers = false;
    modelling::tract_walk_paths().join_verdicts_kept = false;
    int status = 0;
    const Files plain = run_job(job, "f30lib", lib, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(modelling::tract_walk_paths().counts.kept_searches +
                  modelling::tract_walk_paths().counts.dropped_searches +
                  modelling::tract_walk_paths().counts.last_base_searches +
                  modelling::tract_walk_paths().counts.joins_with_verdicts_kept,
              0);
    int models = 0;
    for (const auto& [name, text] : plain) models += name.rfind("data0", 0) == 0;
    ASSERT_GE(models, 2) << "the job wrote no models to compare";

    const WalkPath paths[] = {
        {"the step's findings kept across its passes", TractWalkPaths{}.memo_bytes,
         [](const TractWalkPaths::Counts& c) {
             return c.kept_searches > 0 && c.dropped_searches == 0 && c.last_base_searches > 0;
         }},
        // A bound that the bare findings of the base solved from the 54
        // solutions kept at the one before fit in (69,984 units of the
        // 10-degree sugar grid, 6.7 MB) but that they outgrow in its passes.
        {"findings dropped once they outgrow the bound", 7000000,
         [](const TractWalkPaths::Counts& c) {
             return c.outgrown > 0 && c.dropped_searches > 0 && c.sugars_kept > 0;
         }},
        // One that the bare findings of the larger steps do not fit in, nor
        // their units' sugar verdicts: they are judged afresh in every pass,
        // each in several slices.
        {"searches judged afresh, in slices of units", 300000,
         [](const TractWalkPaths::Counts& c) {
             return c.dropped_searches > 0 && c.slices > 2 * c.dropped_searches &&
                    c.sugars_kept == 0;
         }},
    };
    for (const WalkPath& path : paths) {
        SCOPED_TRACE(path.name);
        modelling::tract_walk_paths() = TractWalkPaths{};
        modelling::tract_walk_paths().memo_bytes = path.memo_bytes;
        int forced_status = 0;
        const Files forced = run_job(job, "f30lib", lib, forced_status);
        const TractWalkPaths::Counts& ran = modelling::tract_walk_paths().counts;
        EXPECT_TRUE(path.ran(ran))
            << "kept " << ran.kept_searches << ", dropped " << ran.dropped_searches << ", slices "
            << ran.slices << ", sugars kept " << ran.sugars_kept << ", last base "
            << ran.last_base_searches << ", joins with verdicts kept "
            << ran.joins_with_verdicts_kept;
        EXPECT_EQ(forced_status, status);
        testsupport::expect_same_files(plain, forced);
    }
}

}  // namespace

namespace {

// A 15-pair duplex at fibre steps on the B-family 20-degree library: its
// walks join later tracts directly from the candidates of a base, in several
// attempts of relaxed tolerances, most candidates failing the C1' test.
TEST(TractWalkPaths, DirectJoinsCarryingChiralityVerdictsWriteTheSameFilesAsThePlainJoin) {
    const std::string lib = testsupport::tool_library("b20lib", "--step 20 --offsets B --family B");
    ASSERT_FALSE(lib.empty());
    const std::string job =
        fibre_job("B-DNA 15-mer at fibre steps, searched backbones, library b20", "TCTCTGATTTACCCA",
                  "TGGGTAAATCAGAGA", "b20");

    DefaultPaths defaults;
    modelling::tract_walk_paths().join_verdicts_kept = false;
    int status = 0;
    const Files plain = run_job(job, "b20lib", lib, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(modelling::tract_walk_paths().counts.joins_with_verdicts_kept, 0);
    int models = 0;
    for (const auto& [name, text] : plain) models += name.rfind("data0", 0) == 0;
    ASSERT_GE(models, 1) << "the job wrote no models to compare";

    modelling::tract_walk_paths() = TractWalkPaths{};
    int kept_status = 0;
    const Files kept = run_job(job, "b20lib", lib, kept_status);
    const TractWalkPaths::Counts& ran = modelling::tract_walk_paths().counts;
    EXPECT_GT(ran.joins_with_verdicts_kept, 0);
    EXPECT_GT(ran.join_candidates_passed_over, 0);
    EXPECT_EQ(kept_status, status);
    testsupport::expect_same_files(plain, kept);
}

}  // namespace
