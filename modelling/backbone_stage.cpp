#include "modelling/stages.h"

namespace modelling {

void backbone_stage(nucleotide::ModellingState& s, JobFiles& job) {
    int first = 1;
    for (int st = 1; st <= s.atoms.NSTRND; ++st) {
        const int last = first + s.atoms.STRLEN(st) - 1;
        s.run.FIRST = first;
        s.run.LAST = last;
        for (int P = first; P <= last + 1; ++P) {
            // Sugar search, sugar solution files and given solutions, backbone
            // search, repeat detection.
        }
        repeat_tract_connections(s, job, st);
        first = last + 1;
    }
    chain_ranking(s, job);
}

}  // namespace modelling
