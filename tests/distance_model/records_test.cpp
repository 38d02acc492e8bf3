// The shared records of the distance-model programs: atom lines, label points,
// numbered file names, range lines and the channel table.
#include "distance_model/records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "runtime/fatal.h"

namespace dm = distance_model;

namespace {

// Unit and file that the error text must repeat. The expected message further down spells out both
// values literally, so they change together.
const rt::FieldOrigin kWhere{12, "/job/points001-in.pdb"};

// An atom line built field by field from its layout (A4,7X,A5,A4,2X,I4,4X,3F8.3).
std::string atom_text(const char* rec, const char* atom, const char* res, int num, double x,
                      double y, double z) {
    // Precision in the format cuts long texts, but numbers only get a minimum width: 10000 in the
    // four-column number field would push the rest right. Pass only values that fit, which gives
    // exactly 54 columns.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%-4.4s%7s%-5.5s%-4.4s%2s%4d%4s%8.3f%8.3f%8.3f", rec, "", atom,
                  res, "", num, "", x, y, z);
    return buf;
}

// One input line and the fields expected from it. The texts are compared at full width, so the
// expected strings must carry their padding blanks: five characters for the atom, four for the
// other two.
struct ReadCase {
    const char* name;
    std::string text;
    const char* rec;
    const char* atom;
    const char* res;
    int num;
    float x, y, z;
};

class AtomLineReading : public ::testing::TestWithParam<ReadCase> {};

// Fields are cut by column position, not by separators: record 1-4, atom 12-16, residue 17-20,
// number 23-26, then x, y and z in eight columns each from 31 to 54.
TEST_P(AtomLineReading, FieldsByColumn) {
    const ReadCase& c = GetParam();
    const dm::AtomLine a = dm::read_atom_line(c.text, kWhere);
    EXPECT_EQ(a.record.str(), c.rec);
    EXPECT_EQ(a.atom.str(), c.atom);
    EXPECT_EQ(a.residue.str(), c.res);
    EXPECT_EQ(a.resnum, c.num);
    EXPECT_FLOAT_EQ(a.x, c.x);
    EXPECT_FLOAT_EQ(a.y, c.y);
    EXPECT_FLOAT_EQ(a.z, c.z);
}

// A PDB ATOM record: serial 7-11, name 13-16, altLoc 17, resName 18-20, chain 22,
// resSeq 23-26, iCode 27, x y z 31-54, occupancy and more after 54.
const std::string kPdbAtom =
    "ATOM    123  N1 A DG B  17C     11.104  -2.345   0.500  1.00 20.00           N";

