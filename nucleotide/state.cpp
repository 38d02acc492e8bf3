#include "nucleotide/state.h"
