/*
 * Model naming, structure keeping and model assembly, each ignoring its arguments and leaving the
 * state, job and file as they were.
 */
#include "modelling/models.h"

namespace modelling {

std::string model_file_name(const nucleotide::ModellingState& s, int ICHAIN) {
    (void)s;
    (void)ICHAIN;
    return "";
}

void keep_structure(nucleotide::ModellingState& s) {
    (void)s;
}

void assemble_model(nucleotide::ModellingState& s, JobFiles& job, rt::OutputFile& model_file) {
    (void)s;
    (void)job;
    (void)model_file;
}

}  // namespace modelling
