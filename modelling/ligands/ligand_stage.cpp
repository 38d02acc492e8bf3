/*
 * Attaches the ligands first, because the label statistics read the orientations that this step
 * stores.
 */
#include "modelling/ligands/label_stats.h"
#include "modelling/ligands/ligands.h"
#include "modelling/stages.h"

namespace modelling {

void ligand_stage(nucleotide::ModellingState& s, JobFiles& job) {
    if (s.mol.NLIGND <= 0) {
        s.lig.NRPLC = 0;
        return;
    }
    attach_ligands(s, job);
    label_statistics(s, job);
}

}  // namespace modelling
