// Acceptance tests and relaxation: chirality windows (whole and in two halves),
// sugar and backbone closure on fixtures placed with COORD (at the targets, with
// each measured quantity on its window edge, with the score on its limit, the
// ring angles tested alone), the score limits of SETERR, the
// relaxation schedules of both modes, their give-up resets and BLNKSG.
#include "nucleotide/acceptance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/kernel.h"
#include "nucleotide/state.h"

namespace {

using nucleotide::ModellingState;

std::unique_ptr<ModellingState> fresh() {
    return std::make_unique<ModellingState>();
}

void row(ModellingState& s, int p, int a, int b, int c, float bond, float angle, float torsion) {
    geometry::Frame& f = s.frame;
    f.FRMAT1(p) = a;
    f.FRMAT2(p) = b;
    f.FRMAT3(p) = c;
    f.FRMBL(p) = bond;
    f.FRMBA(p) = angle;
    f.FRMTOR(p) = torsion;
    f.COORD(p, p);
}

float measure_torsion(const ModellingState& s, int p1, int p2, int p3, int p4) {
    const geometry::Frame& f = s.frame;
    float t;
    geometry::CONFOR(f.xyz(p1, 1), f.xyz(p1, 2), f.xyz(p1, 3), f.xyz(p2, 1), f.xyz(p2, 2),
                     f.xyz(p2, 3), f.xyz(p3, 1), f.xyz(p3, 2), f.xyz(p3, 3), f.xyz(p4, 1),
                     f.xyz(p4, 2), f.xyz(p4, 3), t);
    return t;
}

float measure_angle(const ModellingState& s, int a, int b, int c) {
    const geometry::Frame& f = s.frame;
    float t;
    geometry::ANGLE(f.xyz(a, 1), f.xyz(a, 2), f.xyz(a, 3), f.xyz(b, 1), f.xyz(b, 2), f.xyz(b, 3),
                    f.xyz(c, 1), f.xyz(c, 2), f.xyz(c, 3), t);
    return t;
}

float measure_distance(const ModellingState& s, int i, int j) {
    const geometry::Frame& f = s.frame;
    float d;
    geometry::DISTIJ(f.xyz(i, 1), f.xyz(j, 1), f.xyz(i, 2), f.xyz(j, 2), f.xyz(i, 3), f.xyz(j, 3),
                     d);
    return d;
}

// ---- chirality --------------------------------------------------------------

struct Chirality {
    const char* name;
    void (*test)(ModellingState&, int, int&);
    int p1, p2, p3, p4;  // measured torsion p1-p2-p3-p4
    float shift;         // -120 or +120
    int build;           // the compared build torsion
};

const Chirality kChirality[] = {
    {"C1CHIR", nucleotide::C1CHIR, 12, 4, 3, 2, -120.0f, 5},
    {"C4CHIR", nucleotide::C4CHIR, 6, 11, 10, 9, -120.0f, 12},
    {"C3CHIR", nucleotide::C3CHIR, 11, 6, 5, 4, 120.0f, 7},
};

// Places p4, p3, p2 on three fixed points and p1 at torsion tau about p2-p3.
void place_torsion(ModellingState& s, const Chirality& c, float tau) {
    s.frame.set_xyz(c.p4, -1.0f, 1.0f, 0.5f);
    s.frame.set_xyz(c.p3, -1.0f, 0.0f, 0.5f);
    s.frame.set_xyz(c.p2, 0.0f, 0.0f, 0.5f);
    row(s, c.p1, c.p2, c.p3, c.p4, 1.5f, 110.0f, tau);
}

// The reference D as the test computes it: measured torsion, shifted, into [0, 360).
float reference(const ModellingState& s, const Chirality& c) {
    float d = measure_torsion(s, c.p1, c.p2, c.p3, c.p4) + c.shift;
    if (d < 0.0f) d += 360.0f;
    return d;
}

TEST(Chirality, WindowsAroundTheShiftedTorsion) {
    auto s = fresh();
    struct Case {
        float d_wanted;  // reference D the geometry gives
        float build;     // build torsion
        int multiplier;
        int expected;
    };
    const Case cases[] = {
        {5.0f, 355.0f, 1, 0},    // no wrap-around
        {350.0f, 325.0f, 1, 1},  // 25 < 30
        {350.0f, 319.0f, 1, 0},  // 31 away
        {100.0f, 45.0f, 2, 1},   // window +-60
        {100.0f, 39.0f, 2, 0},  {100.0f, 159.0f, 2, 1}, {100.0f, 161.0f, 2, 0},
        {0.5f, 20.0f, 1, 1},    {200.0f, 200.0f, 0, 0},  // an empty window
    };
    for (const Chirality& c : kChirality) {
        for (const Case& k : cases) {
            // Torsion whose shifted value is d_wanted, brought into -180..180.
            float tau = k.d_wanted - c.shift;
            if (tau > 180.0f) tau -= 360.0f;
            if (tau < -180.0f) tau += 360.0f;
            place_torsion(*s, c, tau);
            ASSERT_NEAR(reference(*s, c), k.d_wanted, 1e-3) << c.name;
            s->frame.FRMTOR(c.build) = k.build;
            int ok = -1;
            c.test(*s, k.multiplier, ok);
            EXPECT_EQ(ok, k.expected) << c.name << " D " << k.d_wanted << " T " << k.build;
        }
    }
}

TEST(Chirality, EdgesOfTheWindowFail) {
    auto s = fresh();
    for (const Chirality& c : kChirality) {
        place_torsion(*s, c, 73.0f);
        const float d = reference(*s, c);
        for (int mult : {1, 2}) {
            const int w = 30 * mult;
            struct Edge {
                float build;
                int expected;
            };
            const Edge edges[] = {
                {d - w, 0},
                {d + w, 0},
                {d - w + 0.001f, 1},
                {d + w - 0.001f, 1},
            };
            for (const Edge& e : edges) {
                s->frame.FRMTOR(c.build) = e.build;
                int ok = -1;
                c.test(*s, mult, ok);
                EXPECT_EQ(ok, e.expected) << c.name << " x" << mult << " T " << e.build;
            }
        }
    }
}

// The halves a search uses to measure once and try many build torsions give
// the whole test's verdict, on the window's edges too.
TEST(Chirality, MeasuredValueAndWindowGiveTheWholeTest) {
    struct Split {
        const Chirality& c;
        float (*value)(const ModellingState&);
    };
    const Split splits[] = {{kChirality[0], nucleotide::c1_chirality_value},
                            {kChirality[2], nucleotide::c3_chirality_value}};
    auto s = fresh();
    for (const Split& sp : splits) {
        for (const float tau : {-170.0f, -95.5f, -3.0f, 0.0f, 41.0f, 119.0f, 179.5f}) {
            place_torsion(*s, sp.c, tau);
            const float d = sp.value(*s);
            EXPECT_FLOAT_EQ(d, reference(*s, sp.c)) << sp.c.name << " " << tau;
            for (const int mult : {0, 1, 2}) {
                const float w = 30.0f * static_cast<float>(mult);
                for (const float build :
                     {d - w, d + w, d - w + 0.01f, d + w - 0.01f, d, 0.0f, 200.0f, 350.0f}) {
                    s->frame.FRMTOR(sp.c.build) = build;
                    int ok = -1;
                    sp.c.test(*s, mult, ok);
                    EXPECT_EQ(nucleotide::chirality_window(d, mult, build), ok == 1)
                        << sp.c.name << " " << tau << " x" << mult << " T " << build;
                }
            }
        }
    }
}

// ---- sugar ring closure -----------------------------------------------------

// A planar five-membered ring C1'(4) C2'(5) C3'(6) C4'(11) O1'(12) placed with
// COORD. Its ring angles and the C3'-C4' bond are given; the O1' bond that closes
// the ring comes from the polygon closure (the angle at C2' takes up the rest of
// the 540 degrees, so the four tested angles can be moved one at a time).
struct Ring {
    double c4c3 = 1.525;   // tested bond
    double at_c4 = 106.5;  // O1'-C4'-C3'
    double at_c3 = 102.4;  // C4'-C3'-C2'
    double at_c1 = 106.5;  // C2'-C1'-O1'
    double at_o1 = 110.2;  // C1'-O1'-C4'
};

void place_ring(ModellingState& s, const Ring& r) {
    const double pi = std::acos(-1.0);
    const double c1c2 = 1.53, c2c3 = 1.52;
    const double at_c2 = 540.0 - r.at_c4 - r.at_c3 - r.at_c1 - r.at_o1;
    // Edge directions walking C1' -> C2' -> C3' -> C4' -> O1' -> C1' counter-clockwise.
    const double th1 = 0.0;
    const double th2 = th1 + 180.0 - at_c2;
    const double th3 = th2 + 180.0 - r.at_c3;
    const double th4 = th3 + 180.0 - r.at_c4;
    const double th5 = th4 + 180.0 - r.at_o1;
    auto ux = [&](double t) { return std::cos(t * pi / 180.0); };
    auto uy = [&](double t) { return std::sin(t * pi / 180.0); };
    const double rx = -(c1c2 * ux(th1) + c2c3 * ux(th2) + r.c4c3 * ux(th3));
    const double ry = -(c1c2 * uy(th1) + c2c3 * uy(th2) + r.c4c3 * uy(th3));
    const double det = ux(th4) * uy(th5) - uy(th4) * ux(th5);
    const double c4o1 = (rx * uy(th5) - ry * ux(th5)) / det;
    ASSERT_GT(c4o1, 1.0);

    s.frame.set_xyz(1, 0.0f, 0.0f, 0.0f);
    s.frame.set_xyz(2, -1.0f, 0.0f, 0.0f);
    s.frame.set_xyz(3, -1.0f, 1.0f, 0.0f);
    row(s, 4, 1, 2, 3, 1.0f, 90.0f, 0.0f);  // (0, 1, 0)
    row(s, 5, 4, 1, 2, static_cast<float>(c1c2), 90.0f, 180.0f);
    row(s, 6, 5, 4, 1, static_cast<float>(c2c3), static_cast<float>(at_c2), 180.0f);
    row(s, 11, 6, 5, 4, static_cast<float>(r.c4c3), static_cast<float>(r.at_c3), 0.0f);
    row(s, 12, 11, 6, 5, static_cast<float>(c4o1), static_cast<float>(r.at_c4), 0.0f);
}

struct SugarMeasures {
    float d, a1, a2, a3, a4;
};

SugarMeasures measure_sugar(const ModellingState& s) {
    return {measure_distance(s, 11, 6), measure_angle(s, 12, 11, 6), measure_angle(s, 11, 6, 5),
            measure_angle(s, 5, 4, 12), measure_angle(s, 4, 12, 11)};
}

// The closure score: 100 |1.525 - d| and the four angle deviations, in this order.
float sugar_score(const SugarMeasures& m) {
    float score = 100.0f * std::fabs(1.525f - m.d);
    score += std::fabs(106.5f - m.a1);
    score += std::fabs(102.4f - m.a2);
    score += std::fabs(106.5f - m.a3);
    score += std::fabs(110.2f - m.a4);
    return score;
}

void set_sugar(ModellingState& s, float bond, float angle, float limit, float last) {
    s.bb.TOLSUG(3) = bond;
    s.bb.TOLSUG(4) = angle;
    s.bb.TOLSUG(5) = limit;
    s.bb.TOLSUG(6) = last;
}

TEST(SugarClosure, RingAtTheTargetsScoresZero) {
    auto s = fresh();
    place_ring(*s, Ring{});
    const SugarMeasures m = measure_sugar(*s);
    EXPECT_NEAR(m.d, 1.525f, 1e-4);
    EXPECT_NEAR(m.a1, 106.5f, 1e-3);
    EXPECT_NEAR(m.a2, 102.4f, 1e-3);
    EXPECT_NEAR(m.a3, 106.5f, 1e-3);
    EXPECT_NEAR(m.a4, 110.2f, 1e-3);
    set_sugar(*s, 0.05f, 10.0f, 22.5f, -1.0f);
    int ok = -1;
    nucleotide::SUGTST(*s, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_NEAR(s->bb.TOLSUG(6), 0.0f, 0.02f);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(6), sugar_score(m));
    // A zero limit rejects it, but the score is still recorded.
    s->bb.TOLSUG(5) = 0.0f;
    s->bb.TOLSUG(6) = -1.0f;
    nucleotide::SUGTST(*s, ok);
    EXPECT_EQ(ok, s->bb.TOLSUG(6) <= 0.0f ? 1 : 0);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(6), sugar_score(m));
}

