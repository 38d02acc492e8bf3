#include "modelling/given_models.h"
#include "modelling/models.h"
#include "modelling/run.h"
#include "modelling/stages.h"

namespace modelling {

void model_stage(nucleotide::ModellingState& s, JobFiles& job) {
    const bool given = s.bb.FLGIVN == 1;
    // After the ranking the listing already ends with the blank line.
    if (given) job.list("1X", {});
    rt::OutputFile model_file;
    if (given) {
        s.bb.NOUT = 1;
        open_given_model_file(s, model_file);
    } else {
        // Every structure's models take the kept lists from their first position.
        for (int strand = 1; strand <= s.atoms.NSTRND; ++strand) s.trk.MODCNT(strand) = 0;
    }
    const int nout = s.bb.NOUT;
    for (s.run.ICHAIN = 1; s.run.ICHAIN <= nout; ++s.run.ICHAIN) {
        if (given) {
            given_structure_model(s);
        } else {
            // Once one strand has no chain left for this model, no later model has.
            if (s.run.ICHAIN > s.run.NMODEL) continue;
            assemble_model(s, job, model_file);
        }
        if (s.mol.NLIGND > 0) ligand_stage(s, job);
        end_model(s, model_file);
    }
    model_file.close();
}

}  // namespace modelling
