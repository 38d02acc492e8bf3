// Frame setters and coordinate helpers: the standard torsion sets, the C1' bond
// angle table, the O3' values of a library entry, the torsions of the extra atoms,
// the anchor and C1' copies, the strided coordinate copies and the row save area.
#include "nucleotide/setters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nucleotide/state.h"
#include "nucleotide/templates.h"

namespace {

using nucleotide::ModellingState;

std::unique_ptr<ModellingState> fresh() {
    return std::make_unique<ModellingState>();
}

TEST(FrameSetters, StandardTorsionSets) {
    auto s = fresh();
    const float bdna[] = {322.5f, 144.5f, 84.4f, 41.6f, 264.9f, 313.2f, 214.0f, 279.1f};
    const float adna[] = {266.5f, 94.0f, 158.0f, 65.2f, 310.9f, 276.1f, 207.9f, 288.7f};
    s->frame.FRMTOR(4) = 1.0f;
    s->frame.FRMTOR(13) = 2.0f;
    nucleotide::GTBDNA(*s);
    for (int n = 5; n <= 12; ++n) EXPECT_FLOAT_EQ(s->frame.FRMTOR(n), bdna[n - 5]) << n;
    nucleotide::GTADNA(*s);
    for (int n = 5; n <= 12; ++n) EXPECT_FLOAT_EQ(s->frame.FRMTOR(n), adna[n - 5]) << n;
    EXPECT_FLOAT_EQ(s->frame.FRMTOR(4), 1.0f);
    EXPECT_FLOAT_EQ(s->frame.FRMTOR(13), 2.0f);
}

TEST(FrameSetters, Gtang4ByBaseClassAndKind) {
    auto s = fresh();
    struct Case {
        const char* letter;
        int kind;
        float expected;  // -1: unchanged
    };
    const Case cases[] = {
        // purines g a p I A G
        {"A", 1, 128.3f},
        {"G", 4, 128.8f},
        {"g", 0, 127.5f},
        {"a", 2, 127.5f},
        {"p", 3, 127.5f},
        {"I", 1, 128.3f},
        // pyrimidines S o O Z U B H M C T
        {"T", 1, 121.0f},
        {"C", 4, 120.7f},
        {"U", 2, 119.41f},
        {"S", 0, 119.41f},
        {"o", 1, 121.0f},
        {"O", 4, 120.7f},
        {"Z", 3, 119.41f},
        {"B", 1, 121.0f},
        {"H", 2, 119.41f},
        {"M", 4, 120.7f},
        // neither class
        {"-", 1, -1.0f},
        {"X", 4, -1.0f},
    };
    for (const Case& c : cases) {
        s->seq.SEQLET(7) = c.letter;
        s->seq.BASKND(7) = c.kind;
        s->frame.FRMBA(4) = 55.0f;
        nucleotide::GTANG4(*s, 7);
        EXPECT_FLOAT_EQ(s->frame.FRMBA(4), c.expected < 0 ? 55.0f : c.expected)
            << c.letter << " kind " << c.kind;
    }
    EXPECT_THROW(nucleotide::GTANG4(*s, 1000), rt::FatalError);
}

TEST(FrameSetters, Gtlib7DividesTenthsAsReals) {
    auto s = fresh();
    struct Case {
        int entry, bl, ba, to;
        float dt;
        float bond, angle, torsion;
    };
    const Case cases[] = {
        {1, 14, 1092, 2750, 0.0f, 1.4f, 109.2f, 275.0f},
        {2, 15, 1105, -1795, -180.0f, 1.5f, 110.5f, -359.5f},
        {10000000, 13, 1000, 7, 30.0f, 1.3f, 100.0f, 30.7f},
    };
    for (const Case& c : cases) {
        s->lib.LIBBL7(c.entry) = c.bl;
        s->lib.LIBBA7(c.entry) = c.ba;
        s->lib.LIBTO7(c.entry) = c.to;
        nucleotide::GTLIB7(*s, c.entry, c.dt);
        EXPECT_FLOAT_EQ(s->frame.FRMBL(7), c.bond) << c.entry;
        EXPECT_FLOAT_EQ(s->frame.FRMBA(7), c.angle) << c.entry;
        EXPECT_FLOAT_EQ(s->frame.FRMTOR(7), c.torsion) << c.entry;
    }
    nucleotide::BLANG7(*s);
    EXPECT_FLOAT_EQ(s->frame.FRMBL(7), 1.42f);
    EXPECT_FLOAT_EQ(s->frame.FRMBA(7), 109.2f);
    EXPECT_THROW(nucleotide::GTLIB7(*s, 0, 0.0f), rt::FatalError);
    EXPECT_THROW(nucleotide::GTLIB7(*s, 10000001, 0.0f), rt::FatalError);
}

TEST(FrameSetters, DerivedTorsionsArePlainSums) {
    auto s = fresh();
    geometry::Frame& f = s->frame;
    // T5..T12 = 10, 20, ..., 80.
    for (int n = 5; n <= 12; ++n) f.FRMTOR(n) = 10.0f * (n - 4);
    nucleotide::ADDHYD(*s);
    const float addhyd[] = {
        10.0f - 120.0f,  // 13 H1'   T5 - 120 (no wrap: -110)
        20.0f - 120.0f,  // 14 1H2'  T6 - 120
        20.0f + 120.0f,  // 15 2H2'  T6 + 120
        30.0f + 120.0f,  // 16 H3'   T7 + 120
        50.0f - 120.0f,  // 17 OA    T9 - 120 (where OP1 stands)
        50.0f + 120.0f,  // 18 OB    T9 + 120
        70.0f + 120.0f,  // 19 1H5'  T11 + 120
        70.0f - 120.0f,  // 20 2H5'  T11 - 120
        80.0f - 120.0f,  // 21 H4'   T12 - 120
    };
    for (int n = 13; n <= 21; ++n) EXPECT_FLOAT_EQ(f.FRMTOR(n), addhyd[n - 13]) << n;

    nucleotide::T22T23(*s);
    EXPECT_FLOAT_EQ(f.FRMTOR(22), 10.0f + 120.0f);
    EXPECT_FLOAT_EQ(f.FRMTOR(23), 30.0f - 120.0f);
    f.FRMTOR(25) = 60.0f;
    nucleotide::T24T26(*s, -35.0f);
    EXPECT_FLOAT_EQ(f.FRMTOR(24), 85.0f);
    EXPECT_FLOAT_EQ(f.FRMTOR(26), -155.0f);
    EXPECT_FLOAT_EQ(f.FRMTOR(25), 60.0f);

    nucleotide::BB3TOR(*s, 33.0f);
    const float bb3[] = {33.0f + 120.0f, 10.0f - 120.0f, 20.0f - 120.0f, 20.0f + 120.0f,
                         33.0f - 120.0f};
    for (int n = 7; n <= 11; ++n) EXPECT_FLOAT_EQ(f.FRMTOR(n), bb3[n - 7]) << n;
    EXPECT_FLOAT_EQ(f.FRMTOR(12), 80.0f);

    // The relocated 5'-terminal rows at 26..33.
    nucleotide::set_5end_ring_torsions(*s, 26);
    nucleotide::set_5end_c5_torsions(*s, 5.0f, 26);
    EXPECT_FLOAT_EQ(f.FRMTOR(26), 10.0f + 120.0f);
    EXPECT_FLOAT_EQ(f.FRMTOR(27), bb3[0] - 120.0f);  // T7 is now 153
    EXPECT_FLOAT_EQ(f.FRMTOR(28), 125.0f);
    EXPECT_FLOAT_EQ(f.FRMTOR(30), -115.0f);
}

// A residue 2 of atoms 11..16 with the given names, coordinates (a, a + 0.1, a + 0.2).
void put_residue(ModellingState& s, const char* letter, const char* const* names, int n) {
    s.seq.SEQLET(2) = letter;
    s.atoms.RESFST(2) = 11;
    s.atoms.RESLST(2) = 10 + n;
    for (int k = 0; k < n; ++k) {
        const int i = 11 + k;
        s.atoms.STRNAM(i) = names[k];
        for (int c = 1; c <= 3; ++c) s.atoms.STRXYZ(i, c) = static_cast<float>(i) + 0.1f * (c - 1);
    }
}

void expect_frame_at_atom(const ModellingState& s, int p, int atom) {
    for (int c = 1; c <= 3; ++c)
        EXPECT_FLOAT_EQ(s.frame.xyz(p, c), s.atoms.STRXYZ(atom, c)) << "frame " << p;
}

TEST(FrameSetters, GtbsatAnchorsOfPurinesAndPyrimidines) {
    auto s = fresh();
    {
        // Purine with C8 listed twice: the later one is taken; C7 serves as anchor 1.
        const char* names[] = {" N9 ", " C8 ", " C4 ", " C7 ", " C8 ", " N3 "};
        put_residue(*s, "g", names, 6);
        nucleotide::GTBSAT(*s, 2);
        expect_frame_at_atom(*s, 1, 14);
        expect_frame_at_atom(*s, 2, 15);
        expect_frame_at_atom(*s, 3, 11);
    }
    {
        const char* names[] = {" N1 ", " C2 ", " C6 ", " C5 ", " N7 ", " C8 "};
        put_residue(*s, "T", names, 6);
        nucleotide::GTBSAT(*s, 2);
        expect_frame_at_atom(*s, 1, 14);
        expect_frame_at_atom(*s, 2, 13);
        expect_frame_at_atom(*s, 3, 11);
    }
    {
        // A purine lacking N9, and a residue of neither class, end with the bounds
        // error instead of anchoring on the base of the previous call.
        const char* names[] = {" N7 ", " C8 ", " C4 "};
        put_residue(*s, "A", names, 3);
        EXPECT_THROW(nucleotide::GTBSAT(*s, 2), rt::FatalError);
        const char* all[] = {" N7 ", " C8 ", " N9 "};
        put_residue(*s, "-", all, 3);
        try {
            nucleotide::GTBSAT(*s, 2);
            ADD_FAILURE() << "no error";
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kBoundsExceeded);
        }
    }
}

