/*
 * Turns a base letter into the frame rows and atom names of one nucleotide base, all taken from
 * constant tables. A letter is looked up in the dispatch table, a purine or pyrimidine core fills
 * the frame from position 4, and the substituent rows follow straight after it. Rows name other
 * frame positions by number, so the order of rows inside a table is part of its meaning. Nothing
 * here computes coordinates: the result is internal geometry in the shared modelling state, with
 * NATOM marking the last position to place.
 */
#include "nucleotide/bases.h"

#include <iterator>

#include "nucleotide/base_rows.h"

namespace nucleotide {
namespace {

using Row = BaseRow;

// Marks the anchor torsion that the core builder sets from the row.
constexpr float kUnset = 9999.99f;

// Row k lands on frame position 4 + k, so N1 is 4, C5 is 8 and N9 is 12. Each row refers only to
// lower positions, which lets the atoms be placed in table order. The bonds C6-N1 and N9-C4 have
// no row: they close through the other values, so changing one length or angle also shifts these
// two.
constexpr Row kPurineCore[] = {
    {" N1 ", 0.547f, 90.0f, kUnset, 1, 2, 3}, {" C2 ", 1.38f, 119.2f, 0.0f, 4, 1, 2},
    {" N3 ", 1.33f, 123.3f, 180.0f, 5, 4, 1}, {" C4 ", 1.36f, 112.2f, 0.0f, 6, 5, 4},
    {" C5 ", 1.38f, 128.5f, 0.0f, 7, 6, 5},   {" C6 ", 1.42f, 119.3f, 0.0f, 8, 7, 6},
    {" N7 ", 1.39f, 130.1f, 180.0f, 8, 9, 4}, {" C8 ", 1.31f, 103.8f, 180.0f, 10, 8, 9},
    {" N9 ", 1.38f, 114.0f, 0.0f, 11, 10, 8},
};

// Positions 4 to 9 are N3, C2, N1, C6, C5, C4. The chain runs around the ring from N3, and the
// closing bond C4-N3 follows from the other values.
constexpr Row kPyrimidineCore[] = {
    {" N3 ", 2.313f, 90.0f, kUnset, 1, 2, 3}, {" C2 ", 1.36f, 118.0f, 0.0f, 4, 1, 2},
    {" N1 ", 1.39f, 118.7f, 180.0f, 5, 4, 1}, {" C6 ", 1.36f, 121.1f, 0.0f, 6, 5, 4},
    {" C5 ", 1.36f, 121.1f, 0.0f, 7, 6, 5},   {" C4 ", 1.43f, 116.8f, 0.0f, 8, 7, 6},
};

// The first row is position 13, so N2 is 14, and H21 and H22 name 14 as their bonded atom. Moving
// N2 within the table means renumbering those two rows.
constexpr Row kGuanine[] = {
    {" H1 ", 1.00f, 120.0f, 180.0f, 4, 5, 6}, {" N2 ", 1.34f, 116.5f, 180.0f, 5, 6, 7},
    {" H21", 1.01f, 120.0f, 0.0f, 14, 5, 6},  {" H22", 1.01f, 120.0f, 180.0f, 14, 5, 6},
    {" O6 ", 1.23f, 129.0f, 180.0f, 9, 8, 7}, {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

constexpr Row kInosine[] = {
    {" H1 ", 1.00f, 120.0f, 180.0f, 4, 5, 6},
    {" H2 ", 1.09f, 120.0f, 180.0f, 5, 6, 7},
    {" O6 ", 1.23f, 129.0f, 180.0f, 9, 8, 7},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

// The guanine rows with H7 inserted before H8. H7 is bonded to position 10, the ring place that
// build_base renames to C7 for this base.
constexpr Row kDeazaGuanine[] = {
    {" H1 ", 1.00f, 120.0f, 180.0f, 4, 5, 6},   {" N2 ", 1.34f, 116.5f, 180.0f, 5, 6, 7},
    {" H21", 1.01f, 120.0f, 0.0f, 14, 5, 6},    {" H22", 1.01f, 120.0f, 180.0f, 14, 5, 6},
    {" O6 ", 1.23f, 129.0f, 180.0f, 9, 8, 7},   {" H7 ", 1.08f, 120.0f, 180.0f, 10, 11, 12},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

constexpr Row kAdenine[] = {
    {" H2 ", 1.09f, 120.0f, 180.0f, 5, 6, 7},   {" N6 ", 1.33f, 118.0f, 180.0f, 9, 8, 7},
    {" H61", 1.01f, 120.0f, 0.0f, 14, 9, 8},    {" H62", 1.01f, 120.0f, 180.0f, 14, 9, 8},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

constexpr Row kDeazaAdenine[] = {
    {" H2 ", 1.09f, 120.0f, 180.0f, 5, 6, 7},    {" N6 ", 1.33f, 118.0f, 180.0f, 9, 8, 7},
    {" H61", 1.01f, 120.0f, 0.0f, 14, 9, 8},     {" H62", 1.01f, 120.0f, 180.0f, 14, 9, 8},
    {" H7 ", 1.08f, 120.0f, 180.0f, 10, 11, 12}, {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

// N2 comes first here and takes position 13, so its hydrogens refer to 13, not to 14 as in the
// guanine table.
constexpr Row kAminopurine[] = {
    {" N2 ", 1.33f, 118.0f, 180.0f, 5, 6, 7},   {" H21", 1.01f, 120.0f, 180.0f, 13, 5, 6},
    {" H22", 1.01f, 120.0f, 0.0f, 13, 5, 6},    {" H6 ", 1.09f, 120.0f, 180.0f, 9, 8, 7},
    {" H8 ", 1.08f, 120.0f, 180.0f, 11, 10, 8},
};

constexpr Row kCytosine[] = {
    {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7},  {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H5 ", 1.09f, 120.0f, 180.0f, 8, 9, 4},  {" N4 ", 1.33f, 120.0f, 180.0f, 9, 8, 7},
    {" H41", 1.01f, 120.0f, 180.0f, 13, 9, 8}, {" H42", 1.01f, 120.0f, 0.0f, 13, 9, 8},
};

// The name Br5 starts in the first column because its element symbol has two letters; the
// one-letter elements leave that column blank.
constexpr Row kBromoCytosine[] = {
    {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7},  {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {"Br5 ", 1.90f, 120.0f, 180.0f, 8, 9, 4},  {" N4 ", 1.33f, 120.0f, 180.0f, 9, 8, 7},
    {" H41", 1.01f, 120.0f, 180.0f, 13, 9, 8}, {" H42", 1.01f, 120.0f, 0.0f, 13, 9, 8},
};

// H3 is bonded to ring position 4 (N3) and stands last, so the rows before it keep the positions
// they have in the cytosine table.
constexpr Row kProtonatedCytosine[] = {
    {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7},  {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H5 ", 1.09f, 120.0f, 180.0f, 8, 9, 4},  {" N4 ", 1.33f, 120.0f, 180.0f, 9, 8, 7},
    {" H41", 1.01f, 120.0f, 180.0f, 13, 9, 8}, {" H42", 1.01f, 120.0f, 0.0f, 13, 9, 8},
    {" H3 ", 1.08f, 120.0f, 180.0f, 4, 5, 6},
};

// The methyl group fills positions 12 to 15, which pushes N4 to 16; H41 and H42 therefore refer to
// 16. The methyl hydrogens share one bond length and angle and are spread by torsions 0, 120 and
// -120.
constexpr Row kMethylCytosine[] = {
    {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7},  {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" C7 ", 1.54f, 120.0f, 180.0f, 8, 7, 6},  {" H71", 1.09f, 109.0f, 0.0f, 12, 8, 7},
    {" H72", 1.09f, 109.0f, 120.0f, 12, 8, 7}, {" H73", 1.09f, 109.0f, -120.0f, 12, 8, 7},
    {" N4 ", 1.33f, 120.0f, 180.0f, 9, 8, 7},  {" H41", 1.01f, 120.0f, 180.0f, 16, 9, 8},
    {" H42", 1.01f, 120.0f, 0.0f, 16, 9, 8},
};

constexpr Row kUracil[] = {
    {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7}, {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H5 ", 1.09f, 120.0f, 180.0f, 8, 9, 4}, {" O4 ", 1.24f, 120.0f, 180.0f, 9, 8, 7},
    {" H3 ", 1.08f, 120.0f, 180.0f, 4, 5, 6},
};

constexpr Row kThymine[] = {
    {" H3 ", 1.01f, 120.0f, 180.0f, 4, 5, 6},   {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7},
    {" H6 ", 1.09f, 120.0f, 180.0f, 7, 6, 5},   {" C7 ", 1.54f, 120.0f, 180.0f, 8, 7, 6},
    {" H71", 1.09f, 109.0f, 0.0f, 13, 8, 7},    {" H72", 1.09f, 109.0f, 120.0f, 13, 8, 7},
    {" H73", 1.09f, 109.0f, -120.0f, 13, 8, 7}, {" O4 ", 1.24f, 120.0f, 180.0f, 9, 8, 7},
};

constexpr Row kZeb[] = {
    {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7},
    {" H6 ", 1.09f, 120.0f, 180.0f, 7, 6, 5},
    {" H5 ", 1.09f, 120.0f, 180.0f, 8, 9, 4},
    {" H4 ", 1.09f, 120.0f, 180.0f, 9, 8, 7},
};

// Position 9 carries both O4 and H4, at 109.4 degrees and torsions +120 and -120, so they lie on
// opposite sides of the ring plane.
constexpr Row kZoh1[] = {
    {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7}, {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H5 ", 1.09f, 120.0f, 180.0f, 8, 9, 4}, {" O4 ", 1.24f, 109.4f, 120.0f, 9, 8, 7},
    {" HO4", 1.09f, 120.0f, 60.0f, 13, 9, 8}, {" H4 ", 1.08f, 109.4f, -120.0f, 9, 8, 7},
    {" H3 ", 1.08f, 120.0f, 180.0f, 4, 5, 6},
};

// The mirror image of the previous table: only the torsions of O4, HO4 and H4 change sign.
constexpr Row kZoh2[] = {
    {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7},  {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H5 ", 1.09f, 120.0f, 180.0f, 8, 9, 4},  {" O4 ", 1.24f, 109.4f, -120.0f, 9, 8, 7},
    {" HO4", 1.09f, 120.0f, -60.0f, 13, 9, 8}, {" H4 ", 1.08f, 109.4f, 120.0f, 9, 8, 7},
    {" H3 ", 1.08f, 120.0f, 180.0f, 4, 5, 6},
};

constexpr Row kZbs[] = {
    {" O2 ", 1.24f, 120.0f, 180.0f, 5, 6, 7},  {" H6 ", 1.08f, 120.0f, 180.0f, 7, 6, 5},
    {" H5 ", 1.09f, 120.0f, 180.0f, 8, 9, 4},  {" S4 ", 1.33f, 120.0f, 180.0f, 9, 8, 7},
    {" H4 ", 1.01f, 120.0f, 180.0f, 13, 9, 8},
};

// First position after the nine purine core rows: 4 + 9 = 13. The substituent tables hard-code
// positions from here on, so a longer core would need both changed.
constexpr int kPurineSubstituentStart = 13;
constexpr int kPyrimidineSubstituentStart = 10;

// Writes rows into frame positions first.. and their names into the structure
// atoms of the residue (frame position p is atom NA + p - 4).
template <std::size_t N>
void write_rows(ModellingState& s, const Row (&rows)[N], int first, int NA) {
    // With NA = 21, position 13 is atom 21 + 13 - 4 = 30, the tenth atom of the residue, right
    // after the nine core atoms 21 to 29.
    write_base_rows(s, rows, first, NA + first - 4);
}

// The core: rows 1 and 2 store their anchor torsion in the template (0.0 puts the
// anchor on +y, 180.0 on -y); any other row is placed with 0.0 and leaves the
// stored value as it was.
template <std::size_t N>
void build_core(ModellingState& s, const Row (&rows)[N], float& stored, int MODE, int NA) {
    if (MODE == 1) stored = 0.0f;
    if (MODE == 2) stored = 180.0f;
    write_rows(s, rows, 4, NA);
    // Must come after write_rows, which has just copied the kUnset marker of the first row into
    // this torsion.
    s.frame.FRMTOR(4) = (MODE == 1 || MODE == 2) ? stored : 0.0f;
}

// NATOM is a frame position, not an atom count: guanine gives 13 + 6 - 1 = 18 for 15 atoms,
// because positions 1 to 3 hold the reference points.
template <std::size_t N>
void build_substituents(ModellingState& s, const Row (&rows)[N], int first, int NA) {
    write_rows(s, rows, first, NA);
    s.atoms.NATOM = first + static_cast<int>(N) - 1;
}

}  // namespace

void PURBAS(ModellingState& s, int MODE, int NA, int) {
    build_core(s, kPurineCore, s.builder.PURTOR, MODE, NA);
}

void PYRBAS(ModellingState& s, int MODE, int NA, int) {
    build_core(s, kPyrimidineCore, s.builder.PYRTOR, MODE, NA);
}

void GUAFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kGuanine, kPurineSubstituentStart, NA);
}
void INOFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kInosine, kPurineSubstituentStart, NA);
}
void DAGFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kDeazaGuanine, kPurineSubstituentStart, NA);
}
void ADEFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kAdenine, kPurineSubstituentStart, NA);
}
void DAAFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kDeazaAdenine, kPurineSubstituentStart, NA);
}
void AMPFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kAminopurine, kPurineSubstituentStart, NA);
}
void CYTFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kCytosine, kPyrimidineSubstituentStart, NA);
}
void CYBFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kBromoCytosine, kPyrimidineSubstituentStart, NA);
}
void CYHFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kProtonatedCytosine, kPyrimidineSubstituentStart, NA);
}
void CYMFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kMethylCytosine, kPyrimidineSubstituentStart, NA);
}
void URAFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kUracil, kPyrimidineSubstituentStart, NA);
}
void THYFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kThymine, kPyrimidineSubstituentStart, NA);
}
void ZEBFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kZeb, kPyrimidineSubstituentStart, NA);
}
void ZO1FUN(ModellingState& s, int NA, int) {
    build_substituents(s, kZoh1, kPyrimidineSubstituentStart, NA);
}
void ZO2FUN(ModellingState& s, int NA, int) {
    build_substituents(s, kZoh2, kPyrimidineSubstituentStart, NA);
}
void ZBSFUN(ModellingState& s, int NA, int) {
    build_substituents(s, kZbs, kPyrimidineSubstituentStart, NA);
}

