/*
 * Sets the structure count to one; the job files stay unused.
 */
#include "modelling/stages.h"

namespace modelling {

void read_pdb_pass(nucleotide::ModellingState& s, JobFiles& job) {
    (void)job;
    s.pp.NSTRUC = 1;
}

}  // namespace modelling
