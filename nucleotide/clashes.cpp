#include "nucleotide/clashes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace nucleotide {

namespace {

using clash_detail::contact;

// True when the distance between the two points is below the limit, with the
// distance computed exactly as DISTIJ computes it. Pairs clearly farther than the
// limit are rejected on the squared distance, which cannot change a verdict: the
// margin keeps every pair near the limit for the exact comparison.
struct Limit {
    float value;
    float reject_sq;  // squared distances above this are certainly no contact
    explicit Limit(float v) : value(v) {
        const float m = (v > 0.0f ? v : 0.0f) + 0.01f;
        reject_sq = m * m;
    }
    bool below(float dx, float dy, float dz) const {
        const float sq = dx * dx + dy * dy + dz * dz;
        if (sq > reject_sq) return false;
        return std::sqrt(sq) < value;
    }
};

// Base of the frame coordinates (x, y, z of one position adjacent) after checking
// that positions first..last lie in the frame.
inline const float* frame_coordinates(const ModellingState& s, int first, int last) {
    (void)s.frame.xyz(first, 1);
    (void)s.frame.xyz(last, 3);
    return &s.frame.FRMXYZ(1, 1);
}

// Column bases of an (atom, coordinate) table after checking atoms first..last.
struct Columns {
    const float* x;
    const float* y;
    const float* z;
};
inline Columns atom_columns(const Table2<float>& t, int first, int last) {
    (void)t(first, 1);
    (void)t(last, 3);
    return {&t(1, 1), &t(1, 2), &t(1, 3)};
}

// One CLBBBB call of a fixed list.
struct PairList {
    int i1, i2, j1, j2, e1, e2, e3, e4;
};

// Inside one unit at 22..39 (atoms: 22 C1', 23 C2', 24 C3', 25 O3', 26 P, 27 O5',
// 28 C5', 29 C4', 30 O1', 31 H1', 32 1H2', 33 2H2', 34 H3', 35 OA, 36 OB,
// 37 1H5', 38 2H5', 39 H4'). Bonded pairs and pairs two bonds apart are left out.
constexpr PairList kInternal[] = {
    {22, 22, 25, 39, 31, 32, 33, 0},   // C1'
    {23, 23, 26, 39, 31, 32, 33, 34},  // C2'
    {24, 24, 27, 39, 32, 33, 34, 0},   // C3'
    {25, 25, 28, 39, 34, 35, 36, 0},   // O3'
    {26, 26, 29, 39, 35, 36, 0, 0},    // P
    {27, 27, 30, 39, 35, 36, 37, 38},  // O5'
    {28, 29, 31, 36, 0, 0, 0, 0},      // C5', C4'
    {30, 30, 31, 38, 0, 0, 0, 0},      // O1'
    {31, 31, 32, 39, 0, 0, 0, 0},      // H1'
    {32, 33, 34, 39, 0, 0, 0, 0},      // H2' pair
    {34, 34, 35, 39, 0, 0, 0, 0},      // H3'
    {35, 36, 37, 39, 0, 0, 0, 0},      // OA, OB
    {37, 38, 39, 39, 0, 0, 0, 0},      // H5' pair
};

// Mode 2: candidate unit at 22..39 against the unit of the residue before at
// 4..21, whose positions 8..12 and 17..21 belong to the nucleotide of 22..25 and
// 31..34 (bonds C4' 11 - C3' 24 and O1' 12 - C1' 22 join the blocks).
constexpr PairList kUnitsRegular[] = {
    {22, 39, 4, 20, 10, 11, 12, 0}, {10, 10, 22, 39, 24, 0, 0, 0},  // C5'
    {11, 11, 26, 39, 34, 0, 0, 0},                                  // C4'
    {12, 12, 25, 39, 31, 0, 0, 0},                                  // O1'
    {21, 21, 22, 39, 24, 0, 0, 0},                                  // H4'
};
constexpr PairList kUnitsNear[] = {
    {10, 10, 24, 24, 0, 0, 0, 0},   // C5' - C3'
    {11, 11, 22, 25, 24, 0, 0, 0},  // C4' - C1', C2', O3'
    {11, 11, 34, 34, 0, 0, 0, 0},   // C4' - H3'
    {12, 12, 23, 24, 0, 0, 0, 0},   // O1' - C2', C3'
    {12, 12, 31, 31, 0, 0, 0, 0},   // O1' - H1'
    {21, 21, 24, 24, 0, 0, 0, 0},   // H4' - C3'
};

// Mode 1: the 3'-terminal sugar at 22..29 (C1', C2', C3', O3', H1', 1H2',
// 2H2' or O2', H3') against the unit of the residue before at 4..21.
constexpr PairList kThreeEndRegular[] = {
    {22, 29, 4, 20, 10, 11, 12, 0}, {10, 10, 22, 29, 24, 0, 0, 0},  // C5'
    {11, 11, 26, 28, 0, 0, 0, 0},                                   // C4'
    {12, 12, 25, 29, 26, 0, 0, 0},                                  // O1'
    {21, 21, 22, 29, 24, 0, 0, 0},                                  // H4'
};
constexpr PairList kThreeEndNear[] = {
    {10, 10, 24, 24, 0, 0, 0, 0},   // C5' - C3'
    {11, 11, 22, 25, 24, 0, 0, 0},  // C4' - C1', C2', O3'
    {11, 11, 29, 29, 0, 0, 0, 0},   // C4' - H3'
    {12, 12, 23, 24, 0, 0, 0, 0},   // O1' - C2', C3'
    {12, 12, 26, 26, 0, 0, 0, 0},   // O1' - H1'
    {21, 21, 24, 24, 0, 0, 0, 0},   // H4' - C3'
};

// Mode 3: the 5'-terminal atoms at 22..29 (O1', C4', C5', O5', H4', 1H5', 2H5',
// H5T) against the unit at 4..21 of the same first nucleotide.
constexpr PairList kFiveEndRegular[] = {
    {4, 21, 24, 28, 26, 0, 0, 0},
    {22, 22, 7, 21, 13, 0, 0, 0},  // O1'
    {23, 23, 8, 21, 16, 0, 0, 0},  // C4'
    {26, 26, 4, 21, 6, 0, 0, 0},   // H4'
};
constexpr PairList kFiveEndNear[] = {
    {22, 22, 5, 6, 0, 0, 0, 0},    // O1' - C2', C3'
    {22, 22, 13, 13, 0, 0, 0, 0},  // O1' - H1'
    {23, 23, 4, 7, 6, 0, 0, 0},    // C4' - C1', C2', O3'
    {23, 23, 16, 16, 0, 0, 0, 0},  // C4' - H3'
    {26, 26, 6, 6, 0, 0, 0, 0},    // H4' - C3'
};

template <std::size_t N>
inline void run_lists(ModellingState& s, const PairList (&lists)[N], int& flag, float D) {
    for (const PairList& l : lists) {
        if (flag == 1) return;
        CLBBBB(s, l.i1, l.i2, l.j1, l.j2, l.e1, l.e2, l.e3, l.e4, flag, D);
    }
}

// The same lists on coordinates whose positions have been checked.
template <std::size_t N>
inline void run_lists(const float* f, const PairList (&lists)[N], int& flag, float D,
                      float* witness) {
    for (const PairList& l : lists) {
        if (flag == 1) return;
        clash_pairs(f, l.i1, l.i2, l.j1, l.j2, l.e1, l.e2, l.e3, l.e4, flag, D, witness);
    }
}

// The last structure atom of the bases the clash scans read: that of the
// structure's last residue. A sliding window builds only its own residues
// (its strands' lengths) while NRES counts the whole input; the structure
// atoms after the window's bases hold the C1' atoms of the backbone stage.
int last_base_atom(const ModellingState& s) {
    const StructureAtoms& a = s.atoms;
    if (s.run.FLWIN < 1 || s.run.FLPDB != 0) return a.RESLST(a.NRES);
    int n = 0;
    for (int st = 1; st <= a.NSTRND; ++st) n += a.STRLEN(st);
    return a.RESLST(n);
}

}  // namespace

