// velmoth: turns a distance model cut into rigid segments into a constrained
// minimisation. It reads "datap.in" (segment count, mode flags, distance
// restraints, distance limits, sequence lines) and the segment files, numbers
// the optimisation points, and writes the objective script "objfun.m", the
// constraint script "constraint.m" and the driver script "run1.m".
//
// The three coordinates of point number P are the variables x(3P-2), x(3P-1)
// and x(3P) of every script. Segment 1 is fixed; the label points of the other
// segments that restraints name and, with the limits flag, the limit atoms of
// those segments are the optimisation points.
//
// Every script is built in memory and checked before the first one is created:
// a number that does not fit its field in the MATLAB code, a script without an
// objective term or a constraint, or a driver without its start line ends the
// run with the bounds error and leaves the folder as it was.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "distance_model/records.h"
#include "runtime/table.h"

namespace optimisation_scripts {

// ---- capacities -------------------------------------------------------------
inline constexpr int kMaxRestraints = 500;       // given and generated together
inline constexpr int kMaxLimits = 100;           // distance limits
inline constexpr int kMaxSequenceLines = 100;    // sequence lines of "datap.in"
inline constexpr int kSequenceWidth = 100;       // characters kept per sequence line
inline constexpr int kMaxPointIndex = 100;       // point indices of restraint ends
inline constexpr int kMaxLimitResidue = 1000;    // residue numbers of limit ends
inline constexpr int kNumberedCapacity = 10000;  // point-number tables
inline constexpr int kMaxRangeLines = 1000;      // range lines copied from "strand.in"
// Entries of one segment's label list before repeats are removed (two per restraint).
inline constexpr int kLabelListCapacity = 2 * kMaxRestraints;
inline constexpr int kLimitListCapacity = 2 * kMaxLimits;

// ---- tables -------------------------------------------------------------------
// A distance restraint between the label points A and B: target D and tolerance T
// (angstrom; D = 0 means measure it in the segment files, T = 0 means 0.01), with
// the segment of each end (0 while not found).
struct Restraint {
    int A, B;
    float D, T;
    int segA, segB;
};

// A distance limit between atom NAME1 of residue RES1 and atom NAME2 of residue
// RES2, from LO to HI whole angstrom, with the segment of each end.
struct DistanceLimit {
    rt::Text4 NAME1;
    int RES1;
    rt::Text4 NAME2;
    int RES2;
    int LO, HI;
    int seg1, seg2;
};

// The coordinates of a label point as the restraint section reads them, with its
// segment (0: never read).
struct LabelPosition {
    float x, y, z;
    int seg;
};

struct VelmothState {
    // Header line of "datap.in".
    int nseg = 0;
    int label_flag = 0;
    int pair_flag = 0;
    int limits_flag = 0;

    rt::Table<Restraint> restraints{kMaxRestraints};
    int given_restraints = 0;  // those of "datap.in"
    int restraint_count = 0;   // with the generated pair restraints

    rt::Table<DistanceLimit> limits{kMaxLimits};
    int limit_count = 0;

    rt::Table<rt::Text<kSequenceWidth>> sequence{kMaxSequenceLines};
    int sequence_count = 0;

    // Every line of every segment file, loaded once when first needed.
    std::array<distance_model::AtomTable, distance_model::kMaxSegments> segment_atoms;
    bool segments_loaded = false;

    // Per segment: its label list (point indices) and limit-atom list (residue numbers).
    rt::Table2<int> label_list{kLabelListCapacity, distance_model::kMaxSegments};
    rt::Table<int> label_count{distance_model::kMaxSegments};
    rt::Table2<int> limit_list{kLimitListCapacity, distance_model::kMaxSegments};
    rt::Table<int> limit_atom_count{distance_model::kMaxSegments};

    // Point numbers by point index (label points) and by residue number (limit atoms).
    rt::Table<int> label_point_number{kNumberedCapacity};
    rt::Table<int> limit_point_number{kNumberedCapacity};
    // Atom name of each limit atom: the NAME of the last limit line naming its residue.
    rt::Table<rt::Text4> limit_atom_name{kNumberedCapacity};
    int moving_labels = 0;       // number of moving label points
    int moving_limit_atoms = 0;  // number of moving limit atoms

    // Label point coordinates read by the restraint section, by point index.
    rt::Table<LabelPosition> label_position{kNumberedCapacity};

    const distance_model::AtomTable& segment(int s) const;
    distance_model::AtomTable& segment(int s);
};

// ---- phase 1: restraint input and point numbering ---------------------------------
// Reads "datap.in" and the segment files, builds the lists, numbers the points and
// appends the generated pair restraints.
void read_restraint_input(VelmothState& st);
// Reads the segment files 1..nseg into the segment tables (once).
void load_segments(VelmothState& st);
// The last segment whose file holds a line with residue number `first` sets
// seg_first; otherwise a line with `second` sets seg_second.
void find_segments(const VelmothState& st, int first, int second, int& seg_first, int& seg_second);

// ---- text forms of the scripts -------------------------------------------------------
// An integer or a real that must fit its field: otherwise the bounds error.
std::string fit_I(long long value, int w);
std::string fit_F(double value, int w, int d);

// One objective term or constraint pair: between two optimisation points (moving-pair
// form) or between a fixed position and point b (fixed-end form).
struct Term {
    bool fixed_end = false;
    int a = 0;                     // point number of the first end (moving-pair form)
    int b = 0;                     // point number of the second end
    float FX = 0, FY = 0, FZ = 0;  // the fixed end (fixed-end form)
    float D2 = 0, UP = 0, LOW = 0;
};

// The squared-distance text of a term, ending with " - " and D2.
std::string term_body(const Term& t);
// Objective line: the body and " + ..." or, for the last term, ";".
std::string objective_line(const Term& t, bool last);
// "c" and the constraint number: one column for 1-9, two for 10-99 and, where the
// section allows it (max_columns 3), three for 100-999.
std::string constraint_name(int n, int max_columns);
std::string upper_line(const Term& t, int n, int max_columns);
std::string lower_line(const Term& t, int n, int max_columns);
// The constraint vector line for c1..cNC, broken before a text that would carry a
// line past 80 characters (the leading blank counted).
std::vector<std::string> constraint_vector_lines(int nc);
inline constexpr int kVectorLineWidth = 80;

// ---- phase 2: objective and constraint scripts ----------------------------------------
struct ConstraintScripts {
    std::vector<std::string> constraint;  // the lines of "constraint.m"
    std::vector<std::string> objective;   // the lines of "objfun.m"
    int constraint_count = 0;             // NC
};
ConstraintScripts build_constraint_scripts(VelmothState& st);

// ---- phase 3: driver script ----------------------------------------------------------
// Number of optimisation points N by the mode flags; -1 for a mode the driver
// script does not support.
int optimisation_points(const VelmothState& st);
// The start line for N points (the bounds error when N has no start line).
std::string initial_guess_line(int n);
// The fprintf line that writes one text to the result file unchanged: every single
// quote, percent sign and backslash doubled.
std::string print_line(const std::string& text);
// The lines of "run1.m"; the range lines come from `strand` ("strand.in").
std::vector<std::string> build_driver_script(const VelmothState& st, rt::RecordSource& strand);

// ---- the run ---------------------------------------------------------------------------
int VELMOTH(VelmothState& st);
int run_velmoth();

}  // namespace optimisation_scripts
