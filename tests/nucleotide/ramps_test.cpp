// Parameter ramps of a structure series, read from ramp value lines (11F7.2) and
// ramp end lines (7X,10I7).
#include "nucleotide/ramps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/fatal.h"

namespace {

using nucleotide::ModellingState;

// A ramp value line: eleven F7.2 fields.
std::string value_line(const std::vector<float>& v) {
    // Fewer than eleven values give a shorter line, not a padded one. A value must fit seven
    // columns, since a wider one would push the later fields out of place.
    std::string line;
    for (float x : v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%7.2f", x);
        line += buf;
    }
    return line;
}

// A ramp end line: seven blank columns, then ten I7 fields (fewer leave them blank).
std::string end_line(const std::vector<int>& e) {
    // The seven blanks put end n under value n + 1, the value the ramp reaches at that structure.
    // The first value has no end because it belongs to the point before structure 1.
    std::string line(7, ' ');
    for (int x : e) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%7d", x);
        line += buf;
    }
    return line;
}

// read() prepares the tables of one parameter and value() evaluates them for one structure, so
// read() has to come first for the same pair and parameter. PRMVAR must be set before both, as it
// decides whether lines are read.
class Ramps : public ::testing::Test {
  protected:
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;

    // Reads parameter k of pair j from `text` with the series length nstruc.
    void read(int j, int k, int nstruc, rt::RecordSource& src) {
        // INPDAT advances the parameter number it is given, so it gets a copy. The check after the
        // call holds for unflagged parameters too, which is what lets a caller step through the
        // parameters without counting itself.
        int K = k;
        nucleotide::Ramp& r = s.pp.ramp(k);
        nucleotide::INPDAT(s, src, j, r.RMPSTA, r.RMPNXT, r.RMPEND, r.RMPSTP, s.pp.RMPIDX, nstruc,
                           K, s.pp.PRMVAR);
        EXPECT_EQ(K, k + 1);
    }
    float value(int structure, int j, int k) {
        int IC = k;
        // A start value no ramp here produces, so a call that stored nothing can't pass for a
        // zero.
        float v = -999.0f;
        nucleotide::Ramp& r = s.pp.ramp(k);
        nucleotide::GNHLPR(s, structure, j, r.RMPSTA, r.RMPEND, r.RMPSTP, s.pp.RMPIDX, v, IC,
                           s.pp.PRMVAR);
        EXPECT_EQ(IC, k + 1);
        return v;
    }
};

TEST_F(Ramps, TwoSegmentsRiseThenHold) {
    // V1 = 0, V2 = 10, V3 = 10 with ends 5 and 10 over 10 structures.
    rt::StringSource src(value_line({0, 10, 10}) + "\n" + end_line({5, 10}) + "\n");
    s.pp.PRMVAR(3, 2) = 1;
    read(3, 2, 10, src);
    EXPECT_EQ(s.pp.RMPIDX(3, 2), 2);
    // The step of the first segment is (10 - 0) / 5 = 2, and structure 1 is already one step past
    // V1, so it has 2 and structure 5 has 10. The second segment runs from 10 to 10 and its step
    // is 0.
    const float want[] = {2, 4, 6, 8, 10, 10, 10, 10, 10, 10};
    for (int i = 1; i <= 10; ++i) EXPECT_FLOAT_EQ(value(i, 3, 2), want[i - 1]) << i;
    // The prepared tables: next values and steps per segment.
    const nucleotide::Ramp& r = s.pp.ramp(2);
    EXPECT_FLOAT_EQ(r.RMPNXT(3, 1), 10.0f);
    EXPECT_FLOAT_EQ(r.RMPSTP(3, 1), 2.0f);
    EXPECT_FLOAT_EQ(r.RMPSTP(3, 2), 0.0f);
    EXPECT_EQ(r.RMPEND(3, 2), 10);
}

// The third segment covers no structures, since segment 2 already ends at 10. Structure 10 must
// therefore be 10 + 5 * 2 = 20, with no trace of the 99 that follows.
TEST_F(Ramps, TheLastEndEqualToTheSeriesLengthSetsTheSegmentsInUse) {
    // Ends 5, 10, 10: three segments in use, structures 6..10 still in segment 2.
    rt::StringSource src(value_line({0, 10, 20, 99}) + "\n" + end_line({5, 10, 10}) + "\n");
    s.pp.PRMVAR(1, 18) = 1;
    read(1, 18, 10, src);
    EXPECT_EQ(s.pp.RMPIDX(1, 18), 3);
    const float want[] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
    for (int i = 1; i <= 10; ++i) EXPECT_FLOAT_EQ(value(i, 1, 18), want[i - 1]) << i;
}

TEST_F(Ramps, OneSegmentRunsFromTheValueBeforeTheFirstStructureToTheLast) {
    rt::StringSource src(value_line({30, 40}) + "\n" + end_line({10}) + "\n");
    s.pp.PRMVAR(99, 7) = 1;  // the last pair a series can hold
    read(99, 7, 10, src);
    // The step is (40 - 30) / 10 = 1, so structure i has 30 + i and the last one lands on the end
    // value.
    EXPECT_FLOAT_EQ(value(1, 99, 7), 31.0f);
    EXPECT_FLOAT_EQ(value(5, 99, 7), 35.0f);
    EXPECT_FLOAT_EQ(value(10, 99, 7), 40.0f);
}