TEST(FrameSetters, C1AtomAndGlycosidicNitrogen) {
    auto s = fresh();
    s->atoms.STRXYZ(500000, 1) = 1.5f;
    s->atoms.STRXYZ(500000, 2) = -2.5f;
    s->atoms.STRXYZ(500000, 3) = 3.25f;
    nucleotide::MKC1A4(*s, 500000);
    EXPECT_FLOAT_EQ(s->frame.xyz(4, 1), 1.5f);
    EXPECT_FLOAT_EQ(s->frame.xyz(4, 2), -2.5f);
    EXPECT_FLOAT_EQ(s->frame.xyz(4, 3), 3.25f);
    EXPECT_THROW(nucleotide::MKC1A4(*s, 500001), rt::FatalError);
    EXPECT_THROW(nucleotide::MKC1A4(*s, 0), rt::FatalError);

    s->frame.set_xyz(3, 7.0f, 8.0f, 9.0f);
    nucleotide::GTGLYN(*s);
    EXPECT_FLOAT_EQ(s->builder.GLYVEC(1), 7.0f);
    EXPECT_FLOAT_EQ(s->builder.GLYVEC(2), 8.0f);
    EXPECT_FLOAT_EQ(s->builder.GLYVEC(3), 9.0f);
}

// Frame position p holds (p, p + 0.25, p + 0.5).
void number_frame(ModellingState& s, int last) {
    for (int p = 1; p <= last; ++p) s.frame.set_xyz(p, static_cast<float>(p), p + 0.25f, p + 0.5f);
}

