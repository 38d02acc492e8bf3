// The driver script of velmoth run by octave-cli with the Octave layer: a start whose
// minimisation ends without a positive exit flag gives no solution row. Skipped where
// octave-cli is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "velmoth_fixtures.h"

namespace {

using namespace velmothtest;
using testsupport::crlf;
using testsupport::lines_of;
using testsupport::run_command;
using testsupport::run_in;
using testsupport::ScratchDir;

// Fixed label points 1 at the origin and 2 at (6, 0, 0); one moving label point 11.
// Restraints 1-11 at 5 and 2-11 at `second`, both with tolerance 0.5.
std::vector<std::string> solution_rows(const ScratchDir& dir, double second) {
    dir.write(segment_name(1), crlf({label(1, 0, 0, 0), label(2, 6, 0, 0)}));
    dir.write(segment_name(2), crlf({label(11, 1, 1, 1)}));
    dir.write("datap.in",
              lf({header(2, 1, 1, 0), restraint(1, 11, 5.0, 0.5), restraint(2, 11, second, 0.5),
                  "LIMITS", "SEQUEN", "A", "B", "C", "D"}));
    dir.write("strand.in", lf({I(2, 3), range(1, 2, 47, 48), range(11, 12, 37, 38)}));
    const auto v = run_in(dir, "velmoth");
    EXPECT_EQ(v.status, 0) << v.err;
    const auto o = run_command(dir, octave_command());
    EXPECT_EQ(o.status, 0) << o.err;
    const auto res = lines_of(dir.read("matlab.res"));
    std::vector<std::string> rows;
    bool in_rows = false;
    for (const auto& l : res) {
        if (l == "SEQUENCES") break;
        if (in_rows) rows.push_back(l);
        if (l == "SOLUTIONS") in_rows = true;
    }
    return rows;
}

TEST(VelmothOctave, OnlyStartsWithAPositiveExitFlagGiveSolutions) {
    if (!octave_available()) GTEST_SKIP() << "octave-cli is not installed";
    {
        // 5 from the origin and 20 from (6, 0, 0): no point meets both.
        ScratchDir dir;
        EXPECT_TRUE(solution_rows(dir, 20.0).empty());
    }
    {
        // 5 and 8: a circle of solutions; at least one row, each of one point.
        ScratchDir dir;
        const auto rows = solution_rows(dir, 8.0);
        ASSERT_FALSE(rows.empty());
        for (const auto& r : rows) EXPECT_EQ(r.size(), 3u * 17u) << r;
    }
}

}  // namespace
