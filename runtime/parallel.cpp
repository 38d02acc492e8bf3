#include "runtime/parallel.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace rt {

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "a word the threads sleep on");

// Sleeps while `word` holds `value`; may return early.
void sleep_while(std::atomic<std::uint32_t>& word, std::uint32_t value) {
#if defined(__linux__)
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value,
              nullptr, nullptr, 0);
#else
    word.wait(value);
#endif
}

// Wakes up to `count` threads asleep on `word`.
void wake_sleepers(std::atomic<std::uint32_t>& word, int count) {
#if defined(__linux__)
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count,
              nullptr, nullptr, 0);
#else
    if (count == 1)
        word.notify_one();
    else
        word.notify_all();
#endif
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

// Spins while `busy()` holds, at most `us` microseconds; whether it still holds.
template <class Busy>
bool spin_while(Busy busy, int us) {
    if (us <= 0) return busy();
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    for (unsigned spins = 0; busy(); ++spins) {
        relax();
        if (spins % 64 == 63 && std::chrono::steady_clock::now() >= until) return busy();
    }
    return false;
}

// Workers watching for the next run (at most kWatchers) and the length of
// the watch; the caller's spin for the last chunks of its run before it sleeps.
constexpr int kWatchers = 1;
constexpr int kWatchMicroseconds = 50;
constexpr int kCallerSpinMicroseconds = 20;

}  // namespace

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
    watch_us_.store(kWatchMicroseconds);
    for (int w = 1; w < workers; ++w) threads_.emplace_back([this, w] { work(w); });
}

WorkerPool::~WorkerPool() {
    stop_.store(true);
    posted_.fetch_add(1);
    wake_sleepers(posted_, static_cast<int>(threads_.size()));
    for (std::thread& t : threads_) t.join();
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(worker_count());
    return pool;
}

void WorkerPool::wake(int count) {
    if (count > 0 && sleeping_.load() > 0) wake_sleepers(posted_, count);
}

// Takes chunks of the current run until none is left. A chunk is taken by
// moving the run's word on from the value read, which succeeds only while
// that run lasts: a run cannot end before its chunks are taken, nor the next
// one start, so the chunk count read before and the task read after are the
// run's own.
void WorkerPool::take_chunks(int worker) {
    std::uint64_t word = claim_.load();
    for (;;) {
        const int next = static_cast<int>(static_cast<std::uint32_t>(word));
        const int chunks = chunks_[(word >> 32) & 1].load();
        if (next >= chunks) return;
        if (!claim_.compare_exchange_weak(word, word + 1)) continue;
        const std::function<void(int, int)>* task = task_.load();
        try {
            (*task)(next, worker);
        } catch (...) {
            errors_[static_cast<std::size_t>(next)] = std::current_exception();
        }
        if (done_.fetch_add(1) + 1 == static_cast<std::uint32_t>(chunks) && worker != 0 &&
            caller_asleep_.load())
            wake_sleepers(done_, 1);
        word = claim_.load();
    }
}

// A worker that has finished its chunks watches for the next run a little
// while before it sleeps: runs often follow one another closely, and a woken
// thread would start late on chunks the caller has taken meanwhile. Only a
// few watch at a time, on the processor's pause, and for less time when the
// last runs came further apart than the watch: watching costs the machine
// what it saves in waking.
void WorkerPool::work(int worker) {
    std::uint32_t seen = 0;
    for (;;) {
        if (watching_.fetch_add(1) < kWatchers)
            spin_while([&] { return posted_.load() == seen; }, watch_us_.load());
        watching_.fetch_sub(1);
        while (posted_.load() == seen) {
            sleeping_.fetch_add(1);
            if (posted_.load() == seen) sleep_while(posted_, seen);
            sleeping_.fetch_sub(1);
        }
        if (stop_.load()) return;
        seen = posted_.load();
        take_chunks(worker);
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
                                              : std::max(0, watch_us_.load() / 2 - 1));
    errors_.assign(static_cast<std::size_t>(chunks), nullptr);
    task_.store(&task);
    ++runs_;
    chunks_[runs_ & 1].store(chunks);
    done_.store(0);
    claim_.store(static_cast<std::uint64_t>(runs_) << 32);
    posted_.store(runs_);
    // Sleepers woken for the chunks the caller and the watchers leave (all
    // at once: woken one by another, the last would start too late).
    wake(chunks - 1);
    take_chunks(0);
    const std::uint32_t all = static_cast<std::uint32_t>(chunks);
    if (spin_while([&] { return done_.load() != all; }, kCallerSpinMicroseconds)) {
        for (std::uint32_t d; (d = done_.load()) != all;) {
            caller_asleep_.store(true);
            if (done_.load() == d) sleep_while(done_, d);
            caller_asleep_.store(false);
        }
    }
    last_end_ = std::chrono::steady_clock::now();
    for (const std::exception_ptr& e : errors_)
        if (e) {
            std::exception_ptr first = e;
            errors_.clear();
            std::rethrow_exception(first);
        }
}

}  // namespace rt
