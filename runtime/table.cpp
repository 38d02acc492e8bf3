#include "runtime/table.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace rt {

namespace {
// Blocks below this size come zeroed from the heap; larger ones are mapped as
// zero pages that cost nothing until touched.
constexpr std::size_t kMapThreshold = 256 * 1024;
}  // namespace

LazyZeroBlock::LazyZeroBlock(std::size_t bytes) : bytes_(bytes) {
    if (bytes == 0) return;
    if (bytes < kMapThreshold) {
        p_ = std::calloc(1, bytes);
        if (!p_) throw std::bad_alloc();
        return;
    }
    p_ = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                -1, 0);
    if (p_ == MAP_FAILED) {
        p_ = nullptr;
        bytes_ = 0;
        throw std::bad_alloc();
    }
}

namespace {
void release(void* p, std::size_t bytes) {
    if (!p) return;
    if (bytes < kMapThreshold)
        std::free(p);
    else
        ::munmap(p, bytes);
}
}  // namespace

LazyZeroBlock::~LazyZeroBlock() {
    release(p_, bytes_);
}

LazyZeroBlock& LazyZeroBlock::operator=(LazyZeroBlock&& o) noexcept {
    if (this != &o) {
        release(p_, bytes_);
        p_ = o.p_;
        bytes_ = o.bytes_;
        o.p_ = nullptr;
        o.bytes_ = 0;
    }
    return *this;
}

void LazyZeroBlock::clear() {
    if (!p_) return;
    if (bytes_ < kMapThreshold)
        std::memset(p_, 0, bytes_);
    else
        ::madvise(p_, bytes_, MADV_DONTNEED);  // private anonymous pages read as zero again
}

}  // namespace rt
