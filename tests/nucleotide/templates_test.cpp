// Frame templates: every row of every loader against the tabulated positions,
// names, segment ids, bond values and references; what a loader leaves alone;
// the chemistry counts; the relocated 5'-terminal rows.
#include "nucleotide/templates.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "nucleotide/setters.h"
#include "nucleotide/state.h"

namespace {

using nucleotide::ModellingState;

// Two markers must stay distinct: 9999.9 is a number the loader itself writes into a field that a
// setter fills later, while 777.0 is put there by prefill and survives only if the loader never
// writes the torsion.
constexpr float kU = 9999.9f;           // a value left for a setter
constexpr float kKeep = 777.0f;         // sentinel: a torsion the loader must not write
// An empty string in the tables means the field was written with four zero bytes; text_of maps
// such a field to "" so that it can be compared like ordinary text.
const char* const kNone = "";           // four zero bytes
const char* const kNotLoaded = "KEEP";  // sentinel name / segment id

// One expected frame position. r1, r2 and r3 are the positions the atom is placed from: it is
// bonded to r1, the angle is taken at r1 towards r2, and the torsion runs on to r3. Zero means no
// reference, as in the first three rows.
struct Row {
    int pos;
    const char* name;
    const char* seg;  // kNone, kNotLoaded or the id
    float bond;
    float angle;
    float torsion;  // kKeep when not loaded
    int r1, r2, r3;
};

std::unique_ptr<ModellingState> fresh() {
    return std::make_unique<ModellingState>();
}

// Fills positions 1..60 with sentinels so that untouched fields show.
void prefill(ModellingState& s) {
    // The loader test reuses one state, so this also wipes out what the previous loader wrote. 60
    // lies well beyond the highest row the loaders here fill, 29, which leaves room to notice
    // writes past a template's end.
    for (int p = 1; p <= 60; ++p) {
        s.frame.FRMNAM(p) = kNotLoaded;
        s.frame.FRMSEG(p) = kNotLoaded;
        s.frame.FRMTOR(p) = kKeep;
        s.frame.FRMBL(p) = -1.0f;
        s.frame.FRMBA(p) = -1.0f;
        s.frame.FRMAT1(p) = s.frame.FRMAT2(p) = s.frame.FRMAT3(p) = -1;
    }
}

std::string text_of(const rt::Text4& t) {
    static const char zero[4] = {0, 0, 0, 0};
    // The comparison covers all four bytes, so only a field that is zero throughout counts as
    // empty.
    if (std::memcmp(t.c, zero, 4) == 0) return "";
    return t.str();
}

void expect_rows(ModellingState& s, const std::vector<Row>& rows, const char* loader) {
    // The checks are non-fatal, so one run reports every differing field, and the trace names the
    // loader and position. A row holding kKeep or kNotLoaded asserts that the loader left that
    // field alone.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(loader) + " position " + std::to_string(r.pos));
        const geometry::Frame& f = s.frame;
        EXPECT_EQ(text_of(f.FRMNAM(r.pos)), r.name);
        EXPECT_EQ(text_of(f.FRMSEG(r.pos)), r.seg);
        EXPECT_FLOAT_EQ(f.FRMBL(r.pos), r.bond);
        EXPECT_FLOAT_EQ(f.FRMBA(r.pos), r.angle);
        EXPECT_FLOAT_EQ(f.FRMTOR(r.pos), r.torsion);
        EXPECT_EQ(f.FRMAT1(r.pos), r.r1);
        EXPECT_EQ(f.FRMAT2(r.pos), r.r2);
        EXPECT_EQ(f.FRMAT3(r.pos), r.r3);
    }
}

