#include "nucleotide/library_index.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/parallel.h"

namespace nucleotide {

namespace {

// std::floor for values in int range, without the library call.
inline int floor_int(double v) {
    const int i = static_cast<int>(v);
    return i - static_cast<int>(static_cast<double>(i) > v);
}

// std::lround (half-way cases away from zero) for values in int range,
// without the library call or a branch: the fraction x - trunc(x) is exact.
inline int round_half_away(double x) {
    const int t = static_cast<int>(x);
    const double f = x - static_cast<double>(t);
    return t + static_cast<int>(f >= 0.5) - static_cast<int>(f <= -0.5);
}

}  // namespace

void LibraryIndex::prepare(const std::int16_t* bond, const std::int16_t* angle,
                           const std::int16_t* torsion, int count, int load) {
    prepare(bond, angle, torsion, count, load, rt::WorkerPool::shared());
}

void LibraryIndex::prepare(const std::int16_t* bond, const std::int16_t* angle,
                           const std::int16_t* torsion, int count, int load, rt::WorkerPool& pool) {
    if (count == count_ && load == load_ && bond == source_) return;
    count_ = count;
    load_ = load;
    source_ = bond;
    start_.clear();
    entries_.clear();
    points_.clear();
    cells_ = 0;
    if (count <= 0) return;

    // The entries in runs of a fixed length (whatever the workers), each run
    // one chunk of the passes over the entries.
    constexpr int kRun = 1 << 15;
    const int runs = (count + kRun - 1) / kRun;
    auto run_of = [&](int r, int& first, int& last) {
        first = r * kRun;
        last = std::min(count, first + kRun);
    };

    // The lowest and highest values, by runs.
    struct Bounds {
        int bond_lo, bond_hi, angle_lo, angle_hi, torsion_lo, torsion_hi;
    };
    std::vector<Bounds> run_bounds(static_cast<std::size_t>(runs));
    pool.run(runs, [&](int r, int) {
        int first, last;
        run_of(r, first, last);
        Bounds b{bond[first],  bond[first],    angle[first],
                 angle[first], torsion[first], torsion[first]};
        int e = first;
#if defined(__SSE2__)
        // Eight entries at a time, then the lanes' bounds, then the rest.
        if (last - first >= 8) {
            auto at = [](const std::int16_t* v, int i) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
            };
            __m128i bl = at(bond, e), bh = bl, al = at(angle, e), ah = al, tl = at(torsion, e),
                    th = tl;
            for (e += 8; e + 8 <= last; e += 8) {
                const __m128i vb = at(bond, e), va = at(angle, e), vt = at(torsion, e);
                bl = _mm_min_epi16(bl, vb);
                bh = _mm_max_epi16(bh, vb);
                al = _mm_min_epi16(al, va);
                ah = _mm_max_epi16(ah, va);
                tl = _mm_min_epi16(tl, vt);
                th = _mm_max_epi16(th, vt);
            }
            alignas(16) std::int16_t lane[6][8];
            const __m128i all[6] = {bl, bh, al, ah, tl, th};
            for (int k = 0; k < 6; ++k)
                _mm_store_si128(reinterpret_cast<__m128i*>(lane[k]), all[k]);
            for (int i = 0; i < 8; ++i) {
                b.bond_lo = std::min(b.bond_lo, int(lane[0][i]));
                b.bond_hi = std::max(b.bond_hi, int(lane[1][i]));
                b.angle_lo = std::min(b.angle_lo, int(lane[2][i]));
                b.angle_hi = std::max(b.angle_hi, int(lane[3][i]));
                b.torsion_lo = std::min(b.torsion_lo, int(lane[4][i]));
                b.torsion_hi = std::max(b.torsion_hi, int(lane[5][i]));
            }
        }
#endif
        for (; e < last; ++e) {
            b.bond_lo = std::min(b.bond_lo, int(bond[e]));
            b.bond_hi = std::max(b.bond_hi, int(bond[e]));
            b.angle_lo = std::min(b.angle_lo, int(angle[e]));
            b.angle_hi = std::max(b.angle_hi, int(angle[e]));
            b.torsion_lo = std::min(b.torsion_lo, int(torsion[e]));
            b.torsion_hi = std::max(b.torsion_hi, int(torsion[e]));
        }
        run_bounds[static_cast<std::size_t>(r)] = b;
    });
    Bounds all = run_bounds[0];
    for (const Bounds& b : run_bounds) {
        all.bond_lo = std::min(all.bond_lo, b.bond_lo);
        all.bond_hi = std::max(all.bond_hi, b.bond_hi);
        all.angle_lo = std::min(all.angle_lo, b.angle_lo);
        all.angle_hi = std::max(all.angle_hi, b.angle_hi);
        all.torsion_lo = std::min(all.torsion_lo, b.torsion_lo);
        all.torsion_hi = std::max(all.torsion_hi, b.torsion_hi);
    }
    const int bond_lo = all.bond_lo, bond_hi = all.bond_hi;
    angle_low_ = all.angle_lo;
    angle_high_ = all.angle_hi;
    torsion_low_ = all.torsion_lo;
    torsion_high_ = all.torsion_hi;
    const int lo = std::min(angle_low_, torsion_low_);
    const int hi = std::max(angle_high_, torsion_high_);
    const int longest = std::max(std::abs(bond_lo), std::abs(bond_hi));
    // The cube holds every point with a cell to spare on each side.
    cell_ = std::max(kCell, 2.0 * (longest / 10.0 + kCell) / (kMaxCells - 1));
    const double reach = longest / 10.0 + cell_;
    cells_ = static_cast<int>(std::ceil(2.0 * reach / cell_)) + 1;
    points_kept_ = longest / 10.0 / kUnit < 32000.0;
    origin_ = static_cast<float>(-reach);