// Each measured quantity moved off its target, the tolerance set so that the value
// sits exactly on the window edge (rejected, last score untouched), then just
// inside it (accepted, score recorded).
TEST(SugarClosure, EachQuantityOnItsWindowEdgeFails) {
    struct Case {
        const char* name;
        Ring ring;
        bool bond;  // the moved quantity is the bond (else an angle)
        float SugarMeasures::*value;
        float target;
    };
    const Case cases[] = {
        {"C4'-C3' long", {1.565, 106.5, 102.4, 106.5, 110.2}, true, &SugarMeasures::d, 1.525f},
        {"C4'-C3' short", {1.49, 106.5, 102.4, 106.5, 110.2}, true, &SugarMeasures::d, 1.525f},
        {"O1'-C4'-C3'", {1.525, 109.0, 102.4, 106.5, 110.2}, false, &SugarMeasures::a1, 106.5f},
        {"C4'-C3'-C2'", {1.525, 106.5, 99.4, 106.5, 110.2}, false, &SugarMeasures::a2, 102.4f},
        {"C2'-C1'-O1'", {1.525, 106.5, 102.4, 110.0, 110.2}, false, &SugarMeasures::a3, 106.5f},
        {"C1'-O1'-C4'", {1.525, 106.5, 102.4, 106.5, 107.7}, false, &SugarMeasures::a4, 110.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = fresh();
        place_ring(*s, c.ring);
        const SugarMeasures m = measure_sugar(*s);
        const float q = m.*c.value;
        const float edge = std::fabs(q - c.target);  // exact: q and target are close
        ASSERT_GT(edge, 0.02f);
        const float bond_edge = c.bond ? edge : 0.01f;
        const float angle_edge = c.bond ? 5.0f : edge;
        set_sugar(*s, bond_edge, angle_edge, 1000.0f, -1.0f);
        int ok = -1;
        nucleotide::SUGTST(*s, ok);
        EXPECT_EQ(ok, 0);
        EXPECT_FLOAT_EQ(s->bb.TOLSUG(6), -1.0f);
        // The two angle windows that leave C3' out fail alone with their angle.
        EXPECT_EQ(nucleotide::ring_angle_at_c1_fits(*s), c.value != &SugarMeasures::a3);
        EXPECT_EQ(nucleotide::ring_angle_at_o1_fits(*s), c.value != &SugarMeasures::a4);
        set_sugar(*s, c.bond ? edge + 1e-5f : 0.01f, c.bond ? 5.0f : edge + 1e-3f, 1000.0f, -1.0f);
        nucleotide::SUGTST(*s, ok);
        EXPECT_EQ(ok, 1);
        EXPECT_FLOAT_EQ(s->bb.TOLSUG(6), sugar_score(m));
        EXPECT_TRUE(nucleotide::ring_angle_at_c1_fits(*s));
        EXPECT_TRUE(nucleotide::ring_angle_at_o1_fits(*s));
    }
}

TEST(SugarClosure, ScoreOnItsLimitPasses) {
    auto s = fresh();
    place_ring(*s, Ring{1.545, 108.0, 101.0, 106.5, 110.2});
    const float score = sugar_score(measure_sugar(*s));
    EXPECT_NEAR(score, 100.0f * 0.02f + 1.5f + 1.4f, 0.05f);
    int ok = -1;
    set_sugar(*s, 0.05f, 10.0f, score, -1.0f);
    nucleotide::SUGTST(*s, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(6), score);
    // Just below the limit: rejected, and the last score is this candidate's score.
    set_sugar(*s, 0.05f, 10.0f, std::nextafter(score, 0.0f), -1.0f);
    nucleotide::SUGTST(*s, ok);
    EXPECT_EQ(ok, 0);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(6), score);
    // A failing window afterwards leaves it as it was.
    s->bb.TOLSUG(3) = 0.01f;
    s->bb.TOLSUG(6) = 4.5f;
    nucleotide::SUGTST(*s, ok);
    EXPECT_EQ(ok, 0);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(6), 4.5f);
}

