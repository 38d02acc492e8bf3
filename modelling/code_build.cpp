#include "modelling/code_build.h"

#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/templates.h"

namespace modelling {

int build_on_code(nucleotide::ModellingState& s, int slot, int a, int e,
                  const nucleotide::BaseCells* cells) {
    auto& f = s.frame;
    auto& bb = s.bb;
    nucleotide::BLANG7(s);
    s.sol.CURV2(slot) = a;
    s.sol.CURBB(slot) = e;
    nucleotide::GT712T(s, 0, slot);
    f.COORD(7, 12);
    nucleotide::BBIDNA(s);
    nucleotide::ADDHYD(s);
    f.COORD(13, 21);
    nucleotide::COOMOV(s, 4, 21, 1, 18, 1);
    int flag = 0;
    if (cells)
        nucleotide::CLBASE(s, *cells, 24, 39, 30, 31, 32, 33, flag, bb.CLD);
    else
        nucleotide::CLBASE(s, 24, 39, 30, 31, 32, 33, flag, bb.CLD);
    if (flag != 1) nucleotide::CLBBIN(s, flag, bb.CLD);
    return flag;
}

}  // namespace modelling
