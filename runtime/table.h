// Program-wide tables: 1-based, every index checked against the capacity (an
// index outside it is the bounds error). The capacity is a limit, not an
// allocation: storage is reserved as zero pages that the system supplies only
// when first touched, so a small job stays small however large the capacity.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "runtime/fatal.h"

namespace rt {

// Zero-filled storage for n objects of T, committed page by page on first touch.
class LazyZeroBlock {
  public:
    LazyZeroBlock() = default;
    explicit LazyZeroBlock(std::size_t bytes);
    ~LazyZeroBlock();
    LazyZeroBlock(LazyZeroBlock&& o) noexcept : p_(o.p_), bytes_(o.bytes_) {
        o.p_ = nullptr;
        o.bytes_ = 0;
    }
    LazyZeroBlock& operator=(LazyZeroBlock&& o) noexcept;
    LazyZeroBlock(const LazyZeroBlock&) = delete;
    LazyZeroBlock& operator=(const LazyZeroBlock&) = delete;
    void* data() const { return p_; }
    // Returns every page to the zero state.
    void clear();

  private:
    void* p_ = nullptr;
    std::size_t bytes_ = 0;
};

// One-dimensional table T(1..cap).
template <class T>
class Table {
    static_assert(std::is_trivially_copyable_v<T>, "tables hold plain values");

  public:
    Table() = default;
    explicit Table(int capacity)
        : block_(static_cast<std::size_t>(capacity > 0 ? capacity : 0) * sizeof(T)),
          p_(static_cast<T*>(block_.data())),
          cap_(capacity > 0 ? capacity : 0) {}
    Table(Table&& o) noexcept : block_(std::move(o.block_)), p_(o.p_), cap_(o.cap_) {
        o.p_ = nullptr;
        o.cap_ = 0;
    }
    Table& operator=(Table&& o) noexcept {
        if (this != &o) {
            block_ = std::move(o.block_);
            p_ = o.p_;
            cap_ = o.cap_;
            o.p_ = nullptr;
            o.cap_ = 0;
        }
        return *this;
    }
    T& operator()(int i) {
        if (i < 1 || i > cap_) bounds_error();
        return p_[i - 1];
    }
    const T& operator()(int i) const {
        if (i < 1 || i > cap_) bounds_error();
        return p_[i - 1];
    }
    int capacity() const { return cap_; }
    // Unchecked base pointer for loops whose range was checked once.
    T* raw() { return p_; }
    const T* raw() const { return p_; }
    void check_range(int first, int last) const {
        if (first <= last && (first < 1 || last > cap_)) bounds_error();
    }
    void clear() { block_.clear(); }

  private:
    LazyZeroBlock block_;
    T* p_ = nullptr;
    int cap_ = 0;
};

// Two-dimensional table T(1..n, 1..m), the first index varying fastest in storage.
// Storage order of a two-dimensional table: the first index varies fastest
// (the usual order), or the second, for tables filled and read row by row of the
// first index (the solutions of one residue lie together).
enum class Order { FirstFastest, SecondFastest };

template <class T, Order order = Order::FirstFastest>
class Table2 {
    static_assert(std::is_trivially_copyable_v<T>, "tables hold plain values");

  public:
    Table2() = default;
    Table2(int n, int m)
        : block_(static_cast<std::size_t>(n > 0 && m > 0 ? n : 0) * static_cast<std::size_t>(m) *
                 sizeof(T)),
          p_(static_cast<T*>(block_.data())),
          n_(n > 0 && m > 0 ? n : 0),
          m_(n > 0 && m > 0 ? m : 0) {}
    Table2(Table2&& o) noexcept : block_(std::move(o.block_)), p_(o.p_), n_(o.n_), m_(o.m_) {
        o.p_ = nullptr;
        o.n_ = o.m_ = 0;
    }
    Table2& operator=(Table2&& o) noexcept {
        if (this != &o) {
            block_ = std::move(o.block_);
            p_ = o.p_;
            n_ = o.n_;
            m_ = o.m_;
            o.p_ = nullptr;
            o.n_ = o.m_ = 0;
        }
        return *this;
    }
    T& operator()(int i, int j) {
        if (i < 1 || i > n_ || j < 1 || j > m_) bounds_error();
        return p_[offset(i, j)];
    }
    const T& operator()(int i, int j) const {
        if (i < 1 || i > n_ || j < 1 || j > m_) bounds_error();
        return p_[offset(i, j)];
    }
    int rows() const { return n_; }
    int cols() const { return m_; }
    T* raw() { return p_; }
    const T* raw() const { return p_; }
    void clear() { block_.clear(); }

