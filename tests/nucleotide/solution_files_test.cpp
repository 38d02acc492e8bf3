#include "nucleotide/solution_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/fatal.h"
#include "support/test_support.h"

namespace nucleotide {
namespace {

using testsupport::crlf;
using testsupport::InDir;
using testsupport::ScratchDir;
using Lines = std::vector<std::string>;

// Expected lines are spelled out field by field:
//   header  "Base" (1-4), I4 base (5-8), ":  Backbone solutions: " (9-31), I5 count (32-36)
//   line    I5 number (1-5), F7.2 score (6-12), 2X, I4 torsion pair (15-18),
//           I3 angle step (19-21), I8 backbone code (22-29), 2X, I5 link (32-36),
//           then 37-48, a tag in 49-56 and a connection number in 57-61.
const std::string kConnected = "  connected to next sugar";

// Columns 1-36 of the six solutions of base 7 used below.
const std::string kStart[] = {
    "",
    std::string("    1") + "  12.34" + "  " + "1234" + " 12" + "  123456" + "  " + "    2",
    std::string("    2") + "  -0.50" + "  " + "   5" + "  1" + "       1" + "  " + "    0",
    std::string("    3") + " 100.00" + "  " + "1296" + " 36" + " 9999999" + "  " + "20000",
    std::string("    4") + "   7.00" + "  " + "  40" + "  3" + "     210" + "  " + "    1",
    std::string("    5") + "   8.00" + "  " + "  41" + "  4" + "     211" + "  " + "    2",
    std::string("    6") + "   9.00" + "  " + "  42" + "  5" + "     212" + "  " + "    3",
    std::string("    7") + "  10.00" + "  " + "  43" + "  6" + "     213" + "  " + "    1",
    std::string("    8") + "  11.00" + "  " + "  44" + "  7" + "     214" + "  " + "    2",
};
const std::string k12X(12, ' ');

class SolutionFile : public ::testing::Test {
  protected:
    void SetUp() override {
        s = std::make_unique<ModellingState>();
        Solutions& t = s->sol;
        struct Sol {
            float score;
            int sug, v2, lib, lnk;
        };
        const Sol sols[] = {{12.34f, 1234, 12, 123456, 2},
                            {-0.5f, 5, 1, 1, 0},
                            {100.0f, 1296, 36, 9999999, 20000},
                            {7.0f, 40, 3, 210, 1},
                            {8.0f, 41, 4, 211, 2},
                            {9.0f, 42, 5, 212, 3},
                            {10.0f, 43, 6, 213, 1},
                            {11.0f, 44, 7, 214, 2}};
        for (int j = 1; j <= 8; ++j) {
            const Sol& x = sols[j - 1];
            t.SOLSCR(7, j) = x.score;
            t.SOLSUG(7, j) = x.sug;
            t.SOLV2(7, j) = x.v2;
            t.SOLLIB(7, j) = x.lib;
            t.SOLLNK(7, j) = x.lnk;
        }
        t.CNDAUX(1) = 17;
        t.CNDSC2(1) = 3.5f;
        t.CNDAUX(2) = 0;
        t.CNDSC2(2) = 0.0f;
        t.CNDAUX(3) = 123;
        t.CNDSC2(3) = 12.25f;
    }
    // SOLFIL for base 7 of structure 2 of three, with NS solutions.
    void call(int mode, int sub, int isol, int irep, float val, int ns) {
        s->sol.SOLCNT(7) = ns;
        InDir in(dir);
        SOLFIL(*s, mode, sub, isol, irep, val, 2, 7, 3);
    }
    std::string file() const { return dir.read("solbb002007.dat"); }
    static int error_of(const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::FatalError& e) {
            return e.number();
        }
        return 0;
    }

