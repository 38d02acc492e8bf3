// The frame and COORD: the placement cases with the standard references, the
// degenerate references for both program settings, round trips of random
// internal coordinates through COORD and the measures, and the bounds.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "geometry/kernel.h"
#include "runtime/fatal.h"
#include "support/fatal_errors.h"

namespace {

using testsupport::error_number;

using geometry::Frame;
using geometry::kDistanceModelSettings;
using geometry::KernelSettings;
using geometry::kModellingSettings;

void row(Frame& f, int p, int a, int b, int c, float bl, float ba, float tor) {
    f.FRMAT1(p) = a;
    f.FRMAT2(p) = b;
    f.FRMAT3(p) = c;
    f.FRMBL(p) = bl;
    f.FRMBA(p) = ba;
    f.FRMTOR(p) = tor;
}

// The reference points of the standard pair frame at positions 1, 2, 3.
void standard_references(Frame& f) {
    f.set_xyz(1, 0, 0, 0);
    f.set_xyz(2, -1, 0, 0);
    f.set_xyz(3, -1, 1, 0);
}

class FrameBothSettings : public ::testing::TestWithParam<KernelSettings> {
  protected:
    std::unique_ptr<Frame> frame = std::make_unique<Frame>(GetParam());
};

INSTANTIATE_TEST_SUITE_P(Programs, FrameBothSettings,
                         ::testing::Values(kModellingSettings, kDistanceModelSettings),
                         [](const auto& info) {
                             return info.param.frame_capacity == 500000 ? std::string("tembril")
                                                                        : std::string("others");
                         });

TEST(FrameSettings, TheTwoPrograms) {
    EXPECT_EQ(kModellingSettings.frame_capacity, 500000);
    EXPECT_FLOAT_EQ(kModellingSettings.degenerate_replacement, 1.0E-8f);
    EXPECT_EQ(kDistanceModelSettings.frame_capacity, 150000);
    EXPECT_FLOAT_EQ(kDistanceModelSettings.degenerate_replacement, 1.0E-6f);
    Frame f(kDistanceModelSettings);
    EXPECT_EQ(f.capacity(), 150000);
}

TEST_P(FrameBothSettings, PlacementAgainstTheStandardReferences) {
    struct Case {
        float bl, ba, tor;
        float x, y, z;
    } const cases[] = {
        {1, 90, 0, 0, 1, 0},    {1, 90, 180, 0, -1, 0},          {1, 90, 90, 0, 0, 1},
        {1, 90, -90, 0, 0, -1}, {1, 120, 0, 0.5f, 0.866025f, 0}, {1, 180, 0, 1, 0, 0},
        {1, 180, 73, 1, 0, 0},  {1, 180, -140, 1, 0, 0},         {0.547f, 90, 0, 0, 0.547f, 0},
        {2, 90, 90, 0, 0, 2},
    };
    Frame& f = *frame;
    for (const auto& c : cases) {
        standard_references(f);
        row(f, 4, 1, 2, 3, c.bl, c.ba, c.tor);
        f.COORD(4, 4);
        EXPECT_NEAR(f.xyz(4, 1), c.x, 1e-5f) << c.ba << " " << c.tor;
        EXPECT_NEAR(f.xyz(4, 2), c.y, 1e-5f) << c.ba << " " << c.tor;
        EXPECT_NEAR(f.xyz(4, 3), c.z, 1e-5f) << c.ba << " " << c.tor;
        // The references themselves are left as they were.
        EXPECT_EQ(f.xyz(2, 1), -1.0f);
        EXPECT_EQ(f.xyz(3, 2), 1.0f);
    }
}

TEST_P(FrameBothSettings, EmptyRangePlacesNothing) {
    Frame& f = *frame;
    standard_references(f);
    row(f, 4, 1, 2, 3, 1, 90, 0);
    f.set_xyz(4, 7, 8, 9);
    f.COORD(5, 4);
    EXPECT_EQ(f.xyz(4, 1), 7.0f);
    EXPECT_EQ(f.xyz(4, 2), 8.0f);
    EXPECT_EQ(f.xyz(4, 3), 9.0f);
    // An empty range is not checked against the capacity.
    EXPECT_EQ(error_number([&] { f.COORD(f.capacity() + 5, f.capacity() + 1); }), 0);
}

TEST_P(FrameBothSettings, LaterRowsUsePositionsPlacedInTheSameCall) {
    Frame& f = *frame;
    standard_references(f);
    row(f, 4, 1, 2, 3, 1, 90, 0);    // (0, 1, 0)
    row(f, 5, 4, 1, 2, 1, 90, 180);  // from 4, away from 1, trans to 2: (1, 1, 0)
    row(f, 6, 5, 4, 1, 1, 90, 0);    // cis to 1: (1, 0, 0)
    f.COORD(4, 6);
    const float expected[3][3] = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    for (int p = 4; p <= 6; ++p)
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(f.xyz(p, k), expected[p - 4][k - 1], 1e-5f) << p;
}

TEST_P(FrameBothSettings, AngleAndTorsionPartnerCoinciding) {
    // B = C: U1 is the zero vector and the atom lands on the line A-B,
    // X(A) - bond * cos(angle) * U2, whatever the torsion.
    Frame& f = *frame;
    f.set_xyz(1, 0, 0, 0);
    f.set_xyz(2, -1, 0, 0);
    f.set_xyz(3, -1, 0, 0);
    for (float tor : {90.0f, 0.0f, -33.0f}) {
        row(f, 4, 1, 2, 3, 1, 120, tor);
        f.COORD(4, 4);
        EXPECT_NEAR(f.xyz(4, 1), 0.5f, 1e-6f);
        EXPECT_NEAR(f.xyz(4, 2), 0.0f, 1e-6f);
        EXPECT_NEAR(f.xyz(4, 3), 0.0f, 1e-6f);
    }
    // Exactly collinear references: the normal is zero, the same line.
    f.set_xyz(3, -2, 0, 0);
    row(f, 4, 1, 2, 3, 1, 120, 90);
    f.COORD(4, 4);
    EXPECT_NEAR(f.xyz(4, 1), 0.5f, 1e-6f);
    EXPECT_NEAR(f.xyz(4, 2), 0.0f, 1e-6f);
    EXPECT_NEAR(f.xyz(4, 3), 0.0f, 1e-6f);
}

// COORD's placement in its parts (axes, turns, placement) puts every position
// where COORD puts it, to the bit: random chains and degenerate references.
TEST_P(FrameBothSettings, PlacementInPartsIsCoordsPlacement) {
    Frame& f = *frame;
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> spot(-3.0f, 3.0f), angle(-200.0f, 200.0f);
    for (int trial = 0; trial < 2000; ++trial) {
        f.set_xyz(1, spot(rng), spot(rng), spot(rng));
        f.set_xyz(2, spot(rng), spot(rng), spot(rng));
        // Every tenth trial with coinciding references.
        if (trial % 10 == 0)
            f.set_xyz(3, f.xyz(2, 1), f.xyz(2, 2), f.xyz(2, 3));
        else
            f.set_xyz(3, spot(rng), spot(rng), spot(rng));
        for (int p = 4; p <= 12; ++p)
            row(f, p, p - 1, p - 2, p - 3, 0.5f + spot(rng) / 3.0f, angle(rng), angle(rng));
        f.COORD(4, 12);
        float whole[12][3];
        for (int p = 4; p <= 12; ++p)
            for (int k = 1; k <= 3; ++k) whole[p - 1][k - 1] = f.xyz(p, k);
        for (int p = 4; p <= 12; ++p) f.set_xyz(p, 0, 0, 0);
        for (int p = 4; p <= 12; ++p) {
            Frame::Axes axes;
            f.row_axes(p, axes);
            f.place(p, axes, Frame::row_turns(f.FRMBA(p), f.FRMTOR(p)));
        }
        for (int p = 4; p <= 12; ++p)
            for (int k = 1; k <= 3; ++k)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(f.xyz(p, k)),
                          std::bit_cast<std::uint32_t>(whole[p - 1][k - 1]))
                    << trial << " " << p << " " << k;
    }
}

