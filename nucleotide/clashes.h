// Clash tests of sugar and backbone candidates: frame positions against frame
// positions, against the structure's atoms, against the added molecules, and
// the fixed pair lists inside one backbone unit (positions 22..39) and between
// two units (22..39 against 4..21).
//
// All tests report into one clash flag that the caller carries from test to test
// of one candidate: 0 no contact yet, 1 clash (rejected), 2 one contact found
// while the clash distance was below 1.499 (still acceptable). A pair closer
// than its limit is a contact: with the routine's clash distance D above 1.499
// the flag becomes 1; below 1.499 it rises by 2 and a second contact (4) makes
// it 1. A test entered with the flag at 1 does nothing, and each stops at 1.
// Distances are measured as the kernel's DISTIJ does; "closer" is strict.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "nucleotide/state.h"

namespace nucleotide {

namespace clash_detail {
// Applies one contact to the flag; true when the flag is now 1 (stop testing).
inline bool contact(int& flag, float D) {
    if (D > 1.499f) {
        flag = 1;
    } else if (D < 1.499f) {
        flag += 2;
        if (flag >= 4) flag = 1;
    }
    return flag == 1;
}
}  // namespace clash_detail

// Frame positions I1..I2 against J1..J2, skipping J = E1..E4 (0 = none; the
// exclusions apply to the second range only); limit D.
void CLBBBB(ModellingState& s, int I1, int I2, int J1, int J2, int E1, int E2, int E3, int E4,
            int& flag, float D);

// CLBBBB on coordinates: f holds x, y, z of positions 1, 2, ... adjacent, and
// the caller has checked that they cover both ranges. A witness, when asked
// for, takes the distance of the contact that made the flag 1 (as the test
// measured it: with D above 1.499 that pair alone rejects at any clash
// distance its limit still exceeds).
void clash_pairs(const float* f, int I1, int I2, int J1, int J2, int E1, int E2, int E3, int E4,
                 int& flag, float D, float* witness = nullptr);

// Frame positions I1..I2 except X1 and X2 against the structure atoms
// RESFST(1)..RESLST(NRES); limit D - 0.2 for positions S1 and S2, D + 0.3 for
// the others.
void CLBASE(ModellingState& s, int I1, int I2, int X1, int X2, int S1, int S2, int& flag, float D);
// CLBASE on a frame of its own (a search's worker frame).
void base_clash(const ModellingState& s, const geometry::Frame& f, int I1, int I2, int X1, int X2,
                int S1, int S2, int& flag, float D);

// The structure atoms RESFST(1)..RESLST(NRES) sorted into cubic cells, for the
// clash tests of the many candidates of one search against the same structure:
// a frame position then meets only the atoms near it. Built from the atoms as
// they are; the owner builds it again when they change.
//
// The order the atoms are met in is fixed: that of the kEdge cells counted
// from the atoms' low corner (by x, then y, then z), then of the atoms. It is
// the order in which a scan of the 27 such cells around a point meets them, and
// it decides which contact a test reports as its witness.
class BaseCells {
  public:
    // At least the largest limit CLBASE uses with a clash distance up to 2.0
    // (D + 0.3), with room for rounding: every atom within it of a point is
    // among the point's near atoms.
    static constexpr float kEdge = 2.4f;

    void build(const ModellingState& s);

    // The atoms near a point, four to a block: x of the four, then y, then z.
    // The places after the last atom lie far from everything.
    struct Blocks {
        const float* xyz = nullptr;
        int count = 0;
    };
    // The blocks holding every atom within kEdge of p (and some farther ones),
    // in the atoms' fixed order.
    Blocks near(const float p[3]) const;

    // Whether CLBASE through the cells meets every contact of the structure
    // atoms at clash distance D (the same atoms, and limits within the cell edge).
    bool covers(const ModellingState& s, float D) const;

    // The atom range the cells were built on.
    int first() const { return first_; }
    int last() const { return last_; }

