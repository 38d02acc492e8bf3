// Ligand and spin-label attachment of a model: the ligand lines, the ligand file
// (header, attachment records, atom lines), the replacement of target-residue
// atoms by the ligand's anchor atoms, the ligand frame, the single build, and the
// mode work of each line.
#pragma once

#include <string>

#include "modelling/data_in.h"
#include "nucleotide/state.h"
#include "runtime/files.h"

namespace modelling {

// The ligand stage of one model (NLIGND > 0): every ligand line in turn, then the
// replaced atoms set to their anchor atoms for the model file.
void attach_ligands(nucleotide::ModellingState& s, JobFiles& job);

// The ligand block of a model that is not built (its chain position beyond the
// models found): its ligand lines, and the conformer blocks of its mode -1 lines,
// are read for their place in "data.in" only, so that the records after them
// start where the user wrote them. Nothing is listed, kept or placed. The end of
// "data.in" ends the passing over without an error.
void pass_over_ligand_block(nucleotide::ModellingState& s, JobFiles& job);

}  // namespace modelling
