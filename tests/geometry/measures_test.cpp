// The kernel's measures: DISTIJ, UNIVEC, VECPRD, ANGLE, CONFOR. One table of
// cases per routine; UNIVEC for both program settings.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/kernel.h"

namespace {

using geometry::kDistanceModelSettings;
using geometry::kModellingSettings;

// Checks the kernel's vector and angle routines against hand-worked values and, for ANGLE and
// CONFOR, against thousands of random point sets. Small wrappers take whole points, pass their
// coordinates in the order each routine expects and return the output argument. That argument
// starts at a value no correct result can have, such as -1 for a distance or 999 for a torsion, so
// a routine that writes nothing is noticed. Most tests walk a table whose text column names the
// failing row. The random tests use fixed seeds, so a failing iteration number can be reproduced.
struct P {
    float x, y, z;
};

float distij(P i, P j) {
    float d = -1.0f;
    geometry::DISTIJ(i.x, j.x, i.y, j.y, i.z, j.z, d);
    return d;
}

float angle(P a, P b, P c) {
    float t = -1.0f;
    geometry::ANGLE(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, t);
    return t;
}

float confor(P p1, P p2, P p3, P p4) {
    float t = 999.0f;
    geometry::CONFOR(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z, p4.x, p4.y, p4.z, t);
    return t;
}

TEST(DISTIJ, Cases) {
    struct Case {
        P i, j;
        float d;
    } const cases[] = {
        {{1, 2, 3}, {1, 2, 3}, 0.0f},     {{0, 0, 0}, {3, 4, 0}, 5.0f},
        {{1, 2, 3}, {4, 6, 3}, 5.0f},     {{-1, -1, -1}, {1, 1, 1}, std::sqrt(12.0f)},
        {{0, 0, 0}, {0, 0, -2.5f}, 2.5f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(distij(c.i, c.j), c.d);
        // Swapping the points negates each coordinate difference, which must not change the
        // distance.
        EXPECT_FLOAT_EQ(distij(c.j, c.i), c.d);
    }
}

TEST(DISTIJ, ArgumentOrderIsBothXThenBothYThenBothZ) {
    // Points (1, 2, 3) and (4, 6, 3) are 5 apart; passing the coordinates point by
    // point measures (1, 3, 6) against (2, 4, 3) instead.
    float d = 0;
    // The pairs are x 1 and 4, y 2 and 6, z 3 and 3, so the sum of squares is 9 + 16 + 0 = 25.
    geometry::DISTIJ(1, 4, 2, 6, 3, 3, d);
    EXPECT_FLOAT_EQ(d, 5.0f);
    // The same six numbers now pair as 1 and 2, 3 and 4, 6 and 3, giving 1 + 1 + 9 = 11.
    geometry::DISTIJ(1, 2, 3, 4, 6, 3, d);
    EXPECT_FLOAT_EQ(d, std::sqrt(11.0f));
}

TEST(UNIVEC, CasesForBothSettings) {
    // A degenerate vector does not come out with length 1. For 0.0005 the squared length 2.5E-7 is
    // replaced, so the divisor is sqrt(1.0E-8) = 0.0001 in modelling, giving 5, and sqrt(1.0E-6) =
    // 0.001 in the distance model, giving 0.5.
    struct Case {
        float v[3];
        float modelling[3];       // replacement 1.0E-8
        float distance_model[3];  // replacement 1.0E-6
        const char* why;
    } const cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, "zero vector stays zero"},
        {{0.0005f, 0, 0}, {5, 0, 0}, {0.5f, 0, 0}, "degenerate: divided by sqrt(replacement)"},
        {{0, -0.0003f, 0.0004f}, {0, -3, 4}, {0, -0.3f, 0.4f}, "degenerate, length 0.0005"},
        {{3, 4, 0}, {0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}, "ordinary vector"},
        {{0.002f, 0, 0}, {1, 0, 0}, {1, 0, 0}, "squared length 4.0E-6 is not degenerate"},
        {{0, 0, -2}, {0, 0, -1}, {0, 0, -1}, "negative axis"},
        {{1, 1, 1},
         {0.57735027f, 0.57735027f, 0.57735027f},
         {0.57735027f, 0.57735027f, 0.57735027f},
         "diagonal"},
    };
    for (const auto& c : cases) {
        float u[3];
        geometry::UNIVEC(u, c.v, kModellingSettings.degenerate_replacement);
        // The tolerance is wider here than for the distance model because these components reach
        // 5, where neighbouring floats are already about 5E-7 apart.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(u[k], c.modelling[k], 1e-5f) << c.why;
        geometry::UNIVEC(u, c.v, kDistanceModelSettings.degenerate_replacement);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(u[k], c.distance_model[k], 1e-6f) << c.why;
    }
}