// ---- backbone closure -------------------------------------------------------

// Frame position 7 placed against the C1' stand-in at 4 and the glycosidic N at 3;
// structure atom J takes the C1' coordinates, GLYVEC the N.
void place_backbone(ModellingState& s, int J, float bond, float angle) {
    s.frame.set_xyz(1, 0.0f, 0.0f, 0.0f);
    s.frame.set_xyz(2, -1.0f, 0.0f, 0.0f);
    s.frame.set_xyz(3, -1.0f, 1.0f, 0.0f);
    row(s, 4, 3, 2, 1, 1.49f, 127.5f, 180.0f);
    row(s, 7, 4, 3, 2, bond, angle, 60.0f);
    for (int k = 1; k <= 3; ++k) {
        s.atoms.STRXYZ(J, k) = s.frame.xyz(4, k);
        s.builder.GLYVEC(k) = s.frame.xyz(3, k);
    }
}

struct BackboneMeasures {
    float d, a;
};

BackboneMeasures measure_backbone(const ModellingState& s) {
    return {measure_distance(s, 4, 7), measure_angle(s, 7, 4, 3)};
}

float backbone_score(const BackboneMeasures& m) {
    float score = 100.0f * std::fabs(1.42f - m.d);
    score += std::fabs(108.2f - m.a);
    return score;
}

