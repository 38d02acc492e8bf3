// Conformer grid coding: both pair decoders over whole grids, the backbone code
// digits, decode/re-encode round trips, the torsion count on 0/120/240, the
// grid-neighbour test, the alternate-code swap and when the residue torsions
// set T5 and T6.
#include "nucleotide/grid_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>

#include "nucleotide/state.h"

namespace {

using nucleotide::ModellingState;

std::unique_ptr<ModellingState> fresh() {
    return std::make_unique<ModellingState>();
}

// Grid steps of T5..T12 and offsets of T8..T12; N5, N6, N7 as the driver keeps them.
void set_grid(ModellingState& s, const int (&steps)[8], const int (&offsets)[5]) {
    for (int k = 1; k <= 8; ++k) s.bb.GRDSTP(k) = steps[k - 1];
    for (int k = 1; k <= 5; ++k) s.bb.GRDOFF(k) = offsets[k - 1];
    s.bb.N5 = 360 / steps[0];
    s.bb.N6 = 360 / steps[1];
    s.bb.N7 = 360 / steps[2];
}

float T(const ModellingState& s, int n) {
    return s.frame.FRMTOR(n);
}

TEST(GridCode, GridCountRefusesStepsOutside1To360) {
    const rt::FieldOrigin where{3, "abclib"};
    EXPECT_EQ(nucleotide::grid_count(1, where), 360);
    EXPECT_EQ(nucleotide::grid_count(7, where), 51);
    EXPECT_EQ(nucleotide::grid_count(360, where), 1);
    for (int bad : {0, -10, 361}) {
        try {
            nucleotide::grid_count(bad, where);
            ADD_FAILURE() << bad;
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kInputConversion);
            EXPECT_NE(e.text().find("unit 3"), std::string::npos);
            EXPECT_NE(e.text().find("abclib"), std::string::npos);
        }
    }
    // A bad step met by a decoder names the file it came from.
    auto s = fresh();
    s->bb.BBLIB = "xyz";
    s->bb.GRDSTP(1) = 0;
    s->bb.GRDSTP(6) = 400;
    try {
        nucleotide::grid_count_of(*s, 1);
        ADD_FAILURE();
    } catch (const rt::FatalError& e) {
        EXPECT_NE(e.text().find("unit 1"), std::string::npos);
        EXPECT_NE(e.text().find("data.in"), std::string::npos);
    }
    try {
        nucleotide::grid_count_of(*s, 6);
        ADD_FAILURE();
    } catch (const rt::FatalError& e) {
        EXPECT_NE(e.text().find("unit 3"), std::string::npos);
        EXPECT_NE(e.text().find("xyzlib"), std::string::npos);
    }
    s->sol.CURBB(1) = 1;
    EXPECT_THROW(nucleotide::GT712T(*s, 0, 1), rt::FatalError);
}

TEST(GridCode, PairIndexExamples) {
    auto s = fresh();
    set_grid(*s, {30, 20, 10, 120, 120, 120, 120, 120}, {0, 0, 0, 0, 0});  // N5 12, N6 18
    struct Case {
        int index;
        float t5, t6;
    };
    const Case cases[] = {{1, 0, 0}, {18, 0, 340}, {19, 30, 0}, {216, 330, 340}};
    for (const Case& c : cases) {
        s->sol.CURSUG(3) = c.index;
        nucleotide::GT56TA(*s, 0, 3);
        EXPECT_FLOAT_EQ(T(*s, 5), c.t5) << c.index;
        EXPECT_FLOAT_EQ(T(*s, 6), c.t6) << c.index;
        s->frame.FRMTOR(5) = s->frame.FRMTOR(6) = -1.0f;
        nucleotide::GT56TB(*s, c.index, 12, 18);
        EXPECT_FLOAT_EQ(T(*s, 5), c.t5) << c.index;
        EXPECT_FLOAT_EQ(T(*s, 6), c.t6) << c.index;
    }
}

