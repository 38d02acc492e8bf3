// Error runs of lusmara, corvinet and pentrow: the single error line with the
// channel of the file's role, the exit status, no output file touched and none
// written.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

using testsupport::run_in;
using testsupport::ScratchDir;

namespace {

using Files = std::map<std::string, std::string>;

// Atom line layout (A4,7X,A5,A4,2X,I4,4X,3F8.3).
std::string atom(const char* rec, const char* name, const char* res, int num, double x, double y,
                 double z) {
    char buf[128];
    // The precisions cut long strings and the widths pad short ones, so the text fields cannot
    // shift what follows. The number lands in columns 23-26 and x, y, z in 31-38, 39-46 and 47-54,
    // which makes 54 characters before the newline. Numeric widths are only minimums: a number of
    // five digits or a coordinate of more than eight characters would push the rest of the line to
    // the right.
    std::snprintf(buf, sizeof buf, "%-4.4s%7s%-5.5s%-4.4s%2s%4d%4s%8.3f%8.3f%8.3f\n", rec, "", name,
                  res, "", num, "", x, y, z);
    return buf;
}
// A label point is an ordinary atom line with the name N and the residue NOX. Its index stands in
// the residue number field, where it is matched with the index of a point line.
std::string label(int index, double x, double y, double z) {
    return atom("ATOM", "  N  ", " NOX", index, x, y, z);
}
// Point line (I10,3F10.3,I10).
std::string point(int index, double x, double y, double z, int segment) {
    char buf[80];
    // Five fields of ten columns, 50 characters in all. A coordinate of 123456 prints as
    // "123456.000" and just fills its field, so the row that uses it still has a well-formed point
    // line; the value is only too wide for a narrower output format.
    std::snprintf(buf, sizeof buf, "%10d%10.3f%10.3f%10.3f%10d\n", index, x, y, z, segment);
    return buf;
}
// One range line of four 6-column integers: first and last residue on the first strand, then first
// and last on the second. range(1, 2, 47, 48) gives "     1     2    47    48".
std::string range(int p1, int p2, int p3, int p4) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%6d%6d%6d%6d\n", p1, p2, p3, p4);
    return buf;
}
// A 3-column count line followed by that many equal range lines. Count and lines agree, so
// many_ranges(21) is faulty only in its size, and the rows that use it expect the bounds error,
// not a conversion or end-of-file error.
std::string many_ranges(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d\n", n);
    std::string s = buf;
    for (int i = 0; i < n; ++i) s += range(1, 2, 47, 48);
    return s;
}

// ---- lusmara ------------------------------------------------------------------------
Files lusmara_job() {
    std::string stand;
    // Residue m sits at x = m with y = z = 0, one atom for each of the 48 residues. The two range
    // lines below ask for two segment files, which lets one row block the second file while the
    // first is still free.
    for (int m = 1; m <= 48; ++m) stand += atom("ATOM", "  P  ", "  DG", m, m, 0, 0);
    return {{"stand.pdb", stand},
            {"strand.in", "  2\n" + range(1, 2, 47, 48) + range(3, 4, 45, 46)}};
}

// ---- corvinet: two segments, guide points 11, 12, 13 ---------------------------------
std::string result(const std::string& points, const std::string& rows, const std::string& info) {
    // The section order is fixed here: points, SOLUTIONS, SEQUENCES with four lines of 100
    // letters, RANGES with a single range line, INFORMATION. Callers vary the points, the rows and
    // the information line; the faults in the ranges are made by replacing text or by writing the
    // whole file by hand.
    return points + "SOLUTIONS\n" + rows + "SEQUENCES\n" + std::string(100, 'A') + "\n" +
           std::string(100, 'A') + "\n" + std::string(100, 'A') + "\n" + std::string(100, 'A') +
           "\nRANGES\n  1\n" + range(1, 2, 47, 48) + "INFORMATION\n" + info + "\n";
}
// Indices and coordinates repeat the label lines of kSeg2, and the last field names segment 2.
// Change both together: a row whose segment file lacks label 13 expects the bounds error.
const std::string kPoints =
    point(11, 10, 0, 0, 2) + point(12, 10, 4, 0, 2) + point(13, 12, 2, 3, 2);
// Nine numbers of 16 columns, each followed by a blank: x, y, z for points 11, 12 and 13 in turn.
// They are kPoints moved by (5, -3, 2): (10, 0, 0) becomes (15, -3, 2), (10, 4, 0) becomes (15, 1,
// 2) and (12, 2, 3) becomes (17, -1, 5). The distances between the points are therefore kept, and
// the solution is a plain shift of the segment.
const std::string kRow =
    "   15.0000000000    -3.0000000000     2.0000000000    15.0000000000     1.0000000000 "
    "    2.0000000000    17.0000000000    -1.0000000000     5.0000000000 \n";
