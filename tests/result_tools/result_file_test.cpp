// Key lines and point lines of the result file.
#include "result_tools/result_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/fatal.h"

namespace rtl = result_tools;

namespace {

// The lines are given in memory. The unit 18 and the path in where matter: the end-of-file test
// below expects both in the error line.
rtl::FileLines lines(std::vector<std::string> text) {
    rtl::FileLines f;
    f.text = std::move(text);
    f.where = {18, "/job/matlab.res"};
    return f;
}

// The three numbers are the expected results of last_key_line, counted from 1; 0 stands for a key
// that is not found.
struct KeyCase {
    const char* name;
    std::vector<std::string> text;
    int solutions, sequences, ranges;
};

class KeyLines : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyLines, LastLineWhoseFirstNineCharactersMatch) {
    const KeyCase& c = GetParam();
    const rtl::FileLines f = lines(c.text);
    EXPECT_EQ(rtl::last_key_line(f, rtl::kSolutionsKey), c.solutions);
    EXPECT_EQ(rtl::last_key_line(f, rtl::kSequencesKey), c.sequences);
    EXPECT_EQ(rtl::last_key_line(f, rtl::kRangesKey), c.ranges);
}

// The key RANGES has six letters, so its nine characters end in three blanks. The short line
// RANGES still matches, while RANGESX differs at the seventh character and RANGES 1 at the eighth.
INSTANTIATE_TEST_SUITE_P(
    ResultFile, KeyLines,
    ::testing::Values(
        KeyCase{"as_written", {"p", "SOLUTIONS", "r", "SEQUENCES", "s", "RANGES", "  1"}, 2, 4, 6},
        KeyCase{"last_one_counts", {"SOLUTIONS", "SOLUTIONS", "SEQUENCES", "SEQUENCES"}, 2, 4, 0},
        KeyCase{"ranges_with_trailing_blanks", {"RANGES      "}, 0, 0, 1},
        KeyCase{"ranges_followed_by_text", {"RANGESX", "RANGES 1"}, 0, 0, 0},
        KeyCase{"characters_after_nine_ignored", {"SOLUTIONSxyz", "SEQUENCES 2"}, 1, 2, 0},
        KeyCase{"case_sensitive", {"solutions", "Sequences"}, 0, 0, 0},
        KeyCase{"none", {}, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultFile, LinePastTheEndIsEndOfFile) {
    const rtl::FileLines f = lines({"one"});
    EXPECT_EQ(f(1), "one");
    // One line is held, so 0 and 2 lie just outside the range on either side, and both must stop
    // the read.
    for (int n : {0, 2}) {
        try {
            f(n);
            ADD_FAILURE() << n;
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.line(),
                      "severe (24): end-of-file during read, unit 18, file /job/matlab.res");
        }
    }
}

TEST(ResultFile, PointLineLayout) {
    // (I10,3F10.3,I10): index 7 at (1.5, -2.25, 10.0) in segment 2.
    const std::string text =
        std::string("         7") + "     1.500" + "    -2.250" + "    10.000" + "         2";
    EXPECT_EQ(rtl::write_point_line({7, 1.5f, -2.25f, 10.0f, 2}), text);
    const rtl::PointLine p = rtl::read_point_line(text, {18, "/job/matlab.res"});
    EXPECT_EQ(p.index, 7);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, -2.25f);
    EXPECT_FLOAT_EQ(p.z, 10.0f);
    EXPECT_EQ(p.segment, 2);
    // The index field is good, but columns 11 to 20 hold 1.5x0, which is no number, so the read
    // must stop.
    EXPECT_THROW(rtl::read_point_line("         7     1.5x0", {18, "/job/matlab.res"}),
                 rt::FatalError);
}

}  // namespace
