// Backbone library files for tests, in the layout tembril reads: a header
// (I10, 6I3, 5I3: entry count, grid steps of (v2), (eps), zeta, alpha, beta,
// (gam), offsets of the last five), then per (eps) grid point a separator line
// and the block's entries, eight (I2, I4, I4) a line.
//
// `measured_library` computes every entry from the bond lengths and angles of
// the frame template: for the torsions that the entry's backbone code decodes
// to, and (v2) = 180, the position of the next nucleotide's ring oxygen seen
// from C3', C2' and C1' (distance, bond angle and torsion in tenths, the
// torsion on 0..3600). It needs nothing but the records, so the program tests
// use it too.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/records.h"

namespace testfixture {

struct LibraryEntry {
    int bond = 0, angle = 0, torsion = 0;  // tenths
};

struct LibraryGrids {
    int v2_step = 120;                         // GRDSTP(3)
    int steps[5] = {360, 360, 360, 360, 360};  // GRDSTP(4..8)
    int offsets[5] = {0, 0, 0, 0, 0};          // GRDOFF(1..5)
    int count() const {
        int n = 1;
        for (int k = 0; k < 5; ++k) n *= 360 / steps[k];
        return n;
    }
};

// The file text (LF line ends) of the entries given, in blocks of
// entries.size() / blocks.
inline std::string library_text(const LibraryGrids& grids, int nlibt, int blocks,
                                const std::vector<LibraryEntry>& entries) {
    std::string text = rt::fmt_I(nlibt, 10) + rt::fmt_I(grids.v2_step, 3);
    for (int k = 0; k < 5; ++k) text += rt::fmt_I(grids.steps[k], 3);
    for (int k = 0; k < 5; ++k) text += rt::fmt_I(grids.offsets[k], 3);
    text += "\n";
    const int per = nlibt / blocks;
    for (int b = 0; b < blocks; ++b) {
        text += "block " + std::to_string(b + 1) + "\n";
        for (int i = 0; i < per; ++i) {
            const LibraryEntry& e = entries[static_cast<size_t>(b * per + i)];
            text += rt::fmt_I(e.bond, 2) + rt::fmt_I(e.angle, 4) + rt::fmt_I(e.torsion, 4);
            if (i % 8 == 7 || i == per - 1) text += "\n";
        }
    }
    return text;
}

namespace detail {

struct V3 {
    double x, y, z;
};
inline V3 sub(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 unit(V3 a) {
    const double n = std::sqrt(dot(a, a));
    return {a.x / n, a.y / n, a.z / n};
}
constexpr double kRad = 3.14159265358979323846 / 180.0;

// The point d bonded to c (length bl), with angle b-c-d = ba and torsion
// a-b-c-d = tor (degrees).
inline V3 place(V3 a, V3 b, V3 c, double bl, double ba, double tor) {
    const V3 bc = unit(sub(c, b));
    const V3 n = unit(cross(sub(b, a), bc));
    const V3 m = cross(n, bc);
    const double x = -bl * std::cos(ba * kRad);
    const double y = bl * std::sin(ba * kRad) * std::cos(tor * kRad);
    const double z = bl * std::sin(ba * kRad) * std::sin(tor * kRad);
    return {c.x + x * bc.x + y * m.x + z * n.x, c.y + x * bc.y + y * m.y + z * n.y,
            c.z + x * bc.z + y * m.z + z * n.z};
}

inline double angle_at(V3 a, V3 b, V3 c) {
    const V3 u = unit(sub(a, b)), v = unit(sub(c, b));
    return std::acos(std::max(-1.0, std::min(1.0, dot(u, v)))) / kRad;
}

inline double torsion(V3 a, V3 b, V3 c, V3 d) {
    const V3 b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
    const V3 n1 = cross(b1, b2), n2 = cross(b2, b3);
    const double y = dot(cross(n1, n2), unit(b2));
    return std::atan2(y, dot(n1, n2)) / kRad;
}

}  // namespace detail

// The entries of a library that covers the five grids, measured on the
// nucleotide of the frame template: C1', C2', C3' (C3'-C2'-C1' 102.4), then
// O3' (1.42, 109.2, v2 = 180), P (1.60, 119.0), O5' (1.60, 101.5), C5' (1.44,
// 119.0), C4' (1.515, 110.0) and the ring oxygen O1' (1.42, 108.8) with the
// five torsions of the entry's backbone code.
inline std::vector<LibraryEntry> measured_entries(const LibraryGrids& grids) {
    using detail::V3;
    const V3 c1{0.0, 0.0, 0.0}, c2{1.525, 0.0, 0.0};
    const V3 c3 = {c2.x - 1.525 * std::cos(102.4 * detail::kRad),
                   1.525 * std::sin(102.4 * detail::kRad), 0.0};
    const V3 o3 = detail::place(c1, c2, c3, 1.42, 109.2, 180.0);
    int n[5];
    for (int k = 0; k < 5; ++k) n[k] = 360 / grids.steps[k];
    std::vector<LibraryEntry> out;
    const int total = grids.count();
    for (int e = 0; e < total; ++e) {
        int d[5];
        int rest = e;
        for (int k = 4; k >= 0; --k) {
            d[k] = rest % n[k];
            rest /= n[k];
        }
        double t[5];
        for (int k = 0; k < 5; ++k) t[k] = d[k] * grids.steps[k] + grids.offsets[k];
        const V3 p = detail::place(c2, c3, o3, 1.60, 119.0, t[0]);
        const V3 o5 = detail::place(c3, o3, p, 1.60, 101.5, t[1]);
        const V3 c5 = detail::place(o3, p, o5, 1.44, 119.0, t[2]);
        const V3 c4 = detail::place(p, o5, c5, 1.515, 110.0, t[3]);
        const V3 o1 = detail::place(o5, c5, c4, 1.42, 108.8, t[4]);
        const V3 r = detail::sub(o1, c3);
        const double dist = std::sqrt(detail::dot(r, r));
        const double ang = detail::angle_at(c2, c3, o1);
        double tor = detail::torsion(o1, c3, c2, c1);
        if (tor < 0.0) tor += 360.0;
        out.push_back({static_cast<int>(std::lround(dist * 10.0)),
                       static_cast<int>(std::lround(ang * 10.0)),
                       static_cast<int>(std::lround(tor * 10.0))});
    }
    return out;
}

inline std::string measured_library(const LibraryGrids& grids) {
    return library_text(grids, grids.count(), 360 / grids.steps[0], measured_entries(grids));
}

}  // namespace testfixture