    // The bond lengths in angstrom and the cosine and sine of the tenths of a
    // degree that the entries hold, so that every pass below places each point
    // the same way at little cost.
    const double deg = 3.14159265358979323846 / 180.0;
    std::vector<double> length(static_cast<std::size_t>(bond_hi - bond_lo + 1));
    for (int v = bond_lo; v <= bond_hi; ++v) length[v - bond_lo] = v / 10.0;
    std::vector<double> cosine(static_cast<std::size_t>(hi - lo + 1)),
        sine(static_cast<std::size_t>(hi - lo + 1));
    for (int v = lo; v <= hi; ++v) {
        cosine[v - lo] = std::cos(v / 10.0 * deg);
        sine[v - lo] = std::sin(v / 10.0 * deg);
    }
    // The placing helpers hold their values and tables by value (the tables
    // as pointers): every task takes its own copies, which no store of the
    // task can reach, so they stay in registers.
    const double* const lengths = length.data();
    const double* const cosines = cosine.data();
    const double* const sines = sine.data();
    const int cells = cells_;
    const double origin = origin_, edge = cell_;
    // A cell edge of a power of two divides exactly as its inverse multiplies.
    int exponent = 0;
    const bool binary_edge = std::frexp(edge, &exponent) == 0.5;
    const double per_edge = 1.0 / edge;
    auto axis_cell = [=](double x) {
        const double v = binary_edge ? (x - origin) * per_edge : (x - origin) / edge;
        return std::min(std::max(floor_int(v), 0), cells - 1);
    };
    auto in_units = [](double x) { return static_cast<std::int16_t>(round_half_away(x / kUnit)); };
    const bool kept = points_kept_;

    // An entry's point in the local axes is
    //     (l cos a, (l sin a) cos t, (l sin a) sin t)
    // for its bond length l, bond angle a and torsion t. Its first coordinate,
    // that coordinate's slab (first cell index) and unit value, and l sin a
    // depend on the bond and the angle only: they are kept per pair of the
    // two in their ranges, which real libraries share among many entries.
    struct Pair {
        double across;  // l sin a
        std::int32_t slab;
        std::int16_t x;  // l cos a in kUnit, if the points are kept
    };
    const int angle_low = angle_low_;
    const std::size_t angles = static_cast<std::size_t>(angle_high_ - angle_low + 1);
    std::vector<Pair, UnsetAllocator<Pair>> pair(static_cast<std::size_t>(bond_hi - bond_lo + 1) *
                                                 angles);
    pool.run(bond_hi - bond_lo + 1, [&](int i, int) {
        const double l = lengths[i];
        Pair* const row = pair.data() + static_cast<std::size_t>(i) * angles;
        for (std::size_t j = 0; j < angles; ++j) {
            const int a = angle_low + static_cast<int>(j) - lo;
            const double x = l * cosines[a];
            row[j].across = l * sines[a];
            row[j].slab = axis_cell(x);
            row[j].x = kept ? in_units(x) : std::int16_t{0};
        }
    });
    const Pair* const pairs = pair.data();
    auto pair_of = [=](int e) -> const Pair& {
        return pairs[static_cast<std::size_t>(bond[e] - bond_lo) * angles +
                     static_cast<std::size_t>(angle[e] - angle_low)];
    };

