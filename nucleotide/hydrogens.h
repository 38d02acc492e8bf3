// Hydrogen completion of bases read from a PDB file. The reader puts the read
// heavy atoms of a base at fixed frame positions (the ring atoms at the core
// positions of the base builders, the exocyclic atoms that carry hydrogens
// behind them); the completion routine of the base's residue name then writes
// the rows of the missing hydrogens behind those positions, for COORD to place.
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// Completion routines: write the frame rows (bond length, bond angle, torsion,
// the three references) of their hydrogens into positions L1..L2 and the
// hydrogens' names, in row order, into STRNAM(NA + 1).. STRNAM(NA + n). They
// write no coordinates and leave NATOM alone.
void ADEPRO(ModellingState& s, int NA);  // "ADE "  positions 14-17
void GUAPRO(ModellingState& s, int NA);  // "GUA "  15-18
void INOPRO(ModellingState& s, int NA);  // "INO "  14-16
void AMPPRO(ModellingState& s, int NA);  // "2AP "  14-17
void DAGPRO(ModellingState& s, int NA);  // "7DG "  15-19
void DAAPRO(ModellingState& s, int NA);  // "7DA "  14-18
void THYPRO(ModellingState& s, int NA);  // "THY "  13-17
void CYTPRO(ModellingState& s, int NA);  // "CYT "  12-15
void URAPRO(ModellingState& s, int NA);  // "URA "  12-14
void CYHPRO(ModellingState& s, int NA);  // "3HC "  12-16
void CYMPRO(ModellingState& s, int NA);  // "5MC "  13-18
void CBRPRO(ModellingState& s, int NA);  // "5BC "  12-14

// The completion of a residue name: its routine and the frame positions it fills.
struct Completion {
    const char* residue;  // four characters
    void (*routine)(ModellingState&, int);
    int L1, L2;
};
// The entry of a residue name, or nullptr for a name without completion ("NSB ",
// "ZEB ", "ZOH ", "ZBS " and any other).
const Completion* completion_of(const Text4& residue);

// Frame position of a read heavy atom that a completion refers to, 0 for an atom
// (or a residue) the completion does not use.
int read_base_position(const Text4& residue, const Text4& atom);

}  // namespace nucleotide
