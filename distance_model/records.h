// Records shared by the four distance-model programs (lusmara, velmoth, corvinet,
// pentrow): the atom line, label points, segment / arm / frame file names, range
// lines and "strand.in", and the fixed channel of every file role of the job.
//
// The programs meet only through files in the working directory; every reader
// and writer of these records goes through this header, so they agree column for
// column.
#pragma once
#include <string>
#include <string_view>

#include "runtime/files.h"
#include "runtime/records.h"
#include "runtime/table.h"

namespace distance_model {

// ---- channels ------------------------------------------------------------------
// One fixed channel per file role; the channel is the unit named in error lines.
namespace channel {
inline constexpr int stand_pdb = 10;     // "stand.pdb", the standard duplex (lusmara)
inline constexpr int strand_in = 11;     // "strand.in", the range lines (lusmara, velmoth)
inline constexpr int segment = 12;       // "pointsNNN-in.pdb", read or written
inline constexpr int arm = 13;           // "armNN.pdb" (pentrow)
inline constexpr int datap_in = 14;      // "datap.in" (velmoth, corvinet)
inline constexpr int objfun_m = 15;      // "objfun.m" (velmoth)
inline constexpr int constraint_m = 16;  // "constraint.m" (velmoth)
inline constexpr int run1_m = 17;        // "run1.m" (velmoth)
inline constexpr int matlab_res = 18;    // "matlab.res", the result file (corvinet, pentrow)
inline constexpr int mm_txt = 19;        // "mm.txt", corvinet's copy of the point lines
inline constexpr int mm1_txt = 20;       // "mm1.txt", corvinet's copy of the solution rows
inline constexpr int frame = 21;         // "frame_NNN.pdb" (corvinet)
inline constexpr int rms_out = 22;       // "rms.out", the score file (corvinet)
}  // namespace channel

// ---- capacities ------------------------------------------------------------------
inline constexpr int kAtomLinesPerFile = 10000;  // lines of one file of atom lines
inline constexpr int kMaxSegments = 20;          // segments, range lines, arm files

// ---- atom line -------------------------------------------------------------------
// Layout (A4,7X,A5,A4,2X,I4,4X,3F8.3), 54 columns.
inline constexpr int kAtomLineWidth = 54;

struct AtomLine {
    rt::Text<4> record;  // columns 1-4, copied unchanged
    rt::Text<5> atom;    // columns 12-16, e.g. "  N  "
    rt::Text4 residue;   // columns 17-20, e.g. " NOX"
    int resnum;          // columns 23-26
    float x, y, z;       // columns 31-38, 39-46, 47-54
};

// Reads one line as an atom line: a short line reads as padded with blanks,
// columns after 54 are ignored, blank number fields read 0, a coordinate without
// a decimal point takes three implied decimals; a character that cannot belong to
// a number is the input conversion error of `where`.
AtomLine read_atom_line(std::string_view line, const rt::FieldOrigin& where);

// The 54-column text of an atom line (asterisks where a number is too wide).
std::string write_atom_line(const AtomLine& a);
// The same with other coordinates (a placed atom).
std::string write_atom_line(const AtomLine& a, float x, float y, float z);

// Label point: atom name "  N  " and residue name " NOX" (corvinet's placement).
inline constexpr const char* kLabelAtomName = "  N  ";
inline constexpr const char* kLabelResidueName = " NOX";
bool is_label_point(const AtomLine& a);     // both names
bool has_label_residue(const AtomLine& a);  // residue name " NOX" alone

// Label point line, layout ("ATOM         N   NOX",I6,4X,3F8.3).
std::string label_point_line(int point_index, float x, float y, float z);

// ---- files of atom lines -----------------------------------------------------------
// The atom lines of one file, in file order, one entry per line (blank lines too).
struct AtomTable {
    AtomTable() : line(kAtomLinesPerFile) {}
    rt::Table<AtomLine> line;  // 1..count
    int count = 0;
    // Appends one entry; past the capacity this is the bounds error.
    void append(const AtomLine& a) {
        line(count + 1) = a;
        ++count;
    }
    const AtomLine& operator()(int i) const { return line(i); }
    void clear() { count = 0; }
};

// Reads every remaining line of the source into the table (which is emptied first).
void read_atom_lines(rt::RecordSource& source, AtomTable& table);
// Opens an existing file on the channel (error 29 when missing), reads it whole,
// closes it.
void read_atom_file(int unit, const std::string& name, AtomTable& table);

// ---- numbered file names ------------------------------------------------------------
// "points" + NUMSTR(i) + "-in.pdb" (16 characters); bounds error outside 1..999.
std::string segment_file_name(int segment);
// "arm" + two digits + ".pdb" (9 characters); bounds error outside 1..20.
std::string arm_file_name(int segment);
// "frame_" + NUMSTR(s) + ".pdb" (13 characters); bounds error outside 1..999.
std::string frame_file_name(int solution);

// ---- range lines and "strand.in" ---------------------------------------------------------
struct RangeLine {
    int P1, P2;                             // residue range on the first strand (global numbers)
    int P3, P4;                             // residue range on the second strand
    int L1() const { return P2 - P1 + 1; }  // a count of 0 or less: no first-strand part
    int L2() const { return P4 - P3 + 1; }  // a count of 0 or less: no second-strand part
};

struct RangeTable {
    RangeTable() : line(kMaxSegments) {}
    rt::Table<RangeLine> line;  // 1..count
    int count = 0;
    const RangeLine& operator()(int i) const { return line(i); }
};

// Range count line, layout (I3).
int read_range_count(std::string_view text, const rt::FieldOrigin& where);
std::string write_range_count(int count);

// Range line: four integers in 6-column fields. `fields` is the number of I6 fields
// of the reading layout: 5 for lusmara and pentrow (5I6), 4 for velmoth (4I6); the
// first four are kept.
RangeLine read_range_line(std::string_view text, const rt::FieldOrigin& where, int fields);
// Layout (4I6).
std::string write_range_line(const RangeLine& r);

// Reads a range count line and then that many range lines from the source, into the
// table; a 21st range line is the bounds error, a missing one the end-of-file error.
void read_ranges(rt::RecordSource& source, RangeTable& table, int fields);

// File names of the job.
inline constexpr const char* kStandFile = "stand.pdb";
inline constexpr const char* kStrandFile = "strand.in";
inline constexpr const char* kDatapFile = "datap.in";
inline constexpr const char* kResultFile = "matlab.res";

// The first strand of "stand.pdb" starts at residue 1, the second ends at 48.
inline constexpr int kStandardLastResidue = 48;

}  // namespace distance_model
