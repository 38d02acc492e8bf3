// Conformer search of a flexible ligand (mode -1): its block of "data.in", the
// exhaustive scan over up to ten conformer variables with the internal, molecule
// and model clash tests, target contacts and contact energy; and the table of
// distances between the kept positions of different ligand lines.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// Reads and echoes the conformer block of ligand line l and scans its
// conformations; accepted ones go to the added molecule table.
void search_conformers(nucleotide::ModellingState& s, JobFiles& job, int l);

// Reads the conformer block of a mode -1 line of a model that is not built,
// for its place in "data.in" only: nothing is listed or kept. Returns false when
// "data.in" ends before the block does.
bool pass_over_conformer_block(JobFiles& job);

// After each ligand line: the distances between the kept positions of every two
// ligand lines that have some, and their average.
void kept_position_summary(nucleotide::ModellingState& s, JobFiles& job);

}  // namespace modelling