void set_backbone(ModellingState& s, float bond, float angle, float limit, float last) {
    s.bb.TOLBB(3) = bond;
    s.bb.TOLBB(4) = angle;
    s.bb.TOLBB(5) = limit;
    s.bb.TOLBB(6) = last;
}

TEST(BackboneClosure, AtTheTargetsScoresZero) {
    auto s = fresh();
    place_backbone(*s, 321, 1.42f, 108.2f);
    set_backbone(*s, 0.05f, 10.0f, 7.5f, -1.0f);
    int ok = -1;
    nucleotide::BCKTST(*s, 321, ok);
    EXPECT_EQ(ok, 1);
    EXPECT_NEAR(s->bb.TOLBB(6), 0.0f, 1e-2f);
    EXPECT_FLOAT_EQ(s->bb.TOLBB(6), backbone_score(measure_backbone(*s)));
}

TEST(BackboneClosure, WindowEdgesAndScoreLimit) {
    struct Case {
        const char* name;
        float bond, angle;
        bool moved_bond;
    };
    const Case cases[] = {
        {"long", 1.46f, 108.2f, true},
        {"short", 1.37f, 108.2f, true},
        {"wide", 1.42f, 112.0f, false},
        {"narrow", 1.42f, 104.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = fresh();
        place_backbone(*s, 500000, c.bond, c.angle);
        const BackboneMeasures m = measure_backbone(*s);
        const float edge = c.moved_bond ? std::fabs(m.d - 1.42f) : std::fabs(m.a - 108.2f);
        int ok = -1;
        set_backbone(*s, c.moved_bond ? edge : 0.01f, c.moved_bond ? 5.0f : edge, 1000.0f, -1.0f);
        nucleotide::BCKTST(*s, 500000, ok);
        EXPECT_EQ(ok, 0);
        EXPECT_FLOAT_EQ(s->bb.TOLBB(6), -1.0f);
        set_backbone(*s, c.moved_bond ? edge + 1e-5f : 0.01f, c.moved_bond ? 5.0f : edge + 1e-3f,
                     1000.0f, -1.0f);
        nucleotide::BCKTST(*s, 500000, ok);
        EXPECT_EQ(ok, 1);
        const float score = backbone_score(m);
        EXPECT_FLOAT_EQ(s->bb.TOLBB(6), score);
        // The score on its limit passes, just above it fails (score still recorded).
        s->bb.TOLBB(5) = score;
        nucleotide::BCKTST(*s, 500000, ok);
        EXPECT_EQ(ok, 1);
        s->bb.TOLBB(5) = std::nextafter(score, 0.0f);
        s->bb.TOLBB(6) = -1.0f;
        nucleotide::BCKTST(*s, 500000, ok);
        EXPECT_EQ(ok, 0);
        EXPECT_FLOAT_EQ(s->bb.TOLBB(6), score);
    }
}

TEST(BackboneClosure, AtomOutsideTheTableIsTheBoundsError) {
    auto s = fresh();
    int ok = -1;
    for (int J : {0, 500001}) {
        try {
            nucleotide::BCKTST(*s, J, ok);
            ADD_FAILURE() << J;
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kBoundsExceeded);
        }
    }
}