namespace {

// Whether some pair (i, j) of the block, j not one of the left-out
// positions, lies within the limit's rejection distance, squared distances
// taken four j at a time. The squares are the same float expression as the
// pair test's; the bound is a little wider still, so every pair the test
// could find near is found here. False means the block has no contact.
bool some_pair_near(const float* f, int I1, int I2, int J1, int J2, int E1, int E2, int E3, int E4,
                    float reject_sq) {
    using V4 = float __attribute__((vector_size(16)));
    using M4 = int __attribute__((vector_size(16)));
    constexpr int kMost = 32;
    alignas(16) float x[kMost], y[kMost], z[kMost];
    int n = 0;
    for (int j = J1; j <= J2; ++j) {
        if (j == E1 || j == E2 || j == E3 || j == E4) continue;
        const float* b = f + 3 * (j - 1);
        x[n] = b[0];
        y[n] = b[1];
        z[n] = b[2];
        ++n;
    }
    if (n == 0) return false;
    // Padding far from every atom.
    for (; n % 4 != 0; ++n) x[n] = y[n] = z[n] = 1.0e15f;
    const float bound = reject_sq * 1.001f + 1.0e-6f;
    const V4 lim = {bound, bound, bound, bound};
    M4 near = {0, 0, 0, 0};
    for (int i = I1; i <= I2; ++i) {
        const float* a = f + 3 * (i - 1);
        const V4 xi = {a[0], a[0], a[0], a[0]};
        const V4 yi = {a[1], a[1], a[1], a[1]};
        const V4 zi = {a[2], a[2], a[2], a[2]};
        for (int q = 0; q < n; q += 4) {
            V4 bx, by, bz;
            std::memcpy(&bx, x + q, sizeof bx);
            std::memcpy(&by, y + q, sizeof by);
            std::memcpy(&bz, z + q, sizeof bz);
            const V4 dx = xi - bx, dy = yi - by, dz = zi - bz;
            const V4 sq = dx * dx + dy * dy + dz * dz;
            near |= sq <= lim;
        }
    }
    return (near[0] | near[1] | near[2] | near[3]) != 0;
}

}  // namespace

