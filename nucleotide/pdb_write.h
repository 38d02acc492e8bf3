// PDB output of the structure atom table and the four-character residue names of
// nucleotides.
#pragma once

#include "nucleotide/state.h"
#include "runtime/files.h"

namespace nucleotide {

// Writes atoms 1..NATOM as ATOM records to the structure file `out` (channel
// LUSTR, opened and closed by the caller), with TER records by the chain rule of
// FLGIVN (0 assembled models, 1 given structures; any other value writes
// nothing). Both rules close every ligand entry behind the strands (ATMLIG) as a
// chain of its own; ligand chains past the letter "Z" take the letters after the
// strands' letters again. No END record. A text field never written is written
// as blanks; a strand number above 26 takes the letters again from "A" on.
void WRTPDB(ModellingState& s, rt::OutputFile& out);

// Names residue P (strand FIRST..LAST) from its base's name, its chemistry and its
// place in the strand, and stores the name:
//   MODE 1: source STRRES(IA), chemistry FLCHEM/BBCHEM(P), stored in ASMRES(NATOM);
//   MODE 2: source STRRES(RESFST(P)), chemistry FLCHEM/BBCHEM(P), in ASMRES(NATOM);
//   MODE 3: source INPRES(IA), chemistry RESRNA(P), stored in STRRES(IB);
//   MODE 4: source the kept copy's residue name of atom IA (kept.KPTRES),
//           chemistry RESRNA(P), stored in STRRES(IB).
// Any other MODE stores nothing.
void NUCNAM(ModellingState& s, int IA, int IB, int P, int FIRST, int LAST, int MODE);

}  // namespace nucleotide
