/*
 * Reports no compact candidates and leaves the state and job files untouched.
 */
#include "modelling/backbone_search.h"

namespace modelling {

bool compact_candidates(nucleotide::ModellingState&, JobFiles&, int, int) {
    return false;
}

void backbone_search(nucleotide::ModellingState&, JobFiles&, int, int) {}

}  // namespace modelling
