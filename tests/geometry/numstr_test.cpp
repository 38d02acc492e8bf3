// The numbered file-name table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "geometry/kernel.h"
#include "runtime/fatal.h"

namespace {

// Checks the table of three-digit texts used in file names: chosen entries where the digit count
// changes, the whole range 1 to 999, and the error raised beyond either end.
TEST(NUMSTR, Entries) {
    const struct {
        int k;
        const char* text;
    } cases[] = {{1, "001"}, {7, "007"}, {10, "010"}, {99, "099"}, {100, "100"}, {999, "999"}};
    for (const auto& c : cases) EXPECT_EQ(geometry::NUMSTR(c.k), c.text);
}

TEST(NUMSTR, EveryEntryIsThreeDigits) {
    for (int k = 1; k <= 999; ++k) {
        const std::string& s = geometry::NUMSTR(k);
        ASSERT_EQ(s.size(), 3u) << k;
        ASSERT_EQ(std::stoi(s), k);
    }
    // The fixed width lets two numbers stand side by side without a separator: 2 and 17 become
    // 002017.
    EXPECT_EQ("solbb" + geometry::NUMSTR(2) + geometry::NUMSTR(17) + ".dat", "solbb002017.dat");
}

TEST(NUMSTR, OutsideOneTo999IsTheBoundsError) {
    for (int k : {0, 1000, -1, 100000}) {
        try {
            (void)geometry::NUMSTR(k);
            // Reached only if the lookup returned instead of throwing.
            ADD_FAILURE() << k;
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), 161) << k;
            EXPECT_EQ(e.line(), "severe (161): Program Exception - array bounds exceeded");
        }
    }
}

TEST(FILNUM, ReturnsZeroAndChangesNothing) {
    EXPECT_EQ(geometry::FILNUM(), 0);
    EXPECT_EQ(geometry::NUMSTR(5), "005");
}

}  // namespace
