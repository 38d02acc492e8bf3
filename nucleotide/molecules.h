// The molecule file "mol.in" and the ligand conformer variables.
//
// "mol.in" (channel 7, must exist) holds PDB-style lines; only those whose
// columns 1-4 read "ATOM" or "HETA" are used: atom name in columns 13-16 and
// x, y, z in columns 31-38, 39-46 and 47-54 (3F8.3). Any other line is skipped
// unread, so header and remark lines may stand anywhere.
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// NMOL := NLIGAT, then every atom line of "mol.in" is appended to the added
// molecule table (MOLNAM, MOLXYZ; NMOL += 1). NLIGAT, MOLRES, MOLRNO and MOLLIG
// stay as they are. With `required` false a "mol.in" that does not exist reads
// as a file without atom lines (for callers whose molecule file nobody asked for).
void GETMOL(ModellingState& s, bool required = true);

// With MODE 1 sets conformer variable V to IVAL at frame position CNFATM(V) + 3:
// kind 0 the torsion (degrees), 1 the bond angle (degrees, kept off 0 and 180 by
// at least 0.1), 2 the bond length (IVAL tenths of an angstrom); then each
// dependent torsion takes its offset plus the torsion at that position. Every
// MODE then advances V unless it is 10.
void GETVAR(ModellingState& s, int MODE, int IVAL, int& V);

}  // namespace nucleotide
