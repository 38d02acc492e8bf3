#include "nucleotide/library_index.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nucleotide {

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
    int longest = 0;
    for (int e = 0; e < count; ++e) longest = std::max(longest, std::abs(int(bond[e])));
    // The cube holds every point with a cell to spare on each side.
    cell_ = std::max(kCell, 2.0 * (longest / 10.0 + kCell) / (kMaxCells - 1));
    const double reach = longest / 10.0 + cell_;
    cells_ = static_cast<int>(std::ceil(2.0 * reach / cell_)) + 1;
    points_kept_ = longest / 10.0 / kUnit < 32000.0;
    origin_ = static_cast<float>(-reach);
    // Cosine and sine of every tenth of a degree that a 16-bit entry can hold,
    // so that both passes below place each point the same way at little cost.
    const double deg = 3.14159265358979323846 / 180.0;
    std::vector<double> cosine(65536), sine(65536);
    for (int v = -32768; v <= 32767; ++v) {
        cosine[v + 32768] = std::cos(v / 10.0 * deg);
        sine[v + 32768] = std::sin(v / 10.0 * deg);
    }
    auto place = [&](int e, double p[3]) {
        const double b = bond[e] / 10.0;
        const int ia = angle[e] + 32768, it = torsion[e] + 32768;
        p[0] = b * cosine[ia];
        p[1] = b * sine[ia] * cosine[it];
        p[2] = b * sine[ia] * sine[it];
    };
    auto cell_of = [&](const double p[3]) {
        int ix[3];
        for (int k = 0; k < 3; ++k) {
            const int i = static_cast<int>(std::floor((p[k] - origin_) / cell_));
            ix[k] = std::min(std::max(i, 0), cells_ - 1);
        }
        return (ix[0] * cells_ + ix[1]) * cells_ + ix[2];
    };
    // Two passes (count per cell, then fill), with no per-entry scratch: the
    // peak memory stays that of the index itself.
    start_.assign(static_cast<std::size_t>(cells_) * cells_ * cells_ + 1, 0);
    for (int e = 0; e < count; ++e) {
        double p[3];
        place(e, p);
        ++start_[cell_of(p) + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    entries_.resize(static_cast<std::size_t>(count));
    if (points_kept_) points_.resize(3 * static_cast<std::size_t>(count));
    std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
    for (int e = 0; e < count; ++e) {
        double p[3];
        place(e, p);
        const std::size_t slot = static_cast<std::size_t>(fill[cell_of(p)]++);
        entries_[slot] = e + 1;
        if (points_kept_)
            for (int k = 0; k < 3; ++k)
                points_[3 * slot + k] = static_cast<std::int16_t>(std::lround(p[k] / kUnit));
    }
}

}  // namespace nucleotide
