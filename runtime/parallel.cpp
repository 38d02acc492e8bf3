#include "runtime/parallel.h"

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

// A worker that has finished its chunks watches for the next run a little
// while before it sleeps: runs often follow one another closely, and a woken
// thread would start late on chunks the caller has taken meanwhile.
void WorkerPool::work(int worker) {
    unsigned long seen = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen = generation_;
    }
    for (;;) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (posted_.load(std::memory_order_acquire) == seen &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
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
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = &task;
    chunks_ = chunks;
    next_ = 0;
    busy_ = 0;
    errors_.assign(static_cast<std::size_t>(chunks), nullptr);
    ++generation_;
    posted_.store(generation_, std::memory_order_release);
    wake_.notify_all();
    take_chunks(lock, 0);
    done_.wait(lock, [&] { return next_ >= chunks_ && busy_ == 0; });
    task_ = nullptr;
    chunks_ = 0;
    for (const std::exception_ptr& e : errors_)
        if (e) {
            std::exception_ptr first = e;
            errors_.clear();
            lock.unlock();
            std::rethrow_exception(first);
        }
}

}  // namespace rt