TEST(FramePrograms, NearlyCollinearReferencesFollowTheProgramSetting) {
    // References A = (0,0,0), B = (-1,0,0), C = (-2,d,0) with d = 0.0005: the
    // normal U1 x U2 = (0, 0, d) has squared length below 1.0E-6, so it is divided
    // by sqrt(replacement): length 5 in tembril, 0.5 in the other programs. With
    // angle 90 and torsion 90 the atom lands at A + bond * N.
    struct Case {
        KernelSettings settings;
        float z;
    } const cases[] = {{kModellingSettings, 5.0f}, {kDistanceModelSettings, 0.5f}};
    for (const auto& c : cases) {
        Frame f(c.settings);
        f.set_xyz(1, 0, 0, 0);
        f.set_xyz(2, -1, 0, 0);
        f.set_xyz(3, -2, 0.0005f, 0);
        row(f, 4, 1, 2, 3, 1, 90, 90);
        f.COORD(4, 4);
        EXPECT_NEAR(f.xyz(4, 1), 0.0f, 1e-5f);
        EXPECT_NEAR(f.xyz(4, 2), 0.0f, 1e-5f);
        EXPECT_NEAR(f.xyz(4, 3), c.z, 2e-3f * c.z) << c.settings.frame_capacity;
        // A bend of 0.01 is not degenerate: the unit normal in both programs.
        f.set_xyz(3, -2, 0.01f, 0);
        f.COORD(4, 4);
        EXPECT_NEAR(f.xyz(4, 3), 1.0f, 2e-3f);
    }
}

