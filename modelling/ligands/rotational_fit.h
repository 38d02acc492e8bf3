// Rotational fit of a rigid ligand or spin label about the torsions of its first
// three atoms, with contact-distance clash tests, the hydrophobic-contact rescue
// of mode 2 and the refined fit of clashing orientations; records the label
// positions of every orientation.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// The fit of ligand line l (LMODE >= 1), with the ligand's atom lines in frame
// rows 7..NAT+6 and its frame points at 4..6. `scale` is the line's radius scale
// (replaced by 0.75 when below 0.0001).
void fit_ligand(nucleotide::ModellingState& s, JobFiles& job, int l, float& scale);

}  // namespace modelling