void clash_pairs(const float* f, int I1, int I2, int J1, int J2, int E1, int E2, int E3, int E4,
                 int& flag, float D, float* witness) {
    if (flag == 1 || I1 > I2 || J1 > J2) return;
    const Limit limit(D);
    // Most blocks have no pair near: told at once, else tested pair by pair
    // in order (the first contact decides the flag and the witness).
    if (J2 - J1 < 32 && I2 - I1 >= 1 &&
        !some_pair_near(f, I1, I2, J1, J2, E1, E2, E3, E4, limit.reject_sq))
        return;
    for (int i = I1; i <= I2; ++i) {
        const float* a = f + 3 * (i - 1);
        const float xi = a[0], yi = a[1], zi = a[2];
        for (int j = J1; j <= J2; ++j) {
            if (j == E1 || j == E2 || j == E3 || j == E4) continue;
            const float* b = f + 3 * (j - 1);
            const float dx = xi - b[0], dy = yi - b[1], dz = zi - b[2];
            if (limit.below(dx, dy, dz) && contact(flag, D)) {
                if (witness) *witness = std::sqrt(dx * dx + dy * dy + dz * dz);
                return;
            }
        }
    }
}

void CLBBBB(ModellingState& s, int I1, int I2, int J1, int J2, int E1, int E2, int E3, int E4,
            int& flag, float D) {
    if (flag == 1 || I1 > I2 || J1 > J2) return;
    (void)frame_coordinates(s, I1, I2);
    const float* f = frame_coordinates(s, J1, J2);
    clash_pairs(f, I1, I2, J1, J2, E1, E2, E3, E4, flag, D, nullptr);
}

void CLBASE(ModellingState& s, int I1, int I2, int X1, int X2, int S1, int S2, int& flag, float D) {
    base_clash(s, s.frame, I1, I2, X1, X2, S1, S2, flag, D);
}

void base_clash(const ModellingState& s, const geometry::Frame& frame, int I1, int I2, int X1,
                int X2, int S1, int S2, int& flag, float D) {
    if (flag == 1) return;
    const StructureAtoms& a = s.atoms;
    const int k1 = a.RESFST(1);
    const int k2 = last_base_atom(s);
    if (I1 > I2 || k1 > k2) return;
    (void)frame.xyz(I1, 1);
    (void)frame.xyz(I2, 3);
    const float* f = &frame.FRMXYZ(1, 1);
    const Columns c = atom_columns(a.STRXYZ, k1, k2);
    const Limit ordinary(D + 0.3f);
    const Limit short_limit(D - 0.2f);
    for (int i = I1; i <= I2; ++i) {
        if (i == X1 || i == X2) continue;
        const Limit& limit = (i == S1 || i == S2) ? short_limit : ordinary;
        const float* p = f + 3 * (i - 1);
        const float xi = p[0], yi = p[1], zi = p[2];
        for (int k = k1 - 1; k < k2; ++k) {
            if (limit.below(xi - c.x[k], yi - c.y[k], zi - c.z[k]) && contact(flag, D)) return;
        }
    }
}

namespace {

// Edges of the small cells tried in turn: the first whose lists fit in
// kMostBlocks blocks or two blocks an atom (a large structure gets larger
// cells, each list longer); the last always fits.
constexpr float kSmallEdges[] = {1.2f, 2.4f, 4.8f, 9.6f, 19.2f};
constexpr std::size_t kMostCells = 4u * 1024u * 1024u;
constexpr std::size_t kMostBlocks = 512u * 1024u;
// A far place: its squared distance from any point near the atoms stays
// finite and far above every limit.
constexpr float kFar = 1.0e15f;

}  // namespace

