// tembril: builds nucleic-acid structures and models their backbones from "data.in".
#include <memory>

#include "modelling/run.h"
#include "runtime/fatal.h"

namespace {
int body() {
    auto state = std::make_unique<nucleotide::ModellingState>();
    return modelling::TEMBRIL(*state);
}
}  // namespace

int main(int argc, char** argv) {
    return rt::run_program(
        argc, argv, "tembril (no arguments; run it in the job folder that holds \"data.in\")",
        body);
}
