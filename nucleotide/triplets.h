// Anchoring of the third base of a pair (row 3 of the pairing table) on its
// partner in row 1 or 2: replaces the anchor atom's geometry (frame position 4)
// and the bond angle at the anchor (FRMBA(5)) of the freshly built base, from the
// built-in table by letters and type, from the given values, or from the special
// case. Called after the builders and before COORD(4, NATOM).
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// Third-base values of pair J: TRPINT(J, 1) partner row, TRPINT(J, 2) type (0 or
// 1), TRPINT(J, 3) mode (0 built-in tables, 1 given values, 2 special case; may be
// rewritten to 0); TRPREA(J, 1..3) the given anchor bond length, angle at position
// 1 and angle at the anchor.
void TRPLET(ModellingState& s, int J);

}  // namespace nucleotide