TEST(UNIVEC, SameArrayInAndOut) {
    float v[3] = {3, 0, 4};
    // Input and output share storage, so the length 5 has to be fixed before the first component
    // is overwritten; otherwise the later components would be scaled by a wrong length.
    geometry::UNIVEC(v, v, kModellingSettings.degenerate_replacement);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
}

TEST(VECPRD, Cases) {
    // c is a x b in that order, and swapping the operands flips its sign, as the first two rows
    // show. For (2, 3, 4) and (5, 6, 7) the first component is 3*7 - 4*6 = -3. Parallel vectors
    // give zero.
    struct Case {
        float a[3], b[3], c[3];
    } const cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{2, 3, 4}, {5, 6, 7}, {-3, 6, -3}}, {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        float out[3];
        geometry::VECPRD(out, c.a, c.b);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out[k], c.c[k]);
    }
}

TEST(ANGLE, Cases) {
    const float s = std::sqrt(3.0f) / 2;
    // theta is the angle at B in degrees. A tol of 0 demands the exact value, which suits results
    // that are set rather than computed through a rounded cosine. The band rows sit on both sides
    // of its edge: the cosine is about 1 - 3.8E-7 at 0.05 degrees and 1 - 6.1E-6 at 0.2 degrees.
    struct Case {
        P a, b, c;
        float theta;
        float tol;
        const char* why;
    } const cases[] = {
        {{1, 2, 3}, {0, 0, 0}, {1, 2, 3}, 0.0f, 0.0f, "A = C: both arms identical"},
        {{1, 0, 0}, {0, 0, 0}, {-2, 0, 0}, 180.0f, 1e-4f, "straight, B between A and C"},
        {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, 180.0f, 1e-4f, "straight along a diagonal"},
        {{1, 0, 0}, {0, 0, 0}, {3, 0, 0}, 0.0f, 0.0f, "straight, A and C on one side"},
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 90.0f, 0.0f, "A = B: an arm of length 0"},
        {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, 90.0f, 0.0f, "all three points coincide"},
        {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 90.0f, 1e-5f, "right angle"},
        {{0, 0, 2}, {0, 0, 0}, {0, 3, 0}, 90.0f, 1e-5f, "right angle, other arms"},
        {{1, 0, 0}, {0, 0, 0}, {-0.5f, s, 0}, 120.0f, 1e-4f, "120 degrees"},
        {{1, 0, 0}, {0, 0, 0}, {0.5f, s, 0}, 60.0f, 1e-4f, "60 degrees"},
        {{1, 0, 0},
         {0, 0, 0},
         {std::cos(0.05f * 0.017453292f), std::sin(0.05f * 0.017453292f), 0},
         0.0f,
         0.0f,
         "0.05 degrees: the cosine lies in the straight-line band"},
        {{1, 0, 0},
         {0, 0, 0},
         {std::cos(0.2f * 0.017453292f), std::sin(0.2f * 0.017453292f), 0},
         0.2f,
         5e-3f,
         "0.2 degrees: just outside the band"},
        {{0.0005f, 0, 0},
         {0, 0, 0},
         {0.0005f, 0.0001f, 0},
         0.0f,
         0.0f,
         "two degenerate arms: cosine far above 1 is held at 1"},
        {{0.0005f, 0, 0},
         {0, 0, 0},
         {-0.0005f, 0, 0},
         180.0f,
         1e-4f,
         "two degenerate arms, opposite: cosine below -1 is held at -1"},
    };
    for (const auto& c : cases) {
        const float t = angle(c.a, c.b, c.c);
        EXPECT_FALSE(std::isnan(t)) << c.why;
        EXPECT_NEAR(t, c.theta, c.tol) << c.why;
        EXPECT_NEAR(angle(c.c, c.b, c.a), c.theta, c.tol) << c.why << " (A and C swapped)";
    }
}

