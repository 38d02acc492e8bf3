// Mistakes users make, one row each: the program stops with one error line that
// names the file by its full path and carries the message number as its status,
// and leaves the folder as it was, so that the mended job runs at once (the
// rerun is part of every row that has a mended form).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "job_files.h"
#include "support/test_support.h"
#include "velmoth_fixtures.h"

namespace {

using testsupport::run_command;
using testsupport::ScratchDir;
using jobfiles::Files;
using jobfiles::source_file;
using jobfiles::with;
using jobfiles::without;


// The bundled jobs: a 3-base-pair duplex with searched backbones on its own
// small library, and the dodecamer built as bases only.
Files backbone_job() {
    return {{"data.in", source_file("examples/backbone/data.in")},
            {"bdnlib", source_file("examples/backbone/bdnlib")}};
}
Files duplex_job() {
    return {{"data.in", source_file("examples/duplex/data.in")}};
}

// The text with its first `from` replaced (the test fails when it is not there).
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// ---- distance-model files ------------------------------------------------------------
using velmothtest::atom;
using velmothtest::label;
using velmothtest::lf;

// Two segments: label points 1-3 in the fixed one, 11-13 in the moving one.
std::string fixed_segment(bool labels) {
    std::string s = labels ? lf({label(1, 0, 0, 6), label(2, 6, 1, 6), label(3, 1, 7, 6)}) : "";
    return s + lf({atom("  P  ", " DG ", 1, 1, 2, 0), atom("  P  ", " DC ", 48, 1, -2, 0)});
}
std::string moving_segment() {
    return lf({label(11, 10, 0, 0), label(12, 10, 4, 0), label(13, 12, 2, 3),
               atom("  P  ", " DG ", 11, 11, 1, 1), atom("  P  ", " DC ", 38, 11, -1, 1)});
}
Files velmoth_job() {
    using namespace velmothtest;
    return {{"datap.in", lf({header(2, 1, 1, 0), restraint(1, 11, 20, 2), restraint(2, 12, 20, 2),
                             restraint(3, 13, 20, 2), "LIMITS", "SEQUEN", "a", "b", "c", "d"})},
            {"strand.in", lf({I(2, 3), range(1, 1, 48, 48), range(11, 11, 38, 38)})},
            {"points001-in.pdb", fixed_segment(true)},
            {"points002-in.pdb", moving_segment()}};
}
std::string result_file() {
    using namespace velmothtest;
    std::string row;
    for (double v : {15.0, -3.0, 2.0, 15.0, 1.0, 2.0, 17.0, -1.0, 5.0}) row += F(v, 16, 10) + " ";
    return lf({point_line(11, 10, 0, 0, 2), point_line(12, 10, 4, 0, 2),
               point_line(13, 12, 2, 3, 2), "SOLUTIONS", row, "SEQUENCES", A("a", 100), A("b", 100),
               A("c", 100), A("d", 100), "RANGES", I(2, 3), range(1, 1, 48, 48),
               range(11, 11, 38, 38), "INFORMATION", I(2, 5) + I(3, 5) + I(0, 5)});
}
Files corvinet_job() {
    return {{"matlab.res", result_file()},
            {"points001-in.pdb", fixed_segment(true)},
            {"points002-in.pdb", moving_segment()}};
}

struct Mistake {
    const char* name;
    const char* command;  // the program and its arguments
    Files files;          // what the folder holds
    int status;
    std::string error;  // the error line; "@" stands for the folder's full path
    Files mended;       // the mended job, which must then run (none: no rerun)
};

std::string file_error(int number, const std::string& text, int unit, const std::string& file) {
    return "severe (" + std::to_string(number) + "): " + text + ", unit " + std::to_string(unit) +
           ", file @/" + file;
}
std::string conversion(int unit, const std::string& file) {
    return file_error(64, "input conversion error", unit, file);
}

std::vector<Mistake> mistakes() {
    const std::string data_in = source_file("examples/backbone/data.in");
    const std::string duplex_in = source_file("examples/duplex/data.in");
    const std::string usage = "usage: ";
    return {
        // tembril: mistakes in "data.in".
        {"letter_that_selects_no_builder", "tembril",
         with(backbone_job(), "data.in", replaced(data_in, "\r\nGAT\r\n", "\r\nGXT\r\n")), 64,
         conversion(1, "data.in"), backbone_job()},
        {"strand_shorter_than_the_pairs", "tembril",
         with(backbone_job(), "data.in", replaced(data_in, "\r\nATC\r\n", "\r\nAT\r\n")), 64,
         conversion(1, "data.in"), backbone_job()},
        {"sequence_line_of_more_than_75_letters", "tembril",
         with(duplex_job(), "data.in",
              replaced(duplex_in, "\r\nCGCGAATTCGCG\r\n",
                       "\r\nCGCGAATTCGCG" + std::string(70, 'A') + "\r\n")),
         64, conversion(1, "data.in"), duplex_job()},
        {"tab_in_the_twist_field", "tembril",
         with(duplex_job(), "data.in", replaced(duplex_in, "   3.38  36.00", "   3.38\t36.00")), 64,
         conversion(1, "data.in"), duplex_job()},
        {"backbone_library_not_in_the_job_folder", "tembril", without(backbone_job(), "bdnlib"), 29,
         file_error(29, "file not found", 3, "bdnlib"), backbone_job()},
        // Arguments: the usage line, status 2, nothing read or written.
        {"tembril_given_an_argument",
         "tembril --help",
         duplex_job(),
         2,
         usage + "tembril (no arguments; run it in the job folder that holds \"data.in\")",
         {}},
        {"lusmara_given_an_argument",
         "lusmara stand.pdb",
         {},
         2,
         usage + "lusmara (no arguments; run it in the folder that holds \"strand.in\" and "
                 "\"stand.pdb\")",
         {}},
        {"velmoth_given_an_argument",
         "velmoth -h",
         velmoth_job(),
         2,
         usage + "velmoth (no arguments; run it in the folder that holds \"datap.in\", "
                 "\"strand.in\" and the segment files)",
         {}},
        {"corvinet_given_an_argument",
         "corvinet matlab.res",
         corvinet_job(),
         2,
         usage + "corvinet (no arguments; run it in the folder that holds \"matlab.res\" and the "
                 "segment files)",
         {}},
        {"pentrow_given_an_argument",
         "pentrow --help",
         {},
         2,
         usage + "pentrow (no arguments; run it in the folder that holds \"matlab.res\" and the "
                 "arm files)",
         {}},
        // The distance-model programs: inputs found before any output is made.
        {"corvinet_without_the_result_file", "corvinet", without(corvinet_job(), "matlab.res"), 29,
         file_error(29, "file not found", 18, "matlab.res"), corvinet_job()},
        {"velmoth_without_strand_in", "velmoth", without(velmoth_job(), "strand.in"), 29,
         file_error(29, "file not found", 11, "strand.in"), velmoth_job()},
        {"tab_in_a_range_line", "velmoth",
         with(velmoth_job(), "strand.in",
              "  2\n     1     1    48\t48\n    11    11    38    38\n"),
         64, conversion(11, "strand.in"), velmoth_job()},
        // A second pass whose fixed segment file lost its label points (pentrow
        // writes those of the moving segments only, from the result file): the
        // restraint's fixed end lies in no segment file, the bounds error.
        {"second_pass_without_the_fixed_label_points", "velmoth",
         with(velmoth_job(), "points001-in.pdb", fixed_segment(false)), 161,
         "severe (161): Program Exception - array bounds exceeded", velmoth_job()},
        // The library tool into a folder that does not exist.
        {"library_into_a_missing_folder",
         "make_backbone_library libraries/f20lib --step 120",
         {},
         30,
         file_error(30, "cannot create file, no such folder", 3, "libraries/f20lib"),
         {}},
    };
}

class Mistakes : public ::testing::TestWithParam<Mistake> {};

TEST_P(Mistakes, OneErrorLineNothingWrittenAndTheMendedJobRuns) {
    const Mistake& c = GetParam();
    ScratchDir dir;
    for (const auto& [name, content] : c.files) dir.write(name, content);
    std::string command = c.command;
    const size_t blank = command.find(' ');
    const std::string program = command.substr(0, blank);
    const std::string args = blank == std::string::npos ? "" : command.substr(blank);
    const auto run = run_command(dir, "'" + testsupport::program_path(program) + "'" + args);
    EXPECT_EQ(run.status, c.status);
    std::string want = c.error;
    if (const size_t at = want.find('@'); at != std::string::npos)
        want.replace(at, 1, std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(run.err, want + "\n");
    EXPECT_EQ(run.out, "");
    // The folder holds what it held, unchanged.
    std::vector<std::string> before;
    for (const auto& [name, content] : c.files) {
        before.push_back(name);
        EXPECT_EQ(dir.read(name), content) << name;
    }
    EXPECT_EQ(dir.files(), before);

    if (c.mended.empty()) return;
    for (const auto& [name, content] : c.mended) dir.write(name, content);
    const auto rerun = run_command(dir, "'" + testsupport::program_path(program) + "' >/dev/null");
    EXPECT_EQ(rerun.status, 0) << rerun.err;
}

INSTANTIATE_TEST_SUITE_P(Users, Mistakes, ::testing::ValuesIn(mistakes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