    // Slots in cell order, ascending entries within a cell, by two stable
    // counting sorts: by slab, then each slab by cell. The first places every
    // entry once and carries its number, its cell within the slab and its
    // point into the slab's part of a carried copy, each run of entries from
    // its own first slot of every slab (the slots of the earlier runs'
    // entries before it); the second scatters a slab's part of the copy into
    // entries_ and points_ by cell, so that its writes stay within that part
    // (and the caches), one slab a chunk.
    const std::size_t plane = static_cast<std::size_t>(cells) * cells;
    const std::size_t slabs = static_cast<std::size_t>(cells);
    std::vector<std::int32_t> run_fill(static_cast<std::size_t>(runs) * slabs, 0);
    pool.run(runs, [&](int r, int) {
        int first, last;
        run_of(r, first, last);
        std::int32_t* n = &run_fill[static_cast<std::size_t>(r) * slabs];
        const auto of = pair_of;
        for (int e = first; e < last; ++e) ++n[of(e).slab];
    });
    std::vector<std::int32_t> slab_start(slabs + 1, 0);
    for (std::size_t x = 0; x < slabs; ++x) {
        std::int32_t at = slab_start[x];
        for (int r = 0; r < runs; ++r) {
            std::int32_t& n = run_fill[static_cast<std::size_t>(r) * slabs + x];
            const std::int32_t k = n;
            n = at;
            at += k;
        }
        slab_start[x + 1] = at;
    }

    // At most kMaxCells + 2 cells along an axis: a slab's cells fit 16 bits.
    static_assert((kMaxCells + 2) * (kMaxCells + 2) <= 65535);
    struct Carried {
        std::int32_t entry;
        std::uint16_t cell;  // within the slab
        std::int16_t point[3];
    };
    std::vector<Carried, UnsetAllocator<Carried>> carried(static_cast<std::size_t>(count));
    pool.run(runs, [&](int r, int) {
        int first, last;
        run_of(r, first, last);
        std::int32_t* fill = &run_fill[static_cast<std::size_t>(r) * slabs];
        const auto of = pair_of;
        const auto cell_of = axis_cell;
        Carried* const to = carried.data();
        for (int e = first; e < last; ++e) {
            const Pair& q = of(e);
            const double y = q.across * cosines[torsion[e] - lo];
            const double z = q.across * sines[torsion[e] - lo];
            Carried& c = to[fill[q.slab]++];
            c.entry = e + 1;
            c.cell = static_cast<std::uint16_t>(cell_of(y) * cells + cell_of(z));
            if (kept) {
                c.point[0] = q.x;
                c.point[1] = in_units(y);
                c.point[2] = in_units(z);
            }
        }
    });

    entries_.resize(static_cast<std::size_t>(count));
    // The points by coordinate: the x of every slot, then the y, then the z,
    // each run padded (see axis()).
    const std::size_t run = static_cast<std::size_t>(count) + kPad;
    if (kept) {
        points_.resize(3 * run);
        for (int k = 0; k < 3; ++k)
            std::fill_n(points_.data() + k * run + count, static_cast<std::size_t>(kPad), 0);
    }
    start_.resize(plane * cells + 1);
    // Every worker's cell counts of a slab.
    std::vector<std::vector<std::int32_t>> fills(static_cast<std::size_t>(pool.size()));
    pool.run(cells, [&](int x, int worker) {
        std::vector<std::int32_t>& room = fills[static_cast<std::size_t>(worker)];
        room.assign(plane, 0);
        std::int32_t* const fill = room.data();
        const Carried* const from = carried.data() + slab_start[x];
        const int n = slab_start[x + 1] - slab_start[x];
        for (int i = 0; i < n; ++i) ++fill[from[i].cell];
        // The cells' first slots, which fill then holds.
        std::int32_t at = slab_start[x];
        std::int32_t* const starts = start_.data() + static_cast<std::size_t>(x) * plane;
        for (std::size_t c = 0; c < plane; ++c) {
            starts[c] = at;
            const std::int32_t k = fill[c];
            fill[c] = at;
            at += k;
        }
        std::int32_t* const slots = entries_.data();
        std::int16_t* const points = kept ? points_.data() : nullptr;
        const std::size_t stride = run;
        for (int i = 0; i < n; ++i) {
            const Carried& c = from[i];
            const std::size_t slot = static_cast<std::size_t>(fill[c.cell]++);
            slots[slot] = c.entry;
            if (kept)
                for (int k = 0; k < 3; ++k) points[k * stride + slot] = c.point[k];
        }
    });
    start_[plane * cells] = count;
}

}  // namespace nucleotide
