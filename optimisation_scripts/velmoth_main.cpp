// velmoth: writes the objective, constraint and driver scripts of a distance-model job.
#include "optimisation_scripts/velmoth.h"
#include "runtime/fatal.h"

int main(int argc, char** argv) {
    return rt::run_program(argc, argv,
                           "velmoth (no arguments; run it in the folder that holds \"datap.in\", "
                           "\"strand.in\" and the segment files)",
                           optimisation_scripts::run_velmoth);
}
