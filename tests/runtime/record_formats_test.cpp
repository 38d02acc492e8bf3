// Records by format strings: repeat counts, groups, '/', nX and quoted texts,
// written and read; record sources with both line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/fatal.h"
#include "runtime/records.h"

namespace {

using rt::Value;

// std::get throws std::bad_variant_access when the value holds another type, so these helpers also
// check the type of a field.
float f(const Value& v) {
    return std::get<float>(v);
}
int i(const Value& v) {
    return std::get<int>(v);
}
std::string a(const Value& v) {
    return std::get<std::string>(v);
}

TEST(FormatParse, RepeatCountsAndGroupsExpand) {
    const auto e = rt::parse_format("3F8.3");
    ASSERT_EQ(e.size(), 3u);
    for (const auto& x : e) {
        EXPECT_EQ(x.kind, rt::Edit::F);
        EXPECT_EQ(x.w, 8);
        EXPECT_EQ(x.d, 3);
    }
    // The sizes follow from the nesting: 2 * 6 = 12, then 1 + 5 = 6, then 2 * (1 + 2 * 2) = 10,
    // where a 1X counts as one entry.
    EXPECT_EQ(rt::parse_format("2(6F7.2)").size(), 12u);
    EXPECT_EQ(rt::parse_format("(A3,5I4)").size(), 6u);
    EXPECT_EQ(rt::parse_format("2(I2,2(F5.1,1X))").size(), 10u);
    // The number before X is a width and not a repeat count: 3X stays one entry with w = 3, where
    // 3F8.3 gave three.
    const auto x = rt::parse_format("3X,I2");
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(x[0].kind, rt::Edit::X);
    EXPECT_EQ(x[0].w, 3);
    const auto q = rt::parse_format("\"Base\",I4,'it''s'");
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].literal, "Base");
    EXPECT_EQ(q[2].literal, "it's");
    EXPECT_EQ(rt::parse_format("i4, f7.2, a2").size(), 3u);  // letters in either case
}

struct WriteCase {
    const char* format;
    std::vector<Value> values;
    std::vector<std::string> lines;
    const char* why;
};