TEST(GridCode, Gt56taAndGt56tbAgreeOnEveryIndex) {
    auto s = fresh();
    const int grids[][2] = {{30, 20}, {10, 10}, {360, 360}, {7, 11}, {1, 360}, {360, 1}};
    for (const auto& g : grids) {
        set_grid(*s, {g[0], g[1], 10, 120, 120, 120, 120, 120}, {0, 0, 0, 0, 0});
        const int n5 = s->bb.N5, n6 = s->bb.N6;
        for (int L = 1; L <= n5 * n6; ++L) {
            // Enumerated: point (i, j) is index (i - 1) N6 + j.
            const int i = (L - 1) / n6 + 1, j = (L - 1) % n6 + 1;
            s->sol.SOLSUG(4, 9) = L;
            nucleotide::GT56TA(*s, 4, 9);
            const float a5 = T(*s, 5), a6 = T(*s, 6);
            nucleotide::GT56TB(*s, L, n5, n6);
            ASSERT_FLOAT_EQ(T(*s, 5), a5) << L;
            ASSERT_FLOAT_EQ(T(*s, 6), a6) << L;
            ASSERT_FLOAT_EQ(a5, static_cast<float>((i - 1) * g[0]));
            ASSERT_FLOAT_EQ(a6, static_cast<float>((j - 1) * g[1]));
            int A = -9, R = -9;
            nucleotide::GTI5I6(*s, L, n5, n6, A, R);
            ASSERT_EQ(A, i - 1);
            ASSERT_EQ(R, j);
        }
    }
}

TEST(GridCode, Gt56taLeavesTorsionsForIndicesOutsideTheGrid) {
    auto s = fresh();
    set_grid(*s, {30, 20, 10, 120, 120, 120, 120, 120}, {0, 0, 0, 0, 0});
    for (int index : {-1, -4, 0, 217}) {
        s->frame.FRMTOR(5) = 11.0f;
        s->frame.FRMTOR(6) = 12.0f;
        s->sol.CURSUG(1) = index;
        nucleotide::GT56TA(*s, 0, 1);
        EXPECT_FLOAT_EQ(T(*s, 5), 11.0f) << index;
        EXPECT_FLOAT_EQ(T(*s, 6), 12.0f) << index;
    }
    EXPECT_THROW(nucleotide::GT56TA(*s, 0, 505001), rt::FatalError);
    EXPECT_THROW(nucleotide::GT56TA(*s, 1000, 1), rt::FatalError);
    EXPECT_THROW(nucleotide::GT56TA(*s, 1, 20001), rt::FatalError);
}

// residue_torsions_set_ring says whether residue_torsions writes T5 and T6:
// the standard torsions always, an entry only with its index on the grid.
TEST(GridCode, ResidueTorsionsSetTheRingWhenSaid) {
    auto s = fresh();
    set_grid(*s, {30, 20, 10, 120, 120, 120, 120, 120}, {0, 0, 0, 0, 0});  // N5 12, N6 18
    struct Case {
        int kind, source, index;
        bool sets;
    };
    const Case cases[] = {
        {1, 0, -1, true}, {4, 0, 0, true},   {0, 0, 1, true},    {0, 0, 216, true},
        {0, 0, 0, false}, {0, 0, -1, false}, {0, 0, 217, false}, {2, 0, 100, true},
        {0, 3, 5, true},  {0, 3, -1, false}, {3, 3, 217, false},
    };
    for (const Case& c : cases) {
        s->seq.BASKND(2) = c.kind;
        if (c.source == 0)
            s->sol.CURSUG(7) = c.index;
        else
            s->sol.SOLSUG(c.source, 7) = c.index;
        s->sol.CURV2(7) = s->sol.SOLV2(c.source == 0 ? 1 : c.source, 7) = 1;
        s->frame.FRMTOR(5) = s->frame.FRMTOR(6) = 9999.0f;
        EXPECT_EQ(nucleotide::residue_torsions_set_ring(*s, 2, c.source, 7), c.sets)
            << c.kind << " " << c.index;
        nucleotide::residue_torsions(*s, 2, c.source, 7);
        EXPECT_EQ(T(*s, 5) != 9999.0f && T(*s, 6) != 9999.0f, c.sets) << c.kind << " " << c.index;
    }
}

