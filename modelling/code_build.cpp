/*
 * Builds nucleotide atoms in frame rows, placing each group with COORD before the next is set up
 * on it, and reports clashes through a flag.
 */
#include "modelling/code_build.h"

#include "modelling/points.h"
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
    // The nucleotide's test against itself runs only when the structure test found no clash.
    if (flag != 1) nucleotide::CLBBIN(s, flag, bb.CLD);
    return flag;
}

void place_five_prime_rows(nucleotide::ModellingState& s, int last_row) {
    geometry::Frame& f = s.frame;
    nucleotide::BB5END(s);
    nucleotide::T22T23(s);
    f.COORD(22, 23);
    // Measured on rows 22 and 23, so they need coordinates before this line.
    const float tau = frame_torsion(f, 6, 23, 22, 4);
    nucleotide::T24T26(s, tau);
    f.COORD(last_row == 28 ? 22 : 24, last_row);
}

void five_prime_atoms_against_next(nucleotide::ModellingState& s, int& flag) {
    auto& bb = s.bb;
    // Copies from the top down, row 39 to 47 first and 22 to 30 last: source and target share rows
    // 30..39, which an upward copy would overwrite before reading.
    nucleotide::COOMOV(s, 39, 22, -1, 8, 1);
    place_five_prime_rows(s, 29);
    nucleotide::CLBBBB(s, 30, 47, 22, 28, 0, 0, 0, 0, flag, bb.CLD);
    if (bb.FLMOL == 1) nucleotide::CLMOLS(s, 30, 47, flag, bb.CLD);
}

}  // namespace modelling
