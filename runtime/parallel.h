// A fixed set of worker threads for work split into independent chunks, such
// as the per-candidate tests of a search. The caller takes part as worker 0.
// The number of workers is read once from the environment variable NM_THREADS
// (1 to 64); without it, the machine's hardware threads up to 16.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace rt {

class WorkerPool {
  public:
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The pool of the process, made on first use.
    static WorkerPool& shared();

    // Workers, the caller included.
    int size() const { return static_cast<int>(threads_.size()) + 1; }

    // Calls task(chunk, worker) once for every chunk in [0, chunks), worker in
    // [0, size()); returns when all have run. An exception of a task is thrown
    // here after every chunk has ended (the first one, by chunk order). One
    // caller at a time; a task does not run the pool again.
    void run(int chunks, const std::function<void(int chunk, int worker)>& task);

  private:
    void work(int worker);
    void take_chunks(int worker);
    void wake(int count);

    std::vector<std::thread> threads_;
    // The run's number (high half) and its next chunk (low half) in one word:
    // a worker takes a chunk only of the run it read, however late it comes.
    // The chunk counts of the last two runs, by the run number's parity: a
    // worker that read a run's word reads that run's count, or a later one's
    // when the word has moved on already.
    alignas(64) std::atomic<std::uint64_t> claim_{0};
    std::atomic<const std::function<void(int, int)>*> task_{nullptr};
    std::atomic<int> chunks_[2] = {0, 0};
    // The run's number, which sleeping workers wait on, and stop.
    alignas(64) std::atomic<std::uint32_t> posted_{0};
    std::atomic<bool> stop_{false};
    std::atomic<int> sleeping_{0};
    std::atomic<int> watching_{0};
    std::atomic<int> watch_us_{0};
    // Chunks of the run ended, which the caller waits on, and whether it sleeps.
    alignas(64) std::atomic<std::uint32_t> done_{0};
    std::atomic<bool> caller_asleep_{false};
    std::uint32_t runs_ = 0;
    std::chrono::steady_clock::time_point last_end_{};
    std::vector<std::exception_ptr> errors_;
};

// The worker count the shared pool is made with.
int worker_count();

}  // namespace rt
