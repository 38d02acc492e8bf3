#include "nucleotide/moves.h"

#include <cmath>

namespace nucleotide {
namespace {

constexpr float kDegToRad = 0.017453292f;

// Checks the range once; the moves then work on the coordinate columns directly.
struct Columns {
    float* x;
    float* y;
    float* z;
};

Columns columns(ModellingState& s, int n1, int n2) {
    Table2<float>& t = s.atoms.STRXYZ;
    // Both ends are checked through the table (bounds error outside 1..capacity).
    t(n1, 1);
    t(n2, 3);
    return {&t(1, 1), &t(1, 2), &t(1, 3)};
}

// Turns atoms N1..N2 by ANG degrees in the plane of columns u and v, from u
// towards v (u' = u cos - v sin, v' = u sin + v cos).
inline void rotate_in_plane(float* u, float* v, int N1, int N2, float ANG) {
    const float t = ANG * kDegToRad;
    const float ct = std::cos(t), st = std::sin(t);
    for (int i = N1 - 1; i < N2; ++i) {
        const float a = u[i], b = v[i];
        u[i] = a * ct - b * st;
        v[i] = a * st + b * ct;
    }
}

}  // namespace

void ROTATX(ModellingState& s, int N1, int N2, float ANG) {
    if (N2 < N1) return;
    Columns c = columns(s, N1, N2);
    rotate_in_plane(c.y, c.z, N1, N2, ANG);
}

void ROTATY(ModellingState& s, int N1, int N2, float ANG) {
    if (N2 < N1) return;
    Columns c = columns(s, N1, N2);
    rotate_in_plane(c.z, c.x, N1, N2, ANG);
}

void ROTATZ(ModellingState& s, int N1, int N2, float ANG) {
    if (N2 < N1) return;
    Columns c = columns(s, N1, N2);
    rotate_in_plane(c.x, c.y, N1, N2, ANG);
}

void TRANXY(ModellingState& s, int N1, int N2, float R, float S, float ANG) {
    if (N2 < N1) return;
    Columns c = columns(s, N1, N2);
    const float t = ANG * kDegToRad;
    const float ct = std::cos(t), st = std::sin(t);
    const float rc = R * ct, ss = S * st, rs = R * st, sc = S * ct;
    for (int i = N1 - 1; i < N2; ++i) {
        c.x[i] = c.x[i] + rc + ss;
        c.y[i] = c.y[i] + rs - sc;
    }
}

void TRANSZ(ModellingState& s, int N1, int N2, float DZ) {
    if (N2 < N1) return;
    Columns c = columns(s, N1, N2);
    for (int i = N1 - 1; i < N2; ++i) c.z[i] = c.z[i] + DZ;
}

void step_move(ModellingState& s, int N1, int N2, float RISE, float TWIST, float DX, float DY,
               float AX, float AY) {
    ROTATY(s, N1, N2, AY);
    ROTATX(s, N1, N2, AX);
    ROTATZ(s, N1, N2, TWIST);
    TRANXY(s, N1, N2, DX, DY, TWIST);
    TRANSZ(s, N1, N2, RISE);
}

void ROTBAS(ModellingState& s, int N1, int N2, int KIND, int J) {
    if (N2 < N1) return;
    if (J < 1 || J > kMaxResidues) rt::bounds_error();
    columns(s, N1, N2);
    const SixTables* base = nullptr;
    if (KIND == 1) {
        base = &s.pp.PRMBS1;
    } else if (KIND == 2) {
        base = &s.pp.PRMBS2;
    } else {
        return;  // rows 3 and 4 are anchored on their partner and take no base turn
    }
    // Minus the base angles: about y by -a, about z by -b, about x by -c.
    ROTATY(s, N1, N2, -(*base)(J, 1));
    ROTATZ(s, N1, N2, -(*base)(J, 2));
    ROTATX(s, N1, N2, -(*base)(J, 3));
}

}  // namespace nucleotide
