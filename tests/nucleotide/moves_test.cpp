// Rigid moves of atom ranges.
#include "nucleotide/moves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "runtime/fatal.h"

namespace {

using nucleotide::ModellingState;

struct P3 {
    float x, y, z;
};

// The coordinates stay in the fixture's own state, so a test sets atoms with put, calls a move on
// s and reads them back with get. GoogleTest builds a new fixture for each test, so no atom or
// base angle carries over. st must stay declared before s: members initialise in declaration
// order, and s binds to what st points at.
class Moves : public ::testing::Test {
  protected:
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    // Atom and column indices both start at 1; columns 1, 2, 3 are x, y, z.
    void put(int i, P3 p) {
        s.atoms.STRXYZ(i, 1) = p.x;
        s.atoms.STRXYZ(i, 2) = p.y;
        s.atoms.STRXYZ(i, 3) = p.z;
    }
    P3 get(int i) const {
        return {s.atoms.STRXYZ(i, 1), s.atoms.STRXYZ(i, 2), s.atoms.STRXYZ(i, 3)};
    }
};

// Passing a tolerance of 0 turns this into an equality check, which the no-change tests rely on.
void expect_near(P3 got, P3 want, float tol = 1e-6f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(Moves, QuarterTurnsAndShiftsMoveUnitPoints) {
    using Move = std::function<void(ModellingState&)>;
    // The rows fix the sign conventions. A positive turn takes x to y (ROTATZ), y to z (ROTATX)
    // and z to x (ROTATY). TRANXY adds R cos + S sin to x and R sin - S cos to y: with R=2, S=3 at
    // 0 degrees, (1, 1) becomes (3, -2).
    const struct {
        const char* what;
        Move move;
        P3 from, to;
    } cases[] = {
        {"ROTATZ 90",
         [](ModellingState& m) { nucleotide::ROTATZ(m, 1, 1, 90.0f); },
         {1, 0, 0},
         {0, 1, 0}},
        {"ROTATX 90",
         [](ModellingState& m) { nucleotide::ROTATX(m, 1, 1, 90.0f); },
         {0, 1, 0},
         {0, 0, 1}},
        {"ROTATY 90",
         [](ModellingState& m) { nucleotide::ROTATY(m, 1, 1, 90.0f); },
         {0, 0, 1},
         {1, 0, 0}},
        {"ROTATZ -90",
         [](ModellingState& m) { nucleotide::ROTATZ(m, 1, 1, -90.0f); },
         {1, 0, 0},
         {0, -1, 0}},
        {"ROTATX 180",
         [](ModellingState& m) { nucleotide::ROTATX(m, 1, 1, 180.0f); },
         {1, 2, 3},
         {1, -2, -3}},
        {"TRANXY R=1 at 90",
         [](ModellingState& m) { nucleotide::TRANXY(m, 1, 1, 1.0f, 0.0f, 90.0f); },
         {0, 0, 0},
         {0, 1, 0}},
        {"TRANXY S=1 at 90",
         [](ModellingState& m) { nucleotide::TRANXY(m, 1, 1, 0.0f, 1.0f, 90.0f); },
         {0, 0, 0},
         {1, 0, 0}},
        {"TRANXY at 0",
         [](ModellingState& m) { nucleotide::TRANXY(m, 1, 1, 2.0f, 3.0f, 0.0f); },
         {1, 1, 1},
         {3, -2, 1}},
        {"TRANSZ",
         [](ModellingState& m) { nucleotide::TRANSZ(m, 1, 1, 3.38f); },
         {1, 2, 3},
         {1, 2, 6.38f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting atom 1 makes each row independent of the move before it.
        put(1, c.from);
        c.move(s);
        expect_near(get(1), c.to);
    }
}

TEST_F(Moves, ZeroAngleLeavesCoordinatesBitForBit) {
    const P3 p{1.2345678f, -9.87654f, 0.3333333f};
    put(5, p);
    nucleotide::ROTATX(s, 5, 5, 0.0f);
    nucleotide::ROTATY(s, 5, 5, 0.0f);
    nucleotide::ROTATZ(s, 5, 5, 0.0f);
    EXPECT_EQ(get(5).x, p.x);
    EXPECT_EQ(get(5).y, p.y);
    EXPECT_EQ(get(5).z, p.z);
    nucleotide::TRANXY(s, 5, 5, 0.5f, 0.25f, 0.0f);
    // EXPECT_EQ allows no rounding slack, so the shift has to equal a single float addition; S is
    // subtracted from y at angle 0.
    EXPECT_EQ(get(5).x, p.x + 0.5f);
    EXPECT_EQ(get(5).y, p.y - 0.25f);
    EXPECT_EQ(get(5).z, p.z);
}

TEST_F(Moves, TurnsAreRigidAndUseTheOldCoordinates) {
    // A turn by 36 degrees about z keeps distances from the axis and the height.
    put(1, {3.0f, 4.0f, 7.0f});
    nucleotide::ROTATZ(s, 1, 1, 36.0f);
    const P3 q = get(1);
    // 3 and 4 give a squared radius of 9 + 16 = 25; the tolerance is wider because squaring
    // enlarges the rounding error.
    EXPECT_NEAR(q.x * q.x + q.y * q.y, 25.0f, 1e-4f);
    EXPECT_FLOAT_EQ(q.z, 7.0f);
    // x' = x cos - y sin, y' = x sin + y cos with the old x and y.
    const float t = 36.0f * 0.017453292f;
    EXPECT_NEAR(q.x, 3.0f * std::cos(t) - 4.0f * std::sin(t), 1e-6f);
    // This catches an in-place update: y must come out near 4.999, while using the already turned
    // x (about 0.076) would give about 3.281.
    EXPECT_NEAR(q.y, 3.0f * std::sin(t) + 4.0f * std::cos(t), 1e-6f);
}

TEST_F(Moves, OnlyTheRangeMoves) {
    for (int i = 1; i <= 6; ++i) put(i, {1.0f, 0.0f, 0.0f});
    nucleotide::ROTATZ(s, 3, 4, 90.0f);
    // Both ends of the range are inclusive, so atoms 2 and 5 would reveal a slip of one at either
    // end.
    for (int i : {1, 2, 5, 6}) expect_near(get(i), {1, 0, 0});
    for (int i : {3, 4}) expect_near(get(i), {0, 1, 0});
    // A range of one atom.
    nucleotide::TRANSZ(s, 6, 6, 1.0f);
    expect_near(get(5), {1, 0, 0});
    expect_near(get(6), {1, 0, 1});
}

// A last atom one below the first means an empty range. That has to be settled before any bounds
// check, or atom 500001 and pair 5000 would raise an error here.
TEST_F(Moves, EmptyRangeIsANoOpAndReadsNothing) {
    put(1, {1, 2, 3});
    // An empty range beyond the table is not an error: nothing is read.
    nucleotide::ROTATX(s, 500001, 500000, 10.0f);
    nucleotide::ROTATY(s, 2, 1, 10.0f);
    nucleotide::ROTATZ(s, 2, 1, 10.0f);
    nucleotide::TRANXY(s, 2, 1, 1.0f, 1.0f, 10.0f);
    nucleotide::TRANSZ(s, 2, 1, 1.0f);
    nucleotide::ROTBAS(s, 2, 1, 1, 5000);  // pair outside the tables, empty range
    expect_near(get(1), {1, 2, 3}, 0.0f);
}

TEST_F(Moves, AtomsOrPairsOutsideTheTablesAreTheBoundsError) {
    // Only rt::FatalError is caught; any other exception escapes and fails the test.
    auto expect_bounds = [](const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kBoundsExceeded);
        }
    };
    // A range that starts inside the table but ends one past it is refused as well.
    expect_bounds([&] { nucleotide::ROTATZ(s, 499999, 500001, 1.0f); });
    expect_bounds([&] { nucleotide::TRANSZ(s, 0, 3, 1.0f); });
    expect_bounds([&] { nucleotide::TRANXY(s, 500001, 500001, 1.0f, 0.0f, 0.0f); });
    // The atom range is not empty here, so the pair number does get checked.
    expect_bounds([&] { nucleotide::ROTBAS(s, 1, 2, 1, 1000); });
    expect_bounds([&] { nucleotide::ROTBAS(s, 1, 2, 2, 0); });
    // The last atom of the table is fine.
    nucleotide::TRANSZ(s, 500000, 500000, 1.0f);
    EXPECT_FLOAT_EQ(s.atoms.STRXYZ(500000, 3), 1.0f);
}

TEST_F(Moves, RotbasTurnsByMinusTheBaseAnglesOfItsKind) {
    // All base angles 0: unchanged.
    put(1, {1, 2, 3});
    nucleotide::ROTBAS(s, 1, 1, 1, 7);
    nucleotide::ROTBAS(s, 1, 1, 2, 7);
    expect_near(get(1), {1, 2, 3}, 0.0f);

    // Only P8 = 90 (first base): (1, 0, 0) -> (0, -1, 0).
    s.pp.PRMBS1(7, 2) = 90.0f;
    put(1, {1, 0, 0});
    nucleotide::ROTBAS(s, 1, 1, 1, 7);
    // The angle is applied negated: a turn of -90 about z sends x to -y.
    expect_near(get(1), {0, -1, 0});
    // The second base reads P13..P15, which are still 0.
    put(1, {1, 0, 0});
    nucleotide::ROTBAS(s, 1, 1, 2, 7);
    expect_near(get(1), {1, 0, 0}, 0.0f);

    // P13, P14, P15 together equal ROTATY(-a), ROTATZ(-b), ROTATX(-c) in turn.
    s.pp.PRMBS2(7, 1) = 12.0f;
    s.pp.PRMBS2(7, 2) = -30.0f;
    // Turns about different axes do not commute, so three unequal non-zero angles expose a wrong
    // order as well as a wrong sign.
    s.pp.PRMBS2(7, 3) = 47.5f;
    put(1, {1.5f, -2.0f, 0.7f});
    put(2, {1.5f, -2.0f, 0.7f});
    nucleotide::ROTBAS(s, 1, 1, 2, 7);
    nucleotide::ROTATY(s, 2, 2, -12.0f);
    nucleotide::ROTATZ(s, 2, 2, 30.0f);
    nucleotide::ROTATX(s, 2, 2, -47.5f);
    // Zero tolerance requires ROTBAS to round exactly as the three separate turns do; one combined
    // matrix could differ in the last bits.
    expect_near(get(1), get(2), 0.0f);
}

TEST_F(Moves, RotbasGivesRowsThreeAndFourNoTurn) {
    // Both tables get a non-zero angle for pair 3, so reading either one by mistake would move the
    // atom.
    s.pp.PRMBS1(3, 1) = 20.0f;
    s.pp.PRMBS2(3, 2) = 20.0f;
    put(1, {1, 2, 3});
    // Kinds other than 1 and 2 are accepted without an error, unlike a bad pair number. Atom 1 is
    // not reset between kinds, so a stray turn would persist.
    for (int kind : {3, 4, 0, 5}) {
        nucleotide::ROTBAS(s, 1, 1, kind, 3);
        expect_near(get(1), {1, 2, 3}, 0.0f);
    }
}

}  // namespace
