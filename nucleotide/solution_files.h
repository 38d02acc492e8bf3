// Backbone solution files: one per structure K and base B, "solbb" + K + B +
// ".dat" with three-digit numbers ("solbb002017.dat"), or "solbb" + B + ".dat"
// when the run has a single structure, on channel LUSOL. In a run of several
// PDB input files (each pass a single structure) the pass number takes K's
// place, as in every other output name of the pass.
//
// Header: "Base", I4 B, ":  Backbone solutions: ", I5 count, then either
// "  connected to next sugar" or (last base of a strand) 3X, F5.2, 1X, F5.1, 1X,
// F5.1 with the current backbone bond and angle tolerances and score limit.
// Solution line (at most 61 columns): I5 number, F7.2 score, 2X, I4 torsion-pair
// index, I3 angle step, I8 backbone code, 2X, I5 link (1-36); then columns 37-48
// the candidate's auxiliary integer (I5) and second score (F7.2), or 5X and the
// repeat value (F7.2), or blanks; columns 49-56 a tag "(intcon)", "(repcon)" or
// "(repeat)"; columns 57-61 the connection number of a "(repcon)" line. The
// last-residue form has only number, score, torsion-pair index and link.
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// MODE -1 creates the file (it must not exist): connection header with NS =
// SOLCNT(B), solution lines 1..NS with the candidates' auxiliary values.
// MODE -2 creates it with the short header and last-residue lines 1..NS.
// The edits open the existing file, read it and write it back:
//   1 keeps lines 1..NS-1 and appends solution NS tagged by SUB: 1 "(intcon)",
//     2 "(repcon)" with IREP, 3 "(repcon)" (any other SUB appends nothing);
//   2 writes a new connection header with NS, keeps lines 1..NS-1 and appends
//     solution NS with VAL and "(repeat)";
//   3 tags line ISOL "(repcon)", with IREP for SUB 1 and 2; SUB 2 also takes the
//     connection numbers off every other line (any other SUB changes no line);
//   4 takes the connection number off line ISOL of lines 1..NS-1 and appends
//     solution NS as "(repcon)" with IREP;
//   5 gives line ISOL of lines 1..NS the score VAL and the link IREP.
// The header of modes 1, 3, 4 and 5 stays as it was; lines past those read are
// dropped; lines are written without trailing blanks. The file is closed on return.
// Errors: creating an existing file, editing a missing one (file errors), a file
// shorter than the lines an edit reads (end of file), K, B or ISOL out of range
// (bounds).
// The number that a structure's output names carry (solution, sugar solution,
// connection and model files): the structure index in a series, the pass
// number in a run of several PDB input files, 0 (no number) otherwise.
int output_number(const ModellingState& s);

void SOLFIL(ModellingState& s, int MODE, int SUB, int ISOL, int IREP, float VAL, int K, int B,
            int NSTRUC);

}  // namespace nucleotide