    std::unique_ptr<ModellingState> s;
    ScratchDir dir;
};

TEST_F(SolutionFile, CreateAppendTagAndEditInSequence) {
    const std::string header3 = "Base   7:  Backbone solutions:     3" + kConnected;
    // Mode -1: lines of 48 columns with the candidates' auxiliary integer and score.
    Lines expected = {header3, kStart[1] + "   17" + "   3.50", kStart[2] + "    0" + "   0.00",
                      kStart[3] + "  123" + "  12.25"};
    ASSERT_EQ(kStart[1].size(), 36u);
    ASSERT_EQ(expected[1].size(), 48u);
    call(-1, 0, 0, 0, 0.0f, 3);
    ASSERT_EQ(dir.files(), Lines{"solbb002007.dat"});
    EXPECT_EQ(file(), crlf(expected));

    struct Step {
        const char* what;
        int mode, sub, isol, irep;
        float val;
        int ns;
        void (*edit)(Lines&);
    };
    const Step steps[] = {
        {"append (intcon)", 1, 1, 0, 0, 0.0f, 4,
         [](Lines& l) { l.push_back(kStart[4] + k12X + "(intcon)"); }},
        {"append (repcon) with number", 1, 2, 0, 4, 0.0f, 5,
         [](Lines& l) { l.push_back(kStart[5] + k12X + "(repcon)" + "    4"); }},
        {"append (repcon)", 1, 3, 0, 99, 0.0f, 6,
         [](Lines& l) { l.push_back(kStart[6] + k12X + "(repcon)"); }},
        {"repeat with new header", 2, 0, 0, 0, 1.25f, 7,
         [](Lines& l) {
             l[0] = "Base   7:  Backbone solutions:     7" + kConnected;
             l.push_back(kStart[7] + std::string(5, ' ') + "   1.25" + "(repeat)");
         }},
        {"tag line 1, others lose their numbers", 3, 2, 1, 9, 0.0f, 7,
         [](Lines& l) {
             l[1] += "(repcon)" + std::string("    9");
             l[5] = kStart[5] + k12X + "(repcon)";  // number 4 gone
         }},
        {"tag line 3 with a number, others kept", 3, 1, 3, 12, 0.0f, 7,
         [](Lines& l) { l[3] += "(repcon)" + std::string("   12"); }},
        {"tag line 2 without a number", 3, 3, 2, 50, 0.0f, 7, [](Lines& l) { l[2] += "(repcon)"; }},
        {"clear line 1's number, append (repcon)", 4, 0, 1, 6, 0.0f, 8,
         [](Lines& l) {
             l[1] = kStart[1] + "   17" + "   3.50" + "(repcon)";
             l.push_back(kStart[8] + k12X + "(repcon)" + "    6");
         }},
        {"new score and link of line 4", 5, 0, 4, 77, -3.5f, 8,
         [](Lines& l) {
             l[4] = std::string("    4") + "  -3.50" + "  " + "  40" + "  3" + "     210" + "  " +
                    "   77" + k12X + "(intcon)";
         }},
        {"new score and link of the 48-column line 3", 5, 0, 3, 5, 0.3f, 8,
         [](Lines& l) {
             l[3] = std::string("    3") + "   0.30" + "  " + "1296" + " 36" + " 9999999" + "  " +
                    "    5" + "  123" + "  12.25" + "(repcon)" + "   12";
         }},
    };
    for (const Step& st : steps) {
        call(st.mode, st.sub, st.isol, st.irep, st.val, st.ns);
        st.edit(expected);
        EXPECT_EQ(file(), crlf(expected)) << st.what;
    }
    EXPECT_EQ(dir.files(), Lines{"solbb002007.dat"});
    EXPECT_EQ(expected[8].size(), 61u);  // the longest line: a numbered "(repcon)"
}

TEST_F(SolutionFile, LastResidueFormAndItsEdits) {
    s->bb.TOLBB(3) = 0.15f;
    s->bb.TOLBB(4) = 12.5f;
    s->bb.TOLBB(5) = 70.0f;
    call(-2, 0, 0, 0, 0.0f, 2);
    // Header: count, 3X, F5.2 bond tolerance, 1X, F5.1 angle tolerance, 1X, F5.1 limit.
    // Lines: I5, F7.2, 2X, I4 torsion pair, 13 blanks (19-31), I5 link: 36 columns.
    Lines expected = {
        "Base   7:  Backbone solutions:     2" + std::string("   ") + " 0.15" + " " + " 12.5" +
            " " + " 70.0",
        std::string("    1") + "  12.34" + "  " + "1234" + std::string(13, ' ') + "    2",
        std::string("    2") + "  -0.50" + "  " + "   5" + std::string(13, ' ') + "    0",
    };
    EXPECT_EQ(file(), crlf(expected));
    EXPECT_EQ(expected[1].size(), 36u);

    call(3, 3, 2, 0, 0.0f, 2);  // the tag goes after blank columns 37-48
    expected[2] += std::string(12, ' ') + "(repcon)";
    EXPECT_EQ(file(), crlf(expected));
    call(5, 0, 1, 8, 4.5f, 2);  // only columns 6-12 and 32-36 change
    expected[1] = std::string("    1") + "   4.50" + "  " + "1234" + std::string(13, ' ') + "    8";
    EXPECT_EQ(file(), crlf(expected));
}

TEST_F(SolutionFile, SingleSolutionAppendReplacesLineOne) {
    call(-1, 0, 0, 0, 0.0f, 1);
    call(1, 1, 0, 0, 0.0f, 1);  // reads no line, appends solution 1
    const Lines expected = {"Base   7:  Backbone solutions:     1" + kConnected,
                            kStart[1] + k12X + "(intcon)"};
    EXPECT_EQ(file(), crlf(expected));
}

TEST_F(SolutionFile, EditsDropLinesPastThoseReadAndTrailingBlanks) {
    dir.write("solbb002007.dat", crlf({"Base   7: typed by hand", kStart[1] + "      ", kStart[2],
                                       "an extra line", "and another"}));
    call(1, 4, 0, 0, 0.0f, 3);  // keeps lines 1 and 2; tag choice 4 appends nothing
    EXPECT_EQ(file(), crlf({"Base   7: typed by hand", kStart[1], kStart[2]}));
    call(3, 7, 1, 5, 0.0f, 2);  // no such tag choice: the lines stay as they are
    EXPECT_EQ(file(), crlf({"Base   7: typed by hand", kStart[1], kStart[2]}));
    // Lines ending in LF alone read the same; the rewrite ends them with CR LF.
    dir.write("solbb002007.dat", "Base   7: typed\n" + kStart[1] + "\n");
    call(5, 0, 1, 3, 1.0f, 1);
    EXPECT_EQ(file(), crlf({"Base   7: typed", std::string("    1") + "   1.00" +
                                                   kStart[1].substr(12, 19) + "    3"}));
}

TEST_F(SolutionFile, NamesOfSingleStructuresAndSeries) {
    struct Case {
        int k, b, nstruc;
        const char* name;
    };
    const Case cases[] = {
        {2, 7, 3, "solbb002007.dat"},  // 15 characters
        {2, 17, 2, "solbb002017.dat"}, {999, 999, 1000, "solbb999999.dat"},
        {1, 7, 1, "solbb007.dat"},  // 12 characters
        {5, 7, 1, "solbb007.dat"},  // the structure number is not part of it
    };
    for (const Case& c : cases) {
        ScratchDir d;
        InDir in(d);
        s->sol.SOLCNT(c.b) = 0;
        SOLFIL(*s, -1, 0, 0, 0, 0.0f, c.k, c.b, c.nstruc);
        EXPECT_EQ(d.files(), Lines{c.name}) << c.k << " " << c.b;
    }
}

TEST_F(SolutionFile, FileErrors) {
    call(-1, 0, 0, 0, 0.0f, 3);
    const std::string before = file();
    // Creating an existing file: the file error, and the file stays as it was.
    EXPECT_EQ(error_of([&] { call(-1, 0, 0, 0, 0.0f, 3); }), rt::kOverwriteExisting);
    EXPECT_EQ(error_of([&] { call(-2, 0, 0, 0, 0.0f, 3); }), rt::kOverwriteExisting);
    EXPECT_EQ(file(), before);
    // A file with fewer lines than the edit reads: end of file, the file untouched.
    for (int mode : {1, 2, 4}) {
        EXPECT_EQ(error_of([&] { call(mode, 1, 1, 0, 0.0f, 5); }), rt::kEndOfFile) << mode;
    }
    for (int mode : {3, 5}) {
        EXPECT_EQ(error_of([&] { call(mode, 1, 1, 0, 0.0f, 4); }), rt::kEndOfFile) << mode;
    }
    EXPECT_EQ(file(), before);
    dir.write("solbb002007.dat", "");
    EXPECT_EQ(error_of([&] { call(1, 1, 0, 0, 0.0f, 1); }), rt::kEndOfFile);
    // Editing a missing file names it with the solution channel.
    InDir in(dir);
    for (int mode : {1, 2, 3, 4, 5, 6}) {
        try {
            SOLFIL(*s, mode, 1, 1, 0, 0.0f, 2, 8, 3);
            FAIL() << "no error " << mode;
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kFileNotFound);
            EXPECT_NE(e.line().find("unit 3"), std::string::npos) << e.line();
            EXPECT_NE(e.line().find(dir.path() + "/solbb002008.dat"), std::string::npos);
        }
    }
    // Mode 0 opens nothing.
    SOLFIL(*s, 0, 0, 0, 0, 0.0f, 2, 9, 3);
    EXPECT_FALSE(dir.exists("solbb002009.dat"));
}

TEST_F(SolutionFile, NumbersOutsideTheirRangesAreBoundsErrors) {
    InDir in(dir);
    struct Case {
        int mode, isol, k, b, nstruc;
    };
    const Case cases[] = {
        {-1, 0, 1, 0, 1},    {-1, 0, 1, 1000, 1}, {-1, 0, 0, 5, 2},
        {-1, 0, 1000, 5, 2}, {3, 20001, 1, 5, 1}, {5, 0, 1, 5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { SOLFIL(*s, c.mode, 1, c.isol, 0, 0.0f, c.k, c.b, c.nstruc); }),
                  rt::kBoundsExceeded)
            << c.mode << " " << c.k << " " << c.b;
    }
}

}  // namespace
}  // namespace nucleotide