// Positions outside [first, last] keep their sentinels.
void expect_untouched_outside(ModellingState& s, int first, int last) {
    // The name, torsion and first reference serve as markers of a written row. The state must have
    // been through prefill before the load, otherwise the sentinels are not there to find.
    for (int p = 1; p <= 60; ++p) {
        if (p >= first && p <= last) continue;
        SCOPED_TRACE("untouched position " + std::to_string(p));
        EXPECT_EQ(text_of(s.frame.FRMNAM(p)), kNotLoaded);
        EXPECT_FLOAT_EQ(s.frame.FRMTOR(p), kKeep);
        EXPECT_EQ(s.frame.FRMAT1(p), -1);
    }
}

// Rows 1-3 are nameless points whose coordinates the caller supplies. From row 4 on each atom
// hangs on the three positions before it, so the chain has to be placed in ascending order. No
// torsion is loaded, and the angle of row 4 is left for a setter. The segment changes from SG1 to
// SG2 at the phosphorus in row 8.
const std::vector<Row> kFrameRows = {
    {1, kNone, kNone, 0.0f, 0.0f, kKeep, 0, 0, 0},
    {2, kNone, kNone, 0.0f, 0.0f, kKeep, 1, 0, 0},
    {3, kNone, kNone, 0.0f, 0.0f, kKeep, 2, 1, 0},
    {4, " C1'", "SG1 ", 1.49f, kU, kKeep, 3, 2, 1},
    {5, " C2'", "SG1 ", 1.525f, 113.7f, kKeep, 4, 3, 2},
    {6, " C3'", "SG1 ", 1.525f, 102.4f, kKeep, 5, 4, 3},
    {7, " O3'", "SG1 ", 1.42f, 109.2f, kKeep, 6, 5, 4},
    {8, " P  ", "SG2 ", 1.60f, 119.0f, kKeep, 7, 6, 5},
    {9, " O5'", "SG2 ", 1.60f, 101.5f, kKeep, 8, 7, 6},
    {10, " C5'", "SG2 ", 1.44f, 119.0f, kKeep, 9, 8, 7},
    {11, " C4'", "SG2 ", 1.515f, 110.0f, kKeep, 10, 9, 8},
    {12, " O1'", "SG2 ", 1.42f, 108.8f, kKeep, 11, 10, 9},
};

// Interior extras 13-21 with the torsion a loader writes (kKeep or 0.0) and the
// atom and bond of position 15.
std::vector<Row> extras(float torsion, const char* atom15, float bond15) {
    // Each extra shares its three references with a backbone row, which is why ADDHYD can derive
    // its torsion by adding or subtracting 120 degrees. Rows 17 and 18 use 8, 7, 6 just as O5' in
    // row 9 does, so they get T9 - 120 and T9 + 120 and the three oxygens spread evenly around the
    // phosphorus.
    return {
        {13, " H1'", "SG1 ", 1.09f, 109.4f, torsion, 4, 3, 2},
        {14, "1H2'", "SG1 ", 1.09f, 113.0f, torsion, 5, 4, 3},
        {15, atom15, "SG1 ", bond15, 113.0f, torsion, 5, 4, 3},
        {16, " H3'", "SG1 ", 1.09f, 113.9f, torsion, 6, 5, 4},
        {17, " OA ", "SG2 ", 1.48f, 109.4f, torsion, 8, 7, 6},
        {18, " OB ", "SG2 ", 1.48f, 109.4f, torsion, 8, 7, 6},
        {19, "1H5'", "SG2 ", 1.09f, 109.4f, torsion, 10, 9, 8},
        {20, "2H5'", "SG2 ", 1.09f, 109.4f, torsion, 10, 9, 8},
        {21, " H4'", "SG2 ", 1.09f, 109.4f, torsion, 11, 10, 9},
    };
}