TEST(GridCode, BackboneDigits) {
    auto s = fresh();
    set_grid(*s, {30, 30, 10, 120, 120, 120, 120, 120}, {5, 10, 15, 20, 25});  // W 81 27 9 3
    struct Case {
        int code;
        int d[5];
    };
    const Case cases[] = {
        {1, {0, 0, 0, 0, 0}},  {41, {0, 1, 1, 1, 1}},  {81, {0, 2, 2, 2, 2}},
        {82, {1, 0, 0, 0, 0}}, {243, {2, 2, 2, 2, 2}}, {3, {0, 0, 0, 0, 2}},
        {4, {0, 0, 0, 1, 0}},  {244, {3, 0, 0, 0, 0}},  // past the grid: d1 = N8
    };
    for (const Case& c : cases) {
        int n8, n9, n10, n11, n12, d1, d2, d3, d4, d5;
        nucleotide::GTI812(*s, c.code, n8, n9, n10, n11, n12, d1, d2, d3, d4, d5);
        EXPECT_EQ(n8, 3);
        EXPECT_EQ(n9 * n10 * n11 * n12, 81);
        const int got[] = {d1, d2, d3, d4, d5};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(got[k], c.d[k]) << c.code << " digit " << k + 1;
        s->sol.CURV2(2) = 4;
        s->sol.CURBB(2) = c.code;
        nucleotide::GT712T(*s, 0, 2);
        EXPECT_FLOAT_EQ(T(*s, 7), 30.0f);  // (4 - 1) x 10
        for (int k = 0; k < 5; ++k)
            EXPECT_FLOAT_EQ(T(*s, 8 + k), 120.0f * c.d[k] + 5.0f * (k + 1)) << c.code;
    }
}

