// lusmara: cuts "stand.pdb" into the segment files of "strand.in".
#include "distance_model/lusmara.h"
#include "runtime/fatal.h"

int main() {
    return rt::run_program(distance_model::run_lusmara);
}