// ---- score limits and relaxation --------------------------------------------

TEST(Relaxation, SeterrLimitsFromTheBaseTolerances) {
    auto s = fresh();
    s->bb.TOLSUG(1) = 0.05f;
    s->bb.TOLSUG(2) = 10.0f;
    s->bb.TOLSUG(6) = 3.0f;
    s->bb.TOLBB(1) = 0.05f;
    s->bb.TOLBB(2) = 10.0f;
    s->bb.TOLBB(6) = 4.0f;
    nucleotide::SETERR(*s);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(3), 0.05f);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(4), 10.0f);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(5), 22.5f);  // (5 + 40) / 2
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(6), 3.0f);
    EXPECT_FLOAT_EQ(s->bb.TOLBB(3), 0.05f);
    EXPECT_FLOAT_EQ(s->bb.TOLBB(4), 10.0f);
    EXPECT_FLOAT_EQ(s->bb.TOLBB(5), 7.5f);  // (5 + 10) / 2
    EXPECT_FLOAT_EQ(s->bb.TOLBB(6), 4.0f);
}

using Relax = void (*)(ModellingState&, int&, int&, float&, int);

struct Call {
    int ok;
    int step;
    float cld;
    float bond, angle, limit;  // the sugar record after the call
};

// The driver's view: start at step 1 and 2.0, call again while ok is 1.
std::vector<Call> run_schedule(ModellingState& s, Relax relax, int mode, int max_calls,
                               rt::Table<float>& record) {
    std::vector<Call> calls;
    int step = 1;
    float cld = 2.0f;
    for (int n = 0; n < max_calls; ++n) {
        int ok = -1;
        relax(s, ok, step, cld, mode);
        calls.push_back({ok, step, cld, record(3), record(4), record(5)});
        if (ok == 0) break;
    }
    return calls;
}

