// Reference points and the builder state carried from one step to the next.
// Reference points: p1 = (0, 0, 0), p2 = (-1, 0, 0), p3 = (-1, 1, 0).
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// MODE 1: frame positions 1-3 := p1, p2, p3; MODE 2: REFFRM := p1, p2, p3;
// MODE 3: coordinates of structure atoms 4-6 := p1, p2, p3. Other MODE: nothing.
void SETCOO(ModellingState& s, int MODE);
// MODE 1: SAV7XY := coordinates of structure atoms 1-7; MODE 2: the reverse copy.
// Other MODE: nothing.
void CHLD7C(ModellingState& s, int MODE);
// PARSAV(J, 1..6) := TWIST, RISE, S3, S4, S5, S6.
void SAVPAR(ModellingState& s, int J, float TWIST, float RISE, float S3, float S4, float S5,
            float S6);
// A, B, C := 0.
void MKZERO(ModellingState& s, int& A, int& B, int& C);

}  // namespace nucleotide