TEST(FormatWrite, Records) {
    // When values remain at the end of the format, a new line starts at the last group, or at the
    // beginning if there is none. In the case with x and y, the value 3 restarts at 2(I2), so x is
    // not repeated, and output stops at the second I2, before y.
    const WriteCase cases[] = {
        {"3F8.3", {1.0f, 2.5f, -3.25f}, {"   1.000   2.500  -3.250"}, "three F8.3 fields"},
        {"A3,5I4",
         {std::string("ABC"), 1, 2, 3, 4, 5},
         {"ABC   1   2   3   4   5"},
         "A3 then 5 I4"},
        {"\"Base\",I4,\":  Insufficient backbone solutions\"",
         {17},
         {"Base  17:  Insufficient backbone solutions"},
         "literals around an I4"},
        {"3X,I2", {5}, {"    5"}, "3X writes three blanks"},
        {"2(F5.1,1X)", {1.5f, 2.5f}, {"  1.5   2.5 "}, "a repeated group"},
        {"I4,/,I4", {1, 2}, {"   1", "   2"}, "'/' ends a line"},
        {"/,I4", {3}, {"", "   3"}, "a leading '/' gives an empty first line"},
        {"I4,\" end\",I4", {1}, {"   1 end"}, "out of values: stops at the next data field"},
        {"\"only text\"", {}, {"only text"}, "a record of literals"},
        {"2I3", {1, 2, 3, 4, 5}, {"  1  2", "  3  4", "  5"}, "values left: the format again"},
        {"A5,(3I4)",
         {std::string("ab"), 1, 2, 3, 4, 5},
         {"ab      1   2   3", "   4   5"},
         "values left: again from the last group"},
        {"\"x\",2(I2),\"y\"", {1, 2, 3}, {"x 1 2y", " 3"}, "reversion to a group with its count"},
        {"F6.2", {7}, {"  7.00"}, "an integer value in an F field"},
        {"A", {std::string("any length")}, {"any length"}, "A without width: the text as it is"},
        {"I3", {1234}, {"***"}, "overflow inside a record"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::write_record(c.format, c.values), c.lines) << c.format << ": " << c.why;
}

// Each k * 1.25 is exact in float, and 12 fields of 7 columns give the 84 characters; the two
// formats differ only in the line break.
TEST(FormatWrite, TwelveValuesByTwoGroupsOfSix) {
    std::vector<Value> v;
    for (int k = 1; k <= 12; ++k) v.emplace_back(k * 1.25f);
    std::string expected;
    for (int k = 1; k <= 12; ++k) expected += rt::fmt_F(k * 1.25f, 7, 2);
    ASSERT_EQ(expected.size(), 84u);
    EXPECT_EQ(rt::write_line("2(6F7.2)", v), expected);
    // write_line returns one string, so the '/' shows up as an embedded newline after 6 * 7 = 42
    // columns.
    EXPECT_EQ(rt::write_line("6F7.2,/,6F7.2", v),
              expected.substr(0, 42) + "\n" + expected.substr(42));
}

// The reads share one source and each starts at the line after the last one used, so their order
// must follow the text.
TEST(FormatRead, Records) {
    rt::StringSource s(
        "   1.000   2.500  -3.250\n"
        "ABC   1   2   3   4   5\n"
        "Base  12\n"
        "skipped line\n"
        "   1.00   2.00   3.00   4.00   5.00   6.00   7\n"
        "   1 2\n"
        "  42  99\n",
        1, "/j/data.in");
    auto r = rt::read_record(s, "3F8.3");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FLOAT_EQ(f(r[0]), 1.0f);
    EXPECT_FLOAT_EQ(f(r[1]), 2.5f);
    EXPECT_FLOAT_EQ(f(r[2]), -3.25f);

    r = rt::read_record(s, "A3,5I4");
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(a(r[0]), "ABC");
    EXPECT_EQ(i(r[5]), 5);

    r = rt::read_record(s, "\"Base\",I4");  // the literal's columns are passed over
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(i(r[0]), 12);

    // This read uses up two lines: the fourth is dropped, and the 6 * 7 + 4 = 46 columns of fields
    // come from the fifth.
    r = rt::read_record(s, "/,6F7.2,I4");  // '/' passes to the next line
    ASSERT_EQ(r.size(), 7u);
    EXPECT_FLOAT_EQ(f(r[5]), 6.0f);
    EXPECT_EQ(i(r[6]), 7);

    // A blank after a digit does not count as a zero, so "1 " is 1 and not 10, and blanks alone
    // read as 0.
    r = rt::read_record(s, "3X,I2,I2,I2");  // 3X skips; the short line is padded
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(i(r[0]), 1);  // "1 "
    EXPECT_EQ(i(r[1]), 2);  // "2" and one blank of padding
    EXPECT_EQ(i(r[2]), 0);  // all padding

    r = rt::read_record(s, "I4");  // fewer fields than the line holds: the rest is ignored
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(i(r[0]), 42);
}

// The second line is cut after exactly six fields; the number of values returned still follows the
// format and not the length of the line.
TEST(FormatRead, TwoGroupsOfSixOnOneLineAndAShortLine) {
    std::string line;
    for (int k = 1; k <= 12; ++k) line += rt::fmt_F(k * 0.5f, 7, 2);
    rt::StringSource s(line + "\n" + line.substr(0, 42) + "\n");
    auto r = rt::read_record(s, "2(6F7.2)");
    ASSERT_EQ(r.size(), 12u);
    for (int k = 1; k <= 12; ++k) EXPECT_FLOAT_EQ(f(r[k - 1]), k * 0.5f);
    r = rt::read_record(s, "2(6F7.2)");
    ASSERT_EQ(r.size(), 12u);
    EXPECT_FLOAT_EQ(f(r[5]), 3.0f);
    for (int k = 7; k <= 12; ++k) EXPECT_FLOAT_EQ(f(r[k - 1]), 0.0f) << k;  // padded with blanks
}

TEST(FormatRead, ImpliedDecimalsAndTextFields) {
    rt::StringSource s("    123  1.5 TITLE\n");
    // The first field has no decimal point, so its last two digits are the decimals: 123 becomes
    // 1.23. In the second the written point wins over the 2 of F5.2.
    const auto r = rt::read_record(s, "F7.2,F5.2,1X,A8");
    EXPECT_FLOAT_EQ(f(r[0]), 1.23f);
    EXPECT_FLOAT_EQ(f(r[1]), 1.5f);
    EXPECT_EQ(a(r[2]), "TITLE   ");  // A8 from a short line: blank-padded to 8
}

TEST(FormatRead, TextWithoutWidthTakesTheRestOfTheLine) {
    rt::StringSource s("  12 file name.pdb  \n  13\n");
    auto r = rt::read_record(s, "I4,1X,A");
    EXPECT_EQ(i(r[0]), 12);
    EXPECT_EQ(a(r[1]), "file name.pdb  ");  // trailing blanks as read
    r = rt::read_record(s, "I4,1X,A");
    EXPECT_EQ(a(r[1]), "");  // nothing left on the line
}

TEST(FormatRead, LetterInNumberFieldIsError64) {
    rt::StringSource s("   1   X\n", 1, "/j/data.in");
    try {
        rt::read_record(s, "2I4");
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kInputConversion);
        EXPECT_EQ(e.line(), "severe (64): input conversion error, unit 1, file /j/data.in");
    }
}