// The eight 5'-terminal rows starting at `first`; references into the block move.
std::vector<Row> five_prime(int first) {
    // Only references to the block's own rows, 22 and up, shift by d; those to the sugar atoms 2-6
    // stay fixed. With first = 26, d is 4 and the C5' row at 28 refers to 27, 26 and 4 instead of
    // 23, 22 and 4.
    const int d = first - 22;
    // The four kU torsions depend on the sugar and are filled in two stages, the ring rows first
    // and then C5' and H4'. The others are fixed staggered values, such as 60, 180 and -60 around
    // the C5'-C4' bond.
    return {
        {first + 0, " O1'", "SG1 ", 1.42f, 108.2f, kU, 4, 3, 2},
        {first + 1, " C4'", "SG1 ", 1.525f, 102.4f, kU, 6, 5, 4},
        {first + 2, " C5'", "SG1 ", 1.515f, 110.0f, kU, 23 + d, 22 + d, 4},
        {first + 3, " O5'", "SG1 ", 1.44f, 110.0f, 60.0f, 24 + d, 23 + d, 22 + d},
        {first + 4, " H4'", "SG1 ", 1.09f, 110.0f, kU, 23 + d, 22 + d, 4},
        {first + 5, "1H5'", "SG1 ", 1.09f, 109.4f, 180.0f, 24 + d, 23 + d, 22 + d},
        {first + 6, "2H5'", "SG1 ", 1.09f, 109.4f, -60.0f, 24 + d, 23 + d, 22 + d},
        {first + 7, " H5T", "SG1 ", 0.96f, 109.4f, 180.0f, 25 + d, 24 + d, 23 + d},
    };
}

// 3'-end rows 7-11 for the atom at 10.
std::vector<Row> three_prime_head(const char* atom10, float bond10) {
    // These are the interior extras 13-16 moved up to 8-11, directly after O3', because a 3' end
    // has no following phosphate. Their references need no shift since atoms 2-6 keep their
    // positions. All five torsions wait for BB3TOR.
    return {
        {7, " O3'", "SG1 ", 1.42f, 109.2f, kU, 6, 5, 4},
        {8, " H1'", "SG1 ", 1.09f, 109.4f, kU, 4, 3, 2},
        {9, "1H2'", "SG1 ", 1.09f, 113.0f, kU, 5, 4, 3},
        {10, atom10, "SG1 ", bond10, 113.0f, kU, 5, 4, 3},
        {11, " H3'", "SG1 ", 1.09f, 113.9f, kU, 6, 5, 4},
    };
}

// The left operand is taken by value, so appending changes a copy and the result can be built
// inside an initializer.
std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct LoaderCase {
    const char* name;
    void (*load)(ModellingState&);
    // Both ends are inclusive, and rows must list every position between them in the range the
    // loader fills.
    int first, last;
    std::vector<Row> rows;
};