// In the PDB record, column 17 belongs to the residue field, so the altLoc letter gives "A DG",
// while chain B (22) and insertion code C (27) fall into skipped columns. Fields missing from a
// short line read as blanks or zero. A number without a decimal point takes its last three digits
// as decimals: 12345 is 12.345 and 7 is 0.007.
INSTANTIATE_TEST_SUITE_P(
    Records, AtomLineReading,
    ::testing::Values(
        ReadCase{"full", atom_text("ATOM", "  P  ", "  DG", 5, 1.25, -2.5, 33.125), "ATOM", "  P  ",
                 "  DG", 5, 1.25f, -2.5f, 33.125f},
        ReadCase{"pdb_record", kPdbAtom, "ATOM", "  N1 ", "A DG", 17, 11.104f, -2.345f, 0.5f},
        ReadCase{"short_line", "HETA       C4'   DC     12", "HETA", "C4'  ", " DC ", 12, 0, 0, 0},
        ReadCase{"blank_line", "", "    ", "     ", "    ", 0, 0, 0, 0},
        ReadCase{"ter_line", "TER     245       DG A  24", "TER ", "     ", "  DG", 24, 0, 0, 0},
        ReadCase{"implied_decimals", "ATOM         N   NOX     3       12345    -500       7",
                 "ATOM", "  N  ", " NOX", 3, 12.345f, -0.5f, 0.007f},
        ReadCase{"after_column_54_ignored",
                 atom_text("ATOM", "  O  ", " HOH", 9, 0.5, 0.25, -4.0) + "xyz 12 abc", "ATOM",
                 "  O  ", " HOH", 9, 0.5f, 0.25f, -4.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string text;
};

class AtomLineConversion : public ::testing::TestWithParam<BadCase> {};

// A blank number field reads as zero, but a letter in one must stop the reading with a fatal error
// and not yield a partial value.
TEST_P(AtomLineConversion, LetterInNumberFieldIsInputConversionError) {
    try {
        dm::read_atom_line(GetParam().text, kWhere);
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kInputConversion);
        // The whole line is compared, so the wording, the unit and the file path taken from kWhere
        // are all fixed here.
        EXPECT_EQ(e.line(),
                  "severe (64): input conversion error, unit 12, file /job/points001-in.pdb");
    }
}

// Each text spoils a chosen field and keeps the columns before it valid. The z case keeps the
// first 46 columns of a good line and appends an eight-column field of its own. In the heading,
// columns 23-26 hold "eadi", so free text fails at the residue number.
INSTANTIATE_TEST_SUITE_P(
    Records, AtomLineConversion,
    ::testing::Values(BadCase{"residue_number", "ATOM         N   NOX   x3"},
                      BadCase{"x", "ATOM         N   NOX     3      12.3a4"},
                      BadCase{"z", atom_text("ATOM", "  N  ", " NOX", 3, 1, 2, 3).substr(0, 46) +
                                       "   3.0q0"},
                      BadCase{"remark_heading",
                              "REMARK   1 this is a heading line with text in every number field"}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected text comes from atom_text, which formats independently of the writer, so an error
// shared by the reader and the writer would still show.
TEST(AtomLineWriting, ExactlyFiftyFourColumnsInTheLayout) {
    dm::AtomLine a{};
    a.record = "HETA";
    a.atom = rt::Text<5>("  N  ");
    a.residue = " NOX";
    a.resnum = 7;
    a.x = 1.5f;
    a.y = -2.25f;
    a.z = 10.0f;
    const std::string s = dm::write_atom_line(a);
    EXPECT_EQ(s, atom_text("HETA", "  N  ", " NOX", 7, 1.5, -2.25, 10.0));
    EXPECT_EQ(s.size(), 54u);
    // The overload with three coordinates writes those in place of the record's own x, y and z;
    // the names and the number still come from the record.
    EXPECT_EQ(dm::write_atom_line(a, 0.001f, 2.0f, -3.0f),
              atom_text("HETA", "  N  ", " NOX", 7, 0.001, 2.0, -3.0));
}

// Expected contents of the two numeric fields when a value does or does not fit its width.
struct OverflowCase {
    const char* name;
    int resnum;
    float x;
    const char* resnum_field;  // columns 23-26
    const char* x_field;       // columns 31-38
};

class AtomLineOverflow : public ::testing::TestWithParam<OverflowCase> {};

// A value too wide for its field fills it with asterisks and does not widen it, so the columns
// after it stay in place.
TEST_P(AtomLineOverflow, TooWideNumbersAreAsterisks) {
    const OverflowCase& c = GetParam();
    dm::AtomLine a{};
    a.record = "ATOM";
    a.atom = rt::Text<5>("  C1'");
    a.residue = "  DA";
    a.resnum = c.resnum;
    a.x = c.x;
    const std::string s = dm::write_atom_line(a);
    // Fatal on purpose: the substr calls below rely on the full line length.
    ASSERT_EQ(s.size(), 54u);
    EXPECT_EQ(s.substr(22, 4), c.resnum_field);
    EXPECT_EQ(s.substr(30, 8), c.x_field);
}

// Both edges of each field are covered. Four columns hold -999 to 9999, and eight columns with
// three decimals hold -999.999 to 9999.999; 10000.000 would need nine characters. The value
// -0.0001 rounds to zero and is written without a minus sign.
INSTANTIATE_TEST_SUITE_P(
    Records, AtomLineOverflow,
    ::testing::Values(OverflowCase{"fits", 9999, -999.999f, "9999", "-999.999"},
                      OverflowCase{"lowest_number", -999, 9999.999f, "-999", "9999.999"},
                      OverflowCase{"number_too_high", 10000, 0.0f, "****", "   0.000"},
                      OverflowCase{"number_too_low", -1000, -0.0001f, "****", "   0.000"},
                      OverflowCase{"x_too_wide", 1, 10000.0f, "   1", "********"},
                      OverflowCase{"x_too_negative", 1, -1000.0f, "   1", "********"}),
    [](const auto& info) { return std::string(info.param.name); });

// 123456.000 needs ten characters, so x is written as asterisks, and reading that line back is a
// conversion error, not a zero.
TEST(AtomLineWriting, AsterisksAreNotReadBack) {
    dm::AtomLine a{};
    a.record = "ATOM";
    a.resnum = 1;
    a.x = 123456.0f;
    EXPECT_THROW(
        {
            try {
                dm::read_atom_line(dm::write_atom_line(a), kWhere);
            } catch (const rt::FatalError& e) {
                EXPECT_EQ(e.number(), rt::kInputConversion);
                // Rethrown so that EXPECT_THROW sees the exception type; the inner handler exists
                // only to check the number as well.
                throw;
            }
        },
        rt::FatalError);
}

// Going through the record loses information: only the columns named in the layout survive, while
// the altLoc letter stays because it is read as part of the residue.
TEST(AtomLineWriting, RoundTripKeepsTheSevenFields) {
    const std::string in = kPdbAtom;
    const dm::AtomLine a = dm::read_atom_line(in, kWhere);
    // Chain, serial, insertion code and everything after 54 are gone.
    EXPECT_EQ(dm::write_atom_line(a), atom_text("ATOM", "  N1 ", "A DG", 17, 11.104, -2.345, 0.5));
}

TEST(AtomFile, LfAndCrLfReadAlike) {
    const std::string l1 = atom_text("ATOM", "  P  ", "  DG", 1, 1, 2, 3);
    const std::string l2 = atom_text("ATOM", "  N  ", " NOX", 40, -4, 5.5, 6.25);
    // The third text has no final newline: its last line must still count, and in the other two
    // the final line end must not add a fourth entry.
    for (const std::string& text :
         {l1 + "\n\n" + l2 + "\n", l1 + "\r\n\r\n" + l2 + "\r\n", l1 + "\n\n" + l2}) {
        rt::StringSource src(text, 12, "points001-in.pdb");
        dm::AtomTable t;
        dm::read_atom_lines(src, t);
        // Blank lines are stored, not skipped, so the third line of the text is entry 3. The count
        // is asserted first because the entries are then read by index.
        ASSERT_EQ(t.count, 3);
        EXPECT_EQ(dm::write_atom_line(t(1)), l1);
        // The blank line is an entry at the origin with residue number 0.
        EXPECT_EQ(t(2).resnum, 0);
        EXPECT_EQ(t(2).x, 0.0f);
        EXPECT_EQ(dm::write_atom_line(t(3)), l2);
    }
}

TEST(AtomFile, AtMostTenThousandLines) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "ATOM\n";
    {
        rt::StringSource src(text);
        dm::AtomTable t;
        dm::read_atom_lines(src, t);
        EXPECT_EQ(t.count, 10000);
    }
    rt::StringSource src(text + "ATOM\n");
    dm::AtomTable t;
    try {
        dm::read_atom_lines(src, t);
        FAIL() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kBoundsExceeded);
        EXPECT_EQ(e.line(), "severe (161): Program Exception - array bounds exceeded");
    }
}

// The index is written in six columns, 21-26, but the atom reader takes the number from 23-26
// only. Up to 9999 the two agree; 12345 starts in column 22 and comes back as 2345, so larger
// indices cannot be recovered this way.
TEST(LabelPoint, LineLayoutAndReadBack) {
    // "ATOM", nine blanks, "N", three blanks, "NOX"; I6; 4X; 3F8.3.
    const std::string s = dm::label_point_line(7, 1.5f, -2.25f, 10.0f);
    EXPECT_EQ(s, std::string("ATOM         N   NOX") + "     7" + "    " + "   1.500" + "  -2.250" +
                     "  10.000");
    const dm::AtomLine a = dm::read_atom_line(s, kWhere);
    EXPECT_EQ(a.record.str(), "ATOM");
    EXPECT_TRUE(dm::is_label_point(a));
    EXPECT_TRUE(dm::has_label_residue(a));
    EXPECT_EQ(a.resnum, 7);
    EXPECT_FLOAT_EQ(a.y, -2.25f);
    // Columns 23-26 hold only the last four digits of a larger index.
    EXPECT_EQ(dm::read_atom_line(dm::label_point_line(12345, 0, 0, 0), kWhere).resnum, 2345);
    EXPECT_EQ(dm::read_atom_line(dm::label_point_line(9999, 0, 0, 0), kWhere).resnum, 9999);
}

// is_label_point needs both the atom and the residue name, has_label_residue the residue alone. An
// N atom of an ordinary residue such as DG therefore satisfies neither.
TEST(LabelPoint, RecognisedByBothNamesOrByResidueName) {
    dm::AtomLine a{};
    a.atom = rt::Text<5>("  N  ");
    a.residue = " NOX";
    EXPECT_TRUE(dm::is_label_point(a));
    a.atom = rt::Text<5>("  O1 ");
    EXPECT_FALSE(dm::is_label_point(a));
    EXPECT_TRUE(dm::has_label_residue(a));
    a.atom = rt::Text<5>("  N  ");
    a.residue = "  DG";
    EXPECT_FALSE(dm::is_label_point(a));
    EXPECT_FALSE(dm::has_label_residue(a));
}

// Numbers are zero-padded to a fixed width. Segment names accept 1 to 999 and arm names 1 to 20,
// though two digits could hold more; a number outside raises the bounds error.
TEST(FileNames, NumberedNames) {
    EXPECT_EQ(dm::segment_file_name(1), "points001-in.pdb");
    EXPECT_EQ(dm::segment_file_name(20), "points020-in.pdb");
    EXPECT_EQ(dm::segment_file_name(999), "points999-in.pdb");
    EXPECT_EQ(dm::segment_file_name(1).size(), 16u);
    EXPECT_EQ(dm::arm_file_name(1), "arm01.pdb");
    EXPECT_EQ(dm::arm_file_name(20), "arm20.pdb");
    EXPECT_EQ(dm::frame_file_name(1), "frame_001.pdb");
    EXPECT_EQ(dm::frame_file_name(999), "frame_999.pdb");
    // The unary plus turns each lambda into a plain function pointer, giving the braced list a
    // single element type.
    for (auto f : {+[] { dm::segment_file_name(0); }, +[] { dm::segment_file_name(1000); },
                   +[] { dm::arm_file_name(0); }, +[] { dm::arm_file_name(21); },
                   +[] { dm::frame_file_name(1000); }}) {
        try {
            f();
            // Not FAIL, which would leave the test at the first bad case; the remaining calls are
            // still tried.
            ADD_FAILURE() << "no error";
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kBoundsExceeded);
        }
    }
}