void BaseCells::build(const ModellingState& s) {
    const StructureAtoms& a = s.atoms;
    first_ = a.RESFST(1);
    last_ = last_base_atom(s);
    start_.clear();
    xyz_.clear();
    for (int k = 0; k < 3; ++k) n_[k] = 0, top_[k] = 0.0f;
    if (first_ > last_) return;
    const Columns c = atom_columns(a.STRXYZ, first_, last_);
    const float* axis[3] = {c.x, c.y, c.z};
    float low[3], high[3];
    for (int k = 0; k < 3; ++k) low[k] = high[k] = axis[k][first_ - 1];
    for (int i = first_ - 1; i < last_; ++i)
        for (int k = 0; k < 3; ++k) {
            const float v = axis[k][i];
            if (v < low[k]) low[k] = v;
            if (v > high[k]) high[k] = v;
        }
    const auto give_up = [&] {
        for (int j = 0; j < 3; ++j) n_[j] = 0, top_[j] = 0.0f;
        start_.clear();
        xyz_.clear();
        last_ = first_ - 1;
    };
    // The atoms in their fixed order: by kEdge cell from the low corner, then
    // by atom.
    int coarse[3];
    for (int k = 0; k < 3; ++k) {
        // Far-flung atoms would make too many cells: a structure wider than
        // the cells allow keeps to the full scan.
        const float extent = (high[k] - low[k]) / kEdge;
        if (!(extent < 1000.0f)) return give_up();
        coarse[k] = static_cast<int>(extent) + 1;
    }
    if (static_cast<std::size_t>(coarse[0]) * coarse[1] * coarse[2] > 8u * 1024u * 1024u)
        return give_up();
    const int count = last_ - first_ + 1;
    std::vector<int> order(static_cast<std::size_t>(count));
    {
        std::vector<long long> key(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            int ix[3];
            for (int d = 0; d < 3; ++d) {
                const int v = static_cast<int>((axis[d][first_ - 1 + i] - low[d]) / kEdge);
                ix[d] = v < 0 ? 0 : v > coarse[d] - 1 ? coarse[d] - 1 : v;
            }
            key[i] = (static_cast<long long>(ix[0]) * coarse[1] + ix[1]) * coarse[2] + ix[2];
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return key[p] < key[q]; });
    }
    // Every atom goes into each small cell whose box comes within the reach of
    // it; the reach exceeds kEdge by far more than the rounding of a point's
    // cell, so a point's cell holds every atom within kEdge of the point.
    const double reach = static_cast<double>(kEdge) + 0.05;
    const std::size_t most_blocks = std::max(kMostBlocks, 2 * static_cast<std::size_t>(count));
    for (const float edge : kSmallEdges) {
        const bool last_edge = edge == kSmallEdges[std::size(kSmallEdges) - 1];
        const int pad = static_cast<int>(std::ceil(reach / edge));
        std::size_t cells = 1;
        for (int k = 0; k < 3; ++k) {
            low_[k] = low[k] - static_cast<float>(pad) * edge;
            n_[k] = static_cast<int>((high[k] - low[k]) / edge) + 1 + 2 * pad;
            cells *= static_cast<std::size_t>(n_[k]);
        }
        if (cells > kMostCells) continue;
        inverse_ = 1.0f / edge;
        for (int k = 0; k < 3; ++k) top_[k] = static_cast<float>(n_[k]);
        // Calls put(cell) for each small cell within reach of atom i. Along
        // each axis the reach spans at most 2 * reach / edge + 2 cells (six).
        const double reach_sq = reach * reach;
        const auto cells_of = [&](int i, auto&& put) {
            int from[3], span[3];
            double gap[3][8];
            for (int k = 0; k < 3; ++k) {
                const double pos = axis[k][first_ - 1 + i];
                const double o = low_[k];
                const int f = std::max(static_cast<int>(std::floor((pos - reach - o) / edge)), 0);
                const int t = std::min(static_cast<int>(std::floor((pos + reach - o) / edge)),
                                       std::min(n_[k] - 1, f + 7));
                from[k] = f;
                span[k] = t - f + 1;
                for (int q = 0; q < span[k]; ++q) {
                    const double lo = o + (f + q) * static_cast<double>(edge);
                    const double hi = lo + edge;
                    const double g = pos < lo ? lo - pos : pos > hi ? pos - hi : 0.0;
                    gap[k][q] = g * g;
                }
            }
            for (int x = 0; x < span[0]; ++x) {
                const double gx = gap[0][x];
                if (!(gx < reach_sq)) continue;
                for (int y = 0; y < span[1]; ++y) {
                    const double gxy = gx + gap[1][y];
                    if (!(gxy < reach_sq)) continue;
                    const int row = ((from[0] + x) * n_[1] + from[1] + y) * n_[2] + from[2];
                    for (int z = 0; z < span[2]; ++z)
                        if (gxy + gap[2][z] < reach_sq) put(row + z);
                }
            }
        };
        // The cells of every atom in the fixed order, kept for the filling.
        std::vector<int> filled(cells, 0), met, ends;
        // Four places a block: more places than that would not fit.
        const std::size_t most_places = 4 * most_blocks;
        met.reserve(std::min(static_cast<std::size_t>(count) * 96, most_places));
        ends.reserve(static_cast<std::size_t>(count));
        for (const int i : order) {
            cells_of(i, [&](int cell) {
                ++filled[cell];
                met.push_back(cell);
            });
            ends.push_back(static_cast<int>(met.size()));
            if (met.size() > most_places && !last_edge) break;
        }
        if (met.size() > most_places && !last_edge) continue;
        start_.assign(cells + 1, 0);
        std::size_t blocks = 0;
        for (std::size_t k = 0; k < cells; ++k) {
            start_[k] = static_cast<int>(blocks);
            blocks += (static_cast<std::size_t>(filled[k]) + 3) / 4;
            if (blocks > most_blocks && !last_edge) break;
        }
        if (blocks > most_blocks && !last_edge) continue;
        start_[cells] = static_cast<int>(blocks);
        xyz_.assign(12 * blocks, kFar);
        std::fill(filled.begin(), filled.end(), 0);
        for (int n = 0, from = 0; n < count; from = ends[n++]) {
            const int k = first_ - 1 + order[n];
            for (int q = from; q < ends[n]; ++q) {
                const int cell = met[q];
                const int at = filled[cell]++;
                float* b = xyz_.data() + 12 * static_cast<std::size_t>(start_[cell] + at / 4);
                b[at % 4] = c.x[k];
                b[4 + at % 4] = c.y[k];
                b[8 + at % 4] = c.z[k];
            }
        }
        return;
    }
    give_up();
}

