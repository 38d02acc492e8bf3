// Model assembly: every kept backbone chain of a structure becomes a full atomic
// model (bases, sugars, phosphates, 5' and 3' ends, hydrogens; DNA, RNA or
// 2'-O-methyl) with model residue names, listed with its torsion table and
// written to its own model file.
#pragma once

#include <string>

#include "modelling/data_in.h"
#include "nucleotide/state.h"
#include "runtime/files.h"

namespace modelling {

// Name of the model file of model ICHAIN: "data" + NUMSTR(ICHAIN) + ".pdb" for a
// single structure, "data" + NUMSTR(ISTRUC) + NUMSTR(ICHAIN) + ".pdb" in a
// series. A PDB input run of several files puts the file's number IPDB in the
// place of the structure number, so that the files' models do not collide.
std::string model_file_name(const nucleotide::ModellingState& s, int ICHAIN);

// Keeps the structure's own atoms 1..NATOMSEQ (coordinates, atom names, residue
// names and residue numbers) apart from the model, for the model end to restore.
void keep_structure(nucleotide::ModellingState& s);

// Assembles model ICHAIN (s.run.ICHAIN) from the kept chains of every strand:
// lists the "Structure" line and per strand its torsion table and leaves the
// model in the structure atom table (NATOM atoms). The caller has checked that
// every strand has a chain for this model, and opens the model's file.
void assemble_model(nucleotide::ModellingState& s, JobFiles& job);

}  // namespace modelling
