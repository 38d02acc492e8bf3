// Repeat detection and repeat tracts. A repeat is a solution of base b whose
// conformer code equals that of the solution of b - 1 it links to; a run of
// bases joined by repeats is a repeat tract. Tract tables (s.trk): TRKFST,
// TRKLST, TRKLEN, TRKOPN, TRKSOL(b, t), STRTRK(strand), NTRACT, TRKCON, TRKNCN,
// TRKMIN; the repeat list of a step: NREP, REPLST, REPUSD.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// The repeat phase at the end of step P of strand `strand`, for a step whose
// residue P - 1 was searched (not standard, not given); does nothing unless
// P > FIRST + 1. Interior steps (P <= LAST): prunes the candidates of P - 1
// around the repeats that the backbone search listed, continues or closes the
// open tracts, opens new tracts and walks each new one backwards (adding
// solutions to the bases before, recorded in their solution files). The last
// step (P = LAST + 1): finds the last base's repeats, continues or closes the
// open tracts, keeps one last-base solution per linked solution of LAST - 1 and
// writes the last base's solution file and report.
void repeat_detection(nucleotide::ModellingState& s, JobFiles& job, int strand, int P);

// After the residue loop of strand `strand`: tract lengths, the "Repeat Tracts:"
// list of the tracts at least MINTRL long, TRKMIN (the listed tract of least
// first base, 0 when none), RCNCNT cleared, SOLCNT of given bases of kind 3
// restored from TOTSOL, TRKNCN and TRKCON of the strand's tracts cleared.
void strand_tract_list(nucleotide::ModellingState& s, JobFiles& job, int strand);

}  // namespace modelling