bool BaseCells::covers(const ModellingState& s, float D) const {
    const StructureAtoms& a = s.atoms;
    const Limit ordinary(D + 0.3f);
    const Limit short_limit(D - 0.2f);
    // Every contact lies within the larger limit: the cells must reach it.
    const float reach = std::max(ordinary.value, short_limit.value) + 0.01f;
    return a.RESFST(1) == first_ && last_base_atom(s) == last_ && reach < kEdge;
}

void CLBASE(ModellingState& s, const BaseCells& cells, int I1, int I2, int X1, int X2, int S1,
            int S2, int& flag, float D) {
    if (flag == 1) return;
    const StructureAtoms& a = s.atoms;
    const int k1 = a.RESFST(1);
    const int k2 = last_base_atom(s);
    if (I1 > I2 || k1 > k2) return;
    if (!cells.covers(s, D)) {
        CLBASE(s, I1, I2, X1, X2, S1, S2, flag, D);
        return;
    }
    // The verdict depends only on how many pairs are closer than their limit
    // (the flag counts them up to a clash), not on the order they are met in.
    const float* f = frame_coordinates(s, I1, I2);
    for (int i = I1; i <= I2; ++i) {
        if (i == X1 || i == X2) continue;
        clash_point(cells, f + 3 * (i - 1), i == S1 || i == S2, flag, D);
        if (flag == 1) return;
    }
}

void CLMOLS(ModellingState& s, int I1, int I2, int& flag, float D) {
    if (flag == 1) return;
    const int n = s.mol.NMOL;
    if (I1 > I2 || n < 1) return;
    CLMOLS(s, frame_coordinates(s, I1, I2), I1, I2, flag, D);
}

void CLMOLS(const ModellingState& s, const float* f, int I1, int I2, int& flag, float D) {
    if (flag == 1) return;
    const int n = s.mol.NMOL;
    if (I1 > I2 || n < 1) return;
    const Columns c = atom_columns(s.mol.MOLXYZ, 1, n);
    const Limit limit(D - 0.5f);
    for (int i = I1; i <= I2; ++i) {
        const float* p = f + 3 * (i - 1);
        const float xi = p[0], yi = p[1], zi = p[2];
        for (int m = 0; m < n; ++m) {
            if (limit.below(xi - c.x[m], yi - c.y[m], zi - c.z[m]) && contact(flag, D)) return;
        }
    }
}

void CLBBIN(ModellingState& s, int& flag, float D) {
    run_lists(s, kInternal, flag, D);
}

