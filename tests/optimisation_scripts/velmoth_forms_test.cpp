// The text forms of velmoth's scripts: objective terms, constraint lines, constraint
// names, the constraint vector line, the start line and the fprintf lines of the
// driver script. Expected texts are composed from the field layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimisation_scripts/velmoth.h"
#include "runtime/fatal.h"
#include "runtime/records.h"
#include "support/fatal_errors.h"
#include "support/record_fields.h"

namespace {

using testsupport::error_number;

using namespace optimisation_scripts;

using testsupport::fields::F;
using testsupport::fields::I;

// Restraint between point numbers 1 and 2, D = 20, T = 2: D2 = 400, UP = 22^2 - 400 = 84,
// LOW = 400 - 18^2 = 76; a1..a3 = 1, 2, 3 and b1..b3 = 4, 5, 6.
Term example_pair() {
    Term t;
    t.a = 1;
    t.b = 2;
    t.D2 = 400.0f;
    t.UP = 84.0f;
    t.LOW = 76.0f;
    return t;
}

// The squared distance of the moving-pair form (items a1, b1, a2, b2, a3, b3, D2).
std::string pair_body(int a1, int b1, int a2, int b2, int a3, int b3, double d2) {
    return "(x(" + I(a1, 2) + ")-x(" + I(b1, 2) + "))^2 + (x(" + I(a2, 2) + ")-x(" + I(b2, 2) +
           "))^2 + (x(" + I(a3, 2) + ")-x(" + I(b3, 2) + "))^2 - " + F(d2, 8, 3);
}

// The squared distance of the fixed-end form (items b1, FX, b2, FY, b3, FZ, D2).
std::string fixed_body(int b1, double fx, int b2, double fy, int b3, double fz, double d2) {
    return "((x(" + I(b1, 2) + ")-" + F(fx, 8, 3) + "))^2 + ((x(" + I(b2, 2) + ")-" + F(fy, 8, 3) +
           "))^2 + ((x(" + I(b3, 2) + ")-" + F(fz, 8, 3) + "))^2 - " + F(d2, 8, 3);
}

TEST(VelmothForms, MovingPairExampleRestraint) {
    const Term t = example_pair();
    const std::string body = pair_body(1, 4, 2, 5, 3, 6, 400.0);
    EXPECT_EQ(body, "(x( 1)-x( 4))^2 + (x( 2)-x( 5))^2 + (x( 3)-x( 6))^2 -  400.000");
    EXPECT_EQ(objective_line(t, false), body + " + ...");
    EXPECT_EQ(objective_line(t, true), body + ";");
    EXPECT_EQ(upper_line(t, 1, 2), "c1 = " + body + "-" + F(84.0, 8, 3) + ";");
    // The lower moving-pair line has no blank between the number and "=".
    EXPECT_EQ(lower_line(t, 2, 2), "c2= -1*(" + body + "+" + F(76.0, 8, 3) + ");");
    EXPECT_EQ(F(84.0, 8, 3), "  84.000");
}

TEST(VelmothForms, FixedEndForm) {
    Term t;
    t.fixed_end = true;
    t.b = 3;  // indices 7, 8, 9
    t.FX = 1.5f;
    t.FY = -12.25f;
    t.FZ = 0.0f;
    t.D2 = 225.0f;
    t.UP = 1.0f;
    t.LOW = 0.5f;
    const std::string body = fixed_body(7, 1.5, 8, -12.25, 9, 0.0, 225.0);
    EXPECT_EQ(term_body(t), body);
    EXPECT_EQ(upper_line(t, 9, 2), "c9 = " + body + "-" + F(1.0, 8, 3) + ";");
    // The lower fixed-end line keeps one blank before "=".
    EXPECT_EQ(lower_line(t, 10, 2), "c10 = -1*(" + body + "+" + F(0.5, 8, 3) + ");");
}

TEST(VelmothForms, ConstraintNameWidths) {
    struct Case {
        int n, max_columns;
        const char* expected;  // nullptr: bounds error
    };
    const Case cases[] = {
        {1, 2, "c1"},     {9, 2, "c9"},     {10, 2, "c10"},     {99, 2, "c99"},  {100, 2, nullptr},
        {100, 3, "c100"}, {999, 3, "c999"}, {1000, 3, nullptr}, {0, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        if (c.expected) {
            EXPECT_EQ(constraint_name(c.n, c.max_columns), c.expected);
        } else {
            try {
                constraint_name(c.n, c.max_columns);
                ADD_FAILURE() << "no bounds error";
            } catch (const rt::FatalError& e) {
                EXPECT_EQ(e.number(), rt::kBoundsExceeded);
            }
        }
    }
}

TEST(VelmothForms, NumbersThatDoNotFitEndWithTheBoundsError) {
    // Point number 34: index 3 x 34 - 2 = 100 does not fit I2.
    EXPECT_EQ(error_number([] {
                  Term t = example_pair();
                  t.b = 34;
                  term_body(t);
              }),
              rt::kBoundsExceeded);
    // Point number 33: indices 97..99 still fit.
    EXPECT_EQ(error_number([] {
                  Term t = example_pair();
                  t.b = 33;
                  term_body(t);
              }),
              0);
    // D = 100: D2 = 10000.000 needs nine columns of F8.3.
    EXPECT_EQ(error_number([] {
                  Term t = example_pair();
                  t.D2 = 10000.0f;
                  term_body(t);
              }),
              rt::kBoundsExceeded);
    EXPECT_EQ(error_number([] {
                  Term t = example_pair();
                  t.UP = 10000.0f;
                  upper_line(t, 1, 2);
              }),
              rt::kBoundsExceeded);
    EXPECT_EQ(error_number([] {
                  Term t;
                  t.fixed_end = true;
                  t.b = 1;
                  t.FX = -1000.0f;  // "-1000.000" is nine characters
                  term_body(t);
              }),
              rt::kBoundsExceeded);
}

// The vector line: one blank, "c=[c1", ";c2" ... ";cNC", "];", a new line (again with one
// blank) before a text that would carry the line past 80 characters.
TEST(VelmothForms, ConstraintVectorLine) {
    EXPECT_EQ(constraint_vector_lines(4), std::vector<std::string>{" c=[c1;c2;c3;c4];"});
    EXPECT_EQ(constraint_vector_lines(2), std::vector<std::string>{" c=[c1;c2];"});
    // " c=[c1" is 6 characters, ";c2" to ";c9" 8 x 3 = 24 more (30), ";c10" to ";c21"
    // 12 x 4 = 48 more (78), and "];" makes exactly 80: one line.
    std::string up_to_21 = " c=[c1";
    for (int n = 2; n <= 21; ++n) up_to_21 += ";c" + std::to_string(n);
    ASSERT_EQ(up_to_21.size(), 78u);
    EXPECT_EQ(constraint_vector_lines(21), std::vector<std::string>{up_to_21 + "];"});
    // With 22 constraints ";c22" would reach column 82: it starts the second line.
    EXPECT_EQ(constraint_vector_lines(22), (std::vector<std::string>{up_to_21, " ;c22];"}));
    EXPECT_EQ(constraint_vector_lines(24), (std::vector<std::string>{up_to_21, " ;c22;c23;c24];"}));
}

TEST(VelmothForms, LongConstraintVectorBreaksOnlyBetweenTexts) {
    const int nc = 250;
    const std::vector<std::string> lines = constraint_vector_lines(nc);
    std::string joined;
    for (size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_LE(lines[k].size(), 80u);
        ASSERT_EQ(lines[k][0], ' ');
        if (k > 0) {
            EXPECT_EQ(lines[k][1], ';');  // a break never splits a name
            // The line before was full: the first text of this one would not fit there.
            const std::string first = lines[k].substr(1, lines[k].find(';', 2) - 1);
            EXPECT_GT(lines[k - 1].size() + first.size(), 80u);
        }
        joined += lines[k].substr(1);
    }
    std::string expected = "c=[c1";
    for (int n = 2; n <= nc; ++n) expected += ";c" + std::to_string(n);
    EXPECT_EQ(joined, expected + "];");
    EXPECT_EQ(error_number([] { constraint_vector_lines(1000); }), rt::kBoundsExceeded);
}

TEST(VelmothForms, InitialGuessLine) {
    EXPECT_EQ(initial_guess_line(3),
              "   InitialGuess=[];    for iii=1:" + I(3, 1) +
                  "    InitialGuess=[InitialGuess,-0.5*xxx, 2*yyy, -zzz];     end");
    EXPECT_EQ(initial_guess_line(12),
              "   InitialGuess=[];    for iii=1:" + I(12, 2) +
                  "    InitialGuess=[InitialGuess,-xxx, yyy, -zzz];     end");
    EXPECT_EQ(error_number([] { initial_guess_line(100); }), rt::kBoundsExceeded);
}

TEST(VelmothForms, PrintLinesDoubleQuotePercentAndBackslash) {
    struct Case {
        std::string text, inside;
    };
    const Case cases[] = {
        {"GGCC", "GGCC"},   {"it's", "it''s"},    {"50% GC", "50%% GC"},
        {"a\\b", "a\\\\b"}, {"'%\\", "''%%\\\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(print_line(c.text), "fprintf(fID,'" + c.inside + "\\n');");
    }
    // The point line of point 7 at (1.5, -2.25, 10.0) in segment 2, (I10,3F10.3,I10):
    // 50 characters between "fprintf(fID,'" and "\n');".
    const std::string point =
        I(7, 10) + F(1.5, 10, 3) + F(-2.25, 10, 3) + F(10.0, 10, 3) + I(2, 10);
    ASSERT_EQ(point.size(), 50u);
    EXPECT_EQ(point, "         7     1.500    -2.250    10.000         2");
    EXPECT_EQ(print_line(point), "fprintf(fID,'" + point + "\\n');");
}

}  // namespace
