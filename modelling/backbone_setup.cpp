/*
 * Leaves the state and the job files exactly as they are.
 */
#include "modelling/stages.h"

namespace modelling {

void backbone_setup(nucleotide::ModellingState& s, JobFiles& job) {
    (void)s;
    (void)job;
}

}  // namespace modelling
