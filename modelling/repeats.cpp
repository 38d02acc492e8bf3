/*
 * Supplies repeat_detection and strand_tract_list with empty bodies; calling either changes
 * neither state nor job files.
 */
#include "modelling/repeats.h"

namespace modelling {

void repeat_detection(nucleotide::ModellingState&, JobFiles&, int, int) {}

void strand_tract_list(nucleotide::ModellingState&, JobFiles&, int) {}

}  // namespace modelling