namespace {

// The partners j of each list of kInternal as bits j - 22.
constexpr std::array<std::uint32_t, std::size(kInternal)> kInternalPartners = [] {
    std::array<std::uint32_t, std::size(kInternal)> bits{};
    for (std::size_t n = 0; n < std::size(kInternal); ++n) {
        const PairList& l = kInternal[n];
        for (int j = l.j1; j <= l.j2; ++j)
            if (j != l.e1 && j != l.e2 && j != l.e3 && j != l.e4) bits[n] |= 1u << (j - 22);
    }
    return bits;
}();

// Whether each list of kInternal leads with a position after the last list's,
// so that every position leads at most one list and the lists come in order
// of their positions.
constexpr bool lists_by_position() {
    int last = 21;
    for (const PairList& l : kInternal) {
        if (l.i1 <= last || l.i2 < l.i1 || l.i2 > 39) return false;
        last = l.i2;
    }
    return true;
}
static_assert(lists_by_position());

// The partners of each position 22..39 as bits j - 22 (none for a position
// that leads no list).
constexpr std::array<std::uint32_t, 18> kRowPartners = [] {
    std::array<std::uint32_t, 18> bits{};
    for (std::size_t n = 0; n < std::size(kInternal); ++n)
        for (int i = kInternal[n].i1; i <= kInternal[n].i2; ++i)
            bits[i - 22] = kInternalPartners[n];
    return bits;
}();

// The first partner position of every list, and for each row the first
// place of four and of eight (counted from it) that holds a partner: the
// places before hold none. A row with no partners starts past the end.
constexpr int kPartnerBase = [] {
    int low = 40;
    for (const std::uint32_t bits : kRowPartners)
        if (bits != 0) low = std::min(low, 22 + std::countr_zero(bits));
    return low;
}();
static_assert(kPartnerBase == 25 && kRowPartners[17] == 0);
constexpr std::array<int, 18> kFirstFour = [] {
    std::array<int, 18> at{};
    for (int r = 0; r < 18; ++r)
        at[r] = kRowPartners[r] == 0
                    ? 16
                    : (22 + std::countr_zero(kRowPartners[r]) - kPartnerBase) / 4 * 4;
    return at;
}();
constexpr std::array<std::uint8_t, 18> kFirstEight = [] {
    std::array<std::uint8_t, 18> at{};
    for (int r = 0; r < 18; ++r)
        at[r] = static_cast<std::uint8_t>(
            kRowPartners[r] == 0 ? 2 : (22 + std::countr_zero(kRowPartners[r]) - kPartnerBase) / 8);
    return at;
}();

// Bit k set for each lane k of a comparison's result that holds.
inline std::uint32_t lane_bits(int __attribute__((vector_size(16))) m) {
#if defined(__SSE__)
    using V4 = float __attribute__((vector_size(16)));
    return static_cast<std::uint32_t>(__builtin_ia32_movmskps(reinterpret_cast<V4>(m)));
#else
    return static_cast<std::uint32_t>((m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8));
#endif
}

using V4 = float __attribute__((vector_size(16)));
using M4 = int __attribute__((vector_size(16)));
constexpr int kPadded = 24;  // 18 positions and a row's end padded to eight

// Positions first .. first + count - 1 (first 22 unless told) of the
// coordinates f by axis, the rest of the kPadded places far from everything.
struct PaddedBlock {
    alignas(32) float x[kPadded], y[kPadded], z[kPadded];
    PaddedBlock(const float* f, int count, int first = 22) {
        for (int q = 0; q < count; ++q) {
            const float* b = f + 3 * (first + q - 1);
            x[q] = b[0];
            y[q] = b[1];
            z[q] = b[2];
        }
        for (int q = count; q < kPadded; ++q) x[q] = y[q] = z[q] = 1.0e15f;
    }
    // Bit q for each place q from `from` (a multiple of four) below `to`
    // whose squared distance from p is within `bound`, four at a time.
    std::uint32_t near(const float* p, int from, int to, float bound) const {
        const V4 lim = {bound, bound, bound, bound};
        const V4 px = {p[0], p[0], p[0], p[0]};
        const V4 py = {p[1], p[1], p[1], p[1]};
        const V4 pz = {p[2], p[2], p[2], p[2]};
        std::uint32_t bits = 0;
        for (int q = from; q < to; q += 4) {
            V4 bx, by, bz;
            std::memcpy(&bx, x + q, sizeof bx);
            std::memcpy(&by, y + q, sizeof by);
            std::memcpy(&bz, z + q, sizeof bz);
            const V4 dx = px - bx, dy = py - by, dz = pz - bz;
            const M4 m = dx * dx + dy * dy + dz * dz <= lim;
            bits |= lane_bits(m) << q;
        }
        return bits;
    }
};

#if defined(__x86_64__)
// PaddedBlock::near for rows of Rows positions from `first` at once, eight
// places at a time over the block's first 8 * Blocks places; with a table
// `from`, row r starts at the eight from[r]. The same squares as the
// four-place form, so the same bits.
template <int Rows, int Blocks>
__attribute__((target("avx"))) void near_rows_wide(const PaddedBlock& b, const float* f, int first,
                                                   float bound, const std::uint8_t* from,
                                                   std::uint32_t* out) {
    using V8 = float __attribute__((vector_size(32)));
    V8 bx[Blocks], by[Blocks], bz[Blocks];
    for (int q = 0; q < Blocks; ++q) {
        std::memcpy(&bx[q], b.x + 8 * q, sizeof(V8));
        std::memcpy(&by[q], b.y + 8 * q, sizeof(V8));
        std::memcpy(&bz[q], b.z + 8 * q, sizeof(V8));
    }
    const V8 lim = {bound, bound, bound, bound, bound, bound, bound, bound};
    for (int r = 0; r < Rows; ++r) {
        const float* p = f + 3 * (first + r - 1);
        const V8 px = {p[0], p[0], p[0], p[0], p[0], p[0], p[0], p[0]};
        const V8 py = {p[1], p[1], p[1], p[1], p[1], p[1], p[1], p[1]};
        const V8 pz = {p[2], p[2], p[2], p[2], p[2], p[2], p[2], p[2]};
        std::uint32_t bits = 0;
        const int start = from ? from[r] : 0;
#pragma GCC unroll 3
        for (int q = 0; q < Blocks; ++q) {
            if (q < start) continue;
            const V8 dx = px - bx[q], dy = py - by[q], dz = pz - bz[q];
            const V8 sq = dx * dx + dy * dy + dz * dz;
            const V8 m = reinterpret_cast<V8>(sq <= lim);
            bits |= static_cast<std::uint32_t>(__builtin_ia32_movmskps256(m)) << (8 * q);
        }
        out[r] = bits;
    }
}
#endif

// Whether the eight-place form runs: asked for and the processor has it.
inline bool wide_lanes() {
#if defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has && clash_wide_lanes();
#else
    return false;
#endif
}

}  // namespace

