// Base templates and base builders. The two core builders write the ring atoms of
// a purine or a pyrimidine into frame positions 4 onwards, one substituent builder
// per base type adds the exocyclic atoms and every hydrogen. The builders write
// frame rows and structure atom names only; the caller places the frame with
// COORD(4, NATOM) against the reference points in positions 1 to 3.
//
// Frame position p of a base is structure atom NA + p - 4 (NA the residue's first
// atom). Purine core: positions 4-12, substituents from 13; pyrimidine core:
// positions 4-9, substituents from 10.
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// Core builders. MODE is the pairing-table row of the base: row 1 puts the anchor
// atom (purine N1, pyrimidine N3) on +y, row 2 on -y (the row-1 base turned by
// 180 degrees about x). For any other row the anchor torsion written to the frame
// is 0.0 (the row-1 side); a third base then takes its side from TRPLET.
// NB (the residue's last atom) is received and not used.
void PURBAS(ModellingState& s, int MODE, int NA, int NB);
void PYRBAS(ModellingState& s, int MODE, int NA, int NB);

// Substituent builders: write their template rows and names and set NATOM to the
// last frame position filled.
void GUAFUN(ModellingState& s, int NA, int NB);  // G  guanine
void INOFUN(ModellingState& s, int NA, int NB);  // I  inosine
void DAGFUN(ModellingState& s, int NA, int NB);  // g  7-deazaguanine
void ADEFUN(ModellingState& s, int NA, int NB);  // A  adenine
void DAAFUN(ModellingState& s, int NA, int NB);  // a  7-deazaadenine
void AMPFUN(ModellingState& s, int NA, int NB);  // p  2-aminopurine
void CYTFUN(ModellingState& s, int NA, int NB);  // C  cytosine
void CYBFUN(ModellingState& s, int NA, int NB);  // B  5-bromocytosine
void CYHFUN(ModellingState& s, int NA, int NB);  // H  N3-protonated cytosine
void CYMFUN(ModellingState& s, int NA, int NB);  // M  5-methylcytosine
void URAFUN(ModellingState& s, int NA, int NB);  // U  uracil
void THYFUN(ModellingState& s, int NA, int NB);  // T  thymine
void ZEBFUN(ModellingState& s, int NA, int NB);  // Z  "ZEB "
void ZO1FUN(ModellingState& s, int NA, int NB);  // O  "ZOH ", first configuration
void ZO2FUN(ModellingState& s, int NA, int NB);  // o  "ZOH ", second configuration
void ZBSFUN(ModellingState& s, int NA, int NB);  // S  "ZBS "

// The dispatch of a base letter (case-sensitive): core, builder, residue name and
// the number of atoms the two place.
struct BaseKind {
    char letter;
    bool purine;                                 // PURBAS core, else PYRBAS
    bool deaza;                                  // core " N7 " renamed " C7 "
    void (*builder)(ModellingState&, int, int);  // substituent builder
    const char* residue;                         // residue name, 4 characters
    int atoms;                                   // atoms of the residue
};
// The entry of a letter, or nullptr for a letter that builds nothing.
const BaseKind* base_kind(char letter);

// Builds the base of a letter in a row: the core with MODE = row, the " C7 " name
// of the 7-deaza bases (STRNAM(NA + 6)), then the substituent builder. Returns the
// entry, or nullptr (nothing written) for a letter outside the dispatch.
const BaseKind* build_base(ModellingState& s, char letter, int row, int NA, int NB);

// The in-plane turn of a built base about z, in radians: +0.1511455 (8.66 degrees)
// for a purine in row 1 or a pyrimidine in row 2, -0.1511455 for a pyrimidine in
// row 1 or a purine in row 2 (x' = x cos - y sin, y' = x sin + y cos). A base of
// row 3 or 4 gets no turn (0.0): it is anchored on its partner by its own values.
inline constexpr float kInPlaneTurn = 0.1511455f;
float in_plane_turn(const BaseKind& kind, int row);

}  // namespace nucleotide
