// lusmara: cuts the standard duplex "stand.pdb" into one segment file per range
// line of "strand.in".
#pragma once
#include "distance_model/records.h"

namespace distance_model {

// The tables of one lusmara run.
struct LusmaraState {
    RangeTable ranges;  // the range lines of "strand.in"
    AtomTable templ;    // the atom lines of "stand.pdb"
};

// Writes the segment file of range line i from the template (created new).
void write_cut_segment(const LusmaraState& st, int i);

// The whole run in the working directory; returns the exit status (0).
int LUSMARA(LusmaraState& st);
int run_lusmara();

}  // namespace distance_model
