// Contact measures of the ligand searches: the contact distance of two elements
// (sum of their contact radii times a scale) and the 12-6 pair energy of one
// ligand atom and one structure atom. Elements come from character 2 of the
// four-character atom names; bromine, whose name has no leading blank ("Br5 "),
// shows as 'r' there.
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// D := (r(EL1) + r(EL2)) * F with the contact radii H 1.0, C 1.7, N 1.625,
// O 1.49, S 1.782, P 1.871, B 1.978 and bromine ('r') 1.978. A scale F below
// 0.0001 is first replaced by 0.75 in the caller's variable. Any other letter
// takes the radius its argument position had at the previous call (0 before).
void VDWRAD(ModellingState& s, char EL1, char EL2, float& D, float& F);

// E := E + A / R^12 - B / R^6 for ligand atom I (LIGNAM, 1..10000) and structure
// atom J (STRNAM), with A = Rm^12 eps, B = 2 eps Rm^6, Rm = R*(I) + R*(J) and
// eps = sqrt(eps(I) eps(J)). Types: H, C, N, O, F, P; Cl ("Cl") and S take the
// oxygen values, Pt ("Pt"), F and bromine contribute nothing. An unknown letter
// takes the type of the previous call at that position; with none yet it is the
// bounds error.
void CLCVDW(ModellingState& s, float R, int I, int J, float& E);

}  // namespace nucleotide
