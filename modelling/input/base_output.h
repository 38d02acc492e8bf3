// Base-only output of a built structure (FLBB 0) and the sliding window that
// builds a long duplex description as a run of short ones.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// The window of the current FLWIN: the letters of both window strands from the
// window copy of the sequence, listed, and the window's residue layout.
void set_up_window(nucleotide::ModellingState& s, JobFiles& job);

// The name of the structure file: "data" + number + ".pdb" for a series (by the
// structure) or a window (by its start), else "data.pdb".
std::string structure_file_name(const nucleotide::ModellingState& s);

// Appends the placed molecules to the structure and writes it as a new PDB file.
// Returns true when the window moved on and the structure is to be built again.
bool write_base_structure(nucleotide::ModellingState& s);

}  // namespace modelling
