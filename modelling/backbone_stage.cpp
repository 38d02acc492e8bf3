#include "modelling/backbone/backbone_search.h"
#include "modelling/backbone/backbone_setup.h"
#include "modelling/backbone/repeats.h"
#include "modelling/backbone/sugar_files.h"
#include "modelling/backbone/sugar_search.h"
#include "modelling/stages.h"

namespace modelling {

namespace {

// Residue step P of the current strand: models residue P - 1 and joins it to
// residue P. Every phase after the set-up may end the step.
void residue_step(nucleotide::ModellingState& s, JobFiles& job, int strand, int P) {
    residue_setup(s, P);
    if (P == s.run.FIRST) return;
    const int kind = s.seq.BASKND(P - 1);
    if ((kind == 1 || kind == 4) && standard_residue(s, job, P)) return;
    sugar_search(s, job, P);
    write_sugar_file(s, P);
    if (compact_candidates(s, job, strand, P)) return;
    if (given_solutions(s, job, P)) return;
    if (P < s.run.LAST + 1) backbone_search(s, job, strand, P);
    repeat_detection(s, job, strand, P);
}

}  // namespace

void backbone_stage(nucleotide::ModellingState& s, JobFiles& job) {
    int first = 1;
    for (int st = 1; st <= s.atoms.NSTRND; ++st) {
        job.list("");
        job.list("\"Strand\",I2", {st});
        s.rl.STRAND = st;
        s.trk.STRTRK(st) = s.rl.NTRACT;
        const int last = first + s.atoms.STRLEN(st) - 1;
        s.run.FIRST = first;
        s.run.LAST = last;
        for (int P = first; P <= last + 1; ++P) {
            s.rl.P = P;
            residue_step(s, job, st, P);
        }
        strand_tract_list(s, job, st);
        repeat_tract_connections(s, job, st);
        // Tract numbers run on over the strands of the structure.
        s.rl.NTRACT = s.trk.STRTRK(st);
        first = last + 1;
    }
    chain_ranking(s, job);
}

}  // namespace modelling
