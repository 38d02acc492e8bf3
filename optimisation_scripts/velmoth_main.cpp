// velmoth: writes the objective, constraint and driver scripts of a distance-model job.
#include "optimisation_scripts/velmoth.h"
#include "runtime/fatal.h"

int main() {
    return rt::run_program(optimisation_scripts::run_velmoth);
}