bool& clash_wide_lanes() {
    static bool wide = true;
    return wide;
}

void CLBBIN(const float* f, int& flag, float D, float* witness) {
    if (flag == 1) return;
    // The pairs of the unit within a little more than the rejection distance,
    // found four or eight at a time (bit j - 22 of near[i - 22], j > i). No other pair
    // can be a contact: each list tests only its pairs among them, in the
    // lists' order (by i, then j), as clash_pairs would.
    // Every partner lies in 25..39 (kPartnerBase on): those are the places.
    constexpr int kUnit = 18;
    const PaddedBlock unit(f, 39 - kPartnerBase + 1, kPartnerBase);
    const Limit limit(D);
    const float bound = limit.reject_sq * 1.001f + 1.0e-6f;
    std::uint32_t near[kUnit];
#if defined(__x86_64__)
    if (wide_lanes()) {
        near_rows_wide<kUnit, 2>(unit, f, 22, bound, kFirstEight.data(), near);
    } else
#endif
    {
        for (int i = 0; i < kUnit; ++i)
            near[i] = unit.near(f + 3 * (22 + i - 1), kFirstFour[i], 16, bound);
    }
    for (int i = 0; i < kUnit; ++i) near[i] <<= kPartnerBase - 22;
    // Each position of 22..38 leads one list, in order: its partners' near
    // bits in order of position are the pairs of the lists in their order.
    std::uint32_t any = 0;
    for (int i = 0; i < kUnit; ++i) any |= near[i] &= kRowPartners[i];
    if (any == 0) return;
    for (int i = 0; i < kUnit; ++i) {
        const float* a = f + 3 * (22 + i - 1);
        const float xi = a[0], yi = a[1], zi = a[2];
        for (std::uint32_t left = near[i]; left != 0; left &= left - 1) {
            const float* b = f + 3 * (22 + std::countr_zero(left) - 1);
            const float dx = xi - b[0], dy = yi - b[1], dz = zi - b[2];
            if (limit.below(dx, dy, dz) && contact(flag, D)) {
                if (witness) *witness = std::sqrt(dx * dx + dy * dy + dz * dz);
                return;
            }
        }
    }
}

void CLSHES(ModellingState& s, int MODE, int NEAR, int& flag, float D) {
    const float lowered = D - 0.5f;
    switch (MODE) {
        case 1:
            run_lists(s, kThreeEndRegular, flag, D);
            if (NEAR == 0) run_lists(s, kThreeEndNear, flag, lowered);
            break;
        case 2:
            run_lists(s, kUnitsRegular, flag, D);
            if (NEAR == 0) run_lists(s, kUnitsNear, flag, lowered);
            break;
        case 3:
            run_lists(s, kFiveEndRegular, flag, D);
            if (NEAR == 0) run_lists(s, kFiveEndNear, flag, lowered);
            break;
        default:
            break;
    }
}

