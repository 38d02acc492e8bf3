// corvinet: the models and scores of the solutions in "matlab.res".
#include "result_tools/corvinet.h"
#include "runtime/fatal.h"

int main() {
    return rt::run_program(result_tools::run_corvinet);
}
