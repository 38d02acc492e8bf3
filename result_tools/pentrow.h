// pentrow: rebuilds the segment files for a further pass from the point lines and
// the RANGES section of "matlab.res" and one arm file per segment.
#pragma once
#include <string>
#include <vector>

#include "distance_model/records.h"
#include "result_tools/result_file.h"
#include "runtime/table.h"

namespace result_tools {

inline constexpr int kMaxArmResidue = 10000;

struct PentrowState {
    PentrowState();

    FileLines result;
    int S = 0, R = 0;  // line numbers of the "SOLUTIONS" and "RANGES" lines
    rt::Table<PointLine> point;
    int npoint = 0;
    distance_model::RangeTable ranges;
    rt::Table2<int> resmap;  // (local residue 1..10000, segment): global residue number, or 0
    distance_model::AtomTable arm;
};

// Reads the point lines and the RANGES section of the result file.
void read_result_for_rebuild(PentrowState& st, rt::InputFile& res);
// Fills the residue map of every segment from its range line.
void build_residue_map(PentrowState& st);
// Global residue number of local residue k of segment i (k from 0 to 10000).
int global_residue(const PentrowState& st, int i, int k);
// The lines of segment file i, from the point lines and arm file i.
std::vector<std::string> rebuild_segment(PentrowState& st, int i);

int PENTROW(PentrowState& st);
int run_pentrow();

}  // namespace result_tools