// A and C are placed at random distances on opposite sides of B along one unit direction, so only
// coordinate rounding bends the triple.
TEST(ANGLE, StraightTriplesNeverNaNAndMeasure180) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> pos(-50.0f, 50.0f), dir(-1.0f, 1.0f), arm(0.5f, 20.0f);
    for (int n = 0; n < 20000; ++n) {
        const P b{pos(rng), pos(rng), pos(rng)};
        float d[3] = {dir(rng), dir(rng), dir(rng)};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Very short draws are skipped before the division below, which would fail on a zero
        // length. Somewhat fewer than 20000 triples are therefore measured.
        if (len < 0.1f) continue;
        for (float& k : d) k /= len;
        const float t1 = arm(rng), t2 = arm(rng);
        const P a{b.x + t1 * d[0], b.y + t1 * d[1], b.z + t1 * d[2]};
        const P c{b.x - t2 * d[0], b.y - t2 * d[1], b.z - t2 * d[2]};
        const float theta = angle(a, b, c);
        ASSERT_FALSE(std::isnan(theta)) << n;
        ASSERT_LE(theta, 180.0f);
        // A cosine one float step (6E-8) short of -1 already means about 179.98 degrees, outside
        // this tolerance. The check therefore relies on nearly straight cosines being treated as
        // straight.
        ASSERT_NEAR(theta, 180.0f, 0.01f) << n;
        // A and C on the same side of B: 0 (or within rounding of it), never NaN.
        const P c2{b.x + t2 * d[0], b.y + t2 * d[1], b.z + t2 * d[2]};
        const float zero = angle(a, b, c2);
        ASSERT_FALSE(std::isnan(zero)) << n;
        ASSERT_GE(zero, 0.0f);
        ASSERT_LT(zero, 0.01f) << n;
    }
    // Along the axes the points are exact: exactly 180.
    for (float t : {0.25f, 1.0f, 7.5f, 1000.0f}) {
        EXPECT_EQ(angle({t, 0, 0}, {0, 0, 0}, {-t, 0, 0}), 180.0f);
        // The arms have lengths t and 2t, and the shared y of 3 cancels exactly in the
        // subtraction.
        EXPECT_EQ(angle({0, 3, -t}, {0, 3, 0}, {0, 3, 2 * t}), 180.0f);
    }
}

TEST(CONFOR, Cases) {
    // tau is compared without wrapping, so the sign at the half turn matters: +180 for the trans
    // row would miss by 360. Rows whose torsion is geometrically undefined still have a fixed
    // expected value, -90.
    struct Case {
        P p1, p2, p3, p4;
        float tau;
        float tol;
        const char* why;
    } const cases[] = {
        {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0.0f, 0.0f, "cis"},
        {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, -1, 0}, -180.0f, 0.0f, "trans measures -180"},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, 90.0f, 1e-4f, "+90: clockwise"},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, -1, 1}, -90.0f, 1e-4f, "-90"},
        {{-1, 0, 0},
         {0, 0, 0},
         {1, 0, 0},
         {1, 1, 0},
         -90.0f,
         1e-4f,
         "P1 on the line of the middle bond"},
        {{1, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         {0, 1, 0},
         -90.0f,
         1e-4f,
         "P2 = P3: finite, from the outer bonds alone"},
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, -90.0f, 1e-4f, "all four points coincide"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(confor(c.p1, c.p2, c.p3, c.p4), c.tau, c.tol) << c.why;
        // Reading the chain from the other end leaves a torsion unchanged, sign included.
        EXPECT_NEAR(confor(c.p4, c.p3, c.p2, c.p1), c.tau, c.tol) << c.why << " (reversed)";
    }
}

TEST(CONFOR, TorsionIsTheTurnOfTheLastBondAboutTheMiddleOne) {
    // P1 along +x from P2 at the origin, middle bond along +z; P4 at angle t
    // about the z axis measures t.
    for (float t = -175.0f; t <= 180.0f; t += 5.0f) {
        const float r = t * 0.017453292f;
        const float tau =
            confor({1, 0, 0}, {0, 0, 0}, {0, 0, 1.5f}, {std::cos(r), std::sin(r), 1.5f});
        // The remainder folds whole turns away: at t = 180 a result of -180 differs by -360, which
        // becomes 0.
        const float diff = std::remainder(tau - t, 360.0f);
        EXPECT_NEAR(diff, 0.0f, 1e-3f) << t;
        EXPECT_GE(tau, -180.0f);
        EXPECT_LE(tau, 180.0f);
    }
}

TEST(CONFOR, DegenerateInputsStayFiniteAndInRange) {
    std::mt19937 rng(777);
    std::uniform_real_distribution<float> pos(-5.0f, 5.0f), tiny(-1e-4f, 1e-4f);
    for (int n = 0; n < 20000; ++n) {
        const P p1{pos(rng), pos(rng), pos(rng)}, p2{pos(rng), pos(rng), pos(rng)};
        const P p4{pos(rng), pos(rng), pos(rng)};
        // Odd iterations make the middle bond exactly zero; even ones leave it at most 1E-4 long
        // in each coordinate.
        const P p3 = n % 2 ? p2 : P{p2.x + tiny(rng), p2.y + tiny(rng), p2.z + tiny(rng)};
        // P1 is put on the line of the middle bond, two bond lengths beyond P2. When P3 equals P2
        // it falls on P2 as well, so the first two bonds both vanish.
        const P p1line = {p2.x + 2 * (p2.x - p3.x), p2.y + 2 * (p2.y - p3.y),
                          p2.z + 2 * (p2.z - p3.z)};
        for (const float tau : {confor(p1, p2, p3, p4), confor(p1line, p2, p3, p4),
                                confor(p1, p1, p1, p4), confor(p4, p3, p2, p1)}) {
            ASSERT_TRUE(std::isfinite(tau)) << n;
            ASSERT_GE(tau, -180.0f) << n;
            ASSERT_LE(tau, 180.0f) << n;
        }
    }
}

}  // namespace