void base_tolerances(rt::Table<float>& t, float bond, float angle) {
    t(1) = bond;
    t(2) = angle;
}

TEST(Relaxation, ScheduleOfMode0) {
    auto s = fresh();
    base_tolerances(s->bb.TOLSUG, 0.05f, 10.0f);
    nucleotide::SETERR(*s);
    const std::vector<Call> c = run_schedule(*s, nucleotide::ADJESG, 0, 14, s->bb.TOLSUG);
    ASSERT_EQ(c.size(), 14u);
    // Call 1: the limit doubled, the clash distance untouched.
    EXPECT_EQ(c[0].ok, 1);
    EXPECT_FLOAT_EQ(c[0].cld, 2.0f);
    EXPECT_FLOAT_EQ(c[0].limit, 45.0f);
    EXPECT_EQ(c[0].step, 2);
    // Calls 2-6: 1.9 down to 1.5, the limit stays doubled.
    const float used[] = {1.9f, 1.8f, 1.7f, 1.6f, 1.5f};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(c[k].ok, 1);
        EXPECT_NEAR(c[k].cld, used[k - 1], 1e-5);
        EXPECT_FLOAT_EQ(c[k].limit, 45.0f);
        EXPECT_FLOAT_EQ(c[k].bond, 0.05f);
    }
    // Call 7: reset; tolerances widened by 0.333333 of the base values, limit recomputed.
    const float bond = 0.05f + 0.333333f * 0.05f, angle = 10.0f + 0.333333f * 10.0f;
    EXPECT_EQ(c[6].ok, 1);
    EXPECT_FLOAT_EQ(c[6].cld, 2.0f);
    EXPECT_EQ(c[6].step, 1);
    EXPECT_FLOAT_EQ(c[6].bond, bond);
    EXPECT_FLOAT_EQ(c[6].angle, angle);
    EXPECT_FLOAT_EQ(c[6].limit, (100.0f * bond + 4.0f * angle) / 2.0f);
    // Calls 8-14: the next cycle, limit doubled first.
    EXPECT_FLOAT_EQ(c[7].limit, 2.0f * c[6].limit);
    EXPECT_FLOAT_EQ(c[7].cld, 2.0f);
    EXPECT_NEAR(c[8].cld, 1.9f, 1e-5);
    EXPECT_FLOAT_EQ(c[13].cld, 2.0f);
    EXPECT_EQ(c[13].step, 1);
    // Never a clash distance below 1.5 for a search.
    for (const Call& k : c) EXPECT_GT(k.cld, 1.49f);
}

