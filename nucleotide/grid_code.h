// Conformer codes on the torsion grids. A conformation is three integers:
//   torsion-pair index L = (i - 1) N6 + j   (T5 = (i - 1) GRDSTP(1), T6 = (j - 1) GRDSTP(2)),
//   angle-step index V                      (T7 = (V - 1) GRDSTP(3)),
//   backbone code C = 1 + d1 W1 + d2 W2 + d3 W3 + d4 W4 + d5 with digits from 0
//   (T8..T12 = GRDSTP(4..8) dk + GRDOFF(1..5); W1 = N9 N10 N11 N12, ..., W4 = N12).
// Grid counts are 360 div the grid step.
#pragma once

#include <cstdint>

#include "nucleotide/state.h"
#include "runtime/records.h"

namespace nucleotide {

// 360 div step. A step outside 1..360 would leave no grid (or divide by zero): it
// is refused with the read error of the file the step was read from.
int grid_count(int step, const rt::FieldOrigin& where);
// The count of grid step GRDSTP(k), k = 1..8; steps 1-2 come from "data.in", 3-8
// from the backbone library header, and a bad step names that file.
int grid_count_of(const ModellingState& s, int k);

// T5, T6 from CURSUG(K) (N = 0) or SOLSUG(N, K) over the driver's N5 x N6 grid; an
// index outside the grid leaves them as they were.
void GT56TA(ModellingState& s, int N, int K);
// GT56TA on a frame of its own (a search's worker frame).
void sugar_pair_torsions(const ModellingState& s, int N, int K, geometry::Frame& f);
// T5, T6 from the torsion-pair index L by division (radix N6).
void GT56TB(ModellingState& s, int L, int N5, int N6);
// GT56TB on a frame of its own (a search's worker frame).
void pair_torsions(const ModellingState& s, int L, int N6, geometry::Frame& f);
// Split of L: A := i - 1, R := j.
void GTI5I6(ModellingState& s, int L, int N5, int N6, int& A, int& R);
// T7..T12 from CURV2(K), CURBB(K) (N = 0) or SOLV2(N, K), SOLLIB(N, K).
void GT712T(ModellingState& s, int N, int K);
// GT712T on a frame of its own.
void entry_torsions(const ModellingState& s, int N, int K, geometry::Frame& f);
// T7..T12 of angle step V and library code C on a frame of its own.
void grid_torsions(const ModellingState& s, int V, int C, geometry::Frame& f);
// The backbone grid's place values, steps and offsets, for decoding many
// codes: grid_torsions with them sets the same torsions.
struct BackboneCodes {
    long long w[4];
    int step7;
    int step[5], offset[5];
    // With `inverted` every place value lies in 1..2^31 - 1 and inverse[k]
    // is ceil(2^64 / w[k]) (0 for 1): the high half of r * inverse[k] is
    // r / w[k] for every r below 2^31, so a code's digits need no division.
    bool inverted = false;
    unsigned long long inverse[4] = {0, 0, 0, 0};
};
BackboneCodes backbone_codes(const ModellingState& s);
void grid_torsions(const BackboneCodes& g, int V, int C, geometry::Frame& f);
// The digits of code C (at least 1) through the inverted place values of g
// (g.inverted), as GTI812 gives them; rest[k] is what is left of C after
// digit k (1..w[k]: the codes of the same digits 0..k are C - rest[k] + 1
// through C - rest[k] + w[k]).
namespace grid_code_detail {
inline std::uint32_t digit_of(std::uint32_t& r, const BackboneCodes& g, int k) {
    const auto wk = static_cast<std::uint32_t>(g.w[k]);
    std::uint32_t q =
        g.inverse[k] == 0
            ? r
            : static_cast<std::uint32_t>((static_cast<unsigned __int128>(r) * g.inverse[k]) >> 64);
    if (r == q * wk) q -= 1;
    r -= q * wk;
    return q;
}
}  // namespace grid_code_detail
inline void decode_inverted(int C, const BackboneCodes& g, int (&d)[5], std::uint32_t (&rest)[4]) {
    std::uint32_t r = static_cast<std::uint32_t>(C);
    d[0] = static_cast<int>(grid_code_detail::digit_of(r, g, 0));
    rest[0] = r;
    d[1] = static_cast<int>(grid_code_detail::digit_of(r, g, 1));
    rest[1] = r;
    d[2] = static_cast<int>(grid_code_detail::digit_of(r, g, 2));
    rest[2] = r;
    d[3] = static_cast<int>(grid_code_detail::digit_of(r, g, 3));
    rest[3] = r;
    d[4] = static_cast<int>(r) - 1;
}
inline void decode_inverted(int C, const BackboneCodes& g, int (&d)[5]) {
    std::uint32_t rest[4];
    decode_inverted(C, g, d, rest);
}
// T7..T12 of angle step V and code C into t[0..5], as grid_torsions sets them.
// (f serves a code the inverted place values do not decode: its T7..T12 are set.)
inline void grid_torsion_values(const BackboneCodes& g, int V, int C, geometry::Frame& f,
                                float* t) {
    if (!(g.inverted && C >= 1)) {
        grid_torsions(g, V, C, f);
        for (int k = 0; k < 6; ++k) t[k] = f.FRMTOR(7 + k);
        return;
    }
    int d[5];
    decode_inverted(C, g, d);
    t[0] = static_cast<float>((V - 1) * g.step7);
    for (int k = 0; k < 5; ++k) t[1 + k] = static_cast<float>(g.step[k] * d[k] + g.offset[k]);
}
// T5 and T6 of torsion-pair index L, as pair_torsions sets them.
void pair_torsion_values(const ModellingState& s, int L, int N6, float& t5, float& t6);
// T5..T12 of residue q: the standard B-DNA (BASKND 1) or A-DNA (BASKND 4)
// torsions, else GT56TA and GT712T of entry K of source N.
void residue_torsions(ModellingState& s, int q, int N, int K);
// residue_torsions on a frame of its own.
void residue_torsions(const ModellingState& s, int q, int N, int K, geometry::Frame& f);
// Whether residue_torsions(s, q, N, K) sets T5 and T6: always for the standard
// torsions, else when the entry's torsion-pair index lies on the grid. When it
// does not, T5 and T6 keep what the frame held before.
bool residue_torsions_set_ring(const ModellingState& s, int q, int N, int K);
// The five backbone grid counts and the five digits of code C; sets no torsion.
void GTI812(ModellingState& s, int C, int& N8, int& N9, int& N10, int& N11, int& N12, int& d1,
            int& d2, int& d3, int& d4, int& d5);
// Decodes solution K of residue P - 2 into T7..T12 and counts those torsions that
// lie on 0, 120 or 240 degrees (within 0.1, strictly).
void CHKTRS(ModellingState& s, int P, int K, int& count);
// found := 1 when solution K of residue P - 2 lies within one grid step,
// cyclically, in every grid digit of the given conformation (L, V, C). The third
// argument is not read. A, R, N8..N12 and d1..d5 receive the split and the digits
// of the given code as far as the comparison got.
void FNDNRP(ModellingState& s, int P, int K, int unused, int L, int V, int C, int N5, int N6,
            int& A, int& R, int& N8, int& N9, int& N10, int& N11, int& N12, int& d1, int& d2,
            int& d3, int& d4, int& d5, int& found);
// mode 1: candidate K takes its alternate angle step and backbone code, the current
// ones go to savedV, savedC; mode 2: savedV, savedC go back; other modes nothing.
void N7N1SW(ModellingState& s, int mode, int K, int& savedV, int& savedC);

}  // namespace nucleotide
