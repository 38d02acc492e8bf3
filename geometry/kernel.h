// The geometry kernel shared by every program: distances, difference and unit
// vectors, cross products, bond angles, torsions, the internal-coordinate frame
// and the placement of its atoms, and the numbered file-name table.
// Lengths in angstrom, angles in degrees, single precision.
#pragma once

#include <cmath>
#include <string>

#include "runtime/table.h"

namespace geometry {

namespace kernel_detail {
inline constexpr float kDegenerate = 1.0E-6f;
inline constexpr float kAngleReplacement = 1.0E-8f;
inline constexpr float kRadToDeg = 57.29578f;
}  // namespace kernel_detail

// The two values that differ between the programs linking the kernel.
struct KernelSettings {
    int frame_capacity;
    float degenerate_replacement;  // for a squared length below 1.0E-6 in UNIVEC and COORD
};
inline constexpr KernelSettings kModellingSettings{500000, 1.0E-8f};
inline constexpr KernelSettings kDistanceModelSettings{150000, 1.0E-6f};

// Distance from point i to point j; note the argument order: both x, both y, both z.
// Inline: the searches measure every library point they screen.
inline void DISTIJ(float xi, float xj, float yi, float yj, float zi, float zj, float& d) {
    const float dx = xi - xj, dy = yi - yj, dz = zi - zj;
    d = std::sqrt(dx * dx + dy * dy + dz * dz);
}
// u = v scaled to length 1; a squared length below 1.0E-6 is replaced by `replacement`.
void UNIVEC(float u[3], const float v[3], float replacement);
// c = a x b (c must not share storage with a or b).
void VECPRD(float c[3], const float a[3], const float b[3]);
// The axes COORD places a point in: u2 along the bond from `angle` to
// `bonded`, n normal to the plane of the three references (against
// `torsion`), m = n x u2. `replacement` stands for a degenerate squared length.
void placement_axes(const float bonded[3], const float angle[3], const float torsion[3],
                    float replacement, float u2[3], float m[3], float n[3]);
// placement_axes from u1, the unit vector from `torsion` to `angle` (the u2
// of axes whose bonded and angle references are this one's angle and torsion).
void placement_axes_from(const float u1[3], const float bonded[3], const float angle[3],
                         float replacement, float u2[3], float m[3], float n[3]);
// Bond angle at B between A and C, 0 to 180 degrees.
// The angle, whose arc cosine magnifies rounding near a straight
// arrangement, forms its sums and products in double precision; the
// thresholds and the result stay those of single precision. Inline: the
// searches measure the closure angle of every library point that passes its
// bond window.
inline void ANGLE(float xa, float ya, float za, float xb, float yb, float zb, float xc, float yc,
                  float zc, float& theta) {
    const double ux = double(xa) - xb, uy = double(ya) - yb, uz = double(za) - zb;
    const double vx = double(xc) - xb, vy = double(yc) - yb, vz = double(zc) - zb;
    double su = ux * ux + uy * uy + uz * uz;
    double sv = vx * vx + vy * vy + vz * vz;
    if (su < kernel_detail::kDegenerate) su = kernel_detail::kAngleReplacement;
    if (sv < kernel_detail::kDegenerate) sv = kernel_detail::kAngleReplacement;
    double c = (ux * vx + uy * vy + uz * vz) / (std::sqrt(sv) * std::sqrt(su));
    if (c >= double(0.999999f) && c <= double(1.000001f)) {
        theta = 0.0f;
        return;
    }
    // Rounding can carry a straight angle just past -1, and a replaced degenerate
    // length can carry c past 1: the cosine is held to -1..1 so that the angle
    // always lies in 0..180 (a straight line measures 180).
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    theta = static_cast<float>(std::acos(c) * double(kernel_detail::kRadToDeg));
}

// Torsion P1-P2-P3-P4, -180 to 180 degrees.
void CONFOR(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
            float z3, float x4, float y4, float z4, float& tau);

// The internal-coordinate work table (positions 1..capacity). Positions 1-3 hold
// reference points; templates start their atoms at position 4.
// The internal coordinates of one frame position: its bond, angle and torsion
// partners, bond length, bond angle and torsion.
struct FrameRow {
    int at[3];
    float bl, ba, tor;
};

struct Frame {
    explicit Frame(const KernelSettings& settings);

    KernelSettings settings;
    rt::Table<int> FRMAT1;  // bond partner
    rt::Table<int> FRMAT2;  // angle partner
    rt::Table<int> FRMAT3;  // torsion partner
    rt::Table<float> FRMBL;
    rt::Table<float> FRMBA;
    rt::Table<float> FRMTOR;
    rt::Table2<float> FRMXYZ;  // (coordinate 1..3, position): x, y, z of one position adjacent
    rt::Table<rt::Text4> FRMNAM;
    rt::Table<rt::Text4> FRMSEG;

    int capacity() const { return settings.frame_capacity; }
    // Coordinate k (1..3) of position p.
    float& xyz(int p, int k) { return FRMXYZ(k, p); }
    float xyz(int p, int k) const { return FRMXYZ(k, p); }
    void set_xyz(int p, float x, float y, float z);
    // The internal coordinates of position p, read or set as one row.
    FrameRow row(int p) const;
    void set_row(int p, const FrameRow& r);
    // v = coordinates of position i minus those of position j.
    void RELVEC(float v[3], int i, int j) const;
    // Places positions n1..n2 in ascending order from their rows.
    void COORD(int n1, int n2);

    // COORD's placement of one position i in its parts, for callers that
    // keep the cosines and sines of the angles they meet again: the local
    // axes from the positions of its references, the cosines and sines of
    // its bond angle and torsion, and the position from both. The three in
    // turn place i exactly as COORD(i, i) does.
    struct Axes {
        float u2[3], m[3], n[3];
    };
    struct Turns {
        float cb, sb, ct, st;
    };
    void row_axes(int i, Axes& a) const;
    static Turns row_turns(float ba, float tor);
    void place(int i, const Axes& a, const Turns& t);
};

// The point place puts at bond length bl from its bond partner xa (out may
// not share storage with xa or the axes).
inline void place_point(const float xa[3], float bl, const Frame::Axes& ax, const Frame::Turns& tu,
                        float out[3]) {
    const float cb = tu.cb, sb = tu.sb, ct = tu.ct, st = tu.st;
    for (int k = 0; k < 3; ++k)
        out[k] = xa[k] + bl * (-cb * ax.u2[k] + sb * ct * ax.m[k] + sb * st * ax.n[k]);
}

// The numbered-name table: entry k (1..999) is k with three digits, "001".."999".
const std::string& NUMSTR(int k);
// Called once at the start of tembril; changes nothing.
int FILNUM();

}  // namespace geometry
