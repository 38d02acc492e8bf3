/*
 * The stage does nothing: input and model state stay untouched.
 */
#include "modelling/stages.h"

namespace modelling {

void ligand_stage(nucleotide::ModellingState& s, JobFiles& job) {
    (void)s;
    (void)job;
}

}  // namespace modelling