float wrapped(float a) {
    return std::remainder(a, 360.0f);
}

// Random chains: every row references the three positions before it; placed by
// COORD and measured back by DISTIJ, ANGLE and CONFOR they give their values.
TEST_P(FrameBothSettings, RandomInternalCoordinatesMeasureBack) {
    Frame& f = *frame;
    std::mt19937 rng(GetParam().frame_capacity);
    std::uniform_real_distribution<float> pos(-30, 30), bond(0.8f, 2.0f), bend(25, 165),
        twist(-179.5f, 179.5f);
    const int last = 3 + 20;
    for (int chain = 0; chain < 500; ++chain) {
        for (int p = 1; p <= 3; ++p) f.set_xyz(p, pos(rng), pos(rng), pos(rng));
        // Keep the three references well apart and not on one line.
        float ang = 0;
        geometry::ANGLE(f.xyz(1, 1), f.xyz(1, 2), f.xyz(1, 3), f.xyz(2, 1), f.xyz(2, 2),
                        f.xyz(2, 3), f.xyz(3, 1), f.xyz(3, 2), f.xyz(3, 3), ang);
        if (ang < 20 || ang > 160) continue;
        for (int p = 4; p <= last; ++p)
            row(f, p, p - 1, p - 2, p - 3, bond(rng), bend(rng), twist(rng));
        f.COORD(4, last);
        for (int p = 4; p <= last; ++p) {
            const int a = f.FRMAT1(p), b = f.FRMAT2(p), c = f.FRMAT3(p);
            auto x = [&](int q, int k) { return f.xyz(q, k); };
            float d, theta, tau;
            geometry::DISTIJ(x(p, 1), x(a, 1), x(p, 2), x(a, 2), x(p, 3), x(a, 3), d);
            geometry::ANGLE(x(p, 1), x(p, 2), x(p, 3), x(a, 1), x(a, 2), x(a, 3), x(b, 1), x(b, 2),
                            x(b, 3), theta);
            geometry::CONFOR(x(p, 1), x(p, 2), x(p, 3), x(a, 1), x(a, 2), x(a, 3), x(b, 1), x(b, 2),
                             x(b, 3), x(c, 1), x(c, 2), x(c, 3), tau);
            ASSERT_NEAR(d, f.FRMBL(p), 2e-4f) << chain << " " << p;
            ASSERT_NEAR(theta, f.FRMBA(p), 0.01f) << chain << " " << p;
            ASSERT_NEAR(wrapped(tau - f.FRMTOR(p)), 0.0f, 0.02f) << chain << " " << p;
            ASSERT_GE(tau, -180.0f);
            ASSERT_LE(tau, 180.0f);
        }
    }
}

// A row read off an existing atom and placed again against the same references
// reproduces the atom.
TEST_P(FrameBothSettings, RowReadOffAnAtomPlacesItAgain) {
    Frame& f = *frame;
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-10, 10);
    int tried = 0;
    while (tried < 2000) {
        for (int p = 1; p <= 4; ++p) f.set_xyz(p, pos(rng), pos(rng), pos(rng));
        auto x = [&](int q, int k) { return f.xyz(q, k); };
        float bl, ba, tor, refs;
        geometry::ANGLE(x(1, 1), x(1, 2), x(1, 3), x(2, 1), x(2, 2), x(2, 3), x(3, 1), x(3, 2),
                        x(3, 3), refs);
        geometry::DISTIJ(x(4, 1), x(1, 1), x(4, 2), x(1, 2), x(4, 3), x(1, 3), bl);
        geometry::ANGLE(x(4, 1), x(4, 2), x(4, 3), x(1, 1), x(1, 2), x(1, 3), x(2, 1), x(2, 2),
                        x(2, 3), ba);
        if (refs < 10 || refs > 170 || ba < 5 || ba > 175 || bl < 0.5f) continue;
        ++tried;
        geometry::CONFOR(x(4, 1), x(4, 2), x(4, 3), x(1, 1), x(1, 2), x(1, 3), x(2, 1), x(2, 2),
                         x(2, 3), x(3, 1), x(3, 2), x(3, 3), tor);
        const float atom[3] = {x(4, 1), x(4, 2), x(4, 3)};
        row(f, 4, 1, 2, 3, bl, ba, tor);
        f.COORD(4, 4);
        for (int k = 1; k <= 3; ++k)
            ASSERT_NEAR(f.xyz(4, k), atom[k - 1], 2e-4f * (1 + bl)) << tried;
    }
}

