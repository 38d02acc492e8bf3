// Single fields of the fixed-column records: Iw, Fw.d and Aw written and read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/fatal.h"
#include "runtime/records.h"

namespace {

using namespace std::string_view_literals;

// The unit number and path that conversion errors name. The tests open no file for it: it serves
// as a label. The message text expected in conversion_error_number repeats both values, so the two
// must change together.
const rt::FieldOrigin kData{1, "/jobs/data.in"};

// One row: value written with width w must give exactly the text in expected, which is w
// characters long whether it holds a number or asterisks.
struct IntOut {
    long long value;
    int w;
    const char* expected;
};

// The sign counts towards the width. -999 needs 4 columns and fills I4, while -1000 needs 5 and
// gives four asterisks. A number too wide is replaced as a whole, since cut digits would read as
// another valid number.
TEST(WriteField, IntegerRightJustifiedOrAsterisks) {
    const IntOut cases[] = {
        {42, 4, "  42"},    {-42, 4, " -42"},
        {0, 3, "  0"},      {7, 1, "7"},
        {-999, 4, "-999"},  {9999, 4, "9999"},
        {12345, 4, "****"}, {-1000, 4, "****"},
        {-1, 1, "*"},       {2147483647, 12, "  2147483647"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::fmt_I(c.value, c.w), c.expected) << c.value << " I" << c.w;
}

// A row for both tables of real output. The value is a double, so the literal decides what is
// tested: 1.005f is first rounded to a float and then widened without change, while 0.1 stays the
// double nearest to 0.1.
struct RealOut {
    double value;
    int w, d;
    const char* expected;
    // The rule the row stands for, printed when the row fails.
    const char* why;
};

// Rounding works on the exact binary value and comes before the width test. 99.995f would fit five
// columns as 99.99, but it rounds to 100.00, which needs six, so the field is filled with
// asterisks. The rows with 0.125 and 2.5 are true halves in binary; rounding halves to even would
// give 0.12 and 2. instead of 0.13 and 3.
TEST(WriteField, RealRoundedRightJustifiedOrAsterisks) {
    const RealOut cases[] = {
        {1.5, 7, 2, "   1.50", "padded to d decimals, right-justified"},
        {-1.5, 7, 2, "  -1.50", "minus sign before the digits"},
        {123.456f, 7, 2, " 123.46", "rounded to 2 decimals"},
        {1.23456f, 8, 3, "   1.235", "rounded to 3 decimals"},
        {1.005f, 5, 2, " 1.00", "the float 1.005 lies below 1.005: rounds down"},
        {0.125, 5, 2, " 0.13", "an exact half rounds away from zero"},
        {-0.125, 5, 2, "-0.13", "an exact half rounds away from zero"},
        {2.5, 3, 0, " 3.", "F3.0: no decimals, the point stays"},
        {0.5, 3, 0, " 1.", "half away from zero with d = 0"},
        {0.4, 3, 0, " 0.", "zero with d = 0 keeps its zero"},
        {0.0, 4, 0, "  0.", "zero with d = 0"},
        {100.0, 6, 2, "100.00", "exactly fills the field"},
        {12345.678f, 7, 2, "*******", "8 characters do not fit in 7"},
        {99.995f, 5, 2, "*****", "rounding to 100.00 makes it too wide"},
        {-99.5, 4, 1, "****", "5 characters do not fit in 4"},
        {1.0e10, 8, 2, "********", "far too wide"},
        {1.0e30, 8, 2, "********", "far too wide"},
        {0.1, 22, 20, "0.10000000000000000555", "the exact decimals of the double nearest 0.1"},
        {1.0e23, 26, 1, " 99999999999999991611392.0", "the exact value of the double, not 1e23"},
        {-1.0e22, 27, 2, "-10000000000000000000000.00", "a power of ten held exactly"},
        {0.5, 65, 63, "0.500000000000000000000000000000000000000000000000000000000000000",
         "many decimals"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::fmt_F(c.value, c.w, c.d), c.expected)
            << c.value << " F" << c.w << "." << c.d << ": " << c.why;
}

// The decided rules for values near zero: a value that rounds to zero is written
// without a minus sign; the zero before the point of |x| < 1 is kept when it
// fits and dropped only when that is the one way to fit.
TEST(WriteField, RealNearZeroSignAndLeadingZero) {
    // The order is round, then choose the sign, then fit. -0.001 with F3.2 rounds to 0.00, loses
    // its minus sign and then its leading zero, and fits as .00; with the sign kept it would need
    // four columns. -0.05 has no exact double: the nearest one lies slightly further from zero
    // than a half, so it rounds to -0.1 and keeps its sign.
    const RealOut cases[] = {
        {-0.001, 7, 2, "   0.00", "rounds to zero: no minus sign"},
        {-0.004, 4, 2, "0.00", "rounds to zero: no minus sign, fills the field"},
        {-0.0, 6, 1, "   0.0", "negative zero prints as zero"},
        {-0.04, 5, 1, "  0.0", "rounds to zero at d = 1"},
        {-0.05, 5, 1, " -0.1", "an exact-looking half that is not zero keeps its sign"},
        {0.5, 7, 2, "   0.50", "leading zero kept when it fits"},
        {0.5, 4, 2, "0.50", "leading zero kept when it just fits"},
        {0.5, 3, 2, ".50", "leading zero dropped: the only way to fit"},
        {-0.5, 5, 2, "-0.50", "negative: leading zero kept when it fits"},
        {-0.5, 4, 2, "-.50", "negative: leading zero dropped to fit"},
        {-0.5, 3, 2, "***", "does not fit even without the zero"},
        {0.001, 3, 2, ".00", "rounds to zero, dropped zero to fit"},
        {-0.001, 3, 2, ".00", "rounds to zero: no sign, dropped zero to fit"},
        {0.4, 1, 0, "*", "with d = 0 the zero is the only digit and stays"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::fmt_F(c.value, c.w, c.d), c.expected)
            << c.value << " F" << c.w << "." << c.d << ": " << c.why;
}

// Neither NaN nor infinity is spelled out, although such a word would fit in six columns; the
// whole width is filled with asterisks.
TEST(WriteField, RealThatIsNoNumberGivesAsterisks) {
    EXPECT_EQ(rt::fmt_F(std::numeric_limits<float>::quiet_NaN(), 6, 2), "******");
    EXPECT_EQ(rt::fmt_F(std::numeric_limits<float>::infinity(), 6, 2), "******");
    EXPECT_EQ(rt::fmt_F(-std::numeric_limits<float>::infinity(), 6, 2), "******");
}

// Text follows the opposite rule to numbers: it starts at the left of the field, and text that is
// too long loses its end without asterisks.
TEST(WriteField, TextCutOrPaddedOnTheRight) {
    EXPECT_EQ(rt::fmt_A("AB", 4), "AB  ");
    EXPECT_EQ(rt::fmt_A("ABCDEF", 4), "ABCD");
    EXPECT_EQ(rt::fmt_A("", 2), "  ");
    // A leading blank belongs to the text and is not trimmed, so a name that starts in the second
    // column stays there.
    EXPECT_EQ(rt::fmt_A(" C1'", 4), " C1'");
    EXPECT_EQ(rt::fmt_X(3), "   ");
    EXPECT_EQ(rt::fmt_X(0), "");
}

// Every value written with Fw.d reads back (to d decimals) with Fw.d.
TEST(WriteField, RealsWrittenReadBack) {
    // The values run from about -27.4 to 27.4. The widest text, such as -27.400, takes 7 of the 8
    // columns, so no value turns into asterisks.
    for (int k = -2000; k <= 2000; k += 7) {
        const float v = k * 0.0137f;
        // The text written holds a decimal point, so reading it back takes the decimals from the
        // point and not from the d passed to parse_F.
        const std::string s = rt::fmt_F(v, 8, 3);
        ASSERT_EQ(s.size(), 8u);
        // Half a unit of the last decimal, plus the rounding of the float itself.
        EXPECT_NEAR(rt::parse_F(s, 3, kData), v, 0.0005f + 1.0e-5f) << s;
    }
}

// ---- reading -------------------------------------------------------------------

struct IntIn {
    // A view with its own length, because one row holds a NUL in the middle; a plain C string
    // would end there.
    std::string_view field;
    int expected;
    const char* why;
};

// Blanks are dropped wherever they stand, and a field left without digits reads 0. In the NUL row
// the octal escape takes three digits at most, so the field is the character 1, a NUL and the
// character 2, and reads 12. The smallest integer is written as a subtraction to keep the
// expression within int.
TEST(ReadField, Integer) {
    const IntIn cases[] = {
        {"", 0, "empty field (short line) reads 0"},
        {"    ", 0, "all-blank field reads 0"},
        {"  42", 42, "right-justified"},
        {"42  ", 42, "left-justified: trailing blanks ignored"},
        {" 4 2", 42, "embedded blanks ignored"},
        {"-  7", -7, "sign, blanks, digit"},
        {"  +7", 7, "explicit plus"},
        {"  -0", 0, "minus zero"},
        {"1\0002"sv, 12, "so does a NUL"},
        {"   -", 0, "a lone sign reads 0"},
        {"2147483647", 2147483647, "largest integer"},
        {"-2147483648", -2147483647 - 1, "smallest integer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::parse_I(c.field, kData), c.expected) << '"' << c.field << "\": " << c.why;
}

// Reads the field as a real or an integer and returns the number of the error raised. The message
// is checked here as well, so callers compare just the number. The d argument matters for reals
// alone.
int conversion_error_number(const std::string& field, bool real, int d = 2) {
    try {
        if (real)
            rt::parse_F(field, d, kData);
        else
            rt::parse_I(field, kData);
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.line(), "severe (64): input conversion error, unit 1, file /jobs/data.in");
        return e.number();
    }
    // The field was read without an error; 0 differs from the error number the callers expect, so
    // their comparison fails.
    return 0;
}

// One bad character refuses the whole field: "  4a" does not read as 4. A tab is not a blank, even
// in front of the digits. 2147483648 is one more than the largest int and is refused, not wrapped.
TEST(ReadField, IntegerThatCannotBeReadIsError64) {
    for (const char* field : {"  4a", "abcd", "1.0", "1e3", "1-2", "+-1", "--1", "12,3",
                              "99999999999", "2147483648", "#", "\t 12", "  1\t2"})
        EXPECT_EQ(conversion_error_number(field, false), rt::kInputConversion) << field;
}

struct RealIn {
    const char* field;
    int d;
    float expected;
    const char* why;
};

// Blanks go first; then, if there is no point, the last d digits of the mantissa become decimals;
// then the exponent is applied. "   15E2" with d = 1 is 1.5 times 100, which gives 150. With a
// point in the field d has no effect, so "   1.5 " stays 1.5 with d = 2.
TEST(ReadField, Real) {
    const RealIn cases[] = {
        {"", 2, 0.0f, "empty field reads 0"},
        {"       ", 2, 0.0f, "all-blank field reads 0"},
        {"    123", 2, 1.23f, "no point: the last 2 digits are decimals"},
        {"123    ", 2, 1.23f, "no point, left-justified: trailing blanks do not count"},
        {"  12345", 3, 12.345f, "no point: the last 3 digits are decimals"},
        {"     12", 0, 12.0f, "no point with d = 0"},
        {"      5", 2, 0.05f, "one digit, two implied decimals"},
        {"   -123", 2, -1.23f, "negative with implied decimals"},
        {"  1 2 3", 2, 1.23f, "embedded blanks ignored before implying decimals"},
        {"   1.5 ", 2, 1.5f, "an explicit point overrides d"},
        {" 1.2345", 2, 1.2345f, "explicit point: more decimals than d are kept"},
        {"    15.", 2, 15.0f, "trailing point"},
        {"    +.5", 2, 0.5f, "sign and leading point"},
        {"    -.5", 2, -0.5f, "negative leading point"},
        {"  1.5E2", 2, 150.0f, "exponent with E"},
        {"  1.5e2", 2, 150.0f, "lower-case exponent letter"},
        {" 1.5D-1", 3, 0.15f, "exponent with D"},
        {" 1.5E+1", 0, 15.0f, "signed exponent"},
        {"  1.5-1", 2, 0.15f, "exponent given by its sign alone"},
        {"  1.5+1", 2, 15.0f, "exponent given by its sign alone"},
        {"   15E2", 1, 150.0f, "no point: implied decimals apply to the mantissa"},
        {" -1.5E 2", 2, -150.0f, "blank inside the exponent ignored"},
        {"      -", 2, 0.0f, "a lone sign reads 0"},
        {"      .", 2, 0.0f, "a lone point reads 0"},
        {"  1.E-3", 2, 0.001f, "point without decimals, then exponent"},
        {"1E-50", 2, 0.0f, "underflow reads 0"},
    };
    // EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place, so the last bit of
    // a value is not fixed by this table.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(rt::parse_F(c.field, c.d, kData), c.expected)
            << '"' << c.field << "\" d=" << c.d << ": " << c.why;
}

// The range is that of float: 1.0E39 would fit a double but exceeds the largest float, about
// 3.4E38. Too large is an error, while too small, as 1E-50 in the table above, reads 0. The words
// NaN and inf, which the C library's strtod accepts, are refused here.
TEST(ReadField, RealThatCannotBeReadIsError64) {
    for (const char* field : {"  1.5a", "  x", "1.2.3", "1.5E2.0", "1.5EE2", "1.5E2X", "1,5", "NaN",
                              "inf", "1E99", "-1E45", "1.0E39", "1.5Q2", "+-1.5",
                              // a tab typed for the blanks before 36.00
                              "\t36.00", " 36.00\t"})
        EXPECT_EQ(conversion_error_number(field, true), rt::kInputConversion) << field;
}

// The tests for validity need no origin and answer with a bool instead of an error. Blank and
// empty fields count as valid because they read as 0.
TEST(ReadField, ValidityTestsAgreeWithReading) {
    EXPECT_TRUE(rt::valid_I("  12"));
    EXPECT_TRUE(rt::valid_I("    "));
    EXPECT_FALSE(rt::valid_I("  1a"));
    EXPECT_TRUE(rt::valid_F(" 1.5E2"));
    EXPECT_TRUE(rt::valid_F(""));
    EXPECT_FALSE(rt::valid_F("1.5x"));
}

// ---- a cursor over one line ------------------------------------------------------

TEST(FieldCursor, ConsecutiveFieldsAndPaddedShortLine) {
    rt::FieldCursor c("  12 3.5abc", kData);
    EXPECT_EQ(c.I(4), 12);
    EXPECT_FLOAT_EQ(c.F(4, 1), 3.5f);
    EXPECT_EQ(c.A(3), "abc");
    // Columns count from 1 and name the next one to be read: after fields of 4, 4 and 3 columns
    // that is 12, one past the end of this 11-character line.
    EXPECT_EQ(c.column(), 12);
    // Past the end of the line: the line reads as if padded with blanks.
    EXPECT_EQ(c.A(2), "  ");
    EXPECT_EQ(c.I(3), 0);
    EXPECT_FLOAT_EQ(c.F(7, 2), 0.0f);
}

TEST(FieldCursor, FieldCutByTheLineEnd) {
    rt::FieldCursor c("   1   2", kData);
    c.X(6);
    EXPECT_EQ(c.I(4), 2);  // "  2" padded to "  2 "
    // Unlike X, seek takes an absolute column and may go back, so a field can be read again.
    c.seek(1);
    EXPECT_EQ(c.I(4), 1);
    c.seek(7);
    EXPECT_EQ(c.A(4), " 2  ");
}

TEST(FieldCursor, KeepsItsOwnCopyOfTheLine) {
    // The line is a temporary that is destroyed at the end of this statement, so the reads below
    // depend on storage held by the cursor itself.
    rt::FieldCursor c(std::string("  77") + std::string(" 1.25"), kData);
    std::string other(64, 'x');  // reuse of freed memory would show here
    EXPECT_EQ(c.I(4), 77);
    EXPECT_FLOAT_EQ(c.F(5, 2), 1.25f);
}

TEST(FieldCursor, LetterInANumberNamesTheChannelAndFile) {
    // The origin is a temporary too, and the error that names its path is raised later, so the
    // cursor has to keep the path as well as the line.
    rt::FieldCursor c("  12  AB", rt::FieldOrigin{4, "/work/run/data.add"});
    EXPECT_EQ(c.I(4), 12);
    try {
        c.I(4);
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), 64);
        EXPECT_EQ(e.line(), "severe (64): input conversion error, unit 4, file /work/run/data.add");
    }
}

// ---- a view over a line that outlives it ------------------------------------------

// The view reads every integer field as FieldCursor reads it, by a width
// given at run time or fixed at compile time: the same value, or the same
// error for the same field.
TEST(FieldView, ReadsIntegersAsTheCursorDoes) {
    // Fields of widths 2, 4, 4, 3, 1, 11 and 2 (columns 1-2, 3-6, 7-10,
    // 11-13, 14, 15-25, 26-27).
    const std::string lines[] = {
        "201084228023105323",           // digits only, the line shorter than the fields
        " 1 2 -7  +3  - 4\t 5",         // blanks, signs, a tab: the error
        std::string("12\0004  99"sv),   // a NUL inside a field
        "  12  AB  34",                 // a letter: the error
        " 1-2",                         // a sign after a digit: the error
        "  1  +  -  --1",               // lone signs read 0; two signs: the error
        "              99999999999",    // too large for an integer: the error
        "              -2147483648 7",  // the smallest integer in a wide field
        "  12  34  56 1 2147483647",    // the largest
    };
    // The switch on k below repeats these widths as template arguments; both must change together,
    // or the readers leave each other's columns.
    const int widths[] = {2, 4, 4, 3, 1, 11, 2};
    // What came of reading one field: the value, or the error number and its message with value
    // left at 0. An error of 0 means the field was read.
    struct Read {
        int value = 0, error = 0;
        std::string text;
    };
    // Turns an error into data, so the loop goes on to the fields after a bad one; the three
    // readers must agree on those as well.
    auto read = [](auto&& field) {
        Read r;
        try {
            r.value = field();
        } catch (const rt::FatalError& e) {
            r.error = e.number();
            r.text = e.line();
        }
        return r;
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE("line \"" + line + "\"");
        rt::FieldCursor cursor(line, kData);
        // Two views, because a read moves its reader on: view takes its widths at run time, fixed
        // mostly at compile time.
        rt::FieldView view(line, kData), fixed(line, kData);
        // The first line splits into 20, 1084, 2280, 231 and 0, then 5323 cut short by the line
        // end, then a field wholly past the end that reads 0.
        for (int k = 0; k < 7; ++k) {
            const int w = widths[k];
            const Read expected = read([&] { return cursor.I(w); });
            const Read by_width = read([&] { return view.I(w); });
            const Read by_layout = read([&] {
                // A template argument must be a constant, so the widths are spelled out by field
                // number. The 11-column field takes its width at run time, which also checks that
                // both forms can follow one another on a single view.
                switch (k) {
                    case 0:
                    case 6:
                        return fixed.I<2>();
                    case 1:
                    case 2:
                        return fixed.I<4>();
                    case 3:
                        return fixed.I<3>();
                    case 4:
                        return fixed.I<1>();
                    default:
                        return fixed.I(11);
                }
            });
            for (const Read* r : {&by_width, &by_layout}) {
                EXPECT_EQ(r->value, expected.value) << "field " << k + 1;
                EXPECT_EQ(r->error, expected.error) << "field " << k + 1;
                EXPECT_EQ(r->text, expected.text) << "field " << k + 1;
            }
        }
    }
}

TEST(FieldView, SkipsAndReadsPastTheLineEndAsBlanks) {
    const std::string line = "  12   3";
    rt::FieldView v(line, kData);
    v.X(2);
    EXPECT_EQ(v.I<2>(), 12);
    v.X(-3);  // a negative skip moves nothing
    // Columns 5 to 7 are blank. Had the skip gone back three columns, this would read columns 2 to
    // 4 and give 12.
    EXPECT_EQ(v.I<3>(), 0);
    EXPECT_EQ(v.I<4>(), 3);  // "  3" cut by the line end
    EXPECT_EQ(v.I<4>(), 0);
    EXPECT_EQ(v.I(4), 0);
}

TEST(FieldView, LetterNamesTheChannelAndFile) {
    const rt::FieldOrigin lib{3, "/work/run/tstlib"};
    // Columns 3 to 6 hold " 10x". The digits before the letter are not returned as 10: the field
    // as a whole is the error, raised by the compile-time width just as by a run-time one.
    rt::FieldView v(" 5 10x 200", lib);
    EXPECT_EQ(v.I<2>(), 5);
    try {
        v.I<4>();
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), 64);
        EXPECT_EQ(e.line(), "severe (64): input conversion error, unit 3, file /work/run/tstlib");
    }
}

}  // namespace
