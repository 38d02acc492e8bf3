// A spatial index of the backbone library's points, built once per library.
//
// Entry e of the library places the library point (frame position 7) from its
// bond length b, bond angle beta and torsion tau against three reference
// positions. In the placement's local axes (e1 = the reversed bond before,
// e2 and e3 across it) the point lies at
//     b * (cos beta, sin beta cos tau, sin beta sin tau)
// from its bond partner. A search adds the same torsion offset to every entry
// of an angle step, which turns all points by that offset about e1. The index
// keeps the points at offset 0 in cubic cells, so that a search can visit only
// the entries whose turned point may lie within a given distance of a target,
// instead of every entry of the library.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {
class WorkerPool;
}

namespace nucleotide {

// An allocator whose vectors leave new elements of plain types unset, for
// storage that is written in full before it is read: the pages are then
// first touched by the workers that fill them, not by a zeroing pass.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }
};

class LibraryIndex {
  public:
    // Builds the index over entries 1..count of the three tenths tables
    // (bond, angle, torsion), unless it already holds them for the same load
    // (`load`, bumped by every reading of a library file) and count. The
    // passes run on the process's workers (the call must not come from one
    // of their tasks); the index is the same for any number of workers.
    void prepare(const std::int16_t* bond, const std::int16_t* angle, const std::int16_t* torsion,
                 int count, int load);
    // The same on the given workers.
    void prepare(const std::int16_t* bond, const std::int16_t* angle, const std::int16_t* torsion,
                 int count, int load, rt::WorkerPool& pool);

    // Two indexes are equal when they were built from the same tables and
    // hold the same cells, slots and points.
    bool operator==(const LibraryIndex&) const = default;

    // Calls visit(first, last) for runs of slots [first, last) of entries()
    // whose entries' points, turned by `offset` radians about e1, may lie
    // within `radius` of the local point w. Every entry whose turned point lies
    // within that distance is in one of the runs (the cells cover the ball
    // around the target with room for rounding); the others may be too.
    template <class Visit>
    void visit(const float w[3], float offset, float radius, Visit&& visit) const;

    // Calls near(e) for every entry e whose point, turned by `offset` radians
    // about e1, may lie within `radius` of w: the entries of the cells around
    // w whose stored point (rounded to kUnit) lies within the radius, widened
    // by the rounding, of the turned-back target. Cell order; ascending within
    // a cell.
    template <class Near>
    void visit_near(const float w[3], float offset, float radius, Near&& near) const;

    // A narrower visit for a closure test that asks for the distance of the
    // turned point p from w in a window and for the angle at w between p and a
    // second point g in a window: near(e) for every entry that may pass both
    // (as visit_near, within `outer` and not clearly within `inner` of w),
    // beside(e) for the entries that may pass the distance window but clearly
    // miss the angle window (angle at w below `low_deg` or above `high_deg`,
    // by more than the rounding of the stored points).
    template <class Near, class Beside>
    std::size_t visit_shell(const float w[3], const float g[3], float offset, float inner,
                            float outer, float low_deg, float high_deg, Near&& near,
                            Beside&& beside) const {
        return visit_shell(w, g, offset, inner, outer, low_deg, high_deg, near, beside,
                           [] { return 0; });
    }
    // The same for a caller to whom beside(e) of entries below beside_from()
    // no longer matters: in the cells whose every point clearly misses the
    // angle window those entries are left out (beside_from is asked per such
    // cell; what it returns may only grow during the visit). Returns the
    // number of slots whose angle the visit did not test: those of cells
    // that lie wholly inside or wholly outside the angle window.
    template <class Near, class Beside, class BesideFrom>
    std::size_t visit_shell(const float w[3], const float g[3], float offset, float inner,
                            float outer, float low_deg, float high_deg, Near&& near,
                            Beside&& beside, BesideFrom&& beside_from) const;

    // visit_shell as above with every point's angle tested, also in the cells
    // that lie wholly inside or wholly outside the angle window (the same
    // calls in the same order).
    template <class Near, class Beside, class BesideFrom>
    void visit_shell_plain(const float w[3], const float g[3], float offset, float inner,
                           float outer, float low_deg, float high_deg, Near&& near, Beside&& beside,
                           BesideFrom&& beside_from) const;