// The fields argument is how many six-column fields the reader converts; P1 to P4 are the stored
// values, and L1 and L2 the lengths derived from them.
struct RangeCase {
    const char* name;
    std::string text;
    int fields;
    int P1, P2, P3, P4, L1, L2;
};

class RangeLineReading : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeLineReading, FourSixColumnFields) {
    const RangeCase& c = GetParam();
    const dm::RangeLine r = dm::read_range_line(c.text, kWhere, c.fields);
    EXPECT_EQ(r.P1, c.P1);
    EXPECT_EQ(r.P2, c.P2);
    EXPECT_EQ(r.P3, c.P3);
    EXPECT_EQ(r.P4, c.P4);
    EXPECT_EQ(r.L1(), c.L1);
    EXPECT_EQ(r.L2(), c.L2);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RangeLineReading,
    ::testing::Values(
        RangeCase{"both_parts", "     1    12    37    48", 5, 1, 12, 37, 48, 12, 12},
        RangeCase{"no_first_part", "    10     9   201   210", 5, 10, 9, 201, 210, 0, 10},
        RangeCase{"no_second_part", "   101   110   300   200", 4, 101, 110, 300, 200, 10, -99},
        RangeCase{"fifth_field_ignored", "     1     2     3     4     5    66", 5, 1, 2, 3, 4, 2,
                  2},
        RangeCase{"after_24_ignored_by_4I6", "     1     2     3     4  text", 4, 1, 2, 3, 4, 2, 2},
        RangeCase{"short_line", "     5    10", 5, 5, 10, 0, 0, 6, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The count takes three columns and each range value six, with no separators, so adjacent values
// touch if they fill their fields.
TEST(RangeLines, WrittenInTheirLayouts) {
    EXPECT_EQ(dm::write_range_count(3), "  3");
    EXPECT_EQ(dm::write_range_line({101, 110, 201, 210}), "   101   110   201   210");
    EXPECT_EQ(dm::read_range_count("  3", kWhere), 3);
}

// Reads the text with five fields per line and returns the number of the fatal error, or 0 if
// there was none. The table is discarded, so only the outcome can be tested through it.
int ranges_error(const std::string& text) {
    rt::StringSource src(text, 11, "/job/strand.in");
    dm::RangeTable t;
    try {
        dm::read_ranges(src, t, 5);
    } catch (const rt::FatalError& e) {
        return e.number();
    }
    return 0;
}

TEST(StrandIn, CountLineThenRangeLines) {
    for (const char* end : {"\n", "\r\n"}) {
        const std::string e = end;
        // The count line decides how many lines are read: with 2, the "trailing" line is never
        // converted. The 999 on the second range line is a valid fifth field that is not kept.
        rt::StringSource src("  2" + e + "     1    12    37    48" + e +
                                 "   101   110   201   210   999" + e + "trailing" + e,
                             11, "/job/strand.in");
        dm::RangeTable t;
        dm::read_ranges(src, t, 5);
        ASSERT_EQ(t.count, 2);
        EXPECT_EQ(t(2).P1, 101);
        EXPECT_EQ(t(2).P4, 210);
    }
}

// All 21 lines are really present, so the first error can only come from the table limit and not
// from running out of input.
TEST(StrandIn, ErrorsOfTheRangeReading) {
    std::string twenty_one = " 21\n";
    for (int i = 0; i < 21; ++i) twenty_one += "     1     2     3     4\n";
    EXPECT_EQ(ranges_error(twenty_one), rt::kBoundsExceeded);
    // The count promises three lines but two follow, which ends in an end-of-file error and not in
    // a shorter table.
    EXPECT_EQ(ranges_error("  3\n     1     2     3     4\n     1     2     3     4\n"),
              rt::kEndOfFile);
    EXPECT_EQ(ranges_error(" x3\n"), rt::kInputConversion);
    // With five fields, columns 25-30 are converted too, so " abc" after the fourth value is an
    // error here, although the four-field reading ignores text there.
    EXPECT_EQ(ranges_error("  1\n     1     2     3     4 abc\n"), rt::kInputConversion);
    // A count of zero is valid and needs no range lines after it.
    EXPECT_EQ(ranges_error("  0\n"), 0);
}

TEST(Channels, OneFixedChannelPerFileRole) {
    namespace ch = dm::channel;
    // The list is kept by hand: a new channel takes part in the uniqueness check only once it is
    // added here.
    const int all[] = {ch::stand_pdb, ch::strand_in,    ch::segment, ch::arm,        ch::datap_in,
                       ch::objfun_m,  ch::constraint_m, ch::run1_m,  ch::matlab_res, ch::mm_txt,
                       ch::mm1_txt,   ch::frame,        ch::rms_out};
    // A set drops duplicates, so equal sizes mean that no two roles share a number.
    EXPECT_EQ(std::set<int>(std::begin(all), std::end(all)).size(), std::size(all));
    // The exact values matter beyond being distinct, because the unit number appears in error
    // messages, as in the "unit 12" text expected above.
    EXPECT_EQ(ch::stand_pdb, 10);
    EXPECT_EQ(ch::strand_in, 11);
    EXPECT_EQ(ch::segment, 12);
    EXPECT_EQ(ch::arm, 13);
    EXPECT_EQ(ch::datap_in, 14);
    EXPECT_EQ(ch::objfun_m, 15);
    EXPECT_EQ(ch::constraint_m, 16);
    EXPECT_EQ(ch::run1_m, 17);
    EXPECT_EQ(ch::matlab_res, 18);
    EXPECT_EQ(ch::mm_txt, 19);
    EXPECT_EQ(ch::mm1_txt, 20);
    EXPECT_EQ(ch::frame, 21);
    EXPECT_EQ(ch::rms_out, 22);
}

}  // namespace
