// The result file "matlab.res" as corvinet and pentrow read it: its lines held in
// memory, its key lines, and its point lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files.h"
#include "runtime/records.h"

namespace result_tools {

// Every line of a text file, in file order (line ends LF or CR LF alike).
struct FileLines {
    std::vector<std::string> text;
    rt::FieldOrigin where;  // channel and full path, for error lines
    int count() const { return static_cast<int>(text.size()); }
    // Line n (1-based); a line outside the file is the end-of-file error.
    const std::string& operator()(int n) const;
};

// Reads the rest of an open input file.
void read_file_lines(rt::InputFile& in, FileLines& lines);

// The number of the last line whose first `key.size()` characters, the line read
// as padded with blanks, equal `key`; 0 when there is none.
int last_key_line(const FileLines& lines, std::string_view key);

// Point line of the result file, layout (I10,3F10.3,I10).
struct PointLine {
    int index;  // point index of the label point
    float x, y, z;
    int segment;
};
PointLine read_point_line(std::string_view text, const rt::FieldOrigin& where);
std::string write_point_line(const PointLine& p);

// Key texts of the result file, nine columns each.
inline constexpr std::string_view kSolutionsKey = "SOLUTIONS";
inline constexpr std::string_view kSequencesKey = "SEQUENCES";
inline constexpr std::string_view kRangesKey = "RANGES   ";

inline constexpr int kMaxPointLines = 1000;

}  // namespace result_tools