TEST_P(FrameBothSettings, RELVEC) {
    Frame& f = *frame;
    const int cap = f.capacity();
    f.set_xyz(7, 1, 2, 3);
    f.set_xyz(cap, 4, 6, 8);
    float v[3];
    f.RELVEC(v, cap, 7);
    EXPECT_FLOAT_EQ(v[0], 3.0f);
    EXPECT_FLOAT_EQ(v[1], 4.0f);
    EXPECT_FLOAT_EQ(v[2], 5.0f);
    f.RELVEC(v, 7, 7);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    for (const auto& ij : {std::pair{0, 1}, std::pair{1, 0}, std::pair{cap + 1, 1},
                           std::pair{1, cap + 1}, std::pair{-3, 2}})
        EXPECT_EQ(error_number([&] { f.RELVEC(v, ij.first, ij.second); }), 161)
            << ij.first << " " << ij.second;
}

TEST(FramePrograms, CapacityDiffersBetweenThePrograms) {
    Frame t(kModellingSettings), o(kDistanceModelSettings);
    float v[3];
    EXPECT_EQ(error_number([&] { t.RELVEC(v, 150001, 1); }), 0);
    EXPECT_EQ(error_number([&] { o.RELVEC(v, 150001, 1); }), 161);
    EXPECT_EQ(error_number([&] { t.RELVEC(v, 500001, 1); }), 161);
}

TEST_P(FrameBothSettings, COORDOutsideTheCapacityIsTheBoundsError) {
    Frame& f = *frame;
    const int cap = f.capacity();
    standard_references(f);
    row(f, 4, 1, 2, 3, 1, 90, 0);
    EXPECT_EQ(error_number([&] { f.COORD(0, 4); }), 161);
    EXPECT_EQ(error_number([&] { f.COORD(4, cap + 1); }), 161);
    EXPECT_EQ(error_number([&] { f.COORD(cap + 1, cap + 1); }), 161);
    // The last position itself can be placed.
    row(f, cap, 1, 2, 3, 1, 90, 90);
    EXPECT_EQ(error_number([&] { f.COORD(cap, cap); }), 0);
    EXPECT_NEAR(f.xyz(cap, 3), 1.0f, 1e-5f);
    // References outside the frame.
    for (const int bad : {0, -1, cap + 1}) {
        for (int which = 0; which < 3; ++which) {
            row(f, 4, 1, 2, 3, 1, 90, 0);
            (which == 0 ? f.FRMAT1 : which == 1 ? f.FRMAT2 : f.FRMAT3)(4) = bad;
            EXPECT_EQ(error_number([&] { f.COORD(4, 4); }), 161) << bad << " " << which;
        }
    }
    for (int p : {0, cap + 1}) {
        EXPECT_EQ(error_number([&] { f.set_xyz(p, 0, 0, 0); }), 161);
        EXPECT_EQ(error_number([&] { (void)f.xyz(p, 1); }), 161);
        EXPECT_EQ(error_number([&] { (void)f.FRMBL(p); }), 161);
        EXPECT_EQ(error_number([&] { (void)f.FRMNAM(p); }), 161);
    }
    EXPECT_EQ(error_number([&] { (void)f.xyz(4, 0); }), 161);
    EXPECT_EQ(error_number([&] { (void)f.xyz(4, 4); }), 161);
}

TEST_P(FrameBothSettings, NamesAndSegmentsStartAsZeroBytes) {
    Frame& f = *frame;
    EXPECT_EQ(f.FRMNAM(4).str(), std::string(4, '\0'));
    EXPECT_EQ(f.FRMSEG(f.capacity()).str(), std::string(4, '\0'));
    f.FRMNAM(4) = rt::Text4(" C1'");
    f.FRMSEG(4) = rt::Text4("SG1 ");
    EXPECT_TRUE(f.FRMNAM(4) == " C1'");
    EXPECT_TRUE(f.FRMSEG(4) == "SG1 ");
}

}  // namespace
