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

// The 5'-terminal rows of the strand's first residue at 22..last_row (28 or
// 29), placed on its sugar at frame positions 4..6 and on its torsions.
void place_five_prime_rows(nucleotide::ModellingState& s, int last_row);

// The strand's first residue, built at 4..21, against the residue after it at
// 22..39: the 5'-terminal atoms of the first residue are placed and tested
// against the moved copy at 30..47 (and, with FLMOL = 1, the copy against the
// added molecules), as the link test of the second residue does. Adds to
// `flag` like the clash tests; leaves the copy at 30..47.
void five_prime_atoms_against_next(nucleotide::ModellingState& s, int& flag);

}  // namespace modelling
