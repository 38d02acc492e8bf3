/*
 * Writes three fixed points into one of three coordinate tables, and copies the first seven
 * structure atoms out to a buffer or back, so that one step can hand them to the next.
 */
#include "nucleotide/saved_state.h"

namespace nucleotide {
namespace {

// The reference points (point, coordinate).
constexpr float kRef[3][3] = {{0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}};

}  // namespace

void SETCOO(ModellingState& s, int MODE) {
    for (int i = 1; i <= 3; ++i) {
        for (int k = 1; k <= 3; ++k) {
            const float v = kRef[i - 1][k - 1];
            if (MODE == 1) {
                s.frame.xyz(i, k) = v;
            } else if (MODE == 2) {
                s.builder.REFFRM(i, k) = v;
            } else if (MODE == 3) {
                // The shift by 3 puts kRef[0] on atom 4 and kRef[2] on atom 6. These lie within
                // the atoms 1-7 of CHLD7C, so a later MODE 2 restore overwrites them.
                s.atoms.STRXYZ(i + 3, k) = v;
            }
        }
    }
}

void CHLD7C(ModellingState& s, int MODE) {
    if (MODE != 1 && MODE != 2) return;
    for (int i = 1; i <= 7; ++i) {
        for (int k = 1; k <= 3; ++k) {
            if (MODE == 1) {
                s.builder.SAV7XY(i, k) = s.atoms.STRXYZ(i, k);
            } else {
                s.atoms.STRXYZ(i, k) = s.builder.SAV7XY(i, k);
            }
        }
    }
}

void SAVPAR(ModellingState& s, int J, float TWIST, float RISE, float S3, float S4, float S5,
            float S6) {
    const float v[6] = {TWIST, RISE, S3, S4, S5, S6};
    for (int k = 1; k <= 6; ++k) s.pp.PARSAV(J, k) = v[k - 1];
}

void MKZERO(ModellingState&, int& A, int& B, int& C) {
    A = 0;
    B = 0;
    C = 0;
}

}  // namespace nucleotide
