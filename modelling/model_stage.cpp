#include "modelling/run.h"
#include "modelling/stages.h"

namespace modelling {

void model_stage(nucleotide::ModellingState& s, JobFiles& job) {
    job.list("");
    const int nout = s.bb.NOUT;
    for (s.run.ICHAIN = 1; s.run.ICHAIN <= nout; ++s.run.ICHAIN) {
        if (s.bb.FLGIVN != 1 && s.run.ICHAIN > s.run.NMODEL) continue;
        // Model assembly or the given-structure model, then ligands and labels
        // and the model end.
        if (s.mol.NLIGND > 0) ligand_stage(s, job);
    }
}

}  // namespace modelling
