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

#include <cstdint>
#include <vector>

namespace nucleotide {

class LibraryIndex {
  public:
    // Builds the index over entries 1..count of the three tenths tables
    // (bond, angle, torsion), unless it already holds them for the same load
    // (`load`, bumped by every reading of a library file) and count.
    void prepare(const std::int16_t* bond, const std::int16_t* angle, const std::int16_t* torsion,
                 int count, int load);

    // Calls visit(first, last) for runs of slots [first, last) of entries()
    // whose entries' points, turned by `offset` radians about e1, may lie
    // within `radius` of the local point w. Every entry whose turned point lies
    // within that distance is in one of the runs (the cells cover the ball
    // around the target with room for rounding); the others may be too.
    template <class Visit>
    void visit(const float w[3], float offset, float radius, Visit&& visit) const;

    // Entry numbers in cell order; ascending within a cell.
    const std::int32_t* entries() const { return entries_.data(); }

    // The cell edge in angstrom.
    static constexpr float kCell = 0.25f;

  private:
    int count_ = -1;
    int load_ = -1;
    const void* source_ = nullptr;
    int cells_ = 0;                      // cells along each axis
    float origin_ = 0.0f;                // the low corner of the cube on every axis
    std::vector<std::int32_t> start_;    // first slot of every cell, and one past the last
    std::vector<std::int32_t> entries_;  // entry numbers in cell order
};

template <class Visit>
void LibraryIndex::visit(const float w[3], float offset, float radius, Visit&& visit) const {
    if (cells_ == 0) return;
    // The target turned back by the offset: the turned point of an entry lies
    // near w exactly when its unturned point lies near the turned-back target.
    const double c = __builtin_cos(static_cast<double>(offset));
    const double s = __builtin_sin(static_cast<double>(offset));
    const double t[3] = {w[0], c * w[1] + s * w[2], -s * w[1] + c * w[2]};
    int lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        const double a = (t[k] - radius - origin_) / kCell;
        const double b = (t[k] + radius - origin_) / kCell;
        if (b < 0.0 || a >= cells_) return;
        lo[k] = a < 0.0 ? 0 : static_cast<int>(a);
        hi[k] = b >= cells_ ? cells_ - 1 : static_cast<int>(b);
    }
    for (int x = lo[0]; x <= hi[0]; ++x)
        for (int y = lo[1]; y <= hi[1]; ++y) {
            const std::size_t row = (static_cast<std::size_t>(x) * cells_ + y) * cells_;
            const int first = start_[row + lo[2]];
            const int last = start_[row + hi[2] + 1];
            if (first < last) visit(first, last);
        }
}

}  // namespace nucleotide
