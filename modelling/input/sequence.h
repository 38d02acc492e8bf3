// The sequence block of "data.in" and the residue layout it gives, then the count
// line and the pairing table.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// Reads and echoes the sequence block of every strand, numbers the residues and
// gives each its atom range; keeps the window copy when the window is on.
void read_sequence_block(nucleotide::ModellingState& s, JobFiles& job);

// Reads the count line (NBP, NSTRUC, NLIG) and builds the pairing table: generated
// for an antiparallel duplex (FLPAIR 2), else read in groups of 25 pairs, four rows
// a group for FLPAIR 1 and two rows otherwise.
void read_pairing(nucleotide::ModellingState& s, JobFiles& job);

// Adds residue i to the layout: its atom range after the one of residue i - 1 and
// its atoms' residue number.
void lay_out_residue(nucleotide::ModellingState& s, int i);

}  // namespace modelling
