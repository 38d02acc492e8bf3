// The Octave layer (optimisation_scripts/octave): optimoptions and fmincon as the
// generated driver script calls them. Skipped where octave-cli is not installed.
// Octave may print a spurious line at exit; its runs are judged by the exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using testsupport::run_command;
using testsupport::ScratchDir;

bool octave_available() {
    return std::system("command -v octave-cli >/dev/null 2>&1") == 0;
}

// Runs script.m of the folder with the layer on Octave's path; returns the exit status.
int run_octave(const ScratchDir& dir, const std::string& script) {
    dir.write("script.m", script);
    const std::string layer = std::string(NM_SOURCE_DIR) + "/optimisation_scripts/octave";
    return run_command(dir, "octave-cli --no-gui --norc --quiet --path '" + layer + "' script.m")
        .status;
}

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
}

class OctaveLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!octave_available()) GTEST_SKIP() << "octave-cli is not installed";
    }
    ScratchDir dir;
};

// Two points that start at one position: the pair constraint gives no direction there.
// Point 1 must stay within 1 of the origin, the two points 4.9 to 5.1 apart; the
// objective pulls the squared distance down, so the pair ends near 4.9.
const char* kPairFunctions = R"(
function f = pairobj (x)
  f = (x(1)-x(4))^2 + (x(2)-x(5))^2 + (x(3)-x(6))^2 - 25;
end
function [c, ceq] = paircon (x)
  d2 = (x(1)-x(4))^2 + (x(2)-x(5))^2 + (x(3)-x(6))^2;
  c = [x(1)^2 + x(2)^2 + x(3)^2 - 1; d2 - 5.1^2; 4.9^2 - d2];
  ceq = [];
end
)";

TEST_F(OctaveLayer, SolutionKeepsTheShapeOfTheStartAndMeetsTheConstraints) {
    const std::string script = std::string("1;\n") + kPairFunctions + R"(
options = optimoptions('fmincon','Algorithm', 'interior-point','TolFun',1e-12, 'MaxFunEvals',100000,'TolX',1e-12,'MaxIter',2000);
out = fopen('out.txt', 'w');
for start = {zeros(1,6), 7*ones(6,1)}
  x0 = start{1};
  [x, fval, exitflag] = fmincon(@pairobj, x0, [], [], [], [], [], [], @paircon, options);
  [c, ceq] = paircon(x);
  d = sqrt((x(1)-x(4))^2 + (x(2)-x(5))^2 + (x(3)-x(6))^2);
  fprintf(out, '%d %d %d %.12g %.12g %.12g\n', size(x,1), size(x,2), exitflag, max(c), d, fval - pairobj(x));
end
fclose(out);
)";
    ASSERT_EQ(run_octave(dir, script), 0);
    const auto v = numbers(dir.read("out.txt"));
    ASSERT_EQ(v.size(), 12u);
    // Row start, row solution; column start, column solution.
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 6);
    EXPECT_EQ(v[6], 6);
    EXPECT_EQ(v[7], 1);
    for (int k : {0, 6}) {
        SCOPED_TRACE(k);
        EXPECT_GT(v[k + 2], 0);            // a positive exit flag
        EXPECT_LE(v[k + 3], 1e-6);         // every constraint met
        EXPECT_NEAR(v[k + 4], 4.9, 1e-3);  // at the low end of its window
        EXPECT_EQ(v[k + 5], 0);            // fval is the objective at the solution
    }
}

TEST_F(OctaveLayer, FunctionsByNameAsTheDriverScriptCallsThem) {
    dir.write("objfun.m", "function f=objfun(x)\r\nf = ...\r\n(x( 1)-   3.000)^2;\r\n");
    dir.write("constraint.m",
              "function [c,ceq]=constraint(x)\r\nc1 = 1 - x( 1);\r\n c=[c1\r\n ];\r\nceq=[];\r\n");
    const std::string script = R"(
options = optimoptions('fmincon','Algorithm', 'interior-point','TolFun',1e-12, 'MaxFunEvals',100000,'TolX',1e-12,'MaxIter',2000);
[SOLUTION,fval,exitflag]=fmincon('objfun',[-50],[],[],[],[],[],[],'constraint',options)
out = fopen('out.txt', 'w'); fprintf(out, '%.8f %d\n', SOLUTION, exitflag); fclose(out);
)";
    ASSERT_EQ(run_octave(dir, script), 0);
    const auto v = numbers(dir.read("out.txt"));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], 3.0, 1e-4);
    EXPECT_GT(v[1], 0);
}

TEST_F(OctaveLayer, InfeasibleProblemHasNoPositiveExitFlag) {
    // |x| <= 1 and |x| >= 2 at once.
    const std::string script = R"(1;
function f = obj (x)
  f = x(1)^2;
end
function [c, ceq] = con (x)
  c = [x(1)^2 - 1; 4 - x(1)^2];
  ceq = [];
end
[x, fval, exitflag] = fmincon(@obj, [0.5], [], [], [], [], [], [], @con, optimoptions('fmincon'));
[c, ~] = con(x);
out = fopen('out.txt', 'w'); fprintf(out, '%d %.6g\n', exitflag, max(c)); fclose(out);
)";
    ASSERT_EQ(run_octave(dir, script), 0);
    const auto v = numbers(dir.read("out.txt"));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_LE(v[0], 0);
    EXPECT_GT(v[1], 1e-6);  // the point handed back is not feasible
}

TEST_F(OctaveLayer, OptionsOfTheOptionsLine) {
    const std::string script = R"(
o = optimoptions('fmincon','Algorithm', 'interior-point','TolFun',1e-12, 'MaxFunEvals',100000,'TolX',1e-12,'MaxIter',2000);
out = fopen('out.txt', 'w');
fprintf(out, '%g %g %g %g %d\n', o.TolFun, o.MaxFunEvals, o.TolX, o.MaxIter, strcmp(o.Algorithm, 'interior-point'));
fclose(out);
)";
    ASSERT_EQ(run_octave(dir, script), 0);
    EXPECT_EQ(numbers(dir.read("out.txt")), (std::vector<double>{1e-12, 100000, 1e-12, 2000, 1}));
    // A misspelt option and another solver are refused.
    EXPECT_NE(run_octave(dir, "o = optimoptions('fmincon', 'TolFunn', 1);\n"), 0);
    EXPECT_NE(run_octave(dir, "o = optimoptions('fminunc');\n"), 0);
    EXPECT_NE(run_octave(dir, "o = optimoptions('fmincon', 'MaxIter');\n"), 0);
}

}  // namespace
