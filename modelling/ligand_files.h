// The ligand file, read by the molecule placement of the input and by the
// ligand stage alike: its name field, header, frame names and atom lines, and the
// lookup of a named atom of a target residue.
#pragma once

#include <string>

#include "nucleotide/state.h"
#include "runtime/files.h"

namespace modelling {

// The name of a ligand file from its 20-character field: the field without its
// trailing blanks.
std::string ligand_file_name(const std::string& field);

// Reads the header of a ligand file into NAT, MNAME, HDRNAM; returns NATT. A
// count of atom lines below 1 or beyond the ligand tables is refused with the
// input conversion error naming the file.
int read_ligand_header(nucleotide::ModellingState& s, rt::InputFile& file);

// Reads the NAT atom lines of a ligand file: names and the ligand tables, and
// frame rows 7..NAT+6 (partners shifted by 3). A file whose rows would place an
// atom on partners that fix no direction or no plane (coinciding partners, or
// three on one line for an atom off that line) is refused with the input
// conversion error naming it, and so is a file whose atom lines do not each
// take a slot of their own within the block of NAT atoms (slot 0 is the line's
// own number). Frame positions 1..6 are left as they are.
void read_ligand_atoms(nucleotide::ModellingState& s, rt::InputFile& file);

// The three frame atoms that the header names must be three different atoms of
// the target residue: a name given twice is refused with the input conversion
// error naming the file.
void check_frame_names(const nucleotide::ModellingState& s, rt::InputFile& file);

// The ligand entry number (MOLLIG) of the next molecule the ligand stage
// stores behind the NLIGAT added molecules: one above the entry of the last of
// them, 1 when there is none. Every single build, fitted orientation and kept
// conformer takes its own, so the model writer closes each as a chain of its own.
int next_ligand_entry(const nucleotide::ModellingState& s);

// The last structure atom of residue `residue` named `name`; 0 when none is.
int residue_atom(const nucleotide::ModellingState& s, int residue, const nucleotide::Text4& name);

}  // namespace modelling
