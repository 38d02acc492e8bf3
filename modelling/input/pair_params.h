// The parameter blocks of "data.in": per base pair the step and base values of a
// single structure, or the variation flags, axis-change table and ramps of a
// structure series.
#pragma once

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// Reads the parameter block of every pair J = 1..NBP.
void read_pair_parameters(nucleotide::ModellingState& s, JobFiles& job);

// Reads the axis-change table of pair J of a series, assigns the axis mode of
// every structure it covers and the axes it opens (rows J - 1), and writes the
// pair's summary line.
void read_axis_change_table(nucleotide::ModellingState& s, JobFiles& job, int J);

// Parameter k (1..18) of pair J: P1..P6 step, P7..P12 first base, P13..P18 second base.
float& pair_parameter(nucleotide::ModellingState& s, int J, int k);

}  // namespace modelling
