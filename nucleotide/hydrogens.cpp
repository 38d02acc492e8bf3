/*
 * Holds, for twelve base names, the internal coordinates of the hydrogens to be added and the
 * frame positions of the heavy atoms they hang on. A caller looks up the residue name for its
 * routine and position range, and asks for the position of each heavy atom it has read. The
 * routine then passes its row table on to be written behind those atoms. Row tables, start
 * positions, ranges and layouts are kept by hand and must agree, since nothing here checks them
 * against each other.
 */
#include "nucleotide/hydrogens.h"

#include <cstring>

#include "nucleotide/base_rows.h"

namespace nucleotide {
namespace {

// One completion row per hydrogen.
using Row = BaseRow;

// In each row the first reference is the atom bonded to the hydrogen, the second closes the angle
// and the third the torsion. H2 sits on C2 (5), at 120 degrees to N3 (6) and trans to C4 (7), so
// it points out of the ring. The amino pair on N6 differs only in torsion, 0 and 180 degrees.
constexpr Row kAdenine[] = {
    {" H2 ", 1.09f, 120.0f, 180.0f, 5, 6, 7},
    {" H61", 1.01f, 120.0f, 0.0f, 13, 9, 8},
    {" H62", 1.01f, 120.0f, 180.0f, 13, 9, 8},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

constexpr Row kGuanine[] = {
    {" H1 ", 1.00f, 120.0f, 180.0f, 4, 5, 6},
    {" H21", 1.01f, 120.0f, 0.0f, 13, 5, 6},
    {" H22", 1.01f, 120.0f, 180.0f, 13, 5, 6},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

constexpr Row kInosine[] = {
    {" H2 ", 1.09f, 120.0f, 180.0f, 5, 6, 7},
    {" H1 ", 1.00f, 120.0f, 180.0f, 4, 5, 6},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

// H21 is trans to N3 here and H22 cis, the reverse of guanine, so the amino rows of the two tables
// are not interchangeable.
constexpr Row kAminopurine[] = {
    {" H21", 1.01f, 120.0f, 180.0f, 13, 5, 6},
    {" H22", 1.01f, 120.0f, 0.0f, 13, 5, 6},
    {" H6 ", 1.09f, 120.0f, 180.0f, 9, 8, 7},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

// The amino nitrogen is reference 14 here, not 13 as in guanine, and H7 on C7 (10) needs N9 at 12
// for its torsion.
constexpr Row kDeazaGuanine[] = {
    {" H21", 1.01f, 120.0f, 0.0f, 14, 5, 6},    {" H22", 1.01f, 120.0f, 180.0f, 14, 5, 6},
    {" H1 ", 1.00f, 120.0f, 180.0f, 4, 5, 6},   {" H7 ", 1.08f, 120.0f, 180.0f, 10, 11, 12},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

constexpr Row kDeazaAdenine[] = {
    {" H2 ", 1.09f, 120.0f, 180.0f, 5, 6, 7},   {" H61", 1.01f, 120.0f, 0.0f, 13, 9, 8},
    {" H62", 1.01f, 120.0f, 180.0f, 13, 9, 8},  {" H7 ", 1.08f, 120.0f, 180.0f, 10, 11, 12},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

// The methyl hydrogens share C7, C5 and C6 as references and stand 120 degrees apart, with H71
// eclipsing C6.
constexpr Row kThymine[] = {
    {" H3 ", 1.01f, 120.0f, 180.0f, 4, 5, 6},  {" H71", 1.09f, 109.0f, 0.0f, 12, 8, 7},
    {" H72", 1.09f, 109.0f, 120.0f, 12, 8, 7}, {" H73", 1.09f, 109.0f, -120.0f, 12, 8, 7},
    {" H6 ", 1.09f, 120.0f, 180.0f, 7, 6, 5},
};

constexpr Row kCytosine[] = {
    {" H5 ", 1.09f, 120.0f, 180.0f, 8, 9, 4},
    {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H41", 1.01f, 120.0f, 180.0f, 11, 9, 8},
    {" H42", 1.01f, 120.0f, 0.0f, 11, 9, 8},
};

constexpr Row kUracil[] = {
    {" H5 ", 1.08f, 120.0f, 180.0f, 8, 9, 4},
    {" H6 ", 1.09f, 120.0f, 180.0f, 7, 6, 5},
    {" H3 ", 1.08f, 120.0f, 180.0f, 4, 5, 6},
};

// H3 is placed from N3 through C4 and C5 (4, 9, 8), while thymine goes round the other side
// through C2 and N1.
constexpr Row kProtonatedCytosine[] = {
    {" H5 ", 1.09f, 120.0f, 180.0f, 8, 9, 4},  {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H41", 1.01f, 120.0f, 180.0f, 11, 9, 8}, {" H42", 1.01f, 120.0f, 0.0f, 11, 9, 8},
    {" H3 ", 1.01f, 120.0f, 180.0f, 4, 9, 8},
};

// Without an H5 row nothing refers to N3 (4), which is why the layout of this base omits it.
constexpr Row kMethylCytosine[] = {
    {" H71", 1.09f, 109.0f, 0.0f, 12, 8, 7},    {" H72", 1.09f, 109.0f, 120.0f, 12, 8, 7},
    {" H73", 1.09f, 109.0f, -120.0f, 12, 8, 7}, {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H41", 1.01f, 120.0f, 180.0f, 11, 9, 8},  {" H42", 1.01f, 120.0f, 0.0f, 11, 9, 8},
};

constexpr Row kBromoCytosine[] = {
    {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H41", 1.01f, 120.0f, 180.0f, 11, 9, 8},
    {" H42", 1.01f, 120.0f, 0.0f, 11, 9, 8},
};

// Writes the rows into frame positions L0.. and their names behind atom NA.
template <std::size_t N>
void write_rows(ModellingState& s, const Row (&rows)[N], int L0, int NA) {
    // NA is the last atom name in use, so names start one behind it: adenine with NA = 20 fills
    // names 21 to 24 and frame positions 14 to 17.
    write_base_rows(s, rows, L0, NA + 1);
}

}  // namespace

void ADEPRO(ModellingState& s, int NA) {
    write_rows(s, kAdenine, 14, NA);
}
// Starts at 15 although its highest reference is N2 at 13; position 14 is not written here.
void GUAPRO(ModellingState& s, int NA) {
    write_rows(s, kGuanine, 15, NA);
}
void INOPRO(ModellingState& s, int NA) {
    write_rows(s, kInosine, 14, NA);
}
void AMPPRO(ModellingState& s, int NA) {
    write_rows(s, kAminopurine, 14, NA);
}
void DAGPRO(ModellingState& s, int NA) {
    write_rows(s, kDeazaGuanine, 15, NA);
}
void DAAPRO(ModellingState& s, int NA) {
    write_rows(s, kDeazaAdenine, 14, NA);
}
void THYPRO(ModellingState& s, int NA) {
    write_rows(s, kThymine, 13, NA);
}
void CYTPRO(ModellingState& s, int NA) {
    write_rows(s, kCytosine, 12, NA);
}
void URAPRO(ModellingState& s, int NA) {
    write_rows(s, kUracil, 12, NA);
}
void CYHPRO(ModellingState& s, int NA) {
    write_rows(s, kProtonatedCytosine, 12, NA);
}
// Starts one position later than cytosine because the methyl carbon C7 occupies 12.
void CYMPRO(ModellingState& s, int NA) {
    write_rows(s, kMethylCytosine, 13, NA);
}
void CBRPRO(ModellingState& s, int NA) {
    write_rows(s, kBromoCytosine, 12, NA);
}

namespace {

// L1 repeats the start position given in the routine, and L2 is L1 plus the row count less one,
// such as 14 + 4 - 1 = 17 for adenine. Adding a row means raising L2 as well.
constexpr Completion kCompletions[] = {
    {"ADE ", ADEPRO, 14, 17}, {"GUA ", GUAPRO, 15, 18}, {"THY ", THYPRO, 13, 17},
    {"CYT ", CYTPRO, 12, 15}, {"URA ", URAPRO, 12, 14}, {"INO ", INOPRO, 14, 16},
    {"2AP ", AMPPRO, 14, 17}, {"5MC ", CYMPRO, 13, 18}, {"3HC ", CYHPRO, 12, 16},
    {"5BC ", CBRPRO, 12, 14}, {"7DA ", DAAPRO, 14, 18}, {"7DG ", DAGPRO, 15, 19},
};

// The read heavy atoms a residue's completion refers to, with their positions.
struct AtomAt {
    const char* atom;
    int position;
};
struct ResidueLayout {
    const char* residue;
    AtomAt atoms[9];  // unused entries are null
};

// Each list names exactly the atoms its row table refers to, so a new reference in a row needs its
// atom here too. Positions belong to the residue: N2 is 13 in "GUA " but 14 in "7DG ".
constexpr ResidueLayout kLayouts[] = {
    {"ADE ",
     {{" C2 ", 5},
      {" N3 ", 6},
      {" C4 ", 7},
      {" C5 ", 8},
      {" C6 ", 9},
      {" N7 ", 10},
      {" C8 ", 11},
      {" N6 ", 13}}},
    {"GUA ",
     {{" N1 ", 4},
      {" C2 ", 5},
      {" N3 ", 6},
      {" C5 ", 8},
      {" N7 ", 10},
      {" C8 ", 11},
      {" N2 ", 13}}},
    {"INO ",
     {{" N1 ", 4}, {" C2 ", 5}, {" N3 ", 6}, {" C4 ", 7}, {" C5 ", 8}, {" N7 ", 10}, {" C8 ", 11}}},
    {"2AP ",
     {{" C2 ", 5},
      {" N3 ", 6},
      {" C4 ", 7},
      {" C5 ", 8},
      {" C6 ", 9},
      {" N7 ", 10},
      {" C8 ", 11},
      {" N2 ", 13}}},
    {"7DA ",
     {{" C2 ", 5},
      {" N3 ", 6},
      {" C4 ", 7},
      {" C5 ", 8},
      {" C6 ", 9},
      {" C7 ", 10},
      {" C8 ", 11},
      {" N9 ", 12},
      {" N6 ", 13}}},
    {"7DG ",
     {{" N1 ", 4},
      {" C2 ", 5},
      {" N3 ", 6},
      {" C5 ", 8},
      {" C7 ", 10},
      {" C8 ", 11},
      {" N9 ", 12},
      {" N2 ", 14}}},
    {"THY ", {{" N3 ", 4}, {" C2 ", 5}, {" N1 ", 6}, {" C6 ", 7}, {" C5 ", 8}, {" C7 ", 12}}},
    {"CYT ",
     {{" N3 ", 4}, {" C2 ", 5}, {" N1 ", 6}, {" C6 ", 7}, {" C5 ", 8}, {" C4 ", 9}, {" N4 ", 11}}},
    {"3HC ",
     {{" N3 ", 4}, {" C2 ", 5}, {" N1 ", 6}, {" C6 ", 7}, {" C5 ", 8}, {" C4 ", 9}, {" N4 ", 11}}},
    {"URA ", {{" N3 ", 4}, {" C2 ", 5}, {" N1 ", 6}, {" C6 ", 7}, {" C5 ", 8}, {" C4 ", 9}}},
    {"5MC ",
     {{" C2 ", 5}, {" N1 ", 6}, {" C6 ", 7}, {" C5 ", 8}, {" C4 ", 9}, {" N4 ", 11}, {" C7 ", 12}}},
    {"5BC ", {{" C2 ", 5}, {" N1 ", 6}, {" C6 ", 7}, {" C5 ", 8}, {" C4 ", 9}, {" N4 ", 11}}},
};

}  // namespace

// The pointer leads into a static table, so it stays valid and is not to be freed.
const Completion* completion_of(const Text4& residue) {
    for (const Completion& c : kCompletions) {
        if (residue == c.residue) return &c;
    }
    return nullptr;
}

int read_base_position(const Text4& residue, const Text4& atom) {
    for (const ResidueLayout& l : kLayouts) {
        if (!(residue == l.residue)) continue;
        for (const AtomAt& a : l.atoms) {
            // Shorter lists leave null names at the end, which must be skipped before comparing.
            if (a.atom != nullptr && atom == a.atom) return a.position;
        }
        // The residue was found but has no use for this atom, as with C4 of "GUA "; 0 cannot be
        // mistaken for a position, as the lists start at 4.
        return 0;
    }
    return 0;
}

}  // namespace nucleotide
