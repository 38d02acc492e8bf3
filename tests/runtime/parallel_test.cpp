#include "runtime/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace rt {
namespace {

// Every chunk runs once, on a worker numbered within the pool, for pools of
// one and of several workers and for fewer chunks than workers; the pool then
// serves the next run.
TEST(WorkerPool, RunsEveryChunkOnceOnAWorkerOfThePool) {
    for (const int workers : {1, 2, 5}) {
        WorkerPool pool(workers);
        EXPECT_EQ(pool.size(), workers);
        for (const int chunks : {0, 1, 3, 200}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(chunks));
            std::atomic<bool> worker_in_range{true};
            pool.run(chunks, [&](int c, int w) {
                ++runs[static_cast<std::size_t>(c)];
                if (w < 0 || w >= workers) worker_in_range = false;
            });
            for (int c = 0; c < chunks; ++c) EXPECT_EQ(runs[c].load(), 1) << workers << " " << c;
            EXPECT_TRUE(worker_in_range.load());
        }
    }
}

// A task's exception reaches the caller after every chunk has ended (the
// first by chunk order), and the pool keeps working after it.
TEST(WorkerPool, ThrowsTheFirstFailedChunksExceptionAfterAllChunksEnd) {
    WorkerPool pool(4);
    std::atomic<int> ran{0};
    try {
        pool.run(50, [&](int c, int) {
            ++ran;
            if (c == 7) throw std::runtime_error("seven");
            if (c == 30) throw std::runtime_error("thirty");
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "seven");
    }
    EXPECT_EQ(ran.load(), 50);
    std::atomic<int> again{0};
    pool.run(10, [&](int, int) { ++again; });
    EXPECT_EQ(again.load(), 10);
}

}  // namespace
}  // namespace rt