  private:
    std::size_t offset(int i, int j) const {
        if constexpr (order == Order::FirstFastest)
            return static_cast<std::size_t>(j - 1) * n_ + (i - 1);
        else
            return static_cast<std::size_t>(i - 1) * m_ + (j - 1);
    }
    LazyZeroBlock block_;
    T* p_ = nullptr;
    int n_ = 0, m_ = 0;
};

// Three-dimensional table T(1..n, 1..m, 1..l), first index fastest.
template <class T>
class Table3 {
    static_assert(std::is_trivially_copyable_v<T>, "tables hold plain values");

  public:
    Table3() = default;
    Table3(int n, int m, int l)
        : block_(n > 0 && m > 0 && l > 0
                     ? static_cast<std::size_t>(n) * static_cast<std::size_t>(m) *
                           static_cast<std::size_t>(l) * sizeof(T)
                     : 0),
          p_(static_cast<T*>(block_.data())),
          n_(n > 0 && m > 0 && l > 0 ? n : 0),
          m_(n > 0 && m > 0 && l > 0 ? m : 0),
          l_(n > 0 && m > 0 && l > 0 ? l : 0) {}
    Table3(Table3&& o) noexcept
        : block_(std::move(o.block_)), p_(o.p_), n_(o.n_), m_(o.m_), l_(o.l_) {
        o.p_ = nullptr;
        o.n_ = o.m_ = o.l_ = 0;
    }
    Table3& operator=(Table3&& o) noexcept {
        if (this != &o) {
            block_ = std::move(o.block_);
            p_ = o.p_;
            n_ = o.n_;
            m_ = o.m_;
            l_ = o.l_;
            o.p_ = nullptr;
            o.n_ = o.m_ = o.l_ = 0;
        }
        return *this;
    }
    T& operator()(int i, int j, int k) {
        if (i < 1 || i > n_ || j < 1 || j > m_ || k < 1 || k > l_) bounds_error();
        return p_[(static_cast<std::size_t>(k - 1) * m_ + (j - 1)) * n_ + (i - 1)];
    }
    const T& operator()(int i, int j, int k) const {
        if (i < 1 || i > n_ || j < 1 || j > m_ || k < 1 || k > l_) bounds_error();
        return p_[(static_cast<std::size_t>(k - 1) * m_ + (j - 1)) * n_ + (i - 1)];
    }
    int dim1() const { return n_; }
    int dim2() const { return m_; }
    int dim3() const { return l_; }
    void clear() { block_.clear(); }

  private:
    LazyZeroBlock block_;
    T* p_ = nullptr;
    int n_ = 0, m_ = 0, l_ = 0;
};

// A fixed-length text of N characters; its initial state is N zero bytes (a
// text field that was never written), after writing it is blank-padded.
template <int N>
struct Text {
    char c[N]{};  // zero bytes wherever a Text is made, as in a fresh table
    Text() = default;
    Text(const char* s) { assign(s); }
    Text(const std::string& s) { assign(s.c_str(), s.size()); }
    void assign(const char* s) { assign(s, std::strlen(s)); }
    void assign(const char* s, std::size_t len) {
        for (int i = 0; i < N; ++i) c[i] = static_cast<std::size_t>(i) < len ? s[i] : ' ';
    }
    std::string str() const { return std::string(c, N); }
    char operator[](int i) const { return c[i]; }  // 0-based character access
    char& operator[](int i) { return c[i]; }
    bool operator==(const Text& o) const { return std::memcmp(c, o.c, N) == 0; }
    bool operator==(const char* s) const {
        return std::strlen(s) == static_cast<std::size_t>(N) && std::memcmp(c, s, N) == 0;
    }
};
using Text4 = Text<4>;

}  // namespace rt