const std::string kSeg2 = label(11, 10, 0, 0) + label(12, 10, 4, 0) + label(13, 12, 2, 3) +
                          atom("ATOM", "  P  ", "  DC", 5, 11, 1, 1);
Files corvinet_job() {
    // The information line holds three 5-column integers: two segments, three moving points, and a
    // flag of 0. With the flag at 1 the run also needs "datap.in", which this job does not hold.
    return {{"matlab.res", result(kPoints, kRow, "    2    3    0")},
            {"points001-in.pdb", atom("ATOM", "  P  ", "  DG", 1, 0, 0, 0)},
            {"points002-in.pdb", kSeg2}};
}

// ---- pentrow: one segment -------------------------------------------------------------
Files pentrow_job() {
    return {{"matlab.res", result(kPoints, kRow, "    2    3    0")},
            {"arm01.pdb", atom("ATOM", "  P  ", "  DG", 1, 1, 2, 3) +
                              atom("ATOM", "  P  ", "  DC", 3, 4, 5, 6)}};
}

// Two segments: the faults of the second stop the run before the first is written.
Files pentrow_job2() {
    std::string res = result(kPoints, kRow, "    2    3    0");
    // The 11 characters replaced are "RANGES\n" (7) and "  1\n" (4). The old range line stays
    // behind them, so the new file lists 3 4 45 46 first and 1 2 47 48 second. If result() wrote
    // the count differently, find would return npos and replace would throw std::out_of_range.
    res.replace(res.find("RANGES\n  1\n"), 11, "RANGES\n  2\n" + range(3, 4, 45, 46));
    Files f = pentrow_job();
    f["matlab.res"] = res;
    f["arm02.pdb"] = atom("ATOM", "  P  ", "  DG", 1, 7, 8, 9);
    return f;
}

// The job is taken by value, so an edit changes a copy and the base job can serve many rows. Calls
// can be nested to change two files.
Files with(Files f, const std::string& name, const std::string& content) {
    f[name] = content;
    return f;
}
Files without(Files f, const std::string& name) {
    f.erase(name);
    return f;
}

// One row of the table. The files are both what is put into the folder and what must be found
// there afterwards, so a row about an existing output lists that output here with its old content.
// The name becomes part of the test name and must be unique, with letters, digits and underscores
// only.
struct ErrorRun {
    const char* name;
    const char* program;
    Files files;
    int status;
    std::string error;  // the error line; "@" stands for the folder
};

// file_line(29, "file not found", 18, "matlab.res") gives "severe (29): file not found, unit 18,
// file @/matlab.res". The folder is not known when the table is built, so the test fills in the
// "@" later.
std::string file_line(int number, const char* text, int unit, const std::string& file) {
    return "severe (" + std::to_string(number) + "): " + text + ", unit " + std::to_string(unit) +
           ", file @/" + file;
}
std::string not_found(int unit, const std::string& f) {
    return file_line(29, "file not found", unit, f);
}
std::string exists(int unit, const std::string& f) {
    return file_line(10, "cannot overwrite existing file", unit, f);
}
std::string conversion(int unit, const std::string& f) {
    return file_line(64, "input conversion error", unit, f);
}
std::string end_of_file(int unit, const std::string& f) {
    return file_line(24, "end-of-file during read", unit, f);
}
// This message names no unit and no file, so it has no "@" and is compared as it stands.
const std::string kBounds = "severe (161): Program Exception - array bounds exceeded";

