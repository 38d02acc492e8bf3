// The atom pass over a PDB input file: base atoms become the structure's own
// atoms with normalised residue and atom names, sugar and backbone atoms go to
// the input backbone atoms, and (FLPDB 1) the missing hydrogens of every
// recognised base are placed and inserted behind the base's atoms.
#pragma once

#include <string>

#include "nucleotide/state.h"

namespace nucleotide {

// Reads the PDB file NAME (trailing blanks ignored) on channel LURPDB: once to
// pass over the lines before the first atom record, then again for the atoms.
// FLPDB: 1 completes base hydrogens, 4 drops the file's base hydrogens, 2 and 3
// keep the base atoms as they are. Needs the residue layout RESFST, RESLST, NRES
// of the file (FLPDB 1 moves the ranges of the residues behind each completed
// base). Writes STRNAM, STRXYZ, STRRES of the base atoms 1..NBASAT, the input
// backbone atoms and RESRNA. A missing file is the file-not-found error; a file
// without atom records is the end-of-file error; a record after the first atom
// record whose number fields do not read is the input conversion error.
void GETPDB(ModellingState& s, int FLPDB, int& NBASAT, const std::string& NAME);

// The residue name a base atom takes from the file's three-character residue
// name: "ADE ", "GUA ", ... or "NSB " for a name in no row.
Text4 base_residue_name(const std::string& name3);

}  // namespace nucleotide
