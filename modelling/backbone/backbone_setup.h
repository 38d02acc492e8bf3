// The head of the backbone stage: the backbone input of "data.in", the base
// kinds and chemistry letters of every strand, the backbone library file, and
// what every residue step of the residue loop starts with (per-residue reset,
// the C1' atom of the residue on its base, residues with a standard backbone).
#pragma once

#include <cstddef>
#include <string>

#include "modelling/data_in.h"
#include "nucleotide/state.h"
#include "runtime/files.h"

namespace modelling {

// The two backbone input records: read at the first structure of the first
// pass, listed under "Backbone Input:" at every structure of passes 0 and 1.
void read_backbone_input(nucleotide::ModellingState& s, JobFiles& job);

// Per strand the base kind line (FLKIND = 1) and the chemistry line
// (FLCHEM = 2), listed as the "backbone summary".
void read_backbone_summary(nucleotide::ModellingState& s, JobFiles& job);

// The name of the backbone library file: BBLIB's three characters and "lib".
std::string library_file_name(const nucleotide::ModellingState& s);

// Reads the backbone library file (channel 3) into LIBBL7, LIBBA7, LIBTO7 and
// computes the grid counts N5, N6, N56, N7, NBLK, NPER.
void read_backbone_library(nucleotide::ModellingState& s);

// The entries of a library file whose header has been read: `blocks` blocks
// of `per_block` entries into LIBBL7, LIBBA7, LIBTO7, read in parts of
// `part_bytes` bytes on the workers. The errors are those of reading the
// lines one after the other: the first bad field, an entry beyond the
// tables, or the end of the file before the last line of the last block.
void read_library_entries(rt::InputFile& file, nucleotide::BackboneLibrary& lib, int blocks,
                          int per_block, std::size_t part_bytes = std::size_t{1} << 18);

// The default frame for the residue loop (BBFRAM, FRMTOR(4) := 180),
// NATOMSEQ := NATOM and no repeat tracts yet.
void start_strand_loop(nucleotide::ModellingState& s);

// The per-residue reset and the C1' atom of residue P (P <= LAST), at the head
// of residue step P.
void residue_setup(nucleotide::ModellingState& s, int P);

// Residue P - 1 of base kind 1 or 4 (P > FIRST): its standard solution, and
// either the end of the step (strand start, or a standard residue before), or
// the connection check against the solutions of residue P - 2. Returns true
// when the step ends here.
bool standard_residue(nucleotide::ModellingState& s, JobFiles& job, int P);

// The listing line "Base" I4 ":  B-DNA backbone" (kind 1) or ":  A-DNA
// backbone" (kind 4) of residue r.
void list_standard_backbone(nucleotide::ModellingState& s, JobFiles& job, int r);

}  // namespace modelling
