/*
 * Turns internal coordinates into Cartesian positions and measures torsions from positions. A
 * frame row names three reference positions and gives a bond length, a bond angle and a torsion;
 * COORD takes rows in ascending order, builds axes from the references, takes the sines and
 * cosines of the angles and stores the new point. The references of a row must therefore hold
 * their coordinates before that row is placed. Near-zero lengths are replaced before each
 * division, in the axes as in the torsion.
 */
#include "geometry/kernel.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace geometry {

namespace {
// Compared with squared lengths and squared sines, so it corresponds to a length of 0.001.
constexpr float kDegenerate = 1.0E-6f;
// Also a squared value: its root, 0.0001, becomes the divisor in CONFOR. The placement routines
// take their replacement from the caller instead.
constexpr float kAngleReplacement = 1.0E-8f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
}  // namespace

// The replacement stands for the squared length, so it must be positive; a zero vector then comes
// out as zero and not as NaN.
void UNIVEC(float u[3], const float v[3], float replacement) {
    float s = v[1] * v[1] + v[0] * v[0] + v[2] * v[2];
    if (s < kDegenerate) s = replacement;
    const float r = std::sqrt(s);
    // Copied before u is written, so u and v may be the same array.
    const float a = v[0], b = v[1], c = v[2];
    u[0] = a / r;
    u[1] = b / r;
    u[2] = c / r;
}

// c must not overlap a or b, since components are written while later ones still need the inputs.
void VECPRD(float c[3], const float a[3], const float b[3]) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// The torsion, whose arc cosine magnifies rounding near a flat arrangement,
// forms its sums and products in double precision (as ANGLE does); the
// thresholds and the stored result stay those of single precision.
void CONFOR(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
            float z3, float x4, float y4, float z4, float& tau) {
    // pi as the arc cosine of -1 in the precision of the arc cosine below, so that
    // a cis arrangement gives exactly 0 and a trans one exactly -180.
    const double pi = std::acos(-1.0);
    const double twopi = pi + pi;
    const double A[3] = {double(x1) - x2, double(y1) - y2, double(z1) - z2};
    const double m[3] = {double(x2) - x3, double(y2) - y3, double(z2) - z3};
    const double C[3] = {double(x3) - x4, double(y3) - y4, double(z3) - z4};
    double mm = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    // Coinciding P2 and P3 leave the middle bond without a direction: the same
    // guard as for the other vectors keeps the result finite (the torsion then
    // follows from the plain angle between the two outer bonds).
    if (mm < kDegenerate) mm = kAngleReplacement;
    const double ml = std::sqrt(mm);
    const double b[3] = {m[0] / ml, m[1] / ml, m[2] / ml};

    // a is the part of the first bond along the middle bond; subtracting its square from the
    // squared length leaves that of the perpendicular part. When the three points are collinear
    // this is near zero and the guard applies. The last bond gets the same treatment below.
    const double a = b[0] * A[0] + b[1] * A[1] + b[2] * A[2];
    double sA = A[0] * A[0] + A[1] * A[1] + A[2] * A[2] - a * a;
    if (sA < kDegenerate) sA = kAngleReplacement;
    const double rA = std::sqrt(sA);
    const double U[3] = {(A[0] - a * b[0]) / rA, (A[1] - a * b[1]) / rA, (A[2] - a * b[2]) / rA};

    const double e = b[0] * C[0] + b[1] * C[1] + b[2] * C[2];
    double sC = C[0] * C[0] + C[1] * C[1] + C[2] * C[2] - e * e;
    if (sC < kDegenerate) sC = kAngleReplacement;
    const double rC = std::sqrt(sC);
    const double W[3] = {(C[0] - e * b[0]) / rC, (C[1] - e * b[1]) / rC, (C[2] - e * b[2]) / rC};

    const double bw[3] = {b[1] * W[2] - b[2] * W[1], b[2] * W[0] - b[0] * W[2],
                          b[0] * W[1] - b[1] * W[0]};
    // The sign of this triple product tells on which side of the middle bond the turn lies, which
    // the cosine alone cannot.
    const double S = U[0] * bw[0] + U[1] * bw[1] + U[2] * bw[2];
    double c = U[0] * W[0] + U[1] * W[1] + U[2] * W[2];
    // Rounding can push the cosine just past 1, where acos would return NaN.
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    double phi = std::acos(c);
    // acos covers only half a turn, so a negative S selects the other half. With c = 0, a positive
    // S gives 90 - 180 = -90, and a negative one 270 - 180 = 90.
    if (S < 0.0) phi = twopi - phi;
    tau = static_cast<float>(phi * (180.0 / pi) - 180.0);
}

// Every table gets the same capacity, which lets row_axes and place check one number before they
// index the raw arrays.
Frame::Frame(const KernelSettings& s)
    : settings(s),
      FRMAT1(s.frame_capacity),
      FRMAT2(s.frame_capacity),
      FRMAT3(s.frame_capacity),
      FRMBL(s.frame_capacity),
      FRMBA(s.frame_capacity),
      FRMTOR(s.frame_capacity),
      FRMXYZ(3, s.frame_capacity),
      FRMNAM(s.frame_capacity),
      FRMSEG(s.frame_capacity) {}

void Frame::set_xyz(int p, float x, float y, float z) {
    FRMXYZ(1, p) = x;
    FRMXYZ(2, p) = y;
    FRMXYZ(3, p) = z;
}

FrameRow Frame::row(int p) const {
    return {{FRMAT1(p), FRMAT2(p), FRMAT3(p)}, FRMBL(p), FRMBA(p), FRMTOR(p)};
}

