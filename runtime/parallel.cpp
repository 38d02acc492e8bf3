#include "runtime/parallel.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace rt {

int worker_count() {
    if (const char* v = std::getenv("NM_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        if (end != v && *end == '\0' && n >= 1 && n <= 64) return static_cast<int>(n);
    }
    const unsigned hw = std::thread::hardware_concurrency();
    if (hw == 0) return 1;
    return hw > 16 ? 16 : static_cast<int>(hw);
}

WorkerPool::WorkerPool(int workers) {
    for (int w = 1; w < workers; ++w) threads_.emplace_back([this, w] { work(w); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        ++generation_;
        posted_.store(generation_, std::memory_order_release);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(worker_count());
    return pool;
}

// Takes chunks until none is left; `lock` holds the mutex on entry and on return.
void WorkerPool::take_chunks(std::unique_lock<std::mutex>& lock, int worker) {
    while (next_ < chunks_) {
        const int chunk = next_++;
        ++busy_;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*task_)(chunk, worker);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error) errors_[static_cast<std::size_t>(chunk)] = error;
        --busy_;
    }
}

// A spin-wait hint to the processor; a plain yield where there is none.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

// A worker that has finished its chunks watches for the next run a little
// while before it sleeps: runs often follow one another closely, and a woken
// thread would start late on chunks the caller has taken meanwhile. Only a
// few watch at a time, on the processor's pause, and for less time when the
// last runs came further apart than the watch: watching costs the machine
// what it saves in waking.
void WorkerPool::work(int worker) {
    unsigned long seen = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen = generation_;
    }
    for (;;) {
        if (watching_.fetch_add(1, std::memory_order_acq_rel) < kWatchers &&
            watch_us_.load(std::memory_order_relaxed) > 0) {
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::microseconds(watch_us_.load(std::memory_order_relaxed));
            for (unsigned spins = 0; posted_.load(std::memory_order_acquire) == seen; ++spins) {
                relax();
                if (spins % 64 == 63 && std::chrono::steady_clock::now() >= until) break;
            }
        }
        watching_.fetch_sub(1, std::memory_order_acq_rel);
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleeping_;
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        --sleeping_;
        if (stop_) return;
        seen = generation_;
        take_chunks(lock, worker);
        if (busy_ == 0) done_.notify_all();
    }
}

void WorkerPool::run(int chunks, const std::function<void(int, int)>& task) {
    if (chunks <= 0) return;
    if (threads_.empty() || chunks == 1) {
        for (int c = 0; c < chunks; ++c) task(c, 0);
        return;
    }
    // The watch follows the gaps between runs: a run that comes within the
    // watch keeps it, one that comes later shortens it.
    const auto now = std::chrono::steady_clock::now();
    const long gap = std::chrono::duration_cast<std::chrono::microseconds>(now - last_end_).count();
    watch_us_.store(gap <= kWatchMicroseconds ? kWatchMicroseconds
                                              : std::max(0, watch_us_.load() / 2 - 1),
                    std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = &task;
    chunks_ = chunks;
    next_ = 0;
    busy_ = 0;
    errors_.assign(static_cast<std::size_t>(chunks), nullptr);
    ++generation_;
    posted_.store(generation_, std::memory_order_release);
    // Sleepers woken for the chunks the caller and the watchers leave.
    const int wanted = std::min(sleeping_, chunks - 1);
    if (wanted >= sleeping_)
        wake_.notify_all();
    else
        for (int w = 0; w < wanted; ++w) wake_.notify_one();
    take_chunks(lock, 0);
    done_.wait(lock, [&] { return next_ >= chunks_ && busy_ == 0; });
    task_ = nullptr;
    chunks_ = 0;
    last_end_ = std::chrono::steady_clock::now();
    for (const std::exception_ptr& e : errors_)
        if (e) {
            std::exception_ptr first = e;
            errors_.clear();
            lock.unlock();
            std::rethrow_exception(first);
        }
}

}  // namespace rt