std::vector<LoaderCase> loader_cases() {
    // BBPROD and BBPROR write neither segment ids nor torsions, hence the sentinels in their rows.
    // They differ only at position 14: a hydrogen on atom 6 in the first, a hydroxyl hydrogen on
    // atom 8 with an angle of 107.0 in the second.
    return {
        {"BBFRAM", nucleotide::BBFRAM, 1, 12, kFrameRows},
        {"BBIDNA", nucleotide::BBIDNA, 13, 21, extras(kKeep, "2H2'", 1.09f)},
        {"BBIRNA", nucleotide::BBIRNA, 13, 22,
         extras(0.0f, " O2'", 1.42f) +
             std::vector<Row>{{22, "2HO'", "SG1 ", 0.96f, 109.4f, 60.0f, 15, 5, 4}}},
        {"BBIMEO", nucleotide::BBIMEO, 13, 25,
         extras(0.0f, " O2'", 1.42f) +
             std::vector<Row>{{22, " C1M", "SG1 ", 1.42f, 109.4f, 60.0f, 15, 5, 4},
                              {23, " H1M", "SG1 ", 1.09f, 109.4f, 180.0f, 22, 15, 5},
                              {24, " H2M", "SG1 ", 1.09f, 109.4f, 60.0f, 22, 15, 5},
                              {25, " H3M", "SG1 ", 1.09f, 109.4f, -60.0f, 22, 15, 5}}},
        {"BB5END", nucleotide::BB5END, 22, 29, five_prime(22)},
        {"BB3DNA", nucleotide::BB3DNA, 7, 12,
         three_prime_head("2H2'", 1.09f) +
             std::vector<Row>{{12, " H3T", "SG1 ", 0.96f, 109.4f, 180.0f, 7, 6, 5}}},
        {"BB3RNA", nucleotide::BB3RNA, 7, 13,
         three_prime_head(" O2'", 1.42f) +
             std::vector<Row>{{12, "2HO'", "SG1 ", 0.96f, 108.3f, 60.0f, 10, 5, 4},
                              {13, " H3T", "SG1 ", 0.96f, 109.4f, 180.0f, 7, 6, 5}}},
        {"BB3MEO", nucleotide::BB3MEO, 7, 16,
         three_prime_head(" O2'", 1.42f) +
             std::vector<Row>{{12, " C1M", "SG1 ", 1.42f, 109.4f, 60.0f, 10, 5, 4},
                              {13, " H1M", "SG1 ", 1.09f, 109.4f, 180.0f, 12, 10, 5},
                              {14, " H2M", "SG1 ", 1.09f, 109.4f, 60.0f, 12, 10, 5},
                              {15, " H3M", "SG1 ", 1.09f, 109.4f, -60.0f, 12, 10, 5},
                              {16, " H3T", "SG1 ", 0.96f, 109.4f, 180.0f, 7, 6, 5}}},
        {"BBPROD",
         nucleotide::BBPROD,
         9,
         15,
         {{9, "1H5'", kNotLoaded, 1.09f, 109.4f, kKeep, 2, 3, 4},
          {10, "2H5'", kNotLoaded, 1.09f, 109.4f, kKeep, 2, 3, 4},
          {11, " H4'", kNotLoaded, 1.09f, 109.4f, kKeep, 3, 4, 5},
          {12, " H1'", kNotLoaded, 1.09f, 113.9f, kKeep, 5, 6, 7},
          {13, "1H2'", kNotLoaded, 1.09f, 113.0f, kKeep, 6, 7, 3},
          {14, "2H2'", kNotLoaded, 1.09f, 113.0f, kKeep, 6, 7, 3},
          {15, " H3'", kNotLoaded, 1.09f, 109.4f, kKeep, 7, 3, 4}}},
        {"BBPROR",
         nucleotide::BBPROR,
         9,
         15,
         {{9, "1H5'", kNotLoaded, 1.09f, 109.4f, kKeep, 2, 3, 4},
          {10, "2H5'", kNotLoaded, 1.09f, 109.4f, kKeep, 2, 3, 4},
          {11, " H4'", kNotLoaded, 1.09f, 109.4f, kKeep, 3, 4, 5},
          {12, " H1'", kNotLoaded, 1.09f, 113.9f, kKeep, 5, 6, 7},
          {13, "1H2'", kNotLoaded, 1.09f, 113.0f, kKeep, 6, 7, 3},
          {14, "2HO'", kNotLoaded, 1.09f, 107.0f, kKeep, 8, 6, 7},
          {15, " H3'", kNotLoaded, 1.09f, 109.4f, kKeep, 7, 3, 4}}},
    };
}

TEST(FrameTemplates, EveryLoaderWritesItsRowsAndNothingElse) {
    auto s = fresh();
    for (const LoaderCase& c : loader_cases()) {
        SCOPED_TRACE(c.name);
        prefill(*s);
        c.load(*s);
        // A position missing from the table would be checked by neither helper below, since one
        // visits only listed rows and the other skips the whole range. The count guards against
        // that gap.
        ASSERT_EQ(static_cast<int>(c.rows.size()), c.last - c.first + 1);
        expect_rows(*s, c.rows, c.name);
        expect_untouched_outside(*s, c.first, c.last);
    }
}

