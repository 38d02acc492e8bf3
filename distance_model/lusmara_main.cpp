// lusmara: cuts "stand.pdb" into the segment files of "strand.in".
#include "distance_model/lusmara.h"
#include "runtime/fatal.h"

int main(int argc, char** argv) {
    return rt::run_program(
        argc, argv,
        "lusmara (no arguments; run it in the folder that holds \"strand.in\" and \"stand.pdb\")",
        distance_model::run_lusmara);
}