    // The lowest and highest bond angle and torsion of the entries (tenths).
    int angle_low() const { return angle_low_; }
    int angle_high() const { return angle_high_; }
    int torsion_low() const { return torsion_low_; }
    int torsion_high() const { return torsion_high_; }

    // Entry numbers in cell order; ascending within a cell.
    const std::int32_t* entries() const { return entries_.data(); }

    // The unit of the stored points in angstrom.
    static constexpr double kUnit = 1.0 / 2000.0;
    // The room in degrees that visit_shell leaves around the angle window.
    static constexpr double kAngleRoom = 0.5;

    // The cell edge in angstrom (longer for libraries with bonds beyond 10 A,
    // so that the cube keeps at most kMaxCells cells along each axis).
    static constexpr double kCell = 0.25;
    static constexpr int kMaxCells = 100;

  private:
    int count_ = -1;
    int load_ = -1;
    const void* source_ = nullptr;
    int cells_ = 0;             // cells along each axis
    double cell_ = kCell;       // the cell edge
    bool points_kept_ = false;  // points_ holds the points (they fit 16 bits)
    float origin_ = 0.0f;       // the low corner of the cube on every axis
    int angle_low_ = 0, angle_high_ = 0, torsion_low_ = 0, torsion_high_ = 0;
    // First slot of every cell, and one past the last.
    std::vector<std::int32_t, UnsetAllocator<std::int32_t>> start_;
    // Entry numbers in cell order.
    std::vector<std::int32_t, UnsetAllocator<std::int32_t>> entries_;
    // Their unturned points in kUnit: the x of every slot, then the y, then
    // the z, each run followed by kPad zeros.
    std::vector<std::int16_t, UnsetAllocator<std::int16_t>> points_;
    static constexpr int kPad = 64;
    const std::int16_t* axis(int k) const {
        return points_.data() + static_cast<std::size_t>(k) * (count_ + kPad);
    }

    template <bool kWholeCells, class Near, class Beside, class BesideFrom>
    std::size_t shell_visit(const float w[3], const float g[3], float offset, float inner,
                            float outer, float low_deg, float high_deg, Near& near, Beside& beside,
                            BesideFrom& beside_from) const;

    // The target turned back by the offset and the cell box around it; false
    // when the box misses the cube.
    bool box(const float w[3], float offset, float radius, double t[3], int lo[3], int hi[3]) const;
};

inline bool LibraryIndex::box(const float w[3], float offset, float radius, double t[3], int lo[3],
                              int hi[3]) const {
    if (cells_ == 0) return false;
    // The target turned back by the offset: the turned point of an entry lies
    // near w exactly when its unturned point lies near the turned-back target.
    const double c = __builtin_cos(static_cast<double>(offset));
    const double s = __builtin_sin(static_cast<double>(offset));
    t[0] = w[0];
    t[1] = c * w[1] + s * w[2];
    t[2] = -s * w[1] + c * w[2];
    for (int k = 0; k < 3; ++k) {
        const double a = (t[k] - radius - origin_) / cell_;
        const double b = (t[k] + radius - origin_) / cell_;
        if (b < 0.0 || a >= cells_) return false;
        lo[k] = a < 0.0 ? 0 : static_cast<int>(a);
        hi[k] = b >= cells_ ? cells_ - 1 : static_cast<int>(b);
    }
    return true;
}

template <class Near>
void LibraryIndex::visit_near(const float w[3], float offset, float radius, Near&& near) const {
    double t[3];
    int lo[3], hi[3];
    if (!box(w, offset, radius, t, lo, hi)) return;
    // The stored points are off by at most half a unit per coordinate.
    const double reach = radius + kUnit;
    const double reach2 = reach * reach;
    const double tu[3] = {t[0] / kUnit, t[1] / kUnit, t[2] / kUnit};
    const std::int16_t *px = points_kept_ ? axis(0) : nullptr,
                       *py = points_kept_ ? axis(1) : nullptr,
                       *pz = points_kept_ ? axis(2) : nullptr;
    for (int x = lo[0]; x <= hi[0]; ++x)
        for (int y = lo[1]; y <= hi[1]; ++y) {
            const std::size_t row = (static_cast<std::size_t>(x) * cells_ + y) * cells_;
            const int first = start_[row + lo[2]];
            const int last = start_[row + hi[2] + 1];
            for (int slot = first; slot < last; ++slot) {
                if (!points_kept_) {
                    near(entries_[slot]);
                    continue;
                }
                const double dx = (px[slot] - tu[0]) * kUnit, dy = (py[slot] - tu[1]) * kUnit,
                             dz = (pz[slot] - tu[2]) * kUnit;
                if (dx * dx + dy * dy + dz * dz <= reach2) near(entries_[slot]);
            }
        }
}

