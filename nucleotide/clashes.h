// Clash tests of sugar and backbone candidates: frame positions against frame
// positions, against the structure's atoms, against the added molecules, and
// the fixed pair lists inside one backbone unit (positions 22..39) and between
// two units (22..39 against 4..21).
//
// All tests report into one clash flag that the caller carries from test to test
// of one candidate: 0 no contact yet, 1 clash (rejected), 2 one contact found
// while the clash distance was below 1.499 (still acceptable). A pair closer
// than its limit is a contact: with the routine's clash distance D above 1.499
// the flag becomes 1; below 1.499 it rises by 2 and a second contact (4) makes
// it 1. A test entered with the flag at 1 does nothing, and each stops at 1.
// Distances are measured as the kernel's DISTIJ does; "closer" is strict.
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// Frame positions I1..I2 against J1..J2, skipping J = E1..E4 (0 = none; the
// exclusions apply to the second range only); limit D.
void CLBBBB(ModellingState& s, int I1, int I2, int J1, int J2, int E1, int E2, int E3, int E4,
            int& flag, float D);

// Frame positions I1..I2 except X1 and X2 against the structure atoms
// RESFST(1)..RESLST(NRES); limit D - 0.2 for positions S1 and S2, D + 0.3 for
// the others.
void CLBASE(ModellingState& s, int I1, int I2, int X1, int X2, int S1, int S2, int& flag, float D);

// Frame positions I1..I2 against the added molecule atoms 1..NMOL; limit D - 0.5.
void CLMOLS(ModellingState& s, int I1, int I2, int& flag, float D);

// The 13 fixed pair lists inside the backbone unit at positions 22..39; limit D.
void CLBBIN(ModellingState& s, int& flag, float D);

// The fixed pair lists between positions 22..39 (or 22..29) and the unit at
// 4..21: MODE 1 the 3'-terminal sugar, MODE 2 a candidate unit against the unit
// of the residue before, MODE 3 the 5'-terminal atoms against their own
// nucleotide's unit. With NEAR 0 the pairs two bonds apart across the two
// blocks follow at the clash distance D - 0.5. Any other MODE tests nothing.
void CLSHES(ModellingState& s, int MODE, int NEAR, int& flag, float D);

}  // namespace nucleotide
