#include "runtime/table.h"

#include <sys/mman.h>

#include <new>

namespace rt {

LazyZeroBlock::LazyZeroBlock(std::size_t bytes) : bytes_(bytes) {
    if (bytes == 0) return;
    p_ = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                -1, 0);
    if (p_ == MAP_FAILED) {
        p_ = nullptr;
        throw std::bad_alloc();
    }
}

LazyZeroBlock::~LazyZeroBlock() {
    if (p_) ::munmap(p_, bytes_);
}

LazyZeroBlock& LazyZeroBlock::operator=(LazyZeroBlock&& o) noexcept {
    if (this != &o) {
        if (p_) ::munmap(p_, bytes_);
        p_ = o.p_;
        bytes_ = o.bytes_;
        o.p_ = nullptr;
        o.bytes_ = 0;
    }
    return *this;
}

void LazyZeroBlock::clear() {
    if (p_) ::madvise(p_, bytes_, MADV_DONTNEED);  // private anonymous pages read as zero again
}

}  // namespace rt
