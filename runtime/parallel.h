// A fixed set of worker threads for work split into independent chunks, such
// as the per-candidate tests of a search. The caller takes part as worker 0.
// The number of workers is read once from the environment variable NM_THREADS
// (1 to 64); without it, the machine's hardware threads up to 16.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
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
    // here after every chunk has ended (the first one, by chunk order).
    void run(int chunks, const std::function<void(int chunk, int worker)>& task);

  private:
    void work(int worker);
    void take_chunks(std::unique_lock<std::mutex>& lock, int worker);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int)>* task_ = nullptr;
    int chunks_ = 0, next_ = 0, busy_ = 0;
    unsigned long generation_ = 0;
    std::atomic<unsigned long> posted_{0};  // generation_, read without the mutex
    bool stop_ = false;
    // Workers watching for the next run (at most kWatchers), those
    // asleep, the length of the watch and the end of the last run.
    static constexpr int kWatchers = 1;
    static constexpr int kWatchMicroseconds = 50;
    std::atomic<int> watching_{0};
    int sleeping_ = 0;
    std::atomic<int> watch_us_{kWatchMicroseconds};
    std::chrono::steady_clock::time_point last_end_{};
    std::vector<std::exception_ptr> errors_;
};

// The worker count the shared pool is made with.
int worker_count();

}  // namespace rt
