/*
 * Decides whether a trial nucleotide frame is acceptable and loosens the criteria when it is not.
 * The tests measure torsions, angles and a distance on the frame, hold them against windows, and
 * for the sugar ring and the backbone also compare a summed score with a limit. TOLSUG and TOLBB
 * share one layout: slots 1 and 2 hold the base bond and angle tolerances, 3 and 4 the current
 * ones, 5 the score limit and 6 the last score. SETERR fills slots 3 to 5 from the base values, so
 * it has to run before SUGTST, BCKTST or the ADJ functions, which read or change them.
 */
#include "nucleotide/acceptance.h"

#include <algorithm>
#include <cmath>

namespace nucleotide {

namespace {

using geometry::ANGLE;
using geometry::CONFOR;
using geometry::DISTIJ;

float torsion(const geometry::Frame& f, int p1, int p2, int p3, int p4) {
    float tau;
    CONFOR(f.xyz(p1, 1), f.xyz(p1, 2), f.xyz(p1, 3), f.xyz(p2, 1), f.xyz(p2, 2), f.xyz(p2, 3),
           f.xyz(p3, 1), f.xyz(p3, 2), f.xyz(p3, 3), f.xyz(p4, 1), f.xyz(p4, 2), f.xyz(p4, 3), tau);
    return tau;
}

// Bond angle at frame position b between a and c.
float angle(const geometry::Frame& f, int a, int b, int c) {
    float theta;
    ANGLE(f.xyz(a, 1), f.xyz(a, 2), f.xyz(a, 3), f.xyz(b, 1), f.xyz(b, 2), f.xyz(b, 3), f.xyz(c, 1),
          f.xyz(c, 2), f.xyz(c, 3), theta);
    return theta;
}

// The measured torsion shifted by `shift`, brought into [0, 360).
float chirality_value(const geometry::Frame& f, int p1, int p2, int p3, int p4, float shift) {
    float D = torsion(f, p1, p2, p3, p4) + shift;
    // A torsion of 100 with shift -120 gives -20, which becomes 340.
    if (D < 0.0f) D += 360.0f;
    return D;
}

// The measured value against the build torsion of position n.
bool chirality_fits(const geometry::Frame& f, int multiplier, int p1, int p2, int p3, int p4,
                    float shift, int n) {
    return chirality_window(chirality_value(f, p1, p2, p3, p4, shift), multiplier, f.FRMTOR(n));
}

void chirality(ModellingState& s, int multiplier, int& ok, int p1, int p2, int p3, int p4,
               float shift, int n) {
    ok = chirality_fits(s.frame, multiplier, p1, p2, p3, p4, shift, n) ? 1 : 0;
}

bool inside(float value, float target, float tolerance) {
    // Both bounds are strict, so a zero tolerance rejects even an exact match, and a NaN value
    // fails as well.
    return target - tolerance < value && value < target + tolerance;
}

// Half of the largest score that can still pass the separate windows: one bond, weighted by 100,
// and four angles. Tolerances 0.1 and 5 give (10 + 20) / 2 = 15.
float sugar_limit(float bond, float angle_tol) {
    return (100.0f * bond + 4.0f * angle_tol) / 2.0f;
}
float backbone_limit(float bond, float angle_tol) {
    return (100.0f * bond + angle_tol) / 2.0f;
}

// The reset of one record: widen the current tolerances by a third of the base
// ones and recompute the limit. Returns false when the record gives up: a
// tolerance above its ceiling, or nothing widened (zero or negative base
// tolerances, or increments lost to rounding), which would repeat forever.
bool widen(Table<float>& tol, float (*limit)(float, float)) {
    // The old values are kept because the next lines overwrite them and the check for progress
    // compares against them.
    const float bond = tol(3), ang = tol(4);
    tol(3) = tol(3) + 0.333333f * tol(1);
    tol(4) = tol(4) + 0.333333f * tol(2);
    tol(5) = limit(tol(3), tol(4));
    const bool widened = tol(3) > bond || tol(4) > ang;
    return widened && !(tol(3) > 0.99f || tol(4) > 99.9f);
}

// Bit flags: kBoth is kSugar and kBackbone combined, so relax can test each record separately.
enum Records { kSugar = 1, kBackbone = 2, kBoth = 3 };

// One loosening per call, chosen by step. Step 0 only advances; step 1 doubles the score limit,
// which cancels the halving in the limit functions, so the limit then equals the full sum the
// windows allow; step 2 lowers cld by 0.1 until it passes the threshold, and then the tolerances
// are widened. The caller must keep step and cld between calls.
void relax(ModellingState& s, int& ok, int& step, float& cld, int mode, int records) {
    ok = 1;
    if (step == 1) {
        if (records & kSugar) s.bb.TOLSUG(5) = 2.0f * s.bb.TOLSUG(5);
        if (records & kBackbone) s.bb.TOLBB(5) = 2.0f * s.bb.TOLBB(5);
    }
    if (step != 2) {
        step += 1;
        return;
    }
    cld -= 0.1f;
    // Mode 1 lowers the clash distance to 1.0, every other mode to 1.5: a mode
    // without a reset would never end.
    const float threshold = mode == 1 ? 0.99f : 1.49f;
    if (cld < threshold) {
        cld = 2.0f;
        bool go_on = true;
        // widen stands left of && so that it runs for both records even if the first gives up.
        if (records & kSugar) go_on = widen(s.bb.TOLSUG, sugar_limit) && go_on;
        if (records & kBackbone) go_on = widen(s.bb.TOLBB, backbone_limit) && go_on;
        // Resuming at 1 makes the next call double the freshly computed limit before cld is
        // lowered again.
        step = 1;
        if (!go_on) ok = 0;
    }
}

}  // namespace

float c1_chirality_value(const ModellingState& s) {
    return c1_chirality_value(s.frame);
}

float c3_chirality_value(const ModellingState& s) {
    return c3_chirality_value(s.frame);
}

float c1_chirality_value(const geometry::Frame& f) {
    // These positions and the shift are repeated in C1CHIR and c1_chirality_fits; they must change
    // together or the reported value no longer matches the one tested.
    return chirality_value(f, 12, 4, 3, 2, -120.0f);
}

float c3_chirality_value(const geometry::Frame& f) {
    return chirality_value(f, 11, 6, 5, 4, 120.0f);
}

void C1CHIR(ModellingState& s, int multiplier, int& ok) {
    chirality(s, multiplier, ok, 12, 4, 3, 2, -120.0f, 5);
}

void C4CHIR(ModellingState& s, int multiplier, int& ok) {
    chirality(s, multiplier, ok, 6, 11, 10, 9, -120.0f, 12);
}

void C3CHIR(ModellingState& s, int multiplier, int& ok) {
    chirality(s, multiplier, ok, 11, 6, 5, 4, 120.0f, 7);
}

bool c1_chirality_fits(const geometry::Frame& f, int multiplier) {
    return chirality_fits(f, multiplier, 12, 4, 3, 2, -120.0f, 5);
}

bool c4_chirality_fits(const geometry::Frame& f, int multiplier) {
    return chirality_fits(f, multiplier, 6, 11, 10, 9, -120.0f, 12);
}

bool c3_chirality_fits(const geometry::Frame& f, int multiplier) {
    return chirality_fits(f, multiplier, 11, 6, 5, 4, 120.0f, 7);
}

void SUGTST(ModellingState& s, int& ok) {
    ok = 0;
    Table<float>& tol = s.bb.TOLSUG;
    float score;
    if (!sugar_ring_score(s.frame, tol(3), tol(4), score)) return;
    // Slot 6 is written only once the windows have passed, so after an early return it still holds
    // an earlier score.
    tol(6) = score;
    if (tol(6) <= tol(5)) ok = 1;
}

// Checks one bond and four angles of the ring 4, 5, 6, 11, 12, stopping at the first miss and
// leaving score untouched then; the angle at position 5 is not tested. A distance of 1.535 with
// angles off by 2, 1, 0 and 3 scores about 1 + 6 = 7.
bool sugar_ring_score(const geometry::Frame& f, float A, float B, float& score) {
    float d;
    DISTIJ(f.xyz(11, 1), f.xyz(6, 1), f.xyz(11, 2), f.xyz(6, 2), f.xyz(11, 3), f.xyz(6, 3), d);
    if (!inside(d, 1.525f, A)) return false;
    const float a1 = angle(f, 12, 11, 6);
    if (!inside(a1, 106.5f, B)) return false;
    const float a2 = angle(f, 11, 6, 5);
    if (!inside(a2, 102.4f, B)) return false;
    const float a3 = angle(f, 5, 4, 12);
    if (!inside(a3, 106.5f, B)) return false;
    const float a4 = angle(f, 4, 12, 11);
    if (!inside(a4, 110.2f, B)) return false;
    score = 100.0f * std::fabs(1.525f - d);
    score += std::fabs(106.5f - a1);
    score += std::fabs(102.4f - a2);
    score += std::fabs(106.5f - a3);
    score += std::fabs(110.2f - a4);
    return true;
}

bool ring_angle_at_c1_fits(const ModellingState& s) {
    return ring_angle_at_c1_fits(s.frame, s.bb.TOLSUG(4));
}

bool ring_angle_at_o1_fits(const ModellingState& s) {
    return ring_angle_at_o1_fits(s.frame, s.bb.TOLSUG(4));
}

// Uses the same target and window as the third angle in sugar_ring_score, so a frame that fails
// here with the same B fails there too.
bool ring_angle_at_c1_fits(const geometry::Frame& f, float B) {
    return inside(angle(f, 5, 4, 12), 106.5f, B);
}

bool ring_angle_at_o1_fits(const geometry::Frame& f, float B) {
    return inside(angle(f, 4, 12, 11), 110.2f, B);
}

void BCKTST(ModellingState& s, int J, int& ok) {
    ok = 0;
    const geometry::Frame& f = s.frame;
    const Table2<float>& x = s.atoms.STRXYZ;
    const Table<float>& g = s.builder.GLYVEC;
    Table<float>& tol = s.bb.TOLBB;
    const float xj[3] = {x(J, 1), x(J, 2), x(J, 3)};
    const float x7[3] = {f.xyz(7, 1), f.xyz(7, 2), f.xyz(7, 3)};
    const float gv[3] = {g(1), g(2), g(3)};
    float score;
    // Passes the current tolerances, so widening by ADJEBB or ADJESB takes effect at the next
    // test.
    if (!closure_score(x7, xj, gv, tol(3), tol(4), score)) return;
    tol(6) = score;
    if (tol(6) <= tol(5)) ok = 1;
}

void SETERR(ModellingState& s) {
    Table<float>& sg = s.bb.TOLSUG;
    // Computed from the base tolerances, which also undoes earlier doubling and widening.
    sg(5) = sugar_limit(sg(1), sg(2));
    sg(3) = sg(1);
    sg(4) = sg(2);
    Table<float>& bb = s.bb.TOLBB;
    bb(5) = backbone_limit(bb(1), bb(2));
    bb(3) = bb(1);
    bb(4) = bb(2);
}

void ADJESG(ModellingState& s, int& ok, int& step, float& cld, int mode) {
    relax(s, ok, step, cld, mode, kSugar);
}

void ADJEBB(ModellingState& s, int& ok, int& step, float& cld, int mode) {
    relax(s, ok, step, cld, mode, kBackbone);
}

void ADJESB(ModellingState& s, int& ok, int& step, float& cld, int mode) {
    relax(s, ok, step, cld, mode, kBoth);
}

void BLNKSG(ModellingState& s, int R, int C, int& first, int& second) {
    Table2<int>& m1 = s.sol.SGMAP1;
    Table2<int>& m2 = s.sol.SGMAP2;
    if (R >= 1 && C >= 1) {
        // Both maps are checked before the first write, since the fills below run through raw
        // pointers.
        if (R > m1.rows() || C > m1.cols() || R > m2.rows() || C > m2.cols()) rt::bounds_error();
        // Column j holds rows 1..R together.
        for (int j = 1; j <= C; ++j) {
            std::fill_n(&m1(1, j), R, 0);
            std::fill_n(&m2(1, j), R, 0);
        }
    }
    // The two counters are zeroed even when R or C is below 1 and the maps are left as they were.
    first = 0;
    second = 0;
}

}  // namespace nucleotide
