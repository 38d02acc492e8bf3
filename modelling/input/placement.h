// Molecule placement: the ligand entries of a structure, each a ligand file of
// internal coordinates set down in the frame of a base pair (modes 0 and 1, moved
// by six placement values) or on three named atoms of a residue (mode 2). The
// placed atoms go to the added molecule table.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// NATOM := NATOMSEQ, NLIGAT := 0, then the NLIG entries of "data.in"; structure
// atoms 1..7, borrowed as scratch points, are restored at the end.
void place_molecules(nucleotide::ModellingState& s, JobFiles& job);

}  // namespace modelling
