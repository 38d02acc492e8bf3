// The model of a given structure: its bases with the sugar and backbone atoms read
// from the PDB input file, with model residue names, and (input read with
// hydrogen completion, FLPDB = 1) seven sugar hydrogens per residue.
#pragma once

#include <string>

#include "nucleotide/state.h"
#include "runtime/files.h"

namespace modelling {

// "data001.pdb" for a structure built from the description (IPDB = 0), else
// "data" + NUMSTR(IPDB) + "lig.pdb".
std::string given_model_file_name(int IPDB);

// Opens the model file of the given structure on channel 2: "data001.pdb" is
// replaced when it exists, the "lig" file must be new.
void open_given_model_file(const nucleotide::ModellingState& s, rt::OutputFile& model_file);

// Builds the single model of the given structure in the structure atom table
// (NATOM atoms), keeping the structure's own atoms apart first.
void given_structure_model(nucleotide::ModellingState& s);

}  // namespace modelling
