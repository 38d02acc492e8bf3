// Acceptance tests of built sugars and backbones, and the relaxation of their
// tolerances. Acceptance records TOLSUG and TOLBB: (1) base bond tolerance,
// (2) base angle tolerance, (3) current bond tolerance, (4) current angle
// tolerance, (5) score limit, (6) last score. Windows are strict (a value on the
// edge fails); score limits are inclusive. Verdicts: ok = 1 accepted / go on,
// ok = 0 rejected / give up.
#pragma once

#include <cmath>

#include "geometry/kernel.h"
#include "nucleotide/state.h"

namespace nucleotide {

// Chirality at C1': torsion 12-4-3-2 less 120 against T5, window +-30 x multiplier.
void C1CHIR(ModellingState& s, int multiplier, int& ok);
// Chirality at C4': torsion 6-11-10-9 less 120 against T12.
void C4CHIR(ModellingState& s, int multiplier, int& ok);
// Chirality at C3': torsion 11-6-5-4 plus 120 against T7.
void C3CHIR(ModellingState& s, int multiplier, int& ok);
// The chirality tests in two halves, for a search that measures once and
// tries many build torsions: the measured value (the torsion shifted and
// brought into [0, 360)) of C1CHIR and C3CHIR, and the strict window of
// 30 x multiplier degrees about it that build torsion t must fall in.
float c1_chirality_value(const ModellingState& s);
float c3_chirality_value(const ModellingState& s);
// The two measured values on a frame of its own (a search's worker frame).
float c1_chirality_value(const geometry::Frame& f);
float c3_chirality_value(const geometry::Frame& f);
inline bool chirality_window(float value, int multiplier, float t) {
    const int w = 30 * multiplier;
    return value - w < t && value + w > t;
}
// The three chirality tests on a frame of its own (a search's worker frame).
bool c1_chirality_fits(const geometry::Frame& f, int multiplier);
bool c4_chirality_fits(const geometry::Frame& f, int multiplier);
bool c3_chirality_fits(const geometry::Frame& f, int multiplier);
// Sugar ring closure on positions 4, 5, 6, 11, 12 with TOLSUG. The score is stored
// in TOLSUG(6) whenever all five windows pass, also when it then exceeds the limit.
void SUGTST(ModellingState& s, int& ok);
// SUGTST's five windows and score on a frame of its own with bond and angle
// tolerances A and B: false when a window fails, else true with the score
// (which SUGTST keeps in TOLSUG(6) and accepts up to TOLSUG(5)).
bool sugar_ring_score(const geometry::Frame& f, float A, float B, float& score);
// Two of its windows that leave C3' out, for a search that tries many C3' on
// one C2' and O1': the angle at C1' (positions 5-4-12) and the angle at O1'
// (4-12-11). When either fails, SUGTST fails whatever stands at C3'.
bool ring_angle_at_c1_fits(const ModellingState& s);
bool ring_angle_at_o1_fits(const ModellingState& s);
// The two on a frame of its own with angle tolerance B (TOLSUG(4)).
bool ring_angle_at_c1_fits(const geometry::Frame& f, float B);
bool ring_angle_at_o1_fits(const geometry::Frame& f, float B);
// Backbone closure: frame position 7 as the ring oxygen of the nucleotide whose
// C1' is structure atom J (glycosidic N in GLYVEC), with TOLBB.
void BCKTST(ModellingState& s, int J, int& ok);
// BCKTST's measure of a library point x7 against the C1' xj and the glycosidic
// point g: false when the bond or the angle misses its window, else true with
// the closure score (which BCKTST keeps in TOLBB(6) and accepts up to TOLBB(5)).
// Inline: the searches call it for every point that passes their screens.
inline bool closure_score(const float x7[3], const float xj[3], const float g[3], float bond_tol,
                          float angle_tol, float& score) {
    float d;
    geometry::DISTIJ(xj[0], x7[0], xj[1], x7[1], xj[2], x7[2], d);
    if (!(1.42f - bond_tol < d && d < 1.42f + bond_tol)) return false;
    float a;
    geometry::ANGLE(x7[0], x7[1], x7[2], xj[0], xj[1], xj[2], g[0], g[1], g[2], a);
    if (!(108.2f - angle_tol < a && a < 108.2f + angle_tol)) return false;
    score = 100.0f * std::fabs(1.42f - d);
    score += std::fabs(108.2f - a);
    return true;
}
// Elements 3-5 of both records from their base tolerances.
void SETERR(ModellingState& s);
// One relaxation step of the sugar record, the backbone record or both. step is
// the driver's relaxation counter, cld the clash distance, mode FLADJ.
// A reset (clash distance below 1.49 in mode 0, below 0.99 in mode 1) gives up
// when a tolerance passes its ceiling or when it widens nothing. Any mode but 1
// follows the mode 0 schedule.
void ADJESG(ModellingState& s, int& ok, int& step, float& cld, int mode);
void ADJEBB(ModellingState& s, int& ok, int& step, float& cld, int mode);
void ADJESB(ModellingState& s, int& ok, int& step, float& cld, int mode);
// Zeroes SGMAP1 and SGMAP2 over rows 1..R and columns 1..C, both counters := 0.
void BLNKSG(ModellingState& s, int R, int C, int& first, int& second);

}  // namespace nucleotide
