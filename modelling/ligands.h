// Ligand and spin-label attachment of a model: the ligand lines, the ligand file
// (header, attachment records, atom lines), the replacement of target-residue
// atoms by the ligand's anchor atoms, the ligand frame, the single build, and the
// mode work of each line.
#pragma once

#include <string>

#include "modelling/data_in.h"
#include "nucleotide/state.h"
#include "runtime/files.h"

namespace modelling {

// The ligand stage of one model (NLIGND > 0): every ligand line in turn, then the
// replaced atoms set to their anchor atoms for the model file.
void attach_ligands(nucleotide::ModellingState& s, JobFiles& job);

// The name of a ligand file from its 20-character field: the field without its
// trailing blanks.
std::string ligand_file_name(const std::string& field);

// Reads the header of a ligand file into NAT, MNAME, HDRNAM; returns NATT.
int read_ligand_header(nucleotide::ModellingState& s, rt::InputFile& file);

// Reads the NAT atom lines of a ligand file: names and the ligand tables, and
// frame rows 7..NAT+6 (partners shifted by 3).
void read_ligand_atoms(nucleotide::ModellingState& s, rt::InputFile& file);

// The last structure atom of residue `residue` named `name`; 0 when none is.
int residue_atom(const nucleotide::ModellingState& s, int residue, const nucleotide::Text4& name);

}  // namespace modelling
