// The template rows of base atoms shared by the base builders and the hydrogen
// completion of read bases: one row per atom, written into the frame and the
// atom's name into the structure.
#pragma once

#include <cstddef>

#include "nucleotide/state.h"

namespace nucleotide {

// One template row: atom name, bond length, bond angle, torsion and the frame
// positions it is bonded to, makes its angle with and its torsion with.
struct BaseRow {
    const char* name;
    float bond, angle, torsion;
    int a1, a2, a3;
};

// Writes rows into frame positions first.. and their names into structure atoms
// first_atom.. (row k goes to position first + k and atom first_atom + k).
template <std::size_t N>
void write_base_rows(ModellingState& s, const BaseRow (&rows)[N], int first, int first_atom) {
    geometry::Frame& f = s.frame;
    for (std::size_t k = 0; k < N; ++k) {
        const int p = first + static_cast<int>(k);
        const BaseRow& r = rows[k];
        f.FRMBL(p) = r.bond;
        f.FRMBA(p) = r.angle;
        f.FRMTOR(p) = r.torsion;
        f.FRMAT1(p) = r.a1;
        f.FRMAT2(p) = r.a2;
        f.FRMAT3(p) = r.a3;
        s.atoms.STRNAM(first_atom + static_cast<int>(k)) = Text4(r.name);
    }
}

}  // namespace nucleotide