template <class Visit>
void LibraryIndex::visit(const float w[3], float offset, float radius, Visit&& visit) const {
    double t[3];
    int lo[3], hi[3];
    if (!box(w, offset, radius, t, lo, hi)) return;
    for (int x = lo[0]; x <= hi[0]; ++x)
        for (int y = lo[1]; y <= hi[1]; ++y) {
            const std::size_t row = (static_cast<std::size_t>(x) * cells_ + y) * cells_;
            const int first = start_[row + lo[2]];
            const int last = start_[row + hi[2] + 1];
            if (first < last) visit(first, last);
        }
}

template <class Near, class Beside, class BesideFrom>
std::size_t LibraryIndex::visit_shell(const float w[3], const float g[3], float offset, float inner,
                                      float outer, float low_deg, float high_deg, Near&& near,
                                      Beside&& beside, BesideFrom&& beside_from) const {
    return shell_visit<true>(w, g, offset, inner, outer, low_deg, high_deg, near, beside,
                             beside_from);
}

template <class Near, class Beside, class BesideFrom>
void LibraryIndex::visit_shell_plain(const float w[3], const float g[3], float offset, float inner,
                                     float outer, float low_deg, float high_deg, Near&& near,
                                     Beside&& beside, BesideFrom&& beside_from) const {
    shell_visit<false>(w, g, offset, inner, outer, low_deg, high_deg, near, beside, beside_from);
}

