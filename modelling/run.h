// tembril's main program: the start, the run loop over passes, the structure loop
// and the model loop, with the phases hung on it.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// Runs the job of the current directory: "data.in" must exist, "data.add" must not.
// Returns the exit status of a normal end (0); an error stop throws rt::FatalError.
int TEMBRIL(nucleotide::ModellingState& s);

// The run on files already opened (the start's steps 2 onwards).
int run_job(nucleotide::ModellingState& s, JobFiles& job);

// Reads and echoes the title block: a line whose column 76 is "*" is followed by another.
void read_title_block(JobFiles& job);
// Reads and echoes the control line (7I2).
void read_control_line(nucleotide::ModellingState& s, JobFiles& job);

}  // namespace modelling