namespace {

// Whether every list pairs positions of 4..21 with positions of 22..last.
template <std::size_t N>
constexpr bool across(const PairList (&lists)[N], int last) {
    for (const PairList& l : lists) {
        const bool i_first = l.i2 <= 21 && l.i1 >= 4, i_second = l.i1 >= 22 && l.i2 <= last;
        const bool j_first = l.j2 <= 21 && l.j1 >= 4, j_second = l.j1 >= 22 && l.j2 <= last;
        if (!((i_first && j_second) || (i_second && j_first))) return false;
    }
    return true;
}
static_assert(across(kThreeEndRegular, 29) && across(kThreeEndNear, 29));
static_assert(across(kUnitsRegular, 39) && across(kUnitsNear, 39));
static_assert(across(kFiveEndRegular, 29) && across(kFiveEndNear, 29));

// The pairs between the unit at 4..21 and positions 22..last within a little
// more than a rejection distance: bit b - 22 of first[a - 4] for each, found
// four or eight at a time.
struct CrossNear {
    std::uint32_t first[18];
};

void cross_near(const float* f, int last, float reject_sq, CrossNear& c) {
    const int nb = last - 21;
    const PaddedBlock block(f, nb);
    const float bound = reject_sq * 1.001f + 1.0e-6f;
#if defined(__x86_64__)
    if (wide_lanes()) {
        if (nb > 8)
            near_rows_wide<18, 3>(block, f, 4, bound, nullptr, c.first);
        else
            near_rows_wide<18, 1>(block, f, 4, bound, nullptr, c.first);
    } else
#endif
    {
        for (int a = 0; a < 18; ++a) c.first[a] = block.near(f + 3 * (4 + a - 1), 0, nb, bound);
    }
}

// The lists across the two blocks at limit D with only the pairs among the
// near ones tested, in the lists' order (by i, then j), as clash_pairs
// tests them; no other pair lies within the limit.
template <std::size_t N>
void run_across(const float* f, const PairList (&lists)[N], const CrossNear& c, int& flag,
                float D) {
    // These lists give no witness, and the flag depends only on how many of
    // their pairs are contacts: each pair is met from its position in 4..21,
    // whichever range of the list holds it.
    const Limit limit(D);
    const auto range = [](int from, int to, int base) {
        return ((2u << (to - base)) - 1) & ~((1u << (from - base)) - 1);
    };
    for (const PairList& l : lists) {
        if (flag == 1) return;
        const auto test = [&](int a, std::uint32_t bs) {
            const float* p = f + 3 * (a - 1);
            const float xa = p[0], ya = p[1], za = p[2];
            for (; bs != 0; bs &= bs - 1) {
                const float* b = f + 3 * (22 + std::countr_zero(bs) - 1);
                const float dx = xa - b[0], dy = ya - b[1], dz = za - b[2];
                if (limit.below(dx, dy, dz) && contact(flag, D)) return true;
            }
            return false;
        };
        if (l.i1 >= 22) {
            const std::uint32_t is = range(l.i1, l.i2, 22);
            for (int j = l.j1; j <= l.j2; ++j) {
                if (j == l.e1 || j == l.e2 || j == l.e3 || j == l.e4) continue;
                if (test(j, c.first[j - 4] & is)) return;
            }
        } else {
            std::uint32_t js = range(l.j1, l.j2, 22);
            for (const int e : {l.e1, l.e2, l.e3, l.e4})
                if (e >= l.j1 && e <= l.j2) js &= ~(1u << (e - 22));
            for (int i = l.i1; i <= l.i2; ++i)
                if (test(i, c.first[i - 4] & js)) return;
        }
    }
}

template <std::size_t R, std::size_t M>
void run_mode(const float* f, const PairList (&regular)[R], const PairList (&near)[M], int last,
              int NEAR, int& flag, float D) {
    if (flag == 1) return;
    CrossNear c;
    // The larger limit, D, bounds both lists' pairs.
    cross_near(f, last, Limit(D).reject_sq, c);
    run_across(f, regular, c, flag, D);
    if (NEAR == 0) run_across(f, near, c, flag, D - 0.5f);
}

}  // namespace

void CLSHES(const float* f, int MODE, int NEAR, int& flag, float D) {
    switch (MODE) {
        case 1:
            run_mode(f, kThreeEndRegular, kThreeEndNear, 29, NEAR, flag, D);
            break;
        case 2:
            run_mode(f, kUnitsRegular, kUnitsNear, 39, NEAR, flag, D);
            break;
        case 3:
            run_mode(f, kFiveEndRegular, kFiveEndNear, 29, NEAR, flag, D);
            break;
        default:
            break;
    }
}

}  // namespace nucleotide
