// The sequence pass over a PDB input file (letters, chain lengths, base-atom
// counts of unrecognised residues) and the atom count of a residue by its letter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nucleotide/state.h"

namespace nucleotide {

// Reads the PDB file NAME (trailing blanks ignored) on channel LURPDB to its end:
// SEQLET and NSBATM of every residue, STRLEN of every chain, PDBCHN (the file's
// chain count), and NSTRND when the file's last chain of two or more residues
// has no TER after it. A chain ends at a TER record or where the chain
// identifier (column 22) of a residue differs from the residue before. The
// records that pdb_line_plan passes over are passed over, and a TER that closes
// no residue closes no chain; NSBATM counts the base atoms the atom pass keeps
// (BaseAtomFilter, with FLPDB). A missing file is the file-not-found error.
void GTSQPD(ModellingState& s, const std::string& NAME, int FLPDB);

// NTOT grows by the number of atoms residue I occupies: with FLPDB 0 or 2 the atoms
// the base builders make (hydrogens included), otherwise the heavy atoms PDB input
// yields; NSBATM(I) for the letter '-'; nothing for a letter in no row.
void ATMTOT(ModellingState& s, int I, int FLPDB, int& NTOT);

// The backbone-atom rule of PDB input, on a four-character atom name: " OP2",
// " OP1", " O2P", " O1P", " OB ", " OA ", " OP3", "HOP2", "HOP3"; a lone P in any
// column; "H3T" or "H5T" in characters 2-4; a "'" or "*" in character 3 or 4.
bool is_backbone_atom(std::string_view name4);

// Water residues (three-character residue names "HOH", "WAT", "DOD", "H2O"),
// which both PDB passes pass over.
bool is_water(const std::string& name3);

// How the two PDB passes take one line of an input file.
enum class PdbLine : unsigned char {
    kActedOn,          // a record the passes act on as its record name says
    kPassedOver,       // an atom record of a water or of a residue that is no nucleotide
    kBeyondFirstModel  // a line after the first ENDMDL record: not read at all
};

// The plan of a PDB input file, one entry per line: the atom records of waters
// and of residues that are no nucleotides (ions, ligands: no record of the
// residue holds a backbone atom and its residue name gives no base) are passed
// over by both passes, wherever they stand; of an ensemble only the first model
// is read (every line after the first ENDMDL is beyond it). Residues are split
// as the sequence pass splits them. Reads the file NAME (trailing blanks ignored) on channel
// LURPDB; a missing file is the file-not-found error.
std::vector<PdbLine> pdb_line_plan(const std::string& NAME);

// Which base-atom records of one residue the PDB passes keep: none with a blank
// name, no hydrogen when FLPDB 4 drops them, and of an atom given at alternate
// locations (column 17) only its first record.
class BaseAtomFilter {
  public:
    void new_residue();
    bool keeps(const std::string& atom4, char altloc, int FLPDB);

  private:
    std::vector<std::string> seen_;
};

// The file name held in a name field: trailing blanks and zero bytes dropped.
std::string pdb_file_name(const std::string& name);

}  // namespace nucleotide
