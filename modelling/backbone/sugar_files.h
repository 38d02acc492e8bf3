// The sugar solution file of residue P - 1 ("solsg..."), with the step pair
// lists that the backbone search walks, and the given solutions of residues of
// base kind 2 and 3 read from a named solution file.
#pragma once

#include <string>

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// "solsg" [NUMSTR(ISTRUC) when NSTRUC > 1] NUMSTR(r) ".dat".
std::string sugar_file_name(const nucleotide::ModellingState& s, int r);

// Writes the sugar solution file of step P (P > FIRST) and, when P <= LAST,
// rebuilds STPCNT and SGPAIR.
void write_sugar_file(nucleotide::ModellingState& s, int P);

// The "Sugar solutions:" listing line of step P, then for a residue P - 1 of
// base kind 2 or 3 its given solutions. Returns true when the step ends here
// (given residue).
bool given_solutions(nucleotide::ModellingState& s, JobFiles& job, int P);

}  // namespace modelling
