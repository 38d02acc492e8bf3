// The stages of a tembril run after the bases are in place, each owned by its
// own file: PDB input of a pass, the backbone stage of a structure (set-up,
// residue loops, repeat tracts, ranking) and the model stage (models, ligands,
// labels, model end).
#pragma once

#include <string>

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// Thrown by a phase that ends the run after writing its report line to the
// listing (the insufficient-solutions stops): the files are closed normally and
// the status is 0.
struct RunStop {};

// PDB input of one pass (FLPDB > 0): the names (first pass), then the sequence,
// residue layout and atoms of the pass's file. Sets NSTRUC := 1. (pdb_input.cpp)
void read_pdb_pass(nucleotide::ModellingState& s, JobFiles& job);

// Backbone set-up of a structure (FLBB = 1): backbone input, base kinds,
// chemistry letters, "mol.in", the library file, the default frame. (backbone_setup.cpp)
void backbone_setup(nucleotide::ModellingState& s, JobFiles& job);

// The searches of a structure (FLGIVN = 0): per strand the residue loop with
// sugar search, sugar files and given solutions, backbone search and repeat
// detection, the strand's tract list and repeat-tract connections; then the
// chain ranking over all strands. (backbone_stage.cpp)
void backbone_stage(nucleotide::ModellingState& s, JobFiles& job);

// Repeat-tract connections and tract joins of strand `strand` after its residue
// loop. (tract_joins.cpp)
void repeat_tract_connections(nucleotide::ModellingState& s, JobFiles& job, int strand);

// Chain ranking over all strands and the connection file. When a strand keeps
// no chain the structure gets no model, and the console says so for the
// first such strand. (ranking.cpp)
void chain_ranking(nucleotide::ModellingState& s, JobFiles& job);

// The console line of a structure that ends without a model: " no model for
// structure" I12 " strand" I12 and the reason after a colon. (ranking.cpp)
void say_no_model(const nucleotide::ModellingState& s, int strand, const std::string& why);

// The model stage of a structure (FLBB = 1): the blank line, the model files,
// the model loop (assembly or the given-structure model), per model the ligand
// stage and the model end; closes the last model file. (model_stage.cpp)
void model_stage(nucleotide::ModellingState& s, JobFiles& job);

// Ligand and spin-label attachment and the label distance statistics of one
// model (NLIGND > 0). (ligand_stage.cpp)
void ligand_stage(nucleotide::ModellingState& s, JobFiles& job);

}  // namespace modelling
