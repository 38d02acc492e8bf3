// Console progress lines: one leading blank, texts as they are, integers in 12
// columns, a new line (again with one blank) when an item would pass column 80.
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConsoleLine, TextAndIntegers) {
    EXPECT_EQ(rt::ConsoleLine().text("reading backbone library").str(),
              " reading backbone library");
    EXPECT_EQ(rt::ConsoleLine().text("sugar solutions:").integer(12).integer(345).str(),
              " sugar solutions:" + std::string(10, ' ') + "12" + std::string(9, ' ') + "345");
    EXPECT_EQ(rt::ConsoleLine().integer(3).integer(-40).str(),
              " " + std::string(11, ' ') + "3" + std::string(9, ' ') + "-40");
    EXPECT_EQ(rt::ConsoleLine().text("repeat ").integer(2).str(),
              " repeat " + std::string(11, ' ') + "2");
}

TEST(ConsoleLine, LongLineContinuesOnTheNext) {
    rt::ConsoleLine l;
    for (int k = 1; k <= 7; ++k) l.integer(k);  // 1 + 6 * 12 = 73 columns, the 7th passes 80
    const std::string first = " " + std::string(11, ' ') + "1" + std::string(11, ' ') + "2" +
                              std::string(11, ' ') + "3" + std::string(11, ' ') + "4" +
                              std::string(11, ' ') + "5" + std::string(11, ' ') + "6";
    EXPECT_EQ(l.str(), first + "\n " + std::string(11, ' ') + "7");
}

TEST(ConsoleLine, PrintsWithALineEnd) {
    testing::internal::CaptureStdout();
    rt::ConsoleLine().text("done").print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " done\n");
}

}  // namespace
