#include "nucleotide/library_index.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    if (count == count_ && load == load_ && bond == source_) return;
    count_ = count;
    load_ = load;
    source_ = bond;
    start_.clear();
    entries_.clear();
    points_.clear();
    cells_ = 0;
    if (count <= 0) return;
    int bond_lo = bond[0], bond_hi = bond[0];
    int lo = angle[0], hi = angle[0];
    angle_low_ = angle_high_ = angle[0];
    torsion_low_ = torsion_high_ = torsion[0];
    for (int e = 0; e < count; ++e) {
        bond_lo = std::min(bond_lo, int(bond[e]));
        bond_hi = std::max(bond_hi, int(bond[e]));
        angle_low_ = std::min(angle_low_, int(angle[e]));
        angle_high_ = std::max(angle_high_, int(angle[e]));
        torsion_low_ = std::min(torsion_low_, int(torsion[e]));
        torsion_high_ = std::max(torsion_high_, int(torsion[e]));
    }
    lo = std::min(angle_low_, torsion_low_);
    hi = std::max(angle_high_, torsion_high_);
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
    auto place = [&](int b, int a, int t, double p[3]) {
        const double l = length[b - bond_lo];
        p[0] = l * cosine[a - lo];
        p[1] = l * sine[a - lo] * cosine[t - lo];
        p[2] = l * sine[a - lo] * sine[t - lo];
    };
    const int cells = cells_;
    const double origin = origin_, edge = cell_;
    // A cell edge of a power of two divides exactly as its inverse multiplies.
    int exponent = 0;
    const bool binary_edge = std::frexp(edge, &exponent) == 0.5;
    const double per_edge = 1.0 / edge;
    auto axis_cell = [&](double x) {
        const double v = binary_edge ? (x - origin) * per_edge : (x - origin) / edge;
        return std::min(std::max(floor_int(v), 0), cells - 1);
    };
    // The slab of an entry (its first cell index) needs the first coordinate only.
    auto slab_of = [&](int e) {
        return axis_cell(length[bond[e] - bond_lo] * cosine[angle[e] - lo]);
    };
    auto in_units = [](double x) { return static_cast<std::int16_t>(round_half_away(x / kUnit)); };

    // Slots in cell order, ascending entries within a cell, by two stable
    // counting sorts: by slab, then each slab by cell. The first carries every
    // entry's number and values into the slab's part of entries_ and points_;
    // the second copies a slab's part out and scatters it back by cell, so that
    // its writes stay within that part (and the caches). The few slabs too wide
    // for the copy (a library whose entries mostly share one point) count their
    // cells in the first sort instead and are filled by one more scan.
    const std::size_t plane = static_cast<std::size_t>(cells) * cells;
    std::vector<std::int32_t> slab_start(static_cast<std::size_t>(cells) + 1, 0);
    for (int e = 0; e < count; ++e) ++slab_start[slab_of(e) + 1];
    const std::size_t copy_limit = std::max<std::size_t>(1 << 16, count / 8);
    std::size_t widest = 0;
    std::vector<int> wide(static_cast<std::size_t>(cells), -1);  // the wide slabs numbered
    int wide_slabs = 0;
    for (int x = 0; x < cells; ++x) {
        const std::size_t n = static_cast<std::size_t>(slab_start[x + 1]);
        if (n <= copy_limit)
            widest = std::max(widest, n);
        else
            wide[x] = wide_slabs++;
        slab_start[x + 1] += slab_start[x];
    }
    entries_.resize(static_cast<std::size_t>(count));
    // The values and then the points by coordinate: the x of every slot,
    // then the y, then the z, each run padded (see axis()).
    const std::size_t run = static_cast<std::size_t>(count) + kPad;
    std::vector<std::int16_t> spare;
    if (points_kept_)
        points_.assign(3 * run, 0);
    else
        spare.resize(3 * run);
    std::int16_t* values = points_kept_ ? points_.data() : spare.data();
    auto cell_in_slab = [&](int b, int a, int t, double p[3]) {
        place(b, a, t, p);
        return static_cast<std::size_t>(axis_cell(p[1]) * cells + axis_cell(p[2]));
    };
    std::vector<std::int32_t> wide_fill(static_cast<std::size_t>(wide_slabs) * plane, 0);
    {
        std::vector<std::int32_t> fill(slab_start.begin(), slab_start.end() - 1);
        for (int e = 0; e < count; ++e) {
            const int x = slab_of(e);
            if (wide[x] >= 0) {
                double p[3];
                ++wide_fill[wide[x] * plane + cell_in_slab(bond[e], angle[e], torsion[e], p)];
                continue;
            }
            const std::size_t s = static_cast<std::size_t>(fill[x]++);
            entries_[s] = e + 1;
            values[s] = bond[e];
            values[run + s] = angle[e];
            values[2 * run + s] = torsion[e];
        }
    }
    start_.assign(plane * cells + 1, 0);
    // The cells of slab x from their counts in fill: their first slots,
    // which fill then holds.
    auto open_cells = [&](int x, std::int32_t* fill) {
        std::int32_t at = slab_start[x];
        for (std::size_t c = 0; c < plane; ++c) {
            start_[x * plane + c] = at;
            const std::int32_t k = fill[c];
            fill[c] = at;
            at += k;
        }
    };
    // At most kMaxCells + 2 cells along an axis: a slab's cells fit 16 bits.
    static_assert((kMaxCells + 2) * (kMaxCells + 2) <= 65535);
    struct Carried {
        std::int32_t entry;
        std::uint16_t cell;  // within the slab
        std::int16_t point[3];
    };
    std::vector<Carried> copy(widest);
    std::vector<std::int32_t> fill(plane);
    for (int x = 0; x < cells; ++x) {
        if (wide[x] >= 0) {
            open_cells(x, &wide_fill[wide[x] * plane]);
            continue;
        }
        const int first = slab_start[x], n = slab_start[x + 1] - first;
        std::fill(fill.begin(), fill.end(), 0);
        for (int i = 0; i < n; ++i) {
            const std::size_t s = static_cast<std::size_t>(first + i);
            double p[3];
            Carried& c = copy[i];
            c.entry = entries_[s];
            c.cell = static_cast<std::uint16_t>(
                cell_in_slab(values[s], values[run + s], values[2 * run + s], p));
            if (points_kept_)
                for (int k = 0; k < 3; ++k) c.point[k] = in_units(p[k]);
            ++fill[c.cell];
        }
        open_cells(x, fill.data());
        for (int i = 0; i < n; ++i) {
            const Carried& c = copy[i];
            const std::size_t slot = static_cast<std::size_t>(fill[c.cell]++);
            entries_[slot] = c.entry;
            if (points_kept_)
                for (int k = 0; k < 3; ++k) points_[k * run + slot] = c.point[k];
        }
    }
    if (wide_slabs > 0)
        for (int e = 0; e < count; ++e) {
            const int x = slab_of(e);
            if (wide[x] < 0) continue;
            double p[3];
            const std::size_t c = cell_in_slab(bond[e], angle[e], torsion[e], p);
            const std::size_t slot = static_cast<std::size_t>(wide_fill[wide[x] * plane + c]++);
            entries_[slot] = e + 1;
            if (points_kept_)
                for (int k = 0; k < 3; ++k) points_[k * run + slot] = in_units(p[k]);
        }
    start_[plane * cells] = count;
}

}  // namespace nucleotide
