// Assembly of a structure built from the description: every base of every pair
// built in the standard pair frame, turned in its plane and by its base angles,
// shifted within its pair and moved by the pair's step transform; with FLAXIS 0
// or 2 the step frames chain the pairs and make the axis changes.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// Builds every pair J = 1..NBP of structure ISTRUC and writes its listing lines.
void assemble_pairs(nucleotide::ModellingState& s, JobFiles& job);

// The three frame rows 4..6 that express structure atoms 4..6 (the scratch points)
// against the unmoved reference points REFFRM, so that COORD(4, 6) against frame
// positions 1..3 reproduces them in that frame.
void capture_scratch_points(nucleotide::ModellingState& s);

}  // namespace modelling