// The 3'-end template is laid over the interior one and replaces only rows 7-12, so H1' appears at
// both 8 and 13. Building must therefore stop at 12, the count BBTYPE gives for letter D in mode
// 2.
TEST(FrameTemplates, ThreePrimeDnaOverInteriorFrame) {
    auto s = fresh();
    nucleotide::BBFRAM(*s);
    nucleotide::BBIDNA(*s);
    nucleotide::BB3DNA(*s);
    const char* names[] = {" O3'", " H1'", "1H2'", "2H2'", " H3'", " H3T"};
    for (int p = 7; p <= 12; ++p) EXPECT_EQ(s->frame.FRMNAM(p).str(), names[p - 7]) << p;
    EXPECT_EQ(s->frame.FRMNAM(13).str(), " H1'");  // the interior extra stays
    EXPECT_EQ(s->frame.FRMNAM(4).str(), " C1'");
}

TEST(FrameTemplates, BbtypeCountsByChemistry) {
    auto s = fresh();
    struct Case {
        const char* letter;
        int mode;
        int expected;
    };
    // Mode 1 gives the last row of the interior template, mode 2 that of the 3'-end template, and
    // mode 3 the number of atoms beyond DNA: for M, 25 - 21 = 4 and likewise 16 - 12 = 4. An
    // unknown letter or mode leaves the caller's variable unchanged.
    const Case cases[] = {
        {"D", 1, 21}, {"R", 1, 22}, {"M", 1, 25}, {"D", 2, 12}, {"R", 2, 13},
        {"M", 2, 16}, {"D", 3, 0},  {"R", 3, 1},  {"M", 3, 4},  {"X", 1, -7},
        {"L", 2, -7}, {"D", 0, -7}, {"M", 4, -7},
    };
    for (const Case& c : cases) {
        s->seq.BBCHEM(5) = c.letter;
        // Preset to a value no valid case yields, so that an untouched result can be told from a
        // count of 0.
        int n = -7;
        nucleotide::BBTYPE(*s, 5, n, c.mode);
        EXPECT_EQ(n, c.expected) << c.letter << " mode " << c.mode;
    }
    // A residue that was never given a letter (zero byte) gives no count either.
    int n = 3;
    nucleotide::BBTYPE(*s, 6, n, 1);
    EXPECT_EQ(n, 3);
    EXPECT_THROW(nucleotide::BBTYPE(*s, 1000, n, 1), rt::FatalError);
}

// Places a residue frame on the standard reference points with B-DNA torsions.
void place_interior(ModellingState& s, void (*extras)(ModellingState&), int last) {
    // The order matters: the templates supply bonds, angles and references, GTBDNA sets torsions
    // 5-12, ADDHYD derives 13-21 from those, and only then can COORD place atoms.
    nucleotide::BBFRAM(s);
    extras(s);
    // The three starting points must not lie on one line, or the torsion of atom 4 would have no
    // defined plane; here they form a right angle.
    s.frame.set_xyz(1, 0.0f, 0.0f, 0.0f);
    s.frame.set_xyz(2, -1.0f, 0.0f, 0.0f);
    s.frame.set_xyz(3, -1.0f, 1.0f, 0.0f);
    // BBFRAM leaves the angle of row 4 at its 9999.9 marker and does not write its torsion, and
    // GTBDNA starts at row 5, so both are given here.
    s.frame.FRMTOR(4) = 180.0f;
    s.frame.FRMBA(4) = 127.5f;
    nucleotide::GTBDNA(s);
    nucleotide::ADDHYD(s);
    s.frame.COORD(4, last);
}

float dist(const ModellingState& s, int i, int j) {
    float d;
    const geometry::Frame& f = s.frame;
    // DISTIJ takes its arguments axis by axis, x of both points, then y, then z, and returns the
    // distance through the last one.
    geometry::DISTIJ(f.xyz(i, 1), f.xyz(j, 1), f.xyz(i, 2), f.xyz(j, 2), f.xyz(i, 3), f.xyz(j, 3),
                     d);
    return d;
}

