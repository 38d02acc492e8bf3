// Backbone library files for tests, in the layout tembril reads: a header
// (I10, 6I3, 5I3: entry count, grid steps of (v2), (eps), zeta, alpha, beta,
// (gam), offsets of the last five), then per (eps) grid point a separator line
// and the block's entries, eight (I2, I4, I4) a line.
//
// `measured_library` computes every entry from the frame template: for the
// torsions that the entry's backbone code decodes to, and (v2) = 180, the
// position of the next nucleotide's ring oxygen seen from C3', C2' and C1'
// (distance, bond angle and torsion in tenths, the torsion on 0..3600).
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "nucleotide/state.h"
#include "nucleotide/templates.h"
#include "runtime/records.h"

namespace testfixture {

struct LibraryEntry {
    int bond = 0, angle = 0, torsion = 0;  // tenths
};

struct LibrarySpec {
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
inline std::string library_text(const LibrarySpec& spec, int nlibt, int blocks,
                                const std::vector<LibraryEntry>& entries) {
    std::string text = rt::fmt_I(nlibt, 10) + rt::fmt_I(spec.v2_step, 3);
    for (int k = 0; k < 5; ++k) text += rt::fmt_I(spec.steps[k], 3);
    for (int k = 0; k < 5; ++k) text += rt::fmt_I(spec.offsets[k], 3);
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

// The entries of a library that covers the five grids, measured on the frame.
inline std::vector<LibraryEntry> measured_entries(const LibrarySpec& spec) {
    auto st = std::make_unique<nucleotide::ModellingState>();
    auto& s = *st;
    auto& f = s.frame;
    nucleotide::BBFRAM(s);
    f.set_xyz(1, 0.0f, 0.0f, 0.0f);
    f.set_xyz(2, 1.4f, 0.0f, 0.0f);
    f.set_xyz(3, 2.0f, 1.2f, 0.0f);
    f.FRMBA(4) = 126.0f;
    f.FRMTOR(4) = 180.0f;
    f.FRMTOR(5) = 320.0f;
    f.FRMTOR(6) = 140.0f;
    f.FRMTOR(7) = 180.0f;
    int n[5];
    for (int k = 0; k < 5; ++k) n[k] = 360 / spec.steps[k];
    std::vector<LibraryEntry> out;
    int d[5] = {0, 0, 0, 0, 0};
    const int total = spec.count();
    for (int e = 0; e < total; ++e) {
        int rest = e;
        for (int k = 4; k >= 0; --k) {
            d[k] = rest % n[k];
            rest /= n[k];
        }
        for (int k = 0; k < 5; ++k)
            f.FRMTOR(8 + k) = static_cast<float>(d[k] * spec.steps[k] + spec.offsets[k]);
        f.COORD(4, 12);
        auto p = [&](int i) { return std::vector<float>{f.xyz(i, 1), f.xyz(i, 2), f.xyz(i, 3)}; };
        const auto c1 = p(4), c2 = p(5), c3 = p(6), o1 = p(12);
        float dist = 0.0f, ang = 0.0f, tor = 0.0f;
        geometry::DISTIJ(c3[0], o1[0], c3[1], o1[1], c3[2], o1[2], dist);
        geometry::ANGLE(c2[0], c2[1], c2[2], c3[0], c3[1], c3[2], o1[0], o1[1], o1[2], ang);
        geometry::CONFOR(o1[0], o1[1], o1[2], c3[0], c3[1], c3[2], c2[0], c2[1], c2[2], c1[0],
                         c1[1], c1[2], tor);
        if (tor < 0.0f) tor += 360.0f;
        out.push_back({static_cast<int>(std::lround(dist * 10.0f)),
                       static_cast<int>(std::lround(ang * 10.0f)),
                       static_cast<int>(std::lround(tor * 10.0f))});
    }
    return out;
}

inline std::string measured_library(const LibrarySpec& spec) {
    return library_text(spec, spec.count(), 360 / spec.steps[0], measured_entries(spec));
}

}  // namespace testfixture