namespace {

// The atom count is core rows plus substituent rows, for example 9 + 5 = 14 for A and 6 + 8 = 14
// for T; nothing checks it, so keep it in step with the tables. O and o share one residue name, so
// a name does not lead back to a single letter.
constexpr BaseKind kKinds[] = {
    {'A', true, false, ADEFUN, "ADE ", 14},  {'G', true, false, GUAFUN, "GUA ", 15},
    {'I', true, false, INOFUN, "INO ", 13},  {'p', true, false, AMPFUN, "2AP ", 14},
    {'g', true, true, DAGFUN, "7DG ", 16},   {'a', true, true, DAAFUN, "7DA ", 15},
    {'T', false, false, THYFUN, "THY ", 14}, {'C', false, false, CYTFUN, "CYT ", 12},
    {'B', false, false, CYBFUN, "5BC ", 12}, {'U', false, false, URAFUN, "URA ", 11},
    {'H', false, false, CYHFUN, "3HC ", 13}, {'M', false, false, CYMFUN, "5MC ", 15},
    {'Z', false, false, ZEBFUN, "ZEB ", 10}, {'O', false, false, ZO1FUN, "ZOH ", 13},
    {'o', false, false, ZO2FUN, "ZOH ", 13}, {'S', false, false, ZBSFUN, "ZBS ", 11},
};

}  // namespace

// Exact match by linear scan. The pointer leads into the constant table, so it stays valid and is
// not the caller's to free.
const BaseKind* base_kind(char letter) {
    for (const BaseKind& k : kKinds) {
        if (k.letter == letter) return &k;
    }
    return nullptr;
}

const BaseKind* build_base(ModellingState& s, char letter, int row, int NA, int NB) {
    const BaseKind* kind = base_kind(letter);
    if (kind == nullptr) return nullptr;
    if (kind->purine) {
        PURBAS(s, row, NA, NB);
    } else {
        PYRBAS(s, row, NA, NB);
    }
    // The 7-deaza ring carbon takes the place (and the geometry) of the core's N7.
    if (kind->deaza) s.atoms.STRNAM(NA + 6) = Text4(" C7 ");
    kind->builder(s, NA, NB);
    return kind;
}

// Row 2 is row 1 turned by 180 degrees about x, which reverses the sense of a rotation about z,
// hence the opposite signs.
float in_plane_turn(const BaseKind& kind, int row) {
    if (row == 1) return kind.purine ? kInPlaneTurn : -kInPlaneTurn;
    if (row == 2) return kind.purine ? -kInPlaneTurn : kInPlaneTurn;
    return 0.0f;
}

}  // namespace nucleotide