TEST(Relaxation, ScheduleOfMode1) {
    auto s = fresh();
    base_tolerances(s->bb.TOLBB, 0.05f, 10.0f);
    nucleotide::SETERR(*s);
    const std::vector<Call> c = run_schedule(*s, nucleotide::ADJEBB, 1, 12, s->bb.TOLBB);
    ASSERT_EQ(c.size(), 12u);
    EXPECT_FLOAT_EQ(c[0].limit, 15.0f);
    EXPECT_FLOAT_EQ(c[0].cld, 2.0f);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_NEAR(c[k].cld, 2.0f - 0.1f * k, 1e-5) << k;  // 1.9 ... 1.0
        EXPECT_EQ(c[k].ok, 1);
    }
    EXPECT_FLOAT_EQ(c[11].cld, 2.0f);  // call 12: reset, 0.9 never used
    const float bond = 0.05f + 0.333333f * 0.05f, angle = 10.0f + 0.333333f * 10.0f;
    EXPECT_FLOAT_EQ(c[11].limit, (100.0f * bond + angle) / 2.0f);
    for (const Call& k : c) EXPECT_GT(k.cld, 0.99f);
}

// Calls of the whole run until the relaxation gives up (or max_calls pass).
struct GiveUp {
    int calls;
    int resets;
    float cld;
};

GiveUp give_up(ModellingState& s, Relax relax, int mode, int max_calls) {
    int step = 1, ok = 1, n = 0, resets = 0;
    float cld = 2.0f;
    while (ok == 1 && n < max_calls) {
        const int before = step;
        relax(s, ok, step, cld, mode);
        ++n;
        if (before == 2 && step == 1) ++resets;
    }
    return {ok == 0 ? n : -1, resets, cld};
}

TEST(Relaxation, GivesUpAtTheStatedReset) {
    struct Case {
        const char* name;
        Relax relax;
        int mode;
        float sugar_bond, sugar_angle, bb_bond, bb_angle;
        int resets;
        int cycle;
    };
    const Case cases[] = {
        {"sugar 0.05/10 mode 0", nucleotide::ADJESG, 0, 0.05f, 10.0f, 0.0f, 0.0f, 27, 7},
        {"sugar 0.3/10 mode 0", nucleotide::ADJESG, 0, 0.3f, 10.0f, 0.0f, 0.0f, 7, 7},
        {"sugar 0.3/10 mode 1", nucleotide::ADJESG, 1, 0.3f, 10.0f, 0.0f, 0.0f, 7, 12},
        {"backbone 0.05/10 mode 1", nucleotide::ADJEBB, 1, 0.0f, 0.0f, 0.05f, 10.0f, 27, 12},
        {"backbone 0.3/10 mode 0", nucleotide::ADJEBB, 0, 0.0f, 0.0f, 0.3f, 10.0f, 7, 7},
        {"both, sugar first", nucleotide::ADJESB, 0, 0.3f, 10.0f, 0.05f, 10.0f, 7, 7},
        {"both, backbone first", nucleotide::ADJESB, 1, 0.05f, 10.0f, 0.3f, 10.0f, 7, 12},
        // An undefined mode follows the mode 0 schedule and still ends.
        {"sugar mode 2", nucleotide::ADJESG, 2, 0.3f, 10.0f, 0.0f, 0.0f, 7, 7},
        {"backbone mode -1", nucleotide::ADJEBB, -1, 0.0f, 0.0f, 0.05f, 10.0f, 27, 7},
        // Zero base tolerances widen nothing: the first reset gives up.
        {"sugar zero", nucleotide::ADJESG, 0, 0.0f, 0.0f, 0.05f, 10.0f, 1, 7},
        {"backbone zero mode 1", nucleotide::ADJEBB, 1, 0.05f, 10.0f, 0.0f, 0.0f, 1, 12},
        {"backbone negative", nucleotide::ADJEBB, 0, 0.0f, 0.0f, -0.05f, -10.0f, 1, 7},
        {"both, backbone zero", nucleotide::ADJESB, 0, 0.05f, 10.0f, 0.0f, 0.0f, 1, 7},
        {"zero, mode 5", nucleotide::ADJESB, 5, 0.0f, 0.0f, 0.0f, 0.0f, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = fresh();
        base_tolerances(s->bb.TOLSUG, c.sugar_bond, c.sugar_angle);
        base_tolerances(s->bb.TOLBB, c.bb_bond, c.bb_angle);
        nucleotide::SETERR(*s);
        const GiveUp g = give_up(*s, c.relax, c.mode, 100000);
        EXPECT_EQ(g.calls, c.resets * c.cycle);
        EXPECT_EQ(g.resets, c.resets);
        EXPECT_FLOAT_EQ(g.cld, 2.0f);
    }
}

TEST(Relaxation, WidenedValuesStayAfterGivingUp) {
    auto s = fresh();
    base_tolerances(s->bb.TOLSUG, 0.3f, 10.0f);
    nucleotide::SETERR(*s);
    give_up(*s, nucleotide::ADJESG, 0, 1000);
    const float bond = s->bb.TOLSUG(3);
    EXPECT_GT(bond, 0.99f);
    EXPECT_NEAR(bond, 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(5), (100.0f * bond + 4.0f * s->bb.TOLSUG(4)) / 2.0f);
}

TEST(Relaxation, GiveUpComparisonsAreStrict) {
    auto s = fresh();
    // A widened bond tolerance of exactly 0.99 (its base 0: only the angle widens).
    s->bb.TOLSUG(1) = 0.0f;
    s->bb.TOLSUG(2) = 3.0f;
    s->bb.TOLSUG(3) = 0.99f;
    s->bb.TOLSUG(4) = 10.0f;
    int ok = -1, step = 2;
    float cld = 1.5f;
    nucleotide::ADJESG(*s, ok, step, cld, 0);
    EXPECT_EQ(step, 1);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(3), 0.99f);
    EXPECT_EQ(ok, 1);
    // A widened angle tolerance of exactly 99.9.
    s->bb.TOLBB(1) = 0.01f;
    s->bb.TOLBB(2) = 0.0f;
    s->bb.TOLBB(3) = 0.1f;
    s->bb.TOLBB(4) = 99.9f;
    step = 2;
    cld = 1.0f;
    nucleotide::ADJEBB(*s, ok, step, cld, 1);
    EXPECT_EQ(step, 1);
    EXPECT_FLOAT_EQ(s->bb.TOLBB(4), 99.9f);
    EXPECT_EQ(ok, 1);
}

