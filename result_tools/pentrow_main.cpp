// pentrow: new segment files from "matlab.res" and the arm files.
#include "result_tools/pentrow.h"
#include "runtime/fatal.h"

int main() {
    return rt::run_program(result_tools::run_pentrow);
}