TEST_F(Ramps, AnUnflaggedParameterReadsNoLinesAndIsZeroEverywhere) {
    // Leave stale values in the tables: the unflagged read clears them.
    nucleotide::Ramp& r = s.pp.ramp(4);
    for (int i = 1; i <= 10; ++i) {
        r.RMPSTA(2, i) = 5.0f;
        r.RMPEND(2, i) = 3;
        r.RMPNXT(2, i) = 6.0f;
        r.RMPSTP(2, i) = 1.0f;
    }
    s.pp.RMPIDX(2, 4) = 4;
    rt::StringSource src("next record\n");
    read(2, 4, 3, src);
    std::string line;
    // The line must still be there to read: consuming input for an unflagged parameter would shift
    // the reading of everything after it.
    ASSERT_TRUE(src.try_next_line(line));
    EXPECT_EQ(line, "next record");
    EXPECT_EQ(s.pp.RMPIDX(2, 4), 0);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(r.RMPSTA(2, i), 0.0f);
        EXPECT_EQ(r.RMPEND(2, i), 0);
        EXPECT_EQ(r.RMPNXT(2, i), 0.0f);
        EXPECT_EQ(r.RMPSTP(2, i), 0.0f);
    }
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(value(i, 2, 4), 0.0f);
}

// K isn't reset between calls, so eighteen calls walk through parameters 1 to 18. Lines are taken
// just at 2 and 13, which is why P2's pair of lines has to come before P13's in the text.
TEST_F(Ramps, EighteenCallsReadTheFlaggedParametersInOrder) {
    // Pair 1 of a 4-structure series: P2 and P13 vary.
    s.pp.PRMVAR(1, 2) = 1;
    s.pp.PRMVAR(1, 13) = 1;
    rt::StringSource src(value_line({30, 38}) + "\n" + end_line({4}) + "\n" + value_line({0, -4}) +
                         "\n" + end_line({4}) + "\n" + "after\n");
    int K = 1;
    for (int n = 0; n < 18; ++n) {
        // The tables are chosen by K before the call, because INPDAT changes K. Chosen afterwards,
        // they would belong to the next parameter.
        nucleotide::Ramp& r = s.pp.ramp(K);
        nucleotide::INPDAT(s, src, 1, r.RMPSTA, r.RMPNXT, r.RMPEND, r.RMPSTP, s.pp.RMPIDX, 4, K,
                           s.pp.PRMVAR);
    }
    EXPECT_EQ(K, 19);
    std::string line;
    ASSERT_TRUE(src.try_next_line(line));
    EXPECT_EQ(line, "after");
    // Structure 2: P2 = 34, P13 = -2, everything else 0.
    int IC = 1;
    for (int n = 1; n <= 18; ++n) {
        nucleotide::Ramp& r = s.pp.ramp(IC);
        float v = -1.0f;
        nucleotide::GNHLPR(s, 2, 1, r.RMPSTA, r.RMPEND, r.RMPSTP, s.pp.RMPIDX, v, IC, s.pp.PRMVAR);
        // P2 steps by (38 - 30) / 4 = 2, so structure 2 has 30 + 4 = 34. P13 steps by -4 / 4 = -1
        // and has -2.
        const float want = n == 2 ? 34.0f : n == 13 ? -2.0f : 0.0f;
        EXPECT_FLOAT_EQ(v, want) << n;
    }
    EXPECT_EQ(IC, 19);
}

// The series length is 10 in all cases. The flag case has otherwise valid lines, so its error
// comes from the flag alone, and the last case differs in error number because the text runs out
// instead of failing to convert.
TEST_F(Ramps, BadRampsAreReadErrorsOfTheJobFile) {
    struct Case {
        const char* what;
        std::string text;
        int flag;
        int number;
    };
    const Case cases[] = {
        {"no end equal to the series length", value_line({0, 1, 2}) + "\n" + end_line({5, 8}), 1,
         rt::kInputConversion},
        {"all ends blank", value_line({0, 1}) + "\n" + end_line({}), 1, rt::kInputConversion},
        {"a flag other than 0 and 1", value_line({0, 1}) + "\n" + end_line({10}), 2,
         rt::kInputConversion},
        {"a letter in a value", "   1.00   x.00\n" + end_line({10}), 1, rt::kInputConversion},
        {"a letter in an end", value_line({0, 1}) + "\n" + "          1O", 1, rt::kInputConversion},
        {"the end line missing", value_line({0, 1}), 1, rt::kEndOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit number and file name given here are the ones the error text must repeat.
        rt::StringSource src(c.text, 1, "data.in");
        s.pp.PRMVAR(5, 1) = c.flag;
        try {
            read(5, 1, 10, src);
            ADD_FAILURE() << "no error";
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_NE(e.text().find("unit 1, file "), std::string::npos) << e.text();
            EXPECT_NE(e.text().find("data.in"), std::string::npos) << e.text();
        }
    }
}

// Pair 99 is the last that fits. The flag and both lines are valid, so the pair number is the sole
// cause of the error.
TEST_F(Ramps, APairBeyondTheSeriesCapacityIsTheBoundsError) {
    rt::StringSource src(value_line({0, 1}) + "\n" + end_line({10}) + "\n");
    s.pp.PRMVAR(100, 1) = 1;
    try {
        read(100, 1, 10, src);
        ADD_FAILURE() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kBoundsExceeded);
    }
}

}  // namespace
