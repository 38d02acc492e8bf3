// The error stop: message numbers and texts, the single error line, the exit
// status of a program body.
#include "runtime/fatal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/checked_math.h"
#include "support/fatal_errors.h"

namespace {

using testsupport::error_of;

// The numbers are fixed because run_program returns them as the program's status, as the cases
// further down show. A process status keeps eight bits on Unix systems, and 162 still fits below
// 256.
TEST(ErrorStop, NumbersOfTheMessages) {
    EXPECT_EQ(rt::kOverwriteExisting, 10);
    EXPECT_EQ(rt::kEndOfFile, 24);
    EXPECT_EQ(rt::kFileNotFound, 29);
    EXPECT_EQ(rt::kInputConversion, 64);
    EXPECT_EQ(rt::kBoundsExceeded, 161);
    EXPECT_EQ(rt::kMathDomain, 162);
}

struct FileCase {
    int number;
    const char* expected;
};

TEST(ErrorStop, FileErrorLines) {
    const FileCase cases[] = {
        {29, "severe (29): file not found, unit 1, file /full/path/data.in"},
        {10, "severe (10): cannot overwrite existing file, unit 1, file /full/path/data.in"},
        {24, "severe (24): end-of-file during read, unit 1, file /full/path/data.in"},
        {64, "severe (64): input conversion error, unit 1, file /full/path/data.in"},
    };
    for (const auto& c : cases) {
        const auto e = error_of([&] { rt::file_error(c.number, 1, "/full/path/data.in"); });
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.line(), c.expected);
        // what() must give the same text as line(), so a caller that prints either one shows the
        // same message.
        EXPECT_STREQ(e.what(), c.expected);
    }
}

TEST(ErrorStop, RelativeNamesBecomeFullPaths) {
    const std::string p = rt::full_path("data.in");
    // An ASSERT and not an EXPECT: it leaves the test on an empty string, for which front() is
    // undefined.
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), '/');
    EXPECT_EQ(p, rt::full_path("./sub/../data.in"));
    EXPECT_EQ(rt::full_path("/a/b/../c.dat"), "/a/c.dat");
    // A name ends at a zero byte, as the file system reads it; an empty name
    // gives the working folder.
    EXPECT_EQ(rt::full_path(std::string("data.in\0\0", 9)), p);
    const std::string folder = rt::full_path("");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    // The folder keeps its closing slash, so a name can be joined to it without adding one.
    EXPECT_EQ(folder + "data.in", p);
    EXPECT_EQ(rt::full_path(std::string(4, '\0')), folder);
}

TEST(ErrorStop, BoundsError) {
    const auto e = error_of([] { rt::bounds_error(); });
    EXPECT_EQ(e.number(), 161);
    EXPECT_EQ(e.line(), "severe (161): Program Exception - array bounds exceeded");
}

// Number 162 and its text are this system's own choice for a square root or an
// arc cosine whose argument lies outside its domain.
TEST(ErrorStop, MathDomainErrorHasItsOwnNumberAndText) {
    const auto e = error_of([] { rt::math_domain_error(); });
    EXPECT_EQ(e.number(), 162);
    EXPECT_EQ(e.line(),
              "severe (162): Program Exception - square root or arc cosine argument out of domain");
    // These arguments lie just outside the domain: -1.0e-7f is a little below 0, and 1.0000001f is
    // the next float above 1. No rounding slack is given, so a caller that wants some must clamp
    // first.
    EXPECT_EQ(error_of([] { rt::checked_sqrt(-1.0e-7f); }).number(), 162);
    EXPECT_EQ(error_of([] { rt::checked_acos(1.0000001f); }).number(), 162);
    EXPECT_EQ(error_of([] { rt::checked_acos(-1.5f); }).number(), 162);
    // Ordered comparisons with a NaN are false, so a test for x < 0 alone would let it through; it
    // must stop as well.
    EXPECT_EQ(error_of([] { rt::checked_sqrt(std::nanf("")); }).number(), 162);
    EXPECT_FLOAT_EQ(rt::checked_sqrt(4.0f), 2.0f);
    EXPECT_FLOAT_EQ(rt::checked_sqrt(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(rt::checked_acos(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(rt::checked_acos(-1.0f), 3.1415927f);
}

TEST(RunProgram, NormalEndPrintsNothingAndReturnsTheStatus) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = rt::run_program([] { return 0; });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");
}

// body is a plain function pointer, which lambdas without captures convert to. Their -> int is
// needed because they have no return statement, and the type would otherwise be void.
struct StopCase {
    int (*body)();
    int status;
    const char* line;
};

// The printed text is the error's line with a line end added, and the status is its message
// number, so 29 comes back for a missing file.
TEST(RunProgram, AnErrorStopPrintsOneLineAndReturnsItsNumber) {
    const StopCase cases[] = {
        {[]() -> int { rt::file_error(29, 1, "/w/data.in"); }, 29,
         "severe (29): file not found, unit 1, file /w/data.in\n"},
        {[]() -> int { rt::file_error(10, 4, "/w/data.add"); }, 10,
         "severe (10): cannot overwrite existing file, unit 4, file /w/data.add\n"},
        {[]() -> int { rt::bounds_error(); }, 161,
         "severe (161): Program Exception - array bounds exceeded\n"},
        {[]() -> int { rt::math_domain_error(); }, 162,
         "severe (162): Program Exception - square root or arc cosine argument out of domain\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const int status = rt::run_program(c.body);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err, c.line);
    }
}

// A program that takes no arguments, given one: the usage line and status 2,
// and the body never runs.
TEST(RunProgram, AnArgumentGivesTheUsageLineAndStatus2) {
    // Static, so the lambdas can set it without capturing it.
    static bool ran = false;
    char name[] = "lusmara";
    char help[] = "--help";
    char* argv[] = {name, help, nullptr};
    testing::internal::CaptureStderr();
    const int status = rt::run_program(2, argv, "lusmara (no arguments)", [] {
        ran = true;
        return 0;
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "usage: lusmara (no arguments)\n");
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(ran);
    // The same argv with a count of 1: the count decides, so the help entry is ignored, the body
    // runs and its 0 is returned.
    EXPECT_EQ(rt::run_program(1, argv, "lusmara (no arguments)",
                              [] {
                                  ran = true;
                                  return 0;
                              }),
              0);
    EXPECT_TRUE(ran);
}

}  // namespace