float coordinate_of(int p, int c) {
    return static_cast<float>(p) + 0.25f * (c - 1);
}

TEST(FrameSetters, CoomovCallsOfTheDriver) {
    auto s = fresh();
    geometry::Frame& f = s->frame;
    {
        // (4, 21, 1, 18, 1): the unit 4..21 also at 22..39.
        number_frame(*s, 60);
        nucleotide::COOMOV(*s, 4, 21, 1, 18, 1);
        for (int p = 22; p <= 39; ++p)
            for (int c = 1; c <= 3; ++c) EXPECT_FLOAT_EQ(f.xyz(p, c), coordinate_of(p - 18, c));
        EXPECT_FLOAT_EQ(f.xyz(40, 1), 40.0f);
    }
    {
        // (39, 22, -1, 8, 1): 22..39 moved up to 30..47, each read before written.
        number_frame(*s, 60);
        nucleotide::COOMOV(*s, 39, 22, -1, 8, 1);
        for (int p = 30; p <= 47; ++p)
            for (int c = 1; c <= 3; ++c) EXPECT_FLOAT_EQ(f.xyz(p, c), coordinate_of(p - 8, c)) << p;
        for (int p = 22; p <= 29; ++p) EXPECT_FLOAT_EQ(f.xyz(p, 1), static_cast<float>(p));
        EXPECT_FLOAT_EQ(f.xyz(48, 1), 48.0f);
    }
    {
        // (4, last, 1, 18, 1) for a 3'-terminal sugar of 4..13.
        number_frame(*s, 60);
        nucleotide::COOMOV(*s, 4, 13, 1, 18, 1);
        EXPECT_FLOAT_EQ(f.xyz(31, 2), coordinate_of(13, 2));
        EXPECT_FLOAT_EQ(f.xyz(32, 1), 32.0f);
    }
    {
        // (9, 12, 1, -8, 2) saves 9..12 in rows 1..4; (1, 4, 1, 8, 3) puts them back.
        number_frame(*s, 60);
        nucleotide::COOMOV(*s, 9, 12, 1, -8, 2);
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 3; ++c)
                EXPECT_FLOAT_EQ(s->builder.SAVXYZ(r, c), coordinate_of(r + 8, c));
        for (int p = 9; p <= 12; ++p) f.set_xyz(p, 0.0f, 0.0f, 0.0f);
        nucleotide::COOMOV(*s, 1, 4, 1, 8, 3);
        for (int p = 9; p <= 12; ++p)
            for (int c = 1; c <= 3; ++c) EXPECT_FLOAT_EQ(f.xyz(p, c), coordinate_of(p, c));
    }
    {
        // (1, 6, 1, 0, 2) and (1, 6, 1, 0, 3): positions 1..6 saved and restored.
        number_frame(*s, 60);
        nucleotide::COOMOV(*s, 1, 6, 1, 0, 2);
        for (int p = 1; p <= 6; ++p) f.set_xyz(p, -1.0f, -1.0f, -1.0f);
        nucleotide::COOMOV(*s, 1, 6, 1, 0, 3);
        for (int p = 1; p <= 6; ++p)
            for (int c = 1; c <= 3; ++c) EXPECT_FLOAT_EQ(f.xyz(p, c), coordinate_of(p, c));
    }
    {
        // (11, 11, 1, -7, 2): position 11 into row 4.
        number_frame(*s, 60);
        nucleotide::COOMOV(*s, 11, 11, 1, -7, 2);
        for (int c = 1; c <= 3; ++c) EXPECT_FLOAT_EQ(s->builder.SAVXYZ(4, c), coordinate_of(11, c));
    }
}