// The phosphate oxygens of a built unit by the naming rule of PDB files: looking
// down O3'-P, O5', OP1 and OP2 run clockwise, so that
// ((O5' - P) x (OP1 - P)) . (P - O3') < 0; the built OA is the reader's OP1.
TEST(FrameTemplates, BuiltOaStandsWhereOp1Stands) {
    for (auto torsions : {nucleotide::GTBDNA, nucleotide::GTADNA}) {
        auto s = fresh();
        place_interior(*s, nucleotide::BBIDNA, 21);
        // place_interior has already built the unit with B-DNA torsions. For the A-DNA pass the
        // extras must be derived again and everything placed anew, or rows 13-21 and the
        // coordinates would still follow the first set.
        torsions(*s);
        nucleotide::ADDHYD(*s);
        s->frame.COORD(4, 21);
        const geometry::Frame& f = s->frame;
        ASSERT_EQ(f.FRMNAM(17).str(), " OA ");
        auto v = [&](int i, int j) {
            return std::array<double, 3>{f.xyz(i, 1) - f.xyz(j, 1), f.xyz(i, 2) - f.xyz(j, 2),
                                         f.xyz(i, 3) - f.xyz(j, 3)};
        };
        // The triple product depends on bonds, angles and the 120 degree offset, not on the
        // torsion set. With bonds 1.60, 1.48 and 1.60 and angles 101.5 and 109.4 its size is about
        // 3.0, so limits of -1 and 1 test the side with a wide margin.
        auto side = [&](int o) {
            const auto a = v(9, 8), b = v(o, 8), c = v(8, 7);  // O5'-P, O-P, P-O3'
            return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] +
                   (a[0] * b[1] - a[1] * b[0]) * c[2];
        };
        EXPECT_LT(side(17), -1.0);  // OA
        EXPECT_GT(side(18), 1.0);   // OB
    }
}

TEST(FrameTemplates, RnaInteriorHydroxylHangsOnO2) {
    auto s = fresh();
    place_interior(*s, nucleotide::BBIRNA, 22);
    EXPECT_EQ(s->frame.FRMNAM(15).str(), " O2'");
    // In the RNA template position 15 holds O2' instead of the second H2', so its bond to C2' at 5
    // is 1.42, and the hydroxyl hydrogen at 22 is bonded to 15 rather than to a carbon.
    EXPECT_NEAR(dist(*s, 15, 5), 1.42f, 1e-4);
    EXPECT_EQ(s->frame.FRMNAM(22).str(), "2HO'");
    EXPECT_NEAR(dist(*s, 22, 15), 0.96f, 1e-4);
}

TEST(FrameTemplates, FivePrimeFirstRowByChemistry) {
    auto s = fresh();
    const struct {
        const char* letter;
        int first;
    } cases[] = {{"D", 22}, {"R", 23}, {"M", 26}, {"X", 22}};
    // The block starts one row after the interior template ends: 21 + 1, 22 + 1 and 25 + 1. An
    // unrecognised letter gets the DNA position, 22.
    for (const auto& c : cases) {
        s->seq.BBCHEM(9) = c.letter;
        EXPECT_EQ(nucleotide::five_prime_first_row(*s, 9), c.first) << c.letter;
    }
}

