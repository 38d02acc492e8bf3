/*
 * Leaves both the state and the model file untouched, whatever structure number is passed.
 */
#include "modelling/given_models.h"

namespace modelling {

std::string given_model_file_name(int IPDB) {
    (void)IPDB;
    return "";
}

void open_given_model_file(const nucleotide::ModellingState& s, rt::OutputFile& model_file) {
    (void)s;
    (void)model_file;
}

void given_structure_model(nucleotide::ModellingState& s) {
    (void)s;
}

}  // namespace modelling