TEST(FrameSetters, CoomovCopiesNothingForBadModesEmptyRangesOrStepZero) {
    auto s = fresh();
    struct Case {
        int i1, i2, step, off, mode;
    };
    const Case cases[] = {
        {4, 21, 1, 18, 4},   // mode 4
        {4, 21, 1, 18, 0},   // mode 0
        {21, 4, 1, 18, 1},   // n <= 0
        {4, 21, -1, 18, 1},  // n <= 0
        {4, 21, 0, 18, 1},   // a step of 0 never advances
    };
    for (const Case& c : cases) {
        number_frame(*s, 60);
        nucleotide::COOMOV(*s, c.i1, c.i2, c.step, c.off, c.mode);
        for (int p = 1; p <= 60; ++p) EXPECT_FLOAT_EQ(s->frame.xyz(p, 1), static_cast<float>(p));
    }
    // A save row outside 1..6 is the bounds error.
    EXPECT_THROW(nucleotide::COOMOV(*s, 1, 7, 1, 0, 2), rt::FatalError);
}

TEST(FrameSetters, Hldbaz) {
    auto s = fresh();
    geometry::Frame& f = s->frame;
    nucleotide::BBFRAM(*s);
    nucleotide::BBIDNA(*s);
    for (int p = 7; p <= 12; ++p) f.FRMTOR(p) = 5.0f * p;
    nucleotide::HLDBAZ(*s, 1);
    nucleotide::BB3RNA(*s);       // rows 7-13
    nucleotide::HLDBAZ(*s, 3);    // nothing
    EXPECT_EQ(f.FRMAT1(12), 10);  // "2HO'" on O2' still
    nucleotide::HLDBAZ(*s, 2);
    // Bond values and references of BBFRAM rows 7-12 are back ...
    const float bond[] = {1.42f, 1.60f, 1.60f, 1.44f, 1.515f, 1.42f};
    const float angle[] = {109.2f, 119.0f, 101.5f, 119.0f, 110.0f, 108.8f};
    for (int p = 7; p <= 12; ++p) {
        EXPECT_FLOAT_EQ(f.FRMBL(p), bond[p - 7]) << p;
        EXPECT_FLOAT_EQ(f.FRMBA(p), angle[p - 7]) << p;
        EXPECT_EQ(f.FRMAT1(p), p - 1);
        EXPECT_EQ(f.FRMAT2(p), p - 2);
        EXPECT_EQ(f.FRMAT3(p), p - 3);
    }
    // ... the torsions and names stay those of the 3'-end template.
    EXPECT_FLOAT_EQ(f.FRMTOR(7), 9999.9f);
    EXPECT_FLOAT_EQ(f.FRMTOR(12), 60.0f);
    EXPECT_EQ(f.FRMNAM(12).str(), "2HO'");
    EXPECT_EQ(f.FRMNAM(13).str(), " H3T");
    EXPECT_FLOAT_EQ(f.FRMBL(13), 0.96f);
}

}  // namespace
