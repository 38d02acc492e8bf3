// Frame templates of the sugars and backbones: fixed rows of atom name, segment
// id, bond length, bond angle, optional torsion and three reference positions,
// copied into fixed frame positions before COORD places the atoms.
//
// Frame layout of an interior nucleotide: anchors 1-3 (three base atoms), then
//   4 " C1'"  5 " C2'"  6 " C3'"  7 " O3'"            segment "SG1 "
//   8 " P  "  9 " O5'" 10 " C5'" 11 " C4'" 12 " O1'"  segment "SG2 " (next nucleotide)
// and the extras from 13 on (hydrogens, phosphate oxygens, O2', methyl group).
// A bond angle or torsion of 9999.9 marks a value a setter writes before placing.
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// The placeholder of a value the caller sets before placing.
inline constexpr float kUnsetValue = 9999.9f;

// Positions 1-12: anchors, the sugar, O3' and the next nucleotide's P to O1'.
// No torsions.
void BBFRAM(ModellingState& s);
// Positions 13-21: DNA hydrogens and phosphate oxygens. No torsions.
void BBIDNA(ModellingState& s);
// Positions 13-22: RNA (O2' at 15, "2HO'" at 22); torsions 13-21 loaded as 0.0.
void BBIRNA(ModellingState& s);
// Positions 13-25: 2'-O-methyl (O2' at 15, methyl group 22-25); torsions 13-21 as 0.0.
void BBIMEO(ModellingState& s);
// Positions 22-29: the 5'-terminal O1', C4', C5', O5' with their hydrogens and " H5T".
void BB5END(ModellingState& s);
// BB5END on a frame of its own (a search's worker frame).
void five_prime_rows(geometry::Frame& f);
// The same eight 5'-terminal rows at positions first..first+7. References into the
// block (22-29 of BB5END) move with it; references to the sugar (2-6) stay. Model
// assembly puts them after the last row of an RNA or 2'-O-methyl template
// (first = 23 or 26) so that the first residue keeps its "2HO'" or methyl group.
void load_5end_rows(ModellingState& s, int first);
// The first 5'-terminal row after the interior template of residue K's chemistry:
// 22 after DNA, 23 after RNA, 26 after 2'-O-methyl (the BBTYPE mode 1 count + 1);
// 22 for any other letter.
int five_prime_first_row(ModellingState& s, int K);
// 3'-end templates from position 7: DNA 7-12, RNA 7-13, 2'-O-methyl 7-16.
void BB3DNA(ModellingState& s);
void BB3RNA(ModellingState& s);
void BB3MEO(ModellingState& s);
// Sugar hydrogens of a read nucleotide, positions 9-15 on the read atoms 1-8
// (O5', C5', C4', ring O, C1', C2', C3', O2'). No torsions, no segment ids.
void BBPROD(ModellingState& s);
void BBPROR(ModellingState& s);
// Counts by the chemistry letter BBCHEM(K): MODE 1 the last interior position
// (21, 22, 25 for 'D', 'R', 'M'), MODE 2 the last 3'-end position (12, 13, 16),
// MODE 3 the 3'-end positions beyond DNA (0, 1, 4). Other letters or modes leave
// N unchanged.
void BBTYPE(ModellingState& s, int K, int& N, int MODE);

}  // namespace nucleotide
