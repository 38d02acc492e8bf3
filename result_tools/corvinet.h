// corvinet: builds one model per solution of the result file "matlab.res" by
// placing the moving segments rigidly on their solved guide points, writes the
// models as frame files and scores them in "rms.out".
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "distance_model/records.h"
#include "geometry/kernel.h"
#include "result_tools/result_file.h"
#include "runtime/files.h"
#include "runtime/table.h"

namespace result_tools {

struct Vec3 {
    float x, y, z;
};

// One distance limit of "datap.in" with the current positions of its ends.
struct DistanceLimit {
    rt::Text<5> name1, name2;
    int res1, res2;
    int lo, hi;  // whole angstrom
    Vec3 E1, E2;
};

inline constexpr int kMaxMovingPoints = 100;
inline constexpr int kMaxSolutions = 1000;
inline constexpr int kMaxSolvedIndex = 1000;  // point indices of solved positions
inline constexpr int kMaxPointIndex = 10000;  // point indices of the segment-of-a-point table
inline constexpr int kMaxLimits = 50;
inline constexpr int kMinRowColumns = 1000;  // a copied solution row is padded to this width
inline constexpr float kClashDistance = 1.001f;

struct CorvinetState {
    CorvinetState();

    geometry::Frame frame;  // positions 1-3: Q1, Q2, Q3; position 4: the atom placed

    // The result file and its information line.
    FileLines result;
    int S = 0, Q = 0;  // line numbers of the "SOLUTIONS" and "SEQUENCES" lines
    int NSEG = 0, NMOVE = 0;
    int limit_flag = 0;

    // The lines of "mm.txt" and "mm1.txt", made and read back in memory before
    // any output file is written.
    std::vector<std::string> mm_text, mm1_text;

    // Point lines as read back from "mm.txt".
    rt::Table<int> moving;  // point indices of the moving points, 1..nmoving
    int nmoving = 0;
    rt::Table<int> segment_of;  // segment number of a point index
    rt::Table<int> END;         // point lines read up to the last line of segment g

    // Solved positions (point index, segment, solution).
    rt::Table3<Vec3> solved;
    int nsolution = 0;

    // Segment files, and per atom of a moving segment its distance from P3, angle at
    // P3 from P2 and torsion against P1 (the same for every solution).
    std::vector<distance_model::AtomTable> seg;
    rt::Table2<Vec3> internal;  // (atom, segment)
    rt::Table2<Vec3> placed;    // (atom, segment): coordinates for the solution in hand
    rt::Table2<int> guide;      // (k, g): point index I_k of the guide points of segment g

    // Scoring.
    rt::Table<DistanceLimit> limit;
    int nlimit = 0;
    int clashes = 0;
    int violated = 0;

    // Atom table of segment g (1..20; bounds error outside).
    distance_model::AtomTable& segment(int g);
    const distance_model::AtomTable& segment(int g) const;
};

// ---- phases of the run, in order ----------------------------------------------------
// Reads the result file whole: makes the lines of "mm.txt" from its point lines
// and those of "mm1.txt" from its solution rows, and reads the information line.
void read_result_file(CorvinetState& st, rt::InputFile& res);
// Reads the distance limits of "datap.in" (all lines after the last "LIMITS" line).
void read_limits(CorvinetState& st, rt::RecordSource& datap);
void read_limits_file(CorvinetState& st);
// Reads the lines of "mm.txt" back: moving point list, segment of each point,
// segment ends (an error names the result file, whose values they copy).
void read_points_back(CorvinetState& st);
// Reads the lines of "mm1.txt" back into the solved positions.
void read_rows_back(CorvinetState& st);
// Reads the segment files 1..NSEG.
void read_segments(CorvinetState& st);
// Finds the guide points of every moving segment and measures its atoms against them;
// a segment without three solved guide points in its own file is the bounds error.
void prepare_placement(CorvinetState& st);
// Ends the run with the open error when an output file exists already: "rms.out",
// "mm.txt", "mm1.txt" or the frame file of a solution.
void check_outputs_absent(const CorvinetState& st);
// Writes "mm.txt" and "mm1.txt".
void write_copies(const CorvinetState& st);
// Builds, writes and scores the model of solution s.
void build_model(CorvinetState& st, int s, rt::OutputFile& rms);

// ---- scoring --------------------------------------------------------------------------
// Clash count of atom j of segment g placed at a, against segments 1..g-1.
int clash_scan(const CorvinetState& st, int g, int j, const Vec3& a);
// Number of violated distance limits of the model in hand.
int limit_check(CorvinetState& st);
// Layout ('ref',I6,F8.3,I8,I8).
std::string score_line(int solution, int clashes, int violated);

int CORVINET(CorvinetState& st);
int run_corvinet();

}  // namespace result_tools
