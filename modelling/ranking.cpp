/*
 * Supplies chain_ranking with an empty body, so a call returns with state and job files unchanged.
 */
#include "modelling/stages.h"

namespace modelling {

void chain_ranking(nucleotide::ModellingState& s, JobFiles& job) {
    (void)s;
    (void)job;
}

}  // namespace modelling