// One-degree backbone grids: the place values pass the integer range (W1 = 360^4).
TEST(GridCode, FineGridsDecodeWithoutOverflow) {
    auto s = fresh();
    set_grid(*s, {30, 30, 10, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
    const int w2 = 360 * 360 * 360, w3 = 360 * 360, w4 = 360;
    const int code = 1 + 1 * w2 + 2 * w3 + 0 * w4 + 5;
    int n8, n9, n10, n11, n12, d[5];
    nucleotide::GTI812(*s, code, n8, n9, n10, n11, n12, d[0], d[1], d[2], d[3], d[4]);
    EXPECT_EQ(n8, 360);
    const int expected[5] = {0, 1, 2, 0, 5};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(d[k], expected[k]) << k;
    // FNDNRP over the same grid: the stored code one step away in d5 is found.
    s->sol.SOLSUG(1, 1) = 1;
    s->sol.SOLV2(1, 1) = 1;
    s->sol.SOLLIB(1, 1) = code + 1;
    int A, R, N8 = 0, N9, N10, N11, N12, e[5], found = -1;
    nucleotide::FNDNRP(*s, 3, 1, 0, 1, 1, code, 12, 12, A, R, N8, N9, N10, N11, N12, e[0], e[1],
                       e[2], e[3], e[4], found);
    EXPECT_EQ(found, 1);
}

// The digits through inverted place values are those of the plain digit
// expansion for place values and codes up to 2^31 - 1.
TEST(GridCode, InvertedPlaceValuesGiveThePlainDigits) {
    std::uint64_t state = 41;
    const auto next = [&state](std::uint64_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % below;
    };
    const long long tops[] = {1, 2, 3, 7, 64, 1000, 65536, 1 << 20, 0x7fffffff};
    for (int trial = 0; trial < 20000; ++trial) {
        nucleotide::BackboneCodes g{};
        g.inverted = true;
        for (int k = 0; k < 4; ++k) {
            const long long top = tops[next(std::size(tops))];
            g.w[k] = 1 + static_cast<long long>(next(static_cast<std::uint64_t>(top)));
            g.inverse[k] = g.w[k] == 1 ? 0 : ~0ull / static_cast<unsigned long long>(g.w[k]) + 1;
        }
        const int C = trial % 3 == 0 ? 0x7fffffff - static_cast<int>(next(1000))
                                     : 1 + static_cast<int>(next(0x7ffffffe));
        long long r = C;
        int plain[5];
        for (int k = 0; k < 4; ++k) {
            long long q = r / g.w[k];
            if (r == q * g.w[k]) q -= 1;
            r -= q * g.w[k];
            plain[k] = static_cast<int>(q);
        }
        plain[4] = static_cast<int>(r - 1);
        int fast[5];
        nucleotide::decode_inverted(C, g, fast);
        for (int k = 0; k < 5; ++k) ASSERT_EQ(fast[k], plain[k]) << C << " digit " << k;
    }
}

// Every code of a grid decodes into digits that re-encode to the code; the
// last code has every digit at its maximum.
TEST(GridCode, DecodeAndReencodeEveryCode) {
    auto s = fresh();
    const int grids[][5] = {
        {120, 120, 120, 120, 120}, {90, 120, 180, 360, 60}, {60, 72, 90, 120, 45}};
    for (const auto& g : grids) {
        set_grid(*s, {30, 30, 10, g[0], g[1], g[2], g[3], g[4]}, {0, 0, 0, 0, 0});
        const int n[5] = {360 / g[0], 360 / g[1], 360 / g[2], 360 / g[3], 360 / g[4]};
        const int w[5] = {n[1] * n[2] * n[3] * n[4], n[2] * n[3] * n[4], n[3] * n[4], n[4], 1};
        const int total = n[0] * w[0];
        const nucleotide::BackboneCodes codes = nucleotide::backbone_codes(*s);
        ASSERT_TRUE(codes.inverted);
        for (int code = 1; code <= total; ++code) {
            int n8, n9, n10, n11, n12, d[5];
            nucleotide::GTI812(*s, code, n8, n9, n10, n11, n12, d[0], d[1], d[2], d[3], d[4]);
            // The search's digits through the inverted place values are these.
            int fast[5];
            nucleotide::decode_inverted(code, codes, fast);
            for (int k = 0; k < 5; ++k) ASSERT_EQ(fast[k], d[k]) << code << " digit " << k;
            int again = 1;
            for (int k = 0; k < 5; ++k) {
                ASSERT_GE(d[k], 0);
                ASSERT_LT(d[k], n[k]);
                again += d[k] * w[k];
            }
            ASSERT_EQ(again, code);
            if (code == total) {
                for (int k = 0; k < 5; ++k) EXPECT_EQ(d[k], n[k] - 1);
            }
            // The torsions set by GT712T re-encode too.
            s->sol.SOLV2(7, 1) = 1;
            s->sol.SOLLIB(7, 1) = code;
            nucleotide::GT712T(*s, 7, 1);
            int from_torsions = 1;
            for (int k = 0; k < 5; ++k)
                from_torsions += static_cast<int>(T(*s, 8 + k)) / g[k] * w[k];
            ASSERT_EQ(from_torsions, code);
        }
    }
}

TEST(GridCode, ChktrsCountsOnlyTheStraightScaleValues) {
    auto s = fresh();
    // GRDSTP(3) = 120 gives T7 = (V - 1) x 120; T8..T12 = 120 d + offset.
    struct Case {
        int v;
        int offsets[5];
        int code;
        int expected;
    };
    const Case cases[] = {
        {1, {0, 0, 0, 0, 0}, 1, 6},         // all 0
        {2, {0, 0, 0, 0, 0}, 243, 6},       // 120 and 240s
        {3, {0, 0, 0, 0, 0}, 41, 6},        // 240, 0, 120, 120, 120, 120
        {1, {120, 0, 0, 0, 0}, 163, 5},     // T8 = 2 x 120 + 120 = 360: not counted
        {1, {-120, 0, 0, 0, 0}, 1, 5},      // T8 = -120: not counted
        {1, {-120, 240, 120, 5, 5}, 1, 3},  // 0, -120, 240, 120, 5, 5
        {1, {5, 5, 5, 5, 5}, 1, 1},         // only T7 = 0
    };
    for (const Case& c : cases) {
        set_grid(*s, {30, 30, 120, 120, 120, 120, 120, 120}, c.offsets);
        s->sol.SOLV2(3, 5) = c.v;
        s->sol.SOLLIB(3, 5) = c.code;
        int count = -1;
        nucleotide::CHKTRS(*s, 5, 5, count);  // residue P - 2 = 3
        EXPECT_EQ(count, c.expected) << "V " << c.v << " code " << c.code;
    }
    // There is no residue 0: P = 2 does not read the candidate list.
    int count = 0;
    EXPECT_THROW(nucleotide::CHKTRS(*s, 2, 1, count), rt::FatalError);
}

TEST(GridCode, ChktrsWindowsAreStrict) {
    auto s = fresh();
    // A 1-degree grid on T7 puts T7 right at 0, 1, ...; offsets move T8 near the edges.
    set_grid(*s, {30, 30, 1, 360, 360, 360, 360, 360}, {0, 0, 0, 0, 0});
    struct Case {
        int off8;
        int expected_t8;  // whether T8 counts
    };
    const Case cases[] = {{0, 1}, {120, 1}, {240, 1}, {360, 0}, {-120, 0}, {1, 0}, {119, 0}};
    for (const Case& c : cases) {
        for (int k = 1; k <= 5; ++k) s->bb.GRDOFF(k) = 7;  // T9..T12 = 7: never counted
        s->bb.GRDOFF(1) = c.off8;
        s->sol.SOLV2(1, 1) = 2;  // T7 = 1: not counted
        s->sol.SOLLIB(1, 1) = 1;
        int count = -1;
        nucleotide::CHKTRS(*s, 3, 1, count);
        EXPECT_EQ(count, c.expected_t8) << c.off8;
    }
}

struct Neighbour {
    ModellingState& s;
    int found = -1;
    int A = -99, R = -99, N8 = 3, N9 = -99, N10 = -99, N11 = -99, N12 = -99;
    int d[5] = {-99, -99, -99, -99, -99};
    int operator()(int L, int V, int C) {
        nucleotide::FNDNRP(s, 5, 2, 12345, L, V, C, s.bb.N5, s.bb.N6, A, R, N8, N9, N10, N11, N12,
                           d[0], d[1], d[2], d[3], d[4], found);
        return found;
    }
};

// Codes of the grid N5 = 12, N6 = 12, N7 = 36, backbone counts 3 each.
int pair_index(int i, int j) {
    return (i - 1) * 12 + j;
}
int backbone_code(const int (&d)[5]) {
    return 1 + d[0] * 81 + d[1] * 27 + d[2] * 9 + d[3] * 3 + d[4];
}

TEST(GridCode, FndnrpFindsGridNeighboursCyclically) {
    auto s = fresh();
    set_grid(*s, {30, 30, 10, 120, 120, 120, 120, 120}, {0, 0, 0, 0, 0});
    // Stored solution 2 of residue 3 (P - 2 for P = 5).
    const int stored_d[5] = {0, 1, 2, 2, 0};
    s->sol.SOLSUG(3, 2) = pair_index(1, 12);
    s->sol.SOLV2(3, 2) = 36;
    s->sol.SOLLIB(3, 2) = backbone_code(stored_d);
    Neighbour fnd{*s};

    // Equal: found, with the by-products of the given code.
    EXPECT_EQ(fnd(pair_index(1, 12), 36, backbone_code(stored_d)), 1);
    EXPECT_EQ(fnd.A, 0);
    EXPECT_EQ(fnd.R, 12);
    EXPECT_EQ(fnd.N8, 3);
    EXPECT_EQ(fnd.N12, 3);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(fnd.d[k], stored_d[k]);

    struct Case {
        int i, j, v;
        int d[5];
        int expected;
    };
    const Case cases[] = {
        {1, 12, 1, {0, 1, 2, 2, 0}, 1},    // V = 1 sees the stored N7 = 36
        {12, 12, 36, {0, 1, 2, 2, 0}, 1},  // i = N5 next to the stored i = 1
        {1, 1, 36, {0, 1, 2, 2, 0}, 1},    // j = 1 next to the stored j = N6
        {2, 11, 35, {1, 0, 1, 1, 2}, 1},   // one step in every digit (d5 0 next to 2)
        {1, 12, 34, {0, 1, 2, 2, 0}, 0},   // V two steps away
        {3, 12, 36, {0, 1, 2, 2, 0}, 0},   // i two steps away
        {1, 10, 36, {0, 1, 2, 2, 0}, 0},   // j two steps away
        {1, 12, 36, {0, 1, 0, 2, 0}, 1},   // d3: 0 next to 2 on three values
    };
    for (const Case& c : cases)
        EXPECT_EQ(fnd(pair_index(c.i, c.j), c.v, backbone_code(c.d)), c.expected)
            << c.i << " " << c.j << " " << c.v;

    // On a grid of five backbone values per torsion a digit two away is no neighbour.
    set_grid(*s, {30, 30, 10, 72, 72, 72, 72, 72}, {0, 0, 0, 0, 0});
    auto code5 = [](const int(&d)[5]) {
        return 1 + d[0] * 625 + d[1] * 125 + d[2] * 25 + d[3] * 5 + d[4];
    };
    const int base[5] = {0, 4, 2, 2, 1};
    s->sol.SOLLIB(3, 2) = code5(base);
    EXPECT_EQ(fnd(pair_index(1, 12), 36, code5({4, 0, 1, 3, 0})), 1);
    EXPECT_EQ(fnd(pair_index(1, 12), 36, code5({2, 4, 2, 2, 1})), 0);
    EXPECT_EQ(fnd(pair_index(1, 12), 36, code5({0, 4, 2, 0, 1})), 0);

    // A stored standard code never matches.
    s->sol.SOLSUG(3, 2) = -1;
    s->sol.SOLV2(3, 2) = -1;
    s->sol.SOLLIB(3, 2) = -1;
    EXPECT_EQ(fnd(pair_index(1, 12), 36, code5(base)), 0);
    s->sol.SOLV2(3, 2) = 36;
    EXPECT_EQ(fnd(pair_index(1, 12), 36, code5(base)), 0);
}

// Unequal backbone counts per torsion (4, 5, 6, 3, 8 values): every stored
// code against one given code, found exactly when each digit is the given
// one or next to it cyclically.
TEST(GridCode, FndnrpNeighbourCodesOnUnequalCounts) {
    auto s = fresh();
    set_grid(*s, {30, 30, 10, 90, 72, 60, 120, 45}, {0, 0, 0, 0, 0});
    const int n[5] = {4, 5, 6, 3, 8};
    const auto code = [&](const int(&d)[5]) {
        int c = 0;
        for (int k = 0; k < 5; ++k) c = c * n[k] + d[k];
        return 1 + c;
    };
    s->sol.SOLSUG(3, 2) = pair_index(1, 12);
    s->sol.SOLV2(3, 2) = 36;
    Neighbour fnd{*s};
    const int given[][5] = {{0, 0, 0, 0, 0}, {3, 4, 5, 2, 7}, {1, 2, 3, 1, 4}, {2, 0, 5, 0, 3}};
    int found = 0, missed = 0;
    for (const auto& g : given) {
        int d[5];
        for (d[0] = 0; d[0] < n[0]; ++d[0])
            for (d[1] = 0; d[1] < n[1]; ++d[1])
                for (d[2] = 0; d[2] < n[2]; ++d[2])
                    for (d[3] = 0; d[3] < n[3]; ++d[3])
                        for (d[4] = 0; d[4] < n[4]; ++d[4]) {
                            bool near = true;
                            for (int k = 0; k < 5; ++k) {
                                const int a = (d[k] - g[k] + n[k]) % n[k];
                                near = near && (a == 0 || a == 1 || a == n[k] - 1);
                            }
                            const int stored[5] = {d[0], d[1], d[2], d[3], d[4]};
                            s->sol.SOLLIB(3, 2) = code(stored);
                            ASSERT_EQ(fnd(pair_index(1, 12), 36, code(g)), near ? 1 : 0)
                                << code(g) << " " << code(stored);
                            (near ? found : missed) += 1;
                        }
    }
    EXPECT_EQ(found, 4 * 3 * 3 * 3 * 3 * 3);
    EXPECT_GT(missed, found);
    // A stored code past the grid's last is no neighbour of the last code.
    const int last[5] = {3, 4, 5, 2, 7};
    s->sol.SOLLIB(3, 2) = code(last) + 1;
    EXPECT_EQ(fnd(pair_index(1, 12), 36, code(last)), 0);
}

TEST(GridCode, N7n1swSwapsAndRestores) {
    auto s = fresh();
    s->sol.CURV2(8) = 3;
    s->sol.CURBB(8) = 100;
    s->sol.ALTV2(8) = 7;
    s->sol.ALTBB(8) = 200;
    int sv = 0, sc = 0;
    nucleotide::N7N1SW(*s, 1, 8, sv, sc);
    EXPECT_EQ(s->sol.CURV2(8), 7);
    EXPECT_EQ(s->sol.CURBB(8), 200);
    EXPECT_EQ(sv, 3);
    EXPECT_EQ(sc, 100);
    nucleotide::N7N1SW(*s, 3, 8, sv, sc);
    EXPECT_EQ(s->sol.CURV2(8), 7);
    nucleotide::N7N1SW(*s, 2, 8, sv, sc);
    EXPECT_EQ(s->sol.CURV2(8), 3);
    EXPECT_EQ(s->sol.CURBB(8), 100);
    EXPECT_EQ(s->sol.ALTV2(8), 7);
    EXPECT_EQ(s->sol.ALTBB(8), 200);
}

}  // namespace
