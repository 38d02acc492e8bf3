// Parameter ramps of a structure series: every one of the 18 parameters of a pair
// may follow a piecewise-linear ramp of up to ten segments over the structures.
// Segment i covers the structures E(i-1)+1 .. E(i) (E0 = 0) and reaches V(i+1) at
// its last structure; V1 is the value one step before structure 1. The segments in
// use end with the last one whose end equals NSTRUC.
#pragma once

#include "nucleotide/state.h"
#include "runtime/records.h"

namespace nucleotide {

// Reads the ramp of parameter K of pair J from `data` when PRMVAR(J, K) is 1 (a
// value line 11F7.2 and an end line 7X,10I7, not echoed) and prepares its steps;
// an unflagged parameter has its ramp cleared. K is advanced by 1.
// A flagged ramp with no end equal to NSTRUC, or a flag other than 0 and 1, is a
// read error of `data` (the input conversion error naming its channel and file).
void INPDAT(ModellingState& s, rt::RecordSource& data, int J, Table2<float>& RMPSTA,
            Table2<float>& RMPNXT, Table2<int>& RMPEND, Table2<float>& RMPSTP, Table2<int>& RMPIDX,
            int NSTRUC, int& K, Table2<int>& PRMVAR);

// VALUE := parameter IC of pair J at structure S (0.0 when the parameter is not
// flagged). IC is advanced by 1.
void GNHLPR(ModellingState& s, int S, int J, const Table2<float>& RMPSTA, const Table2<int>& RMPEND,
            const Table2<float>& RMPSTP, const Table2<int>& RMPIDX, float& VALUE, int& IC,
            const Table2<int>& PRMVAR);

}  // namespace nucleotide
