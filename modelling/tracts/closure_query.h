// The library entries that can close onto a C1' from the sugar standing in
// frame positions 4..6, for a search that tests the entries one by one through
// GTLIB7, COORD(7, 7) and BCKTST.
#pragma once

#include <vector>

#include "nucleotide/state.h"

namespace modelling {

// Fills `entries` with the entry numbers, ascending, whose library point
// (frame position 7 placed from 6, 5 and 4 with the entry's row and the torsion
// offset `offset` in degrees) may pass BCKTST's windows at the current
// tolerances against the C1' at structure atom c1 and the glycosidic point
// GLYVEC; entry NLIBT is always among them, so that a search that leaves the
// others out still ends with the frame rows and position 7 of the last entry.
// Returns false, with `entries` empty, when row 7 does not hang on 6, 5 and 4
// or the placement axes are degenerate: then every entry is to be tested.
bool closure_entries(nucleotide::ModellingState& s, int c1, float offset,
                     std::vector<int>& entries);

// The library's point index made ready for closure_entries_on.
void prepare_closure_index(nucleotide::ModellingState& s);

// closure_entries on a frame of its own (a worker's), with the C1' at xc and
// the glycosidic point g; the index must have been made ready.
bool closure_entries_on(const nucleotide::ModellingState& s, const geometry::Frame& f,
                        const float xc[3], const float g[3], float offset,
                        std::vector<int>& entries);

}  // namespace modelling