TEST(Relaxation, FirstStepTouchesOnlyLimitAndCounter) {
    auto s = fresh();
    base_tolerances(s->bb.TOLSUG, 0.05f, 10.0f);
    base_tolerances(s->bb.TOLBB, 0.1f, 20.0f);
    nucleotide::SETERR(*s);
    int ok = -1, step = 1;
    float cld = 1.7f;
    nucleotide::ADJESG(*s, ok, step, cld, 0);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(step, 2);
    EXPECT_FLOAT_EQ(cld, 1.7f);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(5), 45.0f);
    EXPECT_FLOAT_EQ(s->bb.TOLBB(5), 15.0f);  // (10 + 20) / 2: the other record is not touched
    step = 1;
    nucleotide::ADJESB(*s, ok, step, cld, 0);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(5), 90.0f);
    EXPECT_FLOAT_EQ(s->bb.TOLBB(5), 30.0f);
    EXPECT_FLOAT_EQ(cld, 1.7f);
}

TEST(Relaxation, Blnksg) {
    auto s = fresh();
    for (int i = 1; i <= 1296; i += 5)
        for (int j = 1; j <= 36; ++j) s->sol.SGMAP1(i, j) = s->sol.SGMAP2(i, j) = i + j;
    int a = 7, b = 8;
    nucleotide::BLNKSG(*s, 0, 36, a, b);  // nothing cleared, counters reset
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(s->sol.SGMAP1(1, 1), 2);
    a = b = 5;
    nucleotide::BLNKSG(*s, 11, 3, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    for (int i : {1, 6, 11})
        for (int j = 1; j <= 3; ++j) {
            EXPECT_EQ(s->sol.SGMAP1(i, j), 0);
            EXPECT_EQ(s->sol.SGMAP2(i, j), 0);
        }
    EXPECT_EQ(s->sol.SGMAP1(1, 4), 5);
    EXPECT_EQ(s->sol.SGMAP2(16, 1), 17);
    nucleotide::BLNKSG(*s, 1296, 36, a, b);
    EXPECT_EQ(s->sol.SGMAP1(1296, 36), 0);
    EXPECT_EQ(s->sol.SGMAP2(1296, 36), 0);
    EXPECT_THROW(nucleotide::BLNKSG(*s, 1297, 1, a, b), rt::FatalError);
    EXPECT_THROW(nucleotide::BLNKSG(*s, 1, 37, a, b), rt::FatalError);
}

}  // namespace