// Each row takes a job that runs and puts one fault into it, so the expected message can come from
// that fault alone. Where a fault needs several changes they are kept consistent: the row with two
// guide points also shortens the solution row to six numbers and sets the moving point count to 2.
// The number in the error text must equal the status given beside it.
std::vector<ErrorRun> error_runs() {
    std::string long_stand;
    // 10001 well-formed lines, all of residue 1, so that only their number can stop the run.
    for (int i = 0; i < 10001; ++i) long_stand += atom("ATOM", "  P  ", "  DG", 1, 0, 0, 0);
    const Files lj = lusmara_job();
    const Files cj = corvinet_job();
    const Files pj = pentrow_job();
    return {
        // lusmara: "stand.pdb" 10, "strand.in" 11, segment files 12.
        {"lusmara_missing_stand", "lusmara", without(lj, "stand.pdb"), 29,
         not_found(10, "stand.pdb")},
        {"lusmara_missing_strand", "lusmara", without(lj, "strand.in"), 29,
         not_found(11, "strand.in")},
        {"lusmara_existing_segment_file", "lusmara", with(lj, "points001-in.pdb", "old\n"), 10,
         exists(12, "points001-in.pdb")},
        {"lusmara_existing_second_segment_file", "lusmara", with(lj, "points002-in.pdb", "old\n"),
         10, exists(12, "points002-in.pdb")},
        {"lusmara_letter_in_stand", "lusmara",
         with(lj, "stand.pdb",
              atom("ATOM", "  P  ", "  DG", 1, 0, 0, 0) + "ATOM         P    DG  1x\n"),
         64, conversion(10, "stand.pdb")},
        {"lusmara_letter_in_range_line", "lusmara",
         with(lj, "strand.in", "  1\n     1    1O    47    48\n"), 64, conversion(11, "strand.in")},
        {"lusmara_too_many_range_lines", "lusmara", with(lj, "strand.in", many_ranges(21)), 161,
         kBounds},
        {"lusmara_too_many_template_lines", "lusmara", with(lj, "stand.pdb", long_stand), 161,
         kBounds},
        // corvinet: "matlab.res" 18, "mm.txt" 19, "mm1.txt" 20, segment files 12,
        // "datap.in" 14, frame files 21, "rms.out" 22.
        {"corvinet_missing_result", "corvinet", without(cj, "matlab.res"), 29,
         not_found(18, "matlab.res")},
        {"corvinet_missing_segment_file", "corvinet", without(cj, "points002-in.pdb"), 29,
         not_found(12, "points002-in.pdb")},
        {"corvinet_missing_datap_with_limit_flag", "corvinet",
         with(cj, "matlab.res", result(kPoints, kRow, "    2    3    1")), 29,
         not_found(14, "datap.in")},
        {"corvinet_existing_rms_out", "corvinet", with(cj, "rms.out", "old\n"), 10,
         exists(22, "rms.out")},
        {"corvinet_existing_mm_txt", "corvinet", with(cj, "mm.txt", "old\n"), 10,
         exists(19, "mm.txt")},
        {"corvinet_existing_mm1_txt", "corvinet", with(cj, "mm1.txt", "old\n"), 10,
         exists(20, "mm1.txt")},
        {"corvinet_existing_frame_file", "corvinet", with(cj, "frame_001.pdb", "old\n"), 10,
         exists(21, "frame_001.pdb")},
        {"corvinet_letter_in_point_line", "corvinet",
         with(cj, "matlab.res",
              result("        11    10.0x0     0.000     0.000         2\n", kRow,
                     "    2    3    0")),
         64, conversion(18, "matlab.res")},
        {"corvinet_letter_in_information_line", "corvinet",
         with(cj, "matlab.res", result(kPoints, kRow, "    2    x    0")), 64,
         conversion(18, "matlab.res")},
        {"corvinet_letter_in_solution_row", "corvinet",
         with(cj, "matlab.res", result(kPoints, "   1x" + kRow.substr(5), "    2    3    0")), 64,
         conversion(18, "matlab.res")},
        {"corvinet_point_too_wide_for_mm_txt", "corvinet",
         with(cj, "matlab.res",
              result(point(11, 123456, 0, 0, 2) + point(12, 10, 4, 0, 2) + point(13, 12, 2, 3, 2),
                     kRow, "    2    3    0")),
         64, conversion(18, "matlab.res")},
        {"corvinet_letter_in_segment_file", "corvinet",
         with(cj, "points002-in.pdb", kSeg2 + "ATOM         P    DC     5      1.0?0\n"), 64,
         conversion(12, "points002-in.pdb")},
        {"corvinet_empty_result_file", "corvinet", with(cj, "matlab.res", ""), 24,
         end_of_file(18, "matlab.res")},
        {"corvinet_segment_with_two_guide_points", "corvinet",
         with(cj, "matlab.res",
              result(point(11, 10, 0, 0, 2) + point(12, 10, 4, 0, 2),
                     "   15.0000000000    -3.0000000000     2.0000000000    15.0000000000 "
                     "    1.0000000000     2.0000000000 \n",
                     "    2    2    0")),
         161, kBounds},
        {"corvinet_guide_point_missing_from_segment_file", "corvinet",
         with(cj, "points002-in.pdb",
              label(11, 10, 0, 0) + label(12, 10, 4, 0) +
                  atom("ATOM", "  P  ", "  DC", 13, 1, 1, 1)),
         161, kBounds},
        {"corvinet_guide_points_run_into_next_segment", "corvinet",
         with(with(cj, "matlab.res",
                   result(point(11, 10, 0, 0, 2) + point(12, 10, 4, 0, 2) + point(13, 12, 2, 3, 3),
                          kRow, "    3    3    0")),
              "points003-in.pdb", label(13, 12, 2, 3)),
         161, kBounds},
        {"corvinet_more_moving_points_than_listed", "corvinet",
         with(cj, "matlab.res", result(kPoints, kRow, "    2    4    0")), 161, kBounds},
        // pentrow: "matlab.res" 18, arm files 13, segment files 12.
        {"pentrow_missing_result", "pentrow", without(pj, "matlab.res"), 29,
         not_found(18, "matlab.res")},
        {"pentrow_missing_arm_file", "pentrow", without(pj, "arm01.pdb"), 29,
         not_found(13, "arm01.pdb")},
        {"pentrow_existing_segment_file", "pentrow", with(pj, "points001-in.pdb", "old\n"), 10,
         exists(12, "points001-in.pdb")},
        {"pentrow_missing_second_arm_file", "pentrow", without(pentrow_job2(), "arm02.pdb"), 29,
         not_found(13, "arm02.pdb")},
        {"pentrow_existing_second_segment_file", "pentrow",
         with(pentrow_job2(), "points002-in.pdb", "old\n"), 10, exists(12, "points002-in.pdb")},
        {"pentrow_letter_in_arm_file", "pentrow",
         with(pj, "arm01.pdb", "ATOM         P    DG  x1\n"), 64, conversion(13, "arm01.pdb")},
        {"pentrow_letter_in_point_line", "pentrow",
         with(pj, "matlab.res",
              result("        1l     0.000     0.000     0.000         2\n", kRow,
                     "    2    3    0")),
         64, conversion(18, "matlab.res")},
        {"pentrow_letter_in_range_count", "pentrow",
         with(pj, "matlab.res",
              "SOLUTIONS\nSEQUENCES\nRANGES\n  x\nINFORMATION\n    1    0    0\n"),
         64, conversion(18, "matlab.res")},
        {"pentrow_without_ranges_section", "pentrow",
         with(pj, "matlab.res", kPoints + "SOLUTIONS\nSEQUENCES\nINFORMATION\n    1    3    0\n"),
         24, end_of_file(18, "matlab.res")},
        {"pentrow_too_many_range_lines", "pentrow",
         with(
             pj, "matlab.res",
             "SOLUTIONS\nSEQUENCES\nRANGES\n" + many_ranges(21) + "INFORMATION\n    1    0    0\n"),
         161, kBounds},
        {"pentrow_arm_residue_outside_map", "pentrow",
         with(pj, "arm01.pdb", atom("ATOM", "  P  ", "  DG", -4, 1, 2, 3)), 161, kBounds},
    };
}

