// Rigid moves of a contiguous range of structure atoms N1..N2 (inclusive): turns
// about the x, y and z axes through the origin, a shift in the xy plane along a
// direction given by an angle, a shift along z, and the turn of one base by the
// base angles of its pair. Angles in degrees, lengths in angstrom, single
// precision. N2 < N1 moves nothing and reads nothing; an atom outside 1..500000
// (or a pair outside 1..999) is the bounds error.
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// Right-handed turns by +ANG about the positive axis.
void ROTATX(ModellingState& s, int N1, int N2, float ANG);  // y' = y c - z s; z' = y s + z c
void ROTATY(ModellingState& s, int N1, int N2, float ANG);  // x' = x c + z s; z' = z c - x s
void ROTATZ(ModellingState& s, int N1, int N2, float ANG);  // x' = x c - y s; y' = x s + y c
// Shift by R along the unit vector at ANG in the xy plane and by S along the one
// at ANG - 90 degrees: x' = x + R c + S s; y' = y + R s - S c.
void TRANXY(ModellingState& s, int N1, int N2, float R, float S, float ANG);
// Shift along z.
void TRANSZ(ModellingState& s, int N1, int N2, float DZ);
// The move of a step: about y by AY, about x by AX, about z by TWIST, the xy
// shift (DX, DY) at TWIST and the shift RISE along z, in this order.
void step_move(ModellingState& s, int N1, int N2, float RISE, float TWIST, float DX, float DY,
               float AX, float AY);
// Turns the atoms of a base of pair J by minus its base angles: about y by -a,
// about z by -b, about x by -c, with (a, b, c) = (P7, P8, P9) for KIND 1 (first
// base) and (P13, P14, P15) for KIND 2 (second base). KIND 3 and 4 (third and
// fourth row, anchored on their partner by their own values) and any other KIND
// get no turn.
void ROTBAS(ModellingState& s, int N1, int N2, int KIND, int J);

}  // namespace nucleotide
