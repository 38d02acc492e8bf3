/*
 * Supplies repeat_tract_connections with an empty body, leaving state and job files unchanged for
 * every strand.
 */
#include "modelling/stages.h"

namespace modelling {

void repeat_tract_connections(nucleotide::ModellingState& s, JobFiles& job, int strand) {
    (void)s;
    (void)job;
    (void)strand;
}

}  // namespace modelling
