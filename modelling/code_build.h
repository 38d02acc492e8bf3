// The full nucleotide of a residue built on a backbone conformer code, shared by
// the backbone search and the tract walk.
#pragma once

#include "nucleotide/clashes.h"
#include "nucleotide/state.h"

namespace modelling {

// The full nucleotide on backbone code (a, e), set through candidate slot `slot`
// (its CURV2 and CURBB; the slot itself stays free), built from the frame
// template, moved into place and tested for clashes with the structure's bases
// and with itself. Returns the clash flag: 1 when it clashes.
// With `cells` (the structure's atoms in cells, built on the atoms as they are)
// the clash test with the structure visits only the atoms near each position.
int build_on_code(nucleotide::ModellingState& s, int slot, int a, int e,
                  const nucleotide::BaseCells* cells = nullptr);

}  // namespace modelling