  private:
    int first_ = 1, last_ = 0;
    // The lists live on a finer grid of their own: each small cell keeps the
    // atoms that can lie within kEdge of a point inside it.
    int n_[3] = {0, 0, 0};
    float top_[3] = {0.0f, 0.0f, 0.0f};  // n_ as floats
    float low_[3] = {0.0f, 0.0f, 0.0f};  // the grid's low corner
    float inverse_ = 1.0f;               // 1 / the small cells' edge
    std::vector<int> start_;             // first block of every cell and one past the last
    std::vector<float> xyz_;             // the blocks, twelve floats each
};

// CLBASE through the structure's cells: the same verdict, with each frame
// position tested only against the atoms near it. Falls back to the full scan
// when the cells do not cover the limits (clash distance above 2.0) or were
// built on another atom range.
void CLBASE(ModellingState& s, const BaseCells& cells, int I1, int I2, int X1, int X2, int S1,
            int S2, int& flag, float D);

inline BaseCells::Blocks BaseCells::near(const float p[3]) const {
    const float x = (p[0] - low_[0]) * inverse_;
    const float y = (p[1] - low_[1]) * inverse_;
    const float z = (p[2] - low_[2]) * inverse_;
    if (!(x >= 0.0f && x < top_[0] && y >= 0.0f && y < top_[1] && z >= 0.0f && z < top_[2]))
        return {};
    const int cell =
        (static_cast<int>(x) * n_[1] + static_cast<int>(y)) * n_[2] + static_cast<int>(z);
    const int* s = start_.data() + cell;
    return {xyz_.data() + 12 * static_cast<std::size_t>(s[0]), s[1] - s[0]};
}

// One point of CLBASE through cells that cover D: its contacts with the
// structure atoms at the short limit (D - 0.2) or the ordinary one (D + 0.3),
// carried into the flag.
inline void clash_point(const BaseCells& cells, const float p[3], bool short_limit, int& flag,
                        float D, float* witness = nullptr) {
    if (flag == 1) return;
    const BaseCells::Blocks near = cells.near(p);
    if (near.count == 0) return;
    const float value = short_limit ? D - 0.2f : D + 0.3f;
    // Four atoms at a time, each distance as DISTIJ computes it (the square
    // summed in the same order, then its correctly rounded root); the contacts
    // are applied in the atoms' order, so the flag and the witness are those of
    // a scan atom by atom.
    using V4 = float __attribute__((vector_size(16)));
    using M4 = int __attribute__((vector_size(16)));
    const V4 px = {p[0], p[0], p[0], p[0]};
    const V4 py = {p[1], p[1], p[1], p[1]};
    const V4 pz = {p[2], p[2], p[2], p[2]};
    const V4 limit = {value, value, value, value};
    const float* b = near.xyz;
    for (int n = 0; n < near.count; ++n, b += 12) {
        V4 bx, by, bz;
        std::memcpy(&bx, b, sizeof bx);
        std::memcpy(&by, b + 4, sizeof by);
        std::memcpy(&bz, b + 8, sizeof bz);
        const V4 dx = px - bx, dy = py - by, dz = pz - bz;
        const V4 sq = dx * dx + dy * dy + dz * dz;
        V4 d;
#if defined(__SSE__)
        d = __builtin_ia32_sqrtps(sq);
#else
        for (int q = 0; q < 4; ++q) d[q] = std::sqrt(sq[q]);
#endif
        const M4 m = d < limit;
        std::uint32_t hits;
#if defined(__SSE__)
        hits = static_cast<std::uint32_t>(__builtin_ia32_movmskps(reinterpret_cast<V4>(m)));
#else
        hits = static_cast<std::uint32_t>((m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8));
#endif
        for (; hits != 0; hits &= hits - 1) {
            if (!clash_detail::contact(flag, D)) continue;
            if (witness) *witness = d[std::countr_zero(hits)];
            return;
        }
    }
}

// Frame positions I1..I2 against the added molecule atoms 1..NMOL; limit D - 0.5.
void CLMOLS(ModellingState& s, int I1, int I2, int& flag, float D);
// CLMOLS on coordinates f (positions adjacent as in the frame, I1..I2 checked).
void CLMOLS(const ModellingState& s, const float* f, int I1, int I2, int& flag, float D);

// The 13 fixed pair lists inside the backbone unit at positions 22..39; limit D.
void CLBBIN(ModellingState& s, int& flag, float D);
// CLBBIN on coordinates f (positions 1..39 or more, adjacent as in the frame).
void CLBBIN(const float* f, int& flag, float D, float* witness = nullptr);

// Whether the near-pair finders of CLBBIN and CLSHES on coordinates may take
// eight places at a time where the processor allows (the default); off, they
// take four. Either finds the same pairs.
bool& clash_wide_lanes();

// The fixed pair lists between positions 22..39 (or 22..29) and the unit at
// 4..21: MODE 1 the 3'-terminal sugar, MODE 2 a candidate unit against the unit
// of the residue before, MODE 3 the 5'-terminal atoms against their own
// nucleotide's unit. With NEAR 0 the pairs two bonds apart across the two
// blocks follow at the clash distance D - 0.5. Any other MODE tests nothing.
void CLSHES(ModellingState& s, int MODE, int NEAR, int& flag, float D);
// CLSHES on coordinates f (positions 4..47 at least, adjacent as in the frame).
void CLSHES(const float* f, int MODE, int NEAR, int& flag, float D);

}  // namespace nucleotide