// The 5'-terminal rows after the last row of the RNA and 2'-O-methyl templates:
// the template's own last atoms stay, the block's internal references move with
// it, and the placed atoms sit where the rows at 22-29 put them in a DNA frame.
TEST(FrameTemplates, FivePrimeRowsAfterRnaAndMethylTemplates) {
    struct Case {
        const char* letter;
        void (*extras)(ModellingState&);
        int last;
        const char* kept;  // the template's last atom, still in place
    };
    const Case cases[] = {{"R", nucleotide::BBIRNA, 22, "2HO'"},
                          {"M", nucleotide::BBIMEO, 25, " H3M"}};
    // Reference: the DNA frame with the rows at 22-29.
    auto ref = fresh();
    place_interior(*ref, nucleotide::BBIDNA, 21);
    nucleotide::BB5END(*ref);
    nucleotide::T22T23(*ref);
    // The ring atoms O1' and C4' are placed ahead of the rest because the next torsions are
    // computed from a torsion measured on their coordinates.
    ref->frame.COORD(22, 23);
    float tau_ref;
    {
        const geometry::Frame& f = ref->frame;
        // Measures the torsion C3'-C4'-O1'-C1'. The C5' and H4' rows are placed about the same
        // C4'-O1' bond, so adding and subtracting 120 degrees puts them on the two remaining sides
        // of C4'.
        geometry::CONFOR(f.xyz(6, 1), f.xyz(6, 2), f.xyz(6, 3), f.xyz(23, 1), f.xyz(23, 2),
                         f.xyz(23, 3), f.xyz(22, 1), f.xyz(22, 2), f.xyz(22, 3), f.xyz(4, 1),
                         f.xyz(4, 2), f.xyz(4, 3), tau_ref);
    }
    nucleotide::T24T26(*ref, tau_ref);
    ref->frame.COORD(24, 29);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        auto s = fresh();
        s->seq.BBCHEM(1) = c.letter;
        place_interior(*s, c.extras, c.last);
        const int first = nucleotide::five_prime_first_row(*s, 1);
        // Fatal on purpose: with any other start the block would overlap the template's last atoms
        // or leave a gap, and the checks that follow would mean nothing.
        ASSERT_EQ(first, c.last + 1);
        nucleotide::load_5end_rows(*s, first);
        // This has to come before the torsion setters, because the table expects the 9999.9
        // markers to be still in place.
        expect_rows(*s, five_prime(first), "relocated 5' rows");
        EXPECT_EQ(s->frame.FRMNAM(c.last).str(), c.kept);

        nucleotide::set_5end_ring_torsions(*s, first);
        // The sums are not wrapped into a 360 degree range: with the B-DNA set, T5 = 322.5 gives
        // 442.5 and T7 = 84.4 gives -35.6.
        EXPECT_FLOAT_EQ(s->frame.FRMTOR(first), s->frame.FRMTOR(5) + 120.0f);
        EXPECT_FLOAT_EQ(s->frame.FRMTOR(first + 1), s->frame.FRMTOR(7) - 120.0f);
        s->frame.COORD(first, first + 1);
        const geometry::Frame& f = s->frame;
        float tau;
        geometry::CONFOR(f.xyz(6, 1), f.xyz(6, 2), f.xyz(6, 3), f.xyz(first + 1, 1),
                         f.xyz(first + 1, 2), f.xyz(first + 1, 3), f.xyz(first, 1), f.xyz(first, 2),
                         f.xyz(first, 3), f.xyz(4, 1), f.xyz(4, 2), f.xyz(4, 3), tau);
        nucleotide::set_5end_c5_torsions(*s, tau, first);
        EXPECT_FLOAT_EQ(s->frame.FRMTOR(first + 2), tau + 120.0f);
        EXPECT_FLOAT_EQ(s->frame.FRMTOR(first + 4), tau - 120.0f);
        s->frame.COORD(first + 2, first + 7);
        // Both frames start from the same three points and torsions, and the block refers outside
        // itself only to atoms 2-6, which are alike in all three chemistries. Row first + k must
        // therefore coincide with reference row 22 + k, within float rounding.
        for (int k = 0; k < 8; ++k)
            for (int c3 = 1; c3 <= 3; ++c3)
                EXPECT_NEAR(s->frame.xyz(first + k, c3), ref->frame.xyz(22 + k, c3), 1e-4)
                    << "row " << first + k;
        // The template's atoms before the block were not overwritten.
        EXPECT_NEAR(dist(*s, 22, 15), c.letter[0] == 'R' ? 0.96f : 1.42f, 1e-4);
    }
}

}  // namespace