TEST(FormatRead, EndOfFileIsError24) {
    rt::StringSource s("   1\n", 1, "/j/data.in");
    EXPECT_EQ(i(rt::read_record(s, "I4")[0]), 1);
    try {
        rt::read_record(s, "I4");
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kEndOfFile);
        EXPECT_EQ(e.line(), "severe (24): end-of-file during read, unit 1, file /j/data.in");
    }
    // A record whose '/' runs past the last line also ends at the end of the file.
    rt::StringSource t("   1\n", 3, "/j/solbb001.dat");
    // The first I4 is satisfied by the only line; the '/' then needs a second one, so the whole
    // read fails despite the value already found.
    try {
        rt::read_record(t, "I4,/,I4");
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.line(), "severe (24): end-of-file during read, unit 3, file /j/solbb001.dat");
    }
}

TEST(RecordSource, BothLineEndsNoCrInAField) {
    const char* texts[] = {
        "   1.50  12\r\nAB\r\n\r\nlast\r\n",  // CR LF
        "   1.50  12\nAB\n\nlast\n",          // LF
        "   1.50  12\r\nAB\n\r\nlast",        // mixed, no line end after the last line
    };
    // All three texts must give the same results. The empty third line comes back as an empty
    // string, which is distinct from the end of the source.
    for (const char* text : texts) {
        rt::StringSource s(text);
        const auto r = rt::read_record(s, "F7.2,I4");  // a CR in the I4 field would be error 64
        EXPECT_FLOAT_EQ(f(r[0]), 1.5f);
        EXPECT_EQ(i(r[1]), 12);
        EXPECT_EQ(s.next_line(), "AB");
        EXPECT_EQ(s.next_line(), "");
        EXPECT_EQ(s.next_line(), "last");
        std::string line;
        EXPECT_FALSE(s.try_next_line(line));
    }
}

// An empty text holds no line at all, not one empty line. try_next_line reports that by its
// result, next_line by throwing. Unit 1 and data.in are the source's defaults.
TEST(RecordSource, EmptySourceAndEndOfLoop) {
    rt::StringSource s("");
    std::string line;
    EXPECT_FALSE(s.try_next_line(line));
    EXPECT_THROW(s.next_line(), rt::FatalError);
    EXPECT_EQ(s.origin().unit, 1);
    EXPECT_EQ(s.origin().path, "data.in");
}

TEST(ReadFields, OnALineAlreadyRead) {
    // No source is involved, so the caller supplies unit and path. The columns split as "  10" and
    // " 2.5".
    const auto r = rt::read_fields("  10 2.5", "I4,F4.1", rt::FieldOrigin{7, "/j/mol.in"});
    EXPECT_EQ(i(r[0]), 10);
    EXPECT_FLOAT_EQ(f(r[1]), 2.5f);
}

}  // namespace
