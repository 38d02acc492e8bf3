/*
 * Narrows the library to the entries whose position 7 can land within the distance and angle
 * windows around a C1'. closure_entries reads the target points from the state, readies the index
 * and passes on to closure_entries_on, which turns both points into the axes of positions 6, 5 and
 * 4 and queries the index there. The latter takes the state as const and cannot ready the index,
 * so prepare_closure_index must run first.
 */
#include "modelling/tracts/closure_query.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace modelling {

namespace {

constexpr float kDegToRad = 0.017453292f;  // the kernel's conversion
// Room beyond the windows for the rounding of the index's points and axes.
constexpr float kMargin = 0.06f;
constexpr float kAxesSlack = 1.0E-4f;

float dot3(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

bool closure_entries(nucleotide::ModellingState& s, int c1, float offset,
                     std::vector<int>& entries) {
    entries.clear();
    const geometry::Frame& f = s.frame;
    if (!(f.FRMAT1(7) == 6 && f.FRMAT2(7) == 5 && f.FRMAT3(7) == 4)) return false;
    if (s.lib.NLIBT < 1) return false;
    prepare_closure_index(s);
    const float xc[3] = {s.atoms.STRXYZ(c1, 1), s.atoms.STRXYZ(c1, 2), s.atoms.STRXYZ(c1, 3)};
    const float g[3] = {s.builder.GLYVEC(1), s.builder.GLYVEC(2), s.builder.GLYVEC(3)};
    return closure_entries_on(s, f, xc, g, offset, entries);
}

void prepare_closure_index(nucleotide::ModellingState& s) {
    const int nlib = s.lib.NLIBT;
    if (nlib < 1) return;
    // The index gets bare pointers plus a count, so the range is checked here.
    s.lib.LIBBL7.check_range(1, nlib);
    s.lib.index.prepare(s.lib.LIBBL7.raw(), s.lib.LIBBA7.raw(), s.lib.LIBTO7.raw(), nlib,
                        s.lib.loads);
}

bool closure_entries_on(const nucleotide::ModellingState& s, const geometry::Frame& f,
                        const float xc[3], const float g[3], float offset,
                        std::vector<int>& entries) {
    entries.clear();
    if (!(f.FRMAT1(7) == 6 && f.FRMAT2(7) == 5 && f.FRMAT3(7) == 4)) return false;
    const int nlib = s.lib.NLIBT;
    if (nlib < 1) return false;
    const float repl = f.settings.degenerate_replacement;
    // The axes COORD places position 7 in (references 6, 5, 4).
    const float x4[3] = {f.xyz(4, 1), f.xyz(4, 2), f.xyz(4, 3)};
    const float x5[3] = {f.xyz(5, 1), f.xyz(5, 2), f.xyz(5, 3)};
    const float x6[3] = {f.xyz(6, 1), f.xyz(6, 2), f.xyz(6, 3)};
    float u2[3], m[3], n[3];
    geometry::placement_axes(x6, x5, x4, repl, u2, m, n);
    // Squared lengths less 1, then the mutual dot products: all near zero for orthonormal axes.
    // The negated comparison below also rejects NaN.
    const float dev[6] = {dot3(u2, u2) - 1.0f, dot3(m, m) - 1.0f, dot3(n, n) - 1.0f,
                          dot3(u2, m),         dot3(u2, n),       dot3(m, n)};
    for (const float d : dev)
        if (!(std::fabs(d) <= kAxesSlack)) return false;
    // Coordinates relative to position 6, with the first axis reversed.
    auto local = [&](const float x[3], float w[3]) {
        const float d[3] = {x[0] - x6[0], x[1] - x6[1], x[2] - x6[2]};
        w[0] = -dot3(d, u2);
        w[1] = dot3(d, m);
        w[2] = dot3(d, n);
    };
    float w[3], wg[3];
    local(xc, w);
    local(g, wg);
    const float tol = s.bb.TOLBB(3), atol = s.bb.TOLBB(4);
    // With tol 0.10 the distance shell runs from 1.26 to 1.58; the angle window gets no margin.
    s.lib.index.visit_shell(
        w, wg, offset * kDegToRad, 1.42f - tol - kMargin, 1.42f + tol + kMargin, 108.2f - atol,
        108.2f + atol, [&](int e) { entries.push_back(e); }, [](int) {},
        // No entry put aside matters here.
        [] { return std::numeric_limits<int>::max(); });
    // NLIBT is the highest entry number, so after sorting a look at the back avoids a duplicate:
    // hits 7 and 3 of 500 give 3, 7, 500.
    std::sort(entries.begin(), entries.end());
    if (entries.empty() || entries.back() != nlib) entries.push_back(nlib);
    return true;
}

}  // namespace modelling
