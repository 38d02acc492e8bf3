/*
 * Fills rows of the geometry frame from constant atom templates: name, segment id, bond length,
 * angle, torsion and the earlier rows an atom is placed from. The loaders share row numbers and so
 * depend on one another: BBFRAM supplies rows 1-12, the interior loaders go on from 13, and the
 * 3'-end loaders write over rows from 7. BBTYPE turns a residue's chemistry letter into the
 * matching row counts, which must follow the table lengths.
 */
#include "nucleotide/templates.h"

#include <cstring>

namespace nucleotide {

namespace {

// One template row. A null name or segment id writes four zero bytes ("none").
struct Row {
    const char* name;
    const char* seg;
    float bond;
    float angle;
    float torsion;
    int ref1, ref2, ref3;
};

// kSkip leaves what the frame already holds, so torsions set elsewhere survive a reload of bonds
// and angles.
enum class Torsions { kSkip, kLoad };
enum class Segments { kSkip, kLoad };

// Marks an angle or torsion without a fixed template value; load copies it like any number, so the
// real value has to be set afterwards.
constexpr float U = kUnsetValue;

// Every name and segment id of the tables is exactly four characters.
void set_text(rt::Text4& t, const char* text) {
    if (text == nullptr)
        std::memset(t.c, 0, sizeof t.c);
    else
        std::memcpy(t.c, text, sizeof t.c);
}

// Writes rows[0..n) into frame positions first.. ; references of `shift_from` or
// above are moved by `shift` (the relocated 5'-terminal block).
template <std::size_t n>
void load(geometry::Frame& f, int first, const Row (&rows)[n], Torsions tor, Segments seg,
          int shift_from = 0, int shift = 0) {
    const int last = first + static_cast<int>(n) - 1;
    f.FRMBL.check_range(first, last);
    // References below shift_from point at sugar rows that stay put. With first 26 the shift is 4:
    // reference 23 becomes 27, while 4 remains 4.
    auto moved = [&](int r) { return (shift != 0 && r >= shift_from) ? r + shift : r; };
    for (std::size_t k = 0; k < n; ++k) {
        const Row& r = rows[k];
        const int p = first + static_cast<int>(k);
        set_text(f.FRMNAM(p), r.name);
        if (seg == Segments::kLoad) set_text(f.FRMSEG(p), r.seg);
        f.FRMBL(p) = r.bond;
        f.FRMBA(p) = r.angle;
        if (tor == Torsions::kLoad) f.FRMTOR(p) = r.torsion;
        f.FRMAT1(p) = moved(r.ref1);
        f.FRMAT2(p) = moved(r.ref2);
        f.FRMAT3(p) = moved(r.ref3);
    }
}

// Rows 1-3 have no name and are the reference points from which C1' at row 4 is placed. The zero
// torsions never reach the frame, since BBFRAM skips them.
constexpr Row kFrame[] = {
    {nullptr, nullptr, 0.0f, 0.0f, 0.0f, 0, 0, 0},
    {nullptr, nullptr, 0.0f, 0.0f, 0.0f, 1, 0, 0},
    {nullptr, nullptr, 0.0f, 0.0f, 0.0f, 2, 1, 0},
    {" C1'", "SG1 ", 1.49f, U, 0.0f, 3, 2, 1},
    {" C2'", "SG1 ", 1.525f, 113.7f, 0.0f, 4, 3, 2},
    {" C3'", "SG1 ", 1.525f, 102.4f, 0.0f, 5, 4, 3},
    {" O3'", "SG1 ", 1.42f, 109.2f, 0.0f, 6, 5, 4},
    {" P  ", "SG2 ", 1.60f, 119.0f, 0.0f, 7, 6, 5},
    {" O5'", "SG2 ", 1.60f, 101.5f, 0.0f, 8, 7, 6},
    {" C5'", "SG2 ", 1.44f, 119.0f, 0.0f, 9, 8, 7},
    {" C4'", "SG2 ", 1.515f, 110.0f, 0.0f, 10, 9, 8},
    {" O1'", "SG2 ", 1.42f, 108.8f, 0.0f, 11, 10, 9},
};

// Interior extras 13-21; the DNA form has "2H2'" at 15, RNA and 2'-O-methyl " O2'".
constexpr Row kExtrasDna[] = {
    {" H1'", "SG1 ", 1.09f, 109.4f, 0.0f, 4, 3, 2},
    {"1H2'", "SG1 ", 1.09f, 113.0f, 0.0f, 5, 4, 3},
    {"2H2'", "SG1 ", 1.09f, 113.0f, 0.0f, 5, 4, 3},
    {" H3'", "SG1 ", 1.09f, 113.9f, 0.0f, 6, 5, 4},
    {" OA ", "SG2 ", 1.48f, 109.4f, 0.0f, 8, 7, 6},
    {" OB ", "SG2 ", 1.48f, 109.4f, 0.0f, 8, 7, 6},
    {"1H5'", "SG2 ", 1.09f, 109.4f, 0.0f, 10, 9, 8},
    {"2H5'", "SG2 ", 1.09f, 109.4f, 0.0f, 10, 9, 8},
    {" H4'", "SG2 ", 1.09f, 109.4f, 0.0f, 11, 10, 9},
};

// Differs from the DNA form only at row 15. Its zero torsions are loaded, unlike those of the DNA
// form, so torsions 13-21 have to be set after BBIRNA or BBIMEO, not before.
constexpr Row kExtrasRna[] = {
    {" H1'", "SG1 ", 1.09f, 109.4f, 0.0f, 4, 3, 2},
    {"1H2'", "SG1 ", 1.09f, 113.0f, 0.0f, 5, 4, 3},
    {" O2'", "SG1 ", 1.42f, 113.0f, 0.0f, 5, 4, 3},
    {" H3'", "SG1 ", 1.09f, 113.9f, 0.0f, 6, 5, 4},
    {" OA ", "SG2 ", 1.48f, 109.4f, 0.0f, 8, 7, 6},
    {" OB ", "SG2 ", 1.48f, 109.4f, 0.0f, 8, 7, 6},
    {"1H5'", "SG2 ", 1.09f, 109.4f, 0.0f, 10, 9, 8},
    {"2H5'", "SG2 ", 1.09f, 109.4f, 0.0f, 10, 9, 8},
    {" H4'", "SG2 ", 1.09f, 109.4f, 0.0f, 11, 10, 9},
};

constexpr Row kRnaHydroxyl[] = {
    {"2HO'", "SG1 ", 0.96f, 109.4f, 60.0f, 15, 5, 4},
};

// Rows 22-25: the methyl carbon on O2' (15) and three hydrogens on that carbon, spaced 120 degrees
// apart by the torsions 180, 60 and -60.
constexpr Row kMethyl[] = {
    {" C1M", "SG1 ", 1.42f, 109.4f, 60.0f, 15, 5, 4},
    {" H1M", "SG1 ", 1.09f, 109.4f, 180.0f, 22, 15, 5},
    {" H2M", "SG1 ", 1.09f, 109.4f, 60.0f, 22, 15, 5},
    {" H3M", "SG1 ", 1.09f, 109.4f, -60.0f, 22, 15, 5},
};

// Written for positions 22-29; load_5end_rows moves the references 22-29.
constexpr int kFivePrimeFirst = 22;
// The chain grows from the sugar: C4' (23) hangs on C3' at row 6, C5' (24) on 23, O5' (25) on 24
// and H5T (29) on 25.
constexpr Row kFivePrime[] = {
    {" O1'", "SG1 ", 1.42f, 108.2f, U, 4, 3, 2},
    {" C4'", "SG1 ", 1.525f, 102.4f, U, 6, 5, 4},
    {" C5'", "SG1 ", 1.515f, 110.0f, U, 23, 22, 4},
    {" O5'", "SG1 ", 1.44f, 110.0f, 60.0f, 24, 23, 22},
    {" H4'", "SG1 ", 1.09f, 110.0f, U, 23, 22, 4},
    {"1H5'", "SG1 ", 1.09f, 109.4f, 180.0f, 24, 23, 22},
    {"2H5'", "SG1 ", 1.09f, 109.4f, -60.0f, 24, 23, 22},
    {" H5T", "SG1 ", 0.96f, 109.4f, 180.0f, 25, 24, 23},
};

// 3'-end rows from 7; the torsions of 7-11 are set by BB3TOR.
constexpr Row kThreePrimeDna[] = {
    {" O3'", "SG1 ", 1.42f, 109.2f, U, 6, 5, 4}, {" H1'", "SG1 ", 1.09f, 109.4f, U, 4, 3, 2},
    {"1H2'", "SG1 ", 1.09f, 113.0f, U, 5, 4, 3}, {"2H2'", "SG1 ", 1.09f, 113.0f, U, 5, 4, 3},
    {" H3'", "SG1 ", 1.09f, 113.9f, U, 6, 5, 4}, {" H3T", "SG1 ", 0.96f, 109.4f, 180.0f, 7, 6, 5},
};

// Counting from row 7, O2' lands on 10 and carries 2HO' at 12, and H3T at 13 hangs on O3' at 7.
// Inserting a row means renumbering such references.
constexpr Row kThreePrimeRna[] = {
    {" O3'", "SG1 ", 1.42f, 109.2f, U, 6, 5, 4},
    {" H1'", "SG1 ", 1.09f, 109.4f, U, 4, 3, 2},
    {"1H2'", "SG1 ", 1.09f, 113.0f, U, 5, 4, 3},
    {" O2'", "SG1 ", 1.42f, 113.0f, U, 5, 4, 3},
    {" H3'", "SG1 ", 1.09f, 113.9f, U, 6, 5, 4},
    {"2HO'", "SG1 ", 0.96f, 108.3f, 60.0f, 10, 5, 4},
    {" H3T", "SG1 ", 0.96f, 109.4f, 180.0f, 7, 6, 5},
};

constexpr Row kThreePrimeMeo[] = {
    {" O3'", "SG1 ", 1.42f, 109.2f, U, 6, 5, 4},
    {" H1'", "SG1 ", 1.09f, 109.4f, U, 4, 3, 2},
    {"1H2'", "SG1 ", 1.09f, 113.0f, U, 5, 4, 3},
    {" O2'", "SG1 ", 1.42f, 113.0f, U, 5, 4, 3},
    {" H3'", "SG1 ", 1.09f, 113.9f, U, 6, 5, 4},
    {" C1M", "SG1 ", 1.42f, 109.4f, 60.0f, 10, 5, 4},
    {" H1M", "SG1 ", 1.09f, 109.4f, 180.0f, 12, 10, 5},
    {" H2M", "SG1 ", 1.09f, 109.4f, 60.0f, 12, 10, 5},
    {" H3M", "SG1 ", 1.09f, 109.4f, -60.0f, 12, 10, 5},
    {" H3T", "SG1 ", 0.96f, 109.4f, 180.0f, 7, 6, 5},
};

// Sugar hydrogens on the read atoms O5'(1) C5'(2) C4'(3) O4'(4) C1'(5) C2'(6) C3'(7) O2'(8).
constexpr Row kReadDna[] = {
    {"1H5'", nullptr, 1.09f, 109.4f, 0.0f, 2, 3, 4},
    {"2H5'", nullptr, 1.09f, 109.4f, 0.0f, 2, 3, 4},
    {" H4'", nullptr, 1.09f, 109.4f, 0.0f, 3, 4, 5},
    {" H1'", nullptr, 1.09f, 113.9f, 0.0f, 5, 6, 7},
    {"1H2'", nullptr, 1.09f, 113.0f, 0.0f, 6, 7, 3},
    {"2H2'", nullptr, 1.09f, 113.0f, 0.0f, 6, 7, 3},
    {" H3'", nullptr, 1.09f, 109.4f, 0.0f, 7, 3, 4},
};

// 2HO' takes the row of the second H2' and hangs on the read O2' (8), so both forms fill rows
// 9-15.
constexpr Row kReadRna[] = {
    {"1H5'", nullptr, 1.09f, 109.4f, 0.0f, 2, 3, 4},
    {"2H5'", nullptr, 1.09f, 109.4f, 0.0f, 2, 3, 4},
    {" H4'", nullptr, 1.09f, 109.4f, 0.0f, 3, 4, 5},
    {" H1'", nullptr, 1.09f, 113.9f, 0.0f, 5, 6, 7},
    {"1H2'", nullptr, 1.09f, 113.0f, 0.0f, 6, 7, 3},
    {"2HO'", nullptr, 1.09f, 107.0f, 0.0f, 8, 6, 7},
    {" H3'", nullptr, 1.09f, 109.4f, 0.0f, 7, 3, 4},
};

char chemistry(ModellingState& s, int K) {
    return s.seq.BBCHEM(K)[0];
}

}  // namespace

void BBFRAM(ModellingState& s) {
    load(s.frame, 1, kFrame, Torsions::kSkip, Segments::kLoad);
}

void BBIDNA(ModellingState& s) {
    load(s.frame, 13, kExtrasDna, Torsions::kSkip, Segments::kLoad);
}

void BBIRNA(ModellingState& s) {
    load(s.frame, 13, kExtrasRna, Torsions::kLoad, Segments::kLoad);
    load(s.frame, 22, kRnaHydroxyl, Torsions::kLoad, Segments::kLoad);
}

void BBIMEO(ModellingState& s) {
    load(s.frame, 13, kExtrasRna, Torsions::kLoad, Segments::kLoad);
    load(s.frame, 22, kMethyl, Torsions::kLoad, Segments::kLoad);
}

void BB5END(ModellingState& s) {
    load_5end_rows(s, kFivePrimeFirst);
}

void five_prime_rows(geometry::Frame& f) {
    load(f, kFivePrimeFirst, kFivePrime, Torsions::kLoad, Segments::kLoad, kFivePrimeFirst, 0);
}

void load_5end_rows(ModellingState& s, int first) {
    load(s.frame, first, kFivePrime, Torsions::kLoad, Segments::kLoad, kFivePrimeFirst,
         first - kFivePrimeFirst);
}

// Gives the row after the residue's interior atoms: 22 for 'D', 23 for 'R', 26 for 'M'. An unknown
// letter leaves the preset 21 untouched and so also gives 22.
int five_prime_first_row(ModellingState& s, int K) {
    int last = 21;
    BBTYPE(s, K, last, 1);
    return last + 1;
}

// Replaces rows 7-12 that BBFRAM filled, so BBFRAM must run again before those rows describe the
// interior backbone.
void BB3DNA(ModellingState& s) {
    load(s.frame, 7, kThreePrimeDna, Torsions::kLoad, Segments::kLoad);
}

void BB3RNA(ModellingState& s) {
    load(s.frame, 7, kThreePrimeRna, Torsions::kLoad, Segments::kLoad);
}

void BB3MEO(ModellingState& s) {
    load(s.frame, 7, kThreePrimeMeo, Torsions::kLoad, Segments::kLoad);
}

// Rows 1-8 are left to the read atoms; segment ids and torsions keep their present values.
void BBPROD(ModellingState& s) {
    load(s.frame, 9, kReadDna, Torsions::kSkip, Segments::kSkip);
}

void BBPROR(ModellingState& s) {
    load(s.frame, 9, kReadRna, Torsions::kSkip, Segments::kSkip);
}

// N is written only for modes 1 to 3 and the letters D, R and M; otherwise the caller's value
// stays, so it must be initialised.
void BBTYPE(ModellingState& s, int K, int& N, int MODE) {
    // Mode 1 gives the last interior row, mode 2 the last 3'-end row, mode 3 the rows added over
    // DNA. For 'R' the 3'-end table has 7 rows starting at 7, hence 13.
    static constexpr int kCounts[3][3] = {{21, 22, 25}, {12, 13, 16}, {0, 1, 4}};
    const char letter = chemistry(s, K);
    if (MODE < 1 || MODE > 3) return;
    int column;
    switch (letter) {
        case 'D':
            column = 0;
            break;
        case 'R':
            column = 1;
            break;
        case 'M':
            column = 2;
            break;
        default:
            return;
    }
    N = kCounts[MODE - 1][column];
}

}  // namespace nucleotide
