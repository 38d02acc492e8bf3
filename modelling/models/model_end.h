// The end of a model: the ligand atoms placed for it written with the model, then
// the structure's own atoms restored for the next model.
#pragma once

#include "nucleotide/state.h"
#include "runtime/files.h"

namespace modelling {

// The end of one model: the ligand atoms placed for it appended to the structure,
// the structure written to the model file open on channel 2, then the
// structure's own atoms restored from the kept copy.
void end_model(nucleotide::ModellingState& s, rt::OutputFile& model_file);

}  // namespace modelling
