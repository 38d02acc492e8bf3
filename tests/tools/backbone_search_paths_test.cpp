// The backbone search's fast paths and memory bounds change how soon and in
// how much memory it decides, never what: a job run with each of them forced
// writes every file with the same bytes as the job run with the defaults, and
// the forced path is seen to have run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "modelling/backbone/backbone_search.h"
#include "modelling/run.h"
#include "nucleotide/state.h"
#include "runtime/fatal.h"
#include "support/test_support.h"
#include "tools/in_process_job.h"

namespace {

using modelling::BackboneSearchPaths;
using testsupport::ScratchDir;

std::string source_text(const std::string& relative) {
    std::ifstream f(std::string(NM_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Library {
    std::string name, text;
};

using Files = testsupport::JobFiles;

Files run_job(const std::string& data_in, const Library& lib, int& status) {
    return testsupport::run_tembril_in_process(data_in, lib.name, lib.text, status);
}

// The settings of the defaults back after each case.
struct DefaultPaths {
    DefaultPaths() { modelling::backbone_search_paths() = BackboneSearchPaths{}; }
    ~DefaultPaths() { modelling::backbone_search_paths() = BackboneSearchPaths{}; }
};

struct ForcedPath {
    const char* name;
    std::function<void(BackboneSearchPaths&)> force;
    std::function<long(const BackboneSearchPaths::Counts&)> ran;
};

const std::vector<ForcedPath>& forced_paths() {
    static const std::vector<ForcedPath> paths = {
        {"steps judged in slices of a pair or so", [](BackboneSearchPaths& p) { p.slice_hits = 1; },
         [](const BackboneSearchPaths::Counts& c) { return c.sliced_steps; }},
        {"no hit lists kept between passes", [](BackboneSearchPaths& p) { p.kept_bytes = 0; },
         [](const BackboneSearchPaths::Counts& c) { return c.dropped_lists; }},
        {"put-aside entries visited in full", [](BackboneSearchPaths& p) { p.aside_kept = 1; },
         [](const BackboneSearchPaths::Counts& c) { return c.full_aside_visits; }},
        {"every pair scanning the whole library",
         [](BackboneSearchPaths& p) { p.index_pairs = false; },
         [](const BackboneSearchPaths::Counts& c) { return c.whole_library_pairs; }},
        {"link tests in the search's loop",
         [](BackboneSearchPaths& p) { p.links_on_workers = false; },
         [](const BackboneSearchPaths::Counts& c) { return c.links_in_loop; }},
        {"every visit on the workers, its hits gathered by them",
         [](BackboneSearchPaths& p) { p.few_hits = 0; },
         [](const BackboneSearchPaths::Counts& c) { return c.gathered_visits; }},
        {"a pass in full before judged passes, its lists taken in pair order",
         [](BackboneSearchPaths& p) { p.full_passes = 1; },
         [](const BackboneSearchPaths::Counts& c) { return c.lists_to_pair_order; }},
        {"passes in full after a judged pass, its lists taken in key order",
         [](BackboneSearchPaths& p) { p.full_passes = ~std::uint32_t{1}; },
         [](const BackboneSearchPaths::Counts& c) { return c.lists_to_key_order; }},
        {"5'-end tests of the strand's first residue in the search's loop",
         [](BackboneSearchPaths& p) { p.five_ends_on_workers = false; },
         [](const BackboneSearchPaths::Counts& c) { return c.five_ends_in_loop; }},
        {"link tests of the strand's second residue in the search's loop",
         [](BackboneSearchPaths& p) { p.second_links_on_workers = false; },
         [](const BackboneSearchPaths::Counts& c) { return c.second_links_in_loop; }},
        {"every judged step's builds put in key order by the radix sort",
         [](BackboneSearchPaths& p) { p.radix_builds = 0; },
         [](const BackboneSearchPaths::Counts& c) { return c.radix_sorted_steps; }},
        {"judged builds the pair's last clash decides built through their rows",
         [](BackboneSearchPaths& p) { p.kept_clash_ends = false; },
         [](const BackboneSearchPaths::Counts& c) { return c.kept_clash_builds; }},
        {"passes on the memos of a judged pass through the judging's plain steps",
         [](BackboneSearchPaths& p) { p.memo_loop = false; },
         [](const BackboneSearchPaths::Counts& c) { return c.memo_plain_steps; }},
    };
    return paths;
}

// The job with the defaults, then with each forced path that the job meets
// (`wanted` names them by number): the same files, byte for byte.
void expect_forced_paths_agree(const std::string& data_in, const Library& lib,
                               const std::vector<int>& wanted) {
    DefaultPaths defaults;
    int status = 0;
    const Files plain = run_job(data_in, lib, status);
    ASSERT_EQ(status, 0);
    int solution_files = 0;
    for (const auto& [name, text] : plain) solution_files += name.rfind("solbb", 0) == 0;
    ASSERT_GE(solution_files, 1) << "the job wrote no backbone solutions to compare";
    for (const int w : wanted) {
        const ForcedPath& path = forced_paths()[static_cast<std::size_t>(w)];
        SCOPED_TRACE(path.name);
        modelling::backbone_search_paths() = BackboneSearchPaths{};
        path.force(modelling::backbone_search_paths());
        int forced_status = 0;
        const Files forced = run_job(data_in, lib, forced_status);
        EXPECT_GT(path.ran(modelling::backbone_search_paths().counts), 0)
            << "the forced path did not run";
        EXPECT_EQ(forced_status, status);
        testsupport::expect_same_files(plain, forced);
    }
}

// examples/backbone: three residues a strand on a library of 243 entries,
// small enough for every pair to scan it whole.
TEST(BackboneSearchPaths, SmallLibraryJobWritesTheSameFilesOnEveryForcedPath) {
    const Library lib{"bdnlib", source_text("examples/backbone/bdnlib")};
    ASSERT_FALSE(lib.text.empty());
    expect_forced_paths_agree(source_text("examples/backbone/data.in"), lib, {1, 2, 3});
}

// The B-family 20-degree library and the duplex d(TCTCTG) at fibre steps with
// the dodecamer's records (its first six pairs).
Library family_library() {
    return Library{"b20lib",
                   testsupport::tool_library("b20lib", "--step 20 --offsets B --family B")};
}

std::string hexamer_job() {
    std::istringstream in(source_text("examples/dodecamer/data.in"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l + "\n");
    EXPECT_GT(lines.size(), 30u);
    if (lines.size() <= 30) return {};
    std::string job = lines[0] + lines[1] + "TCTCTG\r\nCAGAGA\r\n" + "   6   1   0\r\n";
    for (std::size_t i = 5; i < 5 + 6 * 4; ++i) job += lines[i];
    job += lines[lines.size() - 2] + lines[lines.size() - 1];
    return job;
}

// The duplex d(TCTCTG) on the B-family library: residues linked to the one
// before past the strand's second, whose link tests otherwise run on the
// workers, relaxation passes that take up the kept lists (also when a pass in
// full and a judged pass take them in turn), and kept steps
// whose builds lie on several pairs (so that slices must be put back in the
// step's order).
TEST(BackboneSearchPaths, FamilyLibraryJobWritesTheSameFilesOnEveryForcedPath) {
    const Library lib = family_library();
    ASSERT_FALSE(lib.text.empty());
    const std::string job = hexamer_job();
    ASSERT_FALSE(job.empty());
    expect_forced_paths_agree(job, lib, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

// The tests of a strand's first residues and the links' choice made with the
// builds on the workers, and judged builds ended on the clash of the pair's
// build before: with the defaults the job meets them (the forced paths above
// compare their files with the search's own loop and the builds' rows).
TEST(BackboneSearchPaths, FamilyLibraryJobJudgesTheLinkTestsWithTheBuilds) {
    const Library lib = family_library();
    ASSERT_FALSE(lib.text.empty());
    const std::string job = hexamer_job();
    ASSERT_FALSE(job.empty());
    DefaultPaths defaults;
    int status = 0;
    run_job(job, lib, status);
    ASSERT_EQ(status, 0);
    const BackboneSearchPaths::Counts& c = modelling::backbone_search_paths().counts;
    EXPECT_GT(c.five_ends_judged, 0);
    EXPECT_EQ(c.five_ends_in_loop, 0);
    EXPECT_GT(c.second_links_judged, 0);
    EXPECT_EQ(c.second_links_in_loop, 0);
    EXPECT_GT(c.links_chosen_ahead, 0);
    EXPECT_GT(c.kept_clash_builds, 0);
    EXPECT_GT(c.memo_loop_steps, 0);
    EXPECT_EQ(c.memo_plain_steps, 0);
}

// A step judged in slices holds the hits of one slice at a time: a visit on
// the workers, like one on a single thread, stops at the pair that brings its
// hits to the bound, so that no slice holds more than the bound and one pair.
TEST(BackboneSearchPaths, SlicesHoldTheirBoundAndOnePairAtMost) {
    const Library lib = family_library();
    ASSERT_FALSE(lib.text.empty());
    const std::string job = hexamer_job();
    ASSERT_FALSE(job.empty());
    DefaultPaths defaults;
    int status = 0;
    run_job(job, lib, status);
    ASSERT_EQ(status, 0);
    const std::size_t pair = modelling::backbone_search_paths().counts.most_pair_hits;
    ASSERT_GT(pair, 0u);
    // Slices of a few pairs each.
    for (const std::size_t bound : {pair, 3 * pair}) {
        SCOPED_TRACE(bound);
        modelling::backbone_search_paths() = BackboneSearchPaths{};
        modelling::backbone_search_paths().slice_hits = bound;
        modelling::backbone_search_paths().few_hits = 0;  // the visit on the workers
        run_job(job, lib, status);
        ASSERT_EQ(status, 0);
        const BackboneSearchPaths::Counts& c = modelling::backbone_search_paths().counts;
        EXPECT_GT(c.sliced_steps, 0);
        EXPECT_LT(c.most_visit_hits, bound + c.most_pair_hits);
    }
}

}  // namespace
