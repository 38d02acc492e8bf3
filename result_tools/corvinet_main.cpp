// corvinet: the models and scores of the solutions in "matlab.res".
#include "result_tools/corvinet.h"
#include "runtime/fatal.h"

int main(int argc, char** argv) {
    return rt::run_program(argc, argv,
                           "corvinet (no arguments; run it in the folder that holds \"matlab.res\" "
                           "and the segment files)",
                           result_tools::run_corvinet);
}
