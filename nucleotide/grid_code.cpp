#include "nucleotide/grid_code.h"

#include <cstdint>
#include <string>

#include "nucleotide/setters.h"

namespace nucleotide {

namespace {

// The five backbone counts and place values from the grid steps 4..8. Place
// values are wide: fine grids (1-degree steps give W1 = 360^4) must not overflow.
struct BackboneGrid {
    int n[5];        // N8..N12
    long long w[4];  // W1..W4
};

BackboneGrid backbone_grid(const ModellingState& s) {
    BackboneGrid g;
    for (int k = 0; k < 5; ++k) g.n[k] = grid_count_of(s, 4 + k);
    g.w[3] = g.n[4];
    g.w[2] = static_cast<long long>(g.n[3]) * g.w[3];
    g.w[1] = g.n[2] * g.w[2];
    g.w[0] = g.n[1] * g.w[1];
    return g;
}

// Digit expansion of C - 1 with the place values w; d5 takes the rest.
void decode(int C, const long long (&w)[4], int (&d)[5]) {
    // In 32 bits when the code and the weights fit (every library): the same
    // quotients from a faster division.
    if (C >= 1 && w[0] >= 1 && w[0] <= 0x7fffffff && w[1] >= 1 && w[1] <= 0x7fffffff &&
        w[2] >= 1 && w[2] <= 0x7fffffff && w[3] >= 1 && w[3] <= 0x7fffffff) {
        std::int32_t r = C;
        for (int k = 0; k < 4; ++k) {
            const std::int32_t wk = static_cast<std::int32_t>(w[k]);
            std::int32_t q = r / wk;
            if (r == q * wk) q -= 1;
            r -= q * wk;
            d[k] = q;
        }
        d[4] = r - 1;
        return;
    }
    long long r = C;
    for (int k = 0; k < 4; ++k) {
        long long q = r / w[k];
        if (r == q * w[k]) q -= 1;
        r -= q * w[k];
        d[k] = static_cast<int>(q);
    }
    d[4] = static_cast<int>(r - 1);
}

// Split of a torsion-pair index by the radix N6.
void split_pair(int L, int N6, int& A, int& R) {
    if (N6 < 1) rt::bounds_error();  // no grid to split on
    A = L / N6;
    R = L - A * N6;
    if (R == 0) {
        R = N6;
        A -= 1;
    }
}

// Cyclic neighbours x - 1, x, x + 1 of a digit on a grid of n values; for a digit
// counted from 1, 0 stands for n and n + 1 for 1; counted from 0, -1 for n - 1 and
// n for 0.
void neighbours_from1(int x, int n, int (&v)[3]) {
    v[0] = x - 1 == 0 ? n : x - 1;
    v[1] = x;
    v[2] = x + 1 == n + 1 ? 1 : x + 1;
}

void neighbours_from0(int x, int n, int (&v)[3]) {
    v[0] = x - 1 == -1 ? n - 1 : x - 1;
    v[1] = x;
    v[2] = x + 1 == n ? 0 : x + 1;
}

}  // namespace

int grid_count(int step, const rt::FieldOrigin& where) {
    if (step < 1 || step > 360) rt::file_error(rt::kInputConversion, where.unit, where.path);
    return 360 / step;
}

int grid_count_of(const ModellingState& s, int k) {
    const int step = s.bb.GRDSTP(k);
    if (step >= 1 && step <= 360) return 360 / step;
    // Steps 1-2 are read from "data.in", 3-8 from the backbone library header.
    rt::FieldOrigin where;
    if (k <= 2) {
        where = {LUDATA, "data.in"};
    } else {
        std::string letters;
        for (int i = 0; i < 3; ++i)
            if (s.bb.BBLIB.c[i] != '\0') letters += s.bb.BBLIB.c[i];
        where = {LUSOL, letters + "lib"};
    }
    return grid_count(step, where);
}

void GT56TA(ModellingState& s, int N, int K) {
    sugar_pair_torsions(s, N, K, s.frame);
}

void sugar_pair_torsions(const ModellingState& s, int N, int K, geometry::Frame& f) {
    const int index = N == 0 ? s.sol.CURSUG(K) : s.sol.SOLSUG(N, K);
    const int n5 = s.bb.N5, n6 = s.bb.N6;
    // The grid is counted T5 outer, T6 inner: point (i, j) is the index (i-1) N6 + j.
    // Anything outside 1..N5 N6 (such as the standard codes) matches no point.
    if (n5 < 1 || n6 < 1 || index < 1 || index > n5 * n6) return;
    const int i = (index - 1) / n6 + 1, j = (index - 1) % n6 + 1;
    f.FRMTOR(5) = static_cast<float>((i - 1) * s.bb.GRDSTP(1));
    f.FRMTOR(6) = static_cast<float>((j - 1) * s.bb.GRDSTP(2));
}

void GT56TB(ModellingState& s, int L, int, int N6) {
    pair_torsions(s, L, N6, s.frame);
}

void pair_torsions(const ModellingState& s, int L, int N6, geometry::Frame& f) {
    pair_torsion_values(s, L, N6, f.FRMTOR(5), f.FRMTOR(6));
}

void pair_torsion_values(const ModellingState& s, int L, int N6, float& t5, float& t6) {
    int A, R;
    split_pair(L, N6, A, R);
    t5 = static_cast<float>(s.bb.GRDSTP(1) * A);
    t6 = static_cast<float>((R - 1) * s.bb.GRDSTP(2));
}

void GTI5I6(ModellingState&, int L, int, int N6, int& A, int& R) {
    split_pair(L, N6, A, R);
}

void GT712T(ModellingState& s, int N, int K) {
    entry_torsions(s, N, K, s.frame);
}

void entry_torsions(const ModellingState& s, int N, int K, geometry::Frame& f) {
    int V, C;
    if (N == 0) {
        V = s.sol.CURV2(K);
        C = s.sol.CURBB(K);
    } else {
        V = s.sol.SOLV2(N, K);
        C = s.sol.SOLLIB(N, K);
    }
    grid_torsions(s, V, C, f);
}

BackboneCodes backbone_codes(const ModellingState& s) {
    const BackboneGrid g = backbone_grid(s);
    BackboneCodes c;
    for (int k = 0; k < 4; ++k) c.w[k] = g.w[k];
    c.inverted = true;
    for (int k = 0; k < 4; ++k) {
        if (c.w[k] < 1 || c.w[k] > 0x7fffffff) c.inverted = false;
        const auto wk = static_cast<unsigned long long>(c.inverted ? c.w[k] : 1);
        c.inverse[k] = wk == 1 ? 0 : ~0ull / wk + 1;
    }
    c.step7 = s.bb.GRDSTP(3);
    for (int k = 0; k < 5; ++k) {
        c.step[k] = s.bb.GRDSTP(4 + k);
        c.offset[k] = s.bb.GRDOFF(1 + k);
    }
    return c;
}

void grid_torsions(const ModellingState& s, int V, int C, geometry::Frame& f) {
    grid_torsions(backbone_codes(s), V, C, f);
}

void grid_torsions(const BackboneCodes& g, int V, int C, geometry::Frame& f) {
    int d[5];
    if (g.inverted && C >= 1)
        decode_inverted(C, g, d);
    else
        decode(C, g.w, d);
    Table<float>& T = f.FRMTOR;
    T(7) = static_cast<float>((V - 1) * g.step7);
    for (int k = 0; k < 5; ++k) T(8 + k) = static_cast<float>(g.step[k] * d[k] + g.offset[k]);
}

void residue_torsions(ModellingState& s, int q, int N, int K) {
    residue_torsions(s, q, N, K, s.frame);
}

void residue_torsions(const ModellingState& s, int q, int N, int K, geometry::Frame& f) {
    const int kind = s.seq.BASKND(q);
    if (kind == 1) {
        b_dna_torsions(f);
    } else if (kind == 4) {
        a_dna_torsions(f);
    } else {
        sugar_pair_torsions(s, N, K, f);
        entry_torsions(s, N, K, f);
    }
}

bool residue_torsions_set_ring(const ModellingState& s, int q, int N, int K) {
    const int kind = s.seq.BASKND(q);
    if (kind == 1 || kind == 4) return true;
    const int index = N == 0 ? s.sol.CURSUG(K) : s.sol.SOLSUG(N, K);
    const int n5 = s.bb.N5, n6 = s.bb.N6;
    return n5 >= 1 && n6 >= 1 && index >= 1 && index <= n5 * n6;
}

void GTI812(ModellingState& s, int C, int& N8, int& N9, int& N10, int& N11, int& N12, int& d1,
            int& d2, int& d3, int& d4, int& d5) {
    const BackboneGrid g = backbone_grid(s);
    N8 = g.n[0];
    N9 = g.n[1];
    N10 = g.n[2];
    N11 = g.n[3];
    N12 = g.n[4];
    int d[5];
    decode(C, g.w, d);
    d1 = d[0];
    d2 = d[1];
    d3 = d[2];
    d4 = d[3];
    d5 = d[4];
}

void CHKTRS(ModellingState& s, int P, int K, int& count) {
    // Solution K of residue P - 2; there is no residue 0 (the candidates are not meant).
    if (P - 2 < 1) rt::bounds_error();
    GT712T(s, P - 2, K);
    count = 0;
    for (int n = 7; n <= 12; ++n) {
        const float t = s.frame.FRMTOR(n);
        if (t > -0.1f && t < 0.1f) ++count;
        if (t > 119.9f && t < 120.1f) ++count;
        if (t > 239.9f && t < 240.1f) ++count;
    }
}

void FNDNRP(ModellingState& s, int P, int K, int /*unused*/, int L, int V, int C, int N5, int N6,
            int& A, int& R, int& N8, int& N9, int& N10, int& N11, int& N12, int& d1, int& d2,
            int& d3, int& d4, int& d5, int& found) {
    found = 0;
    const int b = P - 2;
    const int stored_v = s.sol.SOLV2(b, K);
    const int n7 = grid_count_of(s, 3);
    int vs[3];
    neighbours_from1(V, n7, vs);
    for (int iv = 0; iv < 3 && found == 0; ++iv) {
        if (vs[iv] != stored_v) continue;
        GTI5I6(s, L, N5, N6, A, R);
        const int stored_pair = s.sol.SOLSUG(b, K);
        int as[3], rs[3];
        neighbours_from0(A, N5, as);
        neighbours_from1(R, N6, rs);
        for (int ia = 0; ia < 3 && found == 0; ++ia) {
            for (int ir = 0; ir < 3 && found == 0; ++ir) {
                if (N6 * as[ia] + rs[ir] != stored_pair) continue;
                GTI812(s, C, N8, N9, N10, N11, N12, d1, d2, d3, d4, d5);
                const int n[5] = {N8, N9, N10, N11, N12};
                const int dg[5] = {d1, d2, d3, d4, d5};
                const long long w12 = N12, w11 = N11 * w12, w10 = N10 * w11, w9 = N9 * w10;
                const long long w[5] = {w9, w10, w11, w12, 1};
                int e[5][3];
                for (int k = 0; k < 5; ++k) neighbours_from0(dg[k], n[k], e[k]);
                const int stored_code = s.sol.SOLLIB(b, K);
                // With the neighbours of digits 2..5 inside their ranges, a code
                // 1 + e1 W1 + ... + e5 has those digits alone: the stored code
                // is a neighbour code when each of its digits is a neighbour.
                bool digits = stored_code >= 1;
                for (int k = 1; k < 5 && digits; ++k)
                    for (int q = 0; q < 3; ++q)
                        if (n[k] < 1 || e[k][q] < 0 || e[k][q] >= n[k]) digits = false;
                if (digits) {
                    long long r = stored_code - 1;
                    long long t[5];
                    for (int k = 4; k >= 1; --k) {
                        t[k] = r % n[k];
                        r /= n[k];
                    }
                    t[0] = r;
                    bool all = true;
                    for (int k = 0; k < 5 && all; ++k)
                        all = t[k] == e[k][0] || t[k] == e[k][1] || t[k] == e[k][2];
                    if (all) found = 1;
                    continue;
                }
                // Else the 243 neighbour codes, partial sums hoisted.
                for (int i1 = 0; i1 < 3 && found == 0; ++i1) {
                    const long long c1 = 1 + e[0][i1] * w[0];
                    for (int i2 = 0; i2 < 3 && found == 0; ++i2) {
                        const long long c2 = c1 + e[1][i2] * w[1];
                        for (int i3 = 0; i3 < 3 && found == 0; ++i3) {
                            const long long c3 = c2 + e[2][i3] * w[2];
                            for (int i4 = 0; i4 < 3 && found == 0; ++i4) {
                                const long long c4 = c3 + e[3][i4] * w[3];
                                for (int i5 = 0; i5 < 3; ++i5)
                                    if (c4 + e[4][i5] == stored_code) found = 1;
                            }
                        }
                    }
                }
            }
        }
    }
}

void N7N1SW(ModellingState& s, int mode, int K, int& savedV, int& savedC) {
    Solutions& t = s.sol;
    if (mode == 1) {
        savedV = t.CURV2(K);
        t.CURV2(K) = t.ALTV2(K);
        savedC = t.CURBB(K);
        t.CURBB(K) = t.ALTBB(K);
    } else if (mode == 2) {
        t.CURV2(K) = savedV;
        t.CURBB(K) = savedC;
    }
}

}  // namespace nucleotide
