// The backbone search of a residue step and the step at which the candidates of
// a residue become its solutions.
//
// Step P of a strand's residue loop models residue P - 1 and joins it to P. The
// backbone search combines every sugar of P - 1 (the sugar list and maps of the
// step) with every backbone library entry, builds the nucleotide from the frame
// template and keeps it as a scored candidate when it closes onto the C1' of P,
// clashes with nothing and links without a clash to a solution of P - 2. The
// candidates of P - 1 stay in the candidate list until step P + 1 has shown which
// of them carry a sugar of P; `compact_candidates` then turns those into the
// solutions of P - 1 and writes its solution file.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/clashes.h"
#include "nucleotide/state.h"

namespace modelling {

// Turning the candidates of residue q = P - 2 into its solutions, at step P,
// after the sugar solution file of the step. Does nothing unless P > FIRST + 1
// and STDBB(P - 2) != 1. Keeps the candidates with CNDUSE > 0 (or every one of a
// given residue), marks and keeps the solutions of open repeat tracts, renumbers
// the links to them (sugar list, last-base solutions, TRKSOL), writes the
// solution file and the "connected to next sugar" line of a searched residue.
// Returns true when residue P - 1 takes a standard backbone: its B-DNA or A-DNA
// line has been written and the step ends.
bool compact_candidates(nucleotide::ModellingState& s, JobFiles& job, int strand, int P);

// The backbone search of residue r = P - 1 for FIRST < P < LAST + 1, when r is
// neither standard nor given (the caller has ended the step before otherwise;
// the routine returns at once for such a step). Fills the candidate list
// (NBBSOL, CURSUG, CURV2, CURBB, CNDSCR, CNDLNK, CNDAUX, CNDSC2) and the repeat
// list (NREP, REPLST), relaxing the backbone tolerances and the clash distance
// while fewer than MINBB candidates survive. On success SOLCNT(r) := NBBSOL and
// RLXSG := 1, or 0 when repeats were found. When the relaxation gives up, the
// "Insufficient backbone solutions" line is written and RunStop is thrown.
void backbone_search(nucleotide::ModellingState& s, JobFiles& job, int strand, int P);

}  // namespace modelling