class ErrorRuns : public ::testing::TestWithParam<ErrorRun> {};

TEST_P(ErrorRuns, SingleLineStatusAndNoOutputTouched) {
    const ErrorRun& c = GetParam();
    ScratchDir dir;
    for (const auto& [name, content] : c.files) dir.write(name, content);
    const auto run = run_in(dir, c.program);
    EXPECT_EQ(run.status, c.status);
    std::string want = c.error;
    // Only the first "@" is replaced.
    if (auto at = want.find('@'); at != std::string::npos) want.replace(at, 1, dir.path());
    EXPECT_EQ(run.err, want + "\n");
    EXPECT_EQ(run.out, "");
    // Every file that was there is unchanged, and nothing else appeared: every
    // input is read and every output checked before the first one is written,
    // so nothing blocks the run of the mended job.
    for (const auto& [name, content] : c.files) EXPECT_EQ(dir.read(name), content) << name;
    // The loop above finds changed or lost files; this one finds new ones, by looking up each name
    // left in the folder among the names of the row.
    for (const std::string& f : dir.files())
        EXPECT_TRUE(c.files.count(f)) << "unexpected output " << f;
}

// The row name ends the test name, as in
// DistanceModel/ErrorRuns.SingleLineStatusAndNoOutputTouched/lusmara_missing_stand, which can be
// used to filter for a single row.
INSTANTIATE_TEST_SUITE_P(DistanceModel, ErrorRuns, ::testing::ValuesIn(error_runs()),
                         [](const auto& info) { return std::string(info.param.name); });

// The jobs of the table run cleanly as they stand.
TEST(ErrorRunJobs, BaseJobsSucceed) {
    // Without this check a base job that had become faulty itself could make error rows fail, or
    // pass, for the wrong reason. pentrow appears twice because its rows start from two different
    // jobs.
    for (const auto& [program, files] :
         std::vector<std::pair<const char*, Files>>{{"lusmara", lusmara_job()},
                                                    {"corvinet", corvinet_job()},
                                                    {"pentrow", pentrow_job()},
                                                    {"pentrow", pentrow_job2()}}) {
        ScratchDir dir;
        for (const auto& [name, content] : files) dir.write(name, content);
        const auto run = run_in(dir, program);
        EXPECT_EQ(run.status, 0) << program << ": " << run.err;
    }
}

}  // namespace