template <bool kWholeCells, class Near, class Beside, class BesideFrom>
std::size_t LibraryIndex::shell_visit(const float w[3], const float g[3], float offset, float inner,
                                      float outer, float low_deg, float high_deg, Near& near,
                                      Beside& beside, BesideFrom& beside_from) const {
    if (!points_kept_) {
        visit_near(w, offset, outer, near);
        return 0;
    }
    double t[3];
    int lo[3], hi[3];
    if (!box(w, offset, outer, t, lo, hi)) return 0;
    const double outer2 = (outer + kUnit) * (outer + kUnit);
    const double in = inner - kUnit;
    const double inner2 = in > 0.0 ? in * in : -1.0;
    // The second point turned back like the target, relative to it.
    const double c = __builtin_cos(static_cast<double>(offset));
    const double s = __builtin_sin(static_cast<double>(offset));
    const double u[3] = {g[0] - t[0], c * g[1] + s * g[2] - t[1], -s * g[1] + c * g[2] - t[2]};
    const double ul = __builtin_sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // The cosine window of the angle, widened by the angle that the rounding of
    // a point at the inner distance can make (the stored points are off by far
    // less than kAngleRoom allows for).
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    const double lo_a = (low_deg - kAngleRoom) * kDeg, hi_a = (high_deg + kAngleRoom) * kDeg;
    const double cos_max = lo_a <= 0.0 ? 2.0 : __builtin_cos(lo_a);
    const double cos_min = hi_a >= 180.0 * kDeg ? -2.0 : __builtin_cos(hi_a);
    const bool cone = ul > 0.5 && inner > 0.5;
    const double tu[3] = {t[0] / kUnit, t[1] / kUnit, t[2] / kUnit};
    // Per axis and cell the nearest and farthest squared distance of a stored
    // point from the target (a stored point lies within half a unit of its
    // cell): cells wholly beyond the shell, or wholly inside its hole, hold no
    // entry to visit.
    constexpr int kAxis = 128;  // more than the cells along an axis can be
    if (cells_ > kAxis) {
        visit_near(w, offset, outer, near);
        return 0;
    }
    double near_sq[3][kAxis], far_sq[3][kAxis];
    for (int k = 0; k < 3; ++k)
        for (int i = lo[k]; i <= hi[k]; ++i) {
            const double a = origin_ + i * cell_ - kUnit - t[k];
            const double b = origin_ + (i + 1) * cell_ + kUnit - t[k];
            const double n = a > 0.0 ? a : b < 0.0 ? -b : 0.0;
            const double f = -a > b ? -a : b;
            near_sq[k][i] = n * n;
            far_sq[k][i] = f * f;
        }
    // The points' test in single precision and in units of the stored points:
    // its rounding (below 1e-6 units) is far inside the room of the bounds
    // (half a unit on the distance, kAngleRoom on the angle), so it sorts every
    // point as the bounds require. The angle's cosine is compared without the
    // division: cos > c exactly when dot > c |d| |u|.
    const float outer2u = static_cast<float>(outer2 / (kUnit * kUnit));
    const float inner2u = inner2 < 0.0 ? -1.0f : static_cast<float>(inner2 / (kUnit * kUnit));
    const float tf[3] = {static_cast<float>(tu[0]), static_cast<float>(tu[1]),
                         static_cast<float>(tu[2])};
    const float uf[3] = {static_cast<float>(u[0]), static_cast<float>(u[1]),
                         static_cast<float>(u[2])};
    const float ulf = static_cast<float>(ul);
    const float cmax = static_cast<float>(cos_max), cmin = static_cast<float>(cos_min);
    // Cells whose every stored point clearly misses the angle window, by the
    // ball around the cell's centre that holds them (radius rho, in units):
    // the angle at the target of a point in it lies within asin(rho / |c|)
    // of the centre's. With the cosine of the centre's angle, both sides are
    // tested as cosines: the angle above the window's high side clearly
    //     c.u / |u| < cos_hi sqrt(|c|^2 - rho^2) - sin_hi rho,
    // below its low side
    //     c.u / |u| > cos_lo sqrt(|c|^2 - rho^2) + sin_lo rho,
    // where cos_hi and cos_lo are the points' test's bounds moved outwards by
    // kCosRoom (far beyond the rounding of the single-precision test, below
    // 1e-6 of the cosine), and the angles stay inside 0..180 degrees.
    // Cells whose every stored point clearly lies inside the window alike,
    // with the bounds moved inwards by kCosRoom: below the high side
    //     c.u / |u| > cos_hi' sqrt(|c|^2 - rho^2) + sin_hi' rho,
    // above the low side
    //     c.u / |u| < cos_lo' sqrt(|c|^2 - rho^2) - sin_lo' rho.
    // Their points need no angle test: the test would give the same verdict
    // for each of them.
    constexpr double kCosRoom = 1e-4;
    const double cos_hi = static_cast<double>(cmin) - kCosRoom;
    const double cos_lo = static_cast<double>(cmax) + kCosRoom;
    const bool high_side = cone && cos_hi > -1.0, low_side = cone && cos_lo < 1.0;
    const double sin_hi = high_side ? __builtin_sqrt(1.0 - cos_hi * cos_hi) : 0.0;
    const double sin_lo = low_side ? __builtin_sqrt(1.0 - cos_lo * cos_lo) : 0.0;
    const bool high_in = cone && cmin > -1.5f, low_in = cone && cmax < 1.5f;
    const double cos_hi_in = static_cast<double>(cmin) + kCosRoom;
    const double cos_lo_in = static_cast<double>(cmax) - kCosRoom;
    // An inner bound beyond the cosines' range leaves no cell inside.
    const bool whole_in = kWholeCells && cone && (!high_in || cos_hi_in < 1.0) &&
                          (!low_in || cos_lo_in > -1.0) &&
                          (!high_in || !low_in || cos_hi_in < cos_lo_in);
    const double sin_hi_in =
        whole_in && high_in ? __builtin_sqrt(1.0 - cos_hi_in * cos_hi_in) : 0.0;
    const double sin_lo_in = whole_in && low_in ? __builtin_sqrt(1.0 - cos_lo_in * cos_lo_in) : 0.0;
    const double half = cell_ / (2.0 * kUnit) + 1.0;
    const double rho2 = 3.0 * half * half, rho = __builtin_sqrt(rho2);
    const bool cell_tests = high_side || low_side || whole_in;
    double centre_u[3][kAxis], centre_sq[3][kAxis];
    if (cell_tests) {
        const double uu =
            __builtin_sqrt(static_cast<double>(uf[0]) * uf[0] + static_cast<double>(uf[1]) * uf[1] +
                           static_cast<double>(uf[2]) * uf[2]);
        for (int k = 0; k < 3; ++k)
            for (int i = lo[k]; i <= hi[k]; ++i) {
                const double c = (origin_ + (i + 0.5) * cell_) / kUnit - static_cast<double>(tf[k]);
                centre_u[k][i] = c * (static_cast<double>(uf[k]) / uu);
                centre_sq[k][i] = c * c;
            }
    }
    // A cell's class: its points tested one by one, all beside, all near.
    enum Class { kTested, kMisses, kInside };
    const auto cell_class = [&](int x, int y, int z) -> Class {
        const double c2 = centre_sq[0][x] + centre_sq[1][y] + centre_sq[2][z];
        if (!(c2 > 1.0001 * rho2)) return kTested;
        const double cu = centre_u[0][x] + centre_u[1][y] + centre_u[2][z];
        const double q = __builtin_sqrt(c2 - rho2);
        if (high_side && (cos_hi >= 0.0 || rho2 < sin_hi * sin_hi * c2) &&
            cu < cos_hi * q - sin_hi * rho)
            return kMisses;
        if (low_side && (cos_lo <= 0.0 || rho2 < sin_lo * sin_lo * c2) &&
            cu > cos_lo * q + sin_lo * rho)
            return kMisses;
        if (!whole_in) return kTested;
        if (high_in && !((cos_hi_in <= 0.0 || 1.0001 * rho2 < sin_hi_in * sin_hi_in * c2) &&
                         cu > cos_hi_in * q + sin_hi_in * rho))
            return kTested;
        if (low_in && !((cos_lo_in >= 0.0 || 1.0001 * rho2 < sin_lo_in * sin_lo_in * c2) &&
                        cu < cos_lo_in * q - sin_lo_in * rho))
            return kTested;
        return kInside;
    };
    const std::int16_t *const px = axis(0), *const py = axis(1), *const pz = axis(2);
    const std::int32_t* const entries = entries_.data();
    std::size_t whole = 0;
    // The slots [first, last) of cells of one class: the distance test and,
    // in cells tested point by point, the angle test a block of slots at a
    // time (past the last slot the padding, which no flag of the block
    // keeps), then the calls for the slots that passed the distance test, in
    // slot order. The tests of a block are the same float operations in the
    // same order as those of one point.
    const auto run = [&](int first, int last, Class what) {
        if (what != kTested) whole += static_cast<std::size_t>(last - first);
        const bool angles = cone && what == kTested;
        for (int block = first; block < last; block += kPad) {
            const int lanes = last - block < kPad ? last - block : kPad;
            std::uint64_t in = 0, out = 0;
#if defined(__SSE2__)
            const __m128 t0 = _mm_set1_ps(tf[0]), t1 = _mm_set1_ps(tf[1]), t2 = _mm_set1_ps(tf[2]);
            const __m128 o2 = _mm_set1_ps(outer2u), i2 = _mm_set1_ps(inner2u);
            const __m128 u0 = _mm_set1_ps(uf[0]), u1 = _mm_set1_ps(uf[1]), u2 = _mm_set1_ps(uf[2]);
            const __m128 ul4 = _mm_set1_ps(ulf), cmax4 = _mm_set1_ps(cmax),
                         cmin4 = _mm_set1_ps(cmin);
            for (int i = 0; i < lanes; i += 8) {
                const auto load = [&](const std::int16_t* a, __m128& low, __m128& high) {
                    const __m128i v =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + block + i));
                    low = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
                    high = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16));
                };
                __m128 x[2], y[2], z[2];
                load(px, x[0], x[1]);
                load(py, y[0], y[1]);
                load(pz, z[0], z[1]);
                for (int h = 0; h < 2; ++h) {
                    const __m128 dx = _mm_sub_ps(x[h], t0), dy = _mm_sub_ps(y[h], t1),
                                 dz = _mm_sub_ps(z[h], t2);
                    const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)),
                                                 _mm_mul_ps(dz, dz));
                    const __m128 ok = _mm_and_ps(_mm_cmple_ps(d2, o2), _mm_cmpge_ps(d2, i2));
                    const int at = i + 4 * h;
                    in |= static_cast<std::uint64_t>(_mm_movemask_ps(ok)) << at;
                    if (angles) {
                        const __m128 dot = _mm_add_ps(
                            _mm_add_ps(_mm_mul_ps(dx, u0), _mm_mul_ps(dy, u1)), _mm_mul_ps(dz, u2));
                        const __m128 r = _mm_mul_ps(_mm_sqrt_ps(d2), ul4);
                        const __m128 off = _mm_or_ps(_mm_cmpgt_ps(dot, _mm_mul_ps(cmax4, r)),
                                                     _mm_cmplt_ps(dot, _mm_mul_ps(cmin4, r)));
                        out |= static_cast<std::uint64_t>(_mm_movemask_ps(off)) << at;
                    }
                }
            }
