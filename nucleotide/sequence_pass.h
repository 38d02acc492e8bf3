// The sequence pass over a PDB input file (letters, chain lengths, base-atom
// counts of unrecognised residues) and the atom count of a residue by its letter.
#pragma once

#include <string>
#include <string_view>

#include "nucleotide/state.h"

namespace nucleotide {

// Reads the PDB file NAME (trailing blanks ignored) on channel LURPDB to its end:
// SEQLET and NSBATM of every residue, STRLEN of every chain, and NSTRND when the
// file's last chain of two or more residues has no TER after it. FLPDB plays no
// part. A missing file is the file-not-found error.
void GTSQPD(ModellingState& s, const std::string& NAME, int FLPDB);

// NTOT grows by the number of atoms residue I occupies: with FLPDB 0 or 2 the atoms
// the base builders make (hydrogens included), otherwise the heavy atoms PDB input
// yields; NSBATM(I) for the letter '-'; nothing for a letter in no row.
void ATMTOT(ModellingState& s, int I, int FLPDB, int& NTOT);

// The backbone-atom rule of PDB input, on a four-character atom name: " OP2",
// " OP1", " O2P", " O1P", " OB ", " OA "; a lone P in any column; "H3T" or "H5T"
// in characters 2-4; a "'" or "*" in character 3 or 4.
bool is_backbone_atom(std::string_view name4);

// The file name held in a name field: trailing blanks and zero bytes dropped.
std::string pdb_file_name(const std::string& name);

}  // namespace nucleotide
