#include "modelling/ligands/ligands.h"
#include "modelling/models/given_models.h"
#include "modelling/models/model_end.h"
#include "modelling/models/models.h"
#include "modelling/stages.h"

namespace modelling {

namespace {

// Opens the file of model ICHAIN on `model_file`, closing the previous model's.
// It is opened once the model's ligand stage has found every file it reads, so
// that a missing input leaves no empty model file behind.
void open_model_file(nucleotide::ModellingState& s, rt::OutputFile& model_file) {
    model_file.close();
    if (s.bb.FLGIVN == 1)
        open_given_model_file(s, model_file);
    else
        model_file.open(nucleotide::LUSTR, model_file_name(s, s.run.ICHAIN));
}

}  // namespace

void model_stage(nucleotide::ModellingState& s, JobFiles& job) {
    const bool given = s.bb.FLGIVN == 1;
    // After the ranking the listing already ends with the blank line.
    if (given) job.list("1X", {});
    rt::OutputFile model_file;
    if (given) {
        s.bb.NOUT = 1;
    } else {
        // Every structure's models take the kept lists from their first position.
        for (int strand = 1; strand <= s.atoms.NSTRND; ++strand) s.trk.MODCNT(strand) = 0;
    }
    const int nout = s.bb.NOUT;
    for (s.run.ICHAIN = 1; s.run.ICHAIN <= nout; ++s.run.ICHAIN) {
        if (given) {
            given_structure_model(s);
        } else {
            // Once one strand has no chain left for this model, no later model
            // has. "data.in" still holds a ligand block for each of the NOUT
            // models asked for.
            if (s.run.ICHAIN > s.run.NMODEL) {
                if (s.mol.NLIGND > 0) pass_over_ligand_block(s, job);
                continue;
            }
            assemble_model(s, job);
        }
        if (s.mol.NLIGND > 0) ligand_stage(s, job);
        open_model_file(s, model_file);
        end_model(s, model_file);
    }
    model_file.close();
}

}  // namespace modelling
