// Chain ranking: every strand's per-base solutions joined into complete backbone
// chains, the NOUT best kept in ascending summed score (CHNSCR, CHNSOL, NSAVED,
// NMODEL), and the connection file "srtcnnct" that lists every solution of
// every base with its score and link.
#pragma once

#include <string>

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// "srtcnnct" + NUMSTR(ISTRUC) + ".dat", or "srtcnnct.dat" for a single structure.
std::string connection_file_name(int ISTRUC, int NSTRUC);

// The connection file of the current structure: numbered by the structure in a
// series, by the pass in a run of several PDB input files.
std::string connection_file_name(const nucleotide::ModellingState& s);

// The strand summary written to the connection file and the listing: an empty
// line, "Strand" I3 " total backbone solutions:" I5, 9X " saved solutions:" I5.
std::string strand_summary(int strand, int total, int saved);

}  // namespace modelling
