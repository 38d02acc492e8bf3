// Label distance statistics of a model: per residue pair the averages and standard
// deviations of the N1-N1, O1-O1 and midpoint distances over all pairs of
// accepted label orientations, and the summary over several PDB input files.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// After the ligand stage of a model; does nothing when the model has no label.
void label_statistics(nucleotide::ModellingState& s, JobFiles& job);

}  // namespace modelling