// Restores references and geometry only; the stored coordinates of p stay as they were until the
// row is placed again.
void Frame::set_row(int p, const FrameRow& r) {
    FRMAT1(p) = r.at[0];
    FRMAT2(p) = r.at[1];
    FRMAT3(p) = r.at[2];
    FRMBL(p) = r.bl;
    FRMBA(p) = r.ba;
    FRMTOR(p) = r.tor;
}

// Reads three consecutive floats from the first coordinate, which relies on the coordinate index
// running fastest in FRMXYZ.
void Frame::RELVEC(float v[3], int i, int j) const {
    const float* xi = &FRMXYZ(1, i);
    const float* xj = &FRMXYZ(1, j);
    v[0] = xi[0] - xj[0];
    v[1] = xi[1] - xj[1];
    v[2] = xi[2] - xj[2];
}

void placement_axes(const float bonded[3], const float angle[3], const float torsion[3],
                    float replacement, float u2[3], float m[3], float n[3]) {
    const float v[3] = {angle[0] - torsion[0], angle[1] - torsion[1], angle[2] - torsion[2]};
    float u1[3];
    UNIVEC(u1, v, replacement);
    placement_axes_from(u1, bonded, angle, replacement, u2, m, n);
}

// u2 points from the angle reference to the bonded one, n is normal to the reference plane, and m
// lies in that plane towards the torsion reference. For references (0,0,0), (-1,0,0) and (-1,1,0),
// u1 is (0,-1,0), giving u2 = (1,0,0), n = (0,0,1) and m = (0,1,0). u1 must already have unit
// length.
void placement_axes_from(const float u1[3], const float bonded[3], const float angle[3],
                         float replacement, float u2[3], float m[3], float n[3]) {
    const float v[3] = {bonded[0] - angle[0], bonded[1] - angle[1], bonded[2] - angle[2]};
    UNIVEC(u2, v, replacement);
    float np[3];
    VECPRD(np, u1, u2);
    const float dot = u1[0] * u2[0] + u1[1] * u2[1] + u1[2] * u2[2];
    // The squared sine of the angle between the unit vectors, equal to the squared length of np.
    // Collinear references bring it to zero, hence the replacement.
    float s = 1.0f - dot * dot;
    if (s < kDegenerate) s = replacement;
    const float rs = std::sqrt(s);
    n[0] = np[0] / rs;
    n[1] = np[1] / rs;
    n[2] = np[2] / rs;
    VECPRD(m, n, u2);
}

void Frame::row_axes(int i, Axes& ax) const {
    const int cap = settings.frame_capacity;
    if (i < 1 || i > cap) rt::bounds_error();
    // Raw arrays count from 0 and positions from 1, and raw access bypasses the indexed accessors,
    // so the references are checked here by hand. A row whose references are still 0 stops at this
    // check.
    const int a = FRMAT1.raw()[i - 1], b = FRMAT2.raw()[i - 1], c = FRMAT3.raw()[i - 1];
    if (a < 1 || a > cap || b < 1 || b > cap || c < 1 || c > cap) rt::bounds_error();
    const float* X = FRMXYZ.raw();
    placement_axes(X + 3 * (a - 1), X + 3 * (b - 1), X + 3 * (c - 1),
                   settings.degenerate_replacement, ax.u2, ax.m, ax.n);
}

Frame::Turns Frame::row_turns(float ba, float tor) {
    const float beta = ba * kDegToRad;
    const float t = tor * kDegToRad;
    return {std::cos(beta), std::sin(beta), std::cos(t), std::sin(t)};
}

// The axes must have been built from this row's current references; only the bonded reference is
// read again, as the origin of the new point.
void Frame::place(int i, const Axes& ax, const Turns& tu) {
    const int cap = settings.frame_capacity;
    if (i < 1 || i > cap) rt::bounds_error();
    const int a = FRMAT1.raw()[i - 1];
    if (a < 1 || a > cap) rt::bounds_error();
    float* X = FRMXYZ.raw();
    const float* xa = X + 3 * (a - 1);
    place_point(xa, FRMBL.raw()[i - 1], ax, tu, X + 3 * (i - 1));
}

void Frame::COORD(int n1, int n2) {
    if (n2 < n1) return;
    // Done before the loop, so a range that runs past the capacity stops before any position has
    // moved.
    FRMXYZ(1, n1);  // checks both ends of the range
    FRMXYZ(1, n2);
    // Ascending order matters because a row may refer to one placed earlier in the same call, as
    // row 5 does to row 4 in a chain.
    for (int i = n1; i <= n2; ++i) {
        Axes ax;
        row_axes(i, ax);
        place(i, ax, row_turns(FRMBA.raw()[i - 1], FRMTOR.raw()[i - 1]));
    }
}

namespace {
const std::array<std::string, 1000>& numstr_table() {
    // Built once, on the first call, and kept until the program ends, so the references NUMSTR
    // returns stay valid. Entry 0 stays empty and is never handed out, because NUMSTR rejects 0.
    static const std::array<std::string, 1000> table = [] {
        std::array<std::string, 1000> t;
        for (int k = 1; k <= 999; ++k) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%03d", k);
            t[k] = buf;
        }
        return t;
    }();
    return table;
}
}  // namespace

const std::string& NUMSTR(int k) {
    if (k < 1 || k > 999) rt::bounds_error();
    return numstr_table()[k];
}

int FILNUM() {
    return 0;
}

}  // namespace geometry