#else
            for (int i = 0; i < lanes; ++i) {
                const float dx = static_cast<float>(px[block + i]) - tf[0],
                            dy = static_cast<float>(py[block + i]) - tf[1],
                            dz = static_cast<float>(pz[block + i]) - tf[2];
                const float d2 = dx * dx + dy * dy + dz * dz;
                if (!(d2 <= outer2u && d2 >= inner2u)) continue;
                in |= std::uint64_t{1} << i;
                if (!angles) continue;
                const float dot = dx * uf[0] + dy * uf[1] + dz * uf[2];
                const float r = std::sqrt(d2) * ulf;
                if (dot > cmax * r || dot < cmin * r) out |= std::uint64_t{1} << i;
            }
#endif
            if (lanes < kPad) in &= (std::uint64_t{1} << lanes) - 1;
            // The entries in the window, and those beside it.
            if (what == kMisses) out = in;
            while (in != 0) {
                const int i = __builtin_ctzll(in);
                in &= in - 1;
                if (out >> i & 1u)
                    beside(entries[block + i]);
                else
                    near(entries[block + i]);
            }
        }
    };
    for (int x = lo[0]; x <= hi[0]; ++x)
        for (int y = lo[1]; y <= hi[1]; ++y) {
            const double near_xy = near_sq[0][x] + near_sq[1][y];
            if (near_xy > outer2) continue;
            const double far_xy = far_sq[0][x] + far_sq[1][y];
            const std::size_t row = (static_cast<std::size_t>(x) * cells_ + y) * cells_;
            // Neighbouring cells of one class along z hold neighbouring slots:
            // they are tested as one run.
            int run_first = 0, run_last = 0;
            Class run_class = kTested;
            for (int z = lo[2]; z <= hi[2]; ++z) {
                if (near_xy + near_sq[2][z] > outer2 || far_xy + far_sq[2][z] < inner2) continue;
                int first = start_[row + z];
                const int last = start_[row + z + 1];
                if (first == last) continue;
                Class what = cell_tests ? cell_class(x, y, z) : kTested;
                if (what == kMisses) {
                    // Every entry of the cell is beside: only those from
                    // beside_from() on (ascending within the cell).
                    const int from = beside_from();
                    if (entries[last - 1] < from) continue;
                    if (entries[first] < from)
                        first = static_cast<int>(
                            std::lower_bound(entries + first, entries + last, from) - entries);
                    // The plain visit tests their angles all the same.
                    if (!kWholeCells) what = kTested;
                }
                if (first == run_last && what == run_class && run_last > run_first) {
                    run_last = last;
                    continue;
                }
                if (run_last > run_first) run(run_first, run_last, run_class);
                run_first = first;
                run_last = last;
                run_class = what;
            }
            if (run_last > run_first) run(run_first, run_last, run_class);
        }
    return whole;
}

}  // namespace nucleotide
