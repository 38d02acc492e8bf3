// pentrow: new segment files from "matlab.res" and the arm files.
#include "result_tools/pentrow.h"
#include "runtime/fatal.h"

int main(int argc, char** argv) {
    return rt::run_program(
        argc, argv,
        "pentrow (no arguments; run it in the folder that holds \"matlab.res\" and the arm files)",
        result_tools::run_pentrow);
}
