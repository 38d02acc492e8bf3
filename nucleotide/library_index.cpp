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
    const double deg = 3.14159265358979323846 / 180.0;
    std::vector<std::int32_t> cell(static_cast<std::size_t>(count));
    std::vector<std::int16_t> point(3 * static_cast<std::size_t>(count));
    start_.assign(static_cast<std::size_t>(cells_) * cells_ * cells_ + 1, 0);
    for (int e = 0; e < count; ++e) {
        const double b = bond[e] / 10.0;
        const double beta = angle[e] / 10.0 * deg;
        const double tau = torsion[e] / 10.0 * deg;
        const double p[3] = {b * std::cos(beta), b * std::sin(beta) * std::cos(tau),
                             b * std::sin(beta) * std::sin(tau)};
        int ix[3];
        for (int k = 0; k < 3; ++k) {
            int i = static_cast<int>(std::floor((p[k] - origin_) / cell_));
            ix[k] = std::min(std::max(i, 0), cells_ - 1);
        }
        if (points_kept_)
            for (int k = 0; k < 3; ++k)
                point[3 * static_cast<std::size_t>(e) + k] =
                    static_cast<std::int16_t>(std::lround(p[k] / kUnit));
        const std::int32_t c = (ix[0] * cells_ + ix[1]) * cells_ + ix[2];
        cell[e] = c;
        ++start_[c + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    entries_.resize(static_cast<std::size_t>(count));
    std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
    points_.resize(3 * static_cast<std::size_t>(count));
    for (int e = 0; e < count; ++e) {
        const std::size_t slot = static_cast<std::size_t>(fill[cell[e]]++);
        entries_[slot] = e + 1;
        for (int k = 0; k < 3; ++k)
            points_[3 * slot + k] = point[3 * static_cast<std::size_t>(e) + k];
    }
}

}  // namespace nucleotide
