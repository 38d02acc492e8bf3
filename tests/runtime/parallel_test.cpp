#include "runtime/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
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

// Runs that follow one another at once or after a pause, with more and with
// fewer chunks than the last (workers late for a run, asleep or watching):
// every chunk of every run once, none of another run's.
TEST(WorkerPool, ManyRunsOfChangingSizeEachRunEveryChunkOnce) {
    WorkerPool pool(6);
    std::vector<std::atomic<int>> runs(64);
    for (int r = 0; r < 10000; ++r) {
        const int chunks = 1 + (r * 37 + r / 7) % 40;
        for (auto& x : runs) x = 0;
        std::atomic<int> total{0};
        pool.run(chunks, [&](int c, int) {
            ++runs[static_cast<std::size_t>(c)];
            ++total;
            if (c % 9 == r % 9) std::this_thread::yield();
        });
        ASSERT_EQ(total.load(), chunks) << r;
        for (int c = 0; c < 64; ++c) ASSERT_EQ(runs[c].load(), c < chunks ? 1 : 0) << r << " " << c;
        if (r % 1000 == 999) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace
}  // namespace rt
