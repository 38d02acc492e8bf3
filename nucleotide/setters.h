// Frame setters and frame coordinate helpers: the standard torsion sets, the C1'
// bond angle, the O3' geometry of a backbone library entry, the torsions of the
// extra atoms derived from the build torsions T5..T12, and the routines that move
// coordinates between the structure, the frame and the save buffer.
// Tn is the frame torsion FRMTOR(n).
#pragma once

#include "nucleotide/state.h"

namespace nucleotide {

// T5..T12 := the standard B-DNA torsions.
void GTBDNA(ModellingState& s);
// T5..T12 := the standard A-DNA torsions.
void GTADNA(ModellingState& s);
// The two on a frame of its own (a search's worker frame).
void b_dna_torsions(geometry::Frame& f);
void a_dna_torsions(geometry::Frame& f);
// FRMBA(4) by the purine/pyrimidine class of SEQLET(K) and the base kind BASKND(K);
// a letter of neither class leaves it as it was.
void GTANG4(ModellingState& s, int K);
// O3' bond, angle and torsion of backbone library entry E (tenths), torsion offset DT.
void GTLIB7(ModellingState& s, int E, float DT);
// The template O3' bond and angle back into row 7.
void BLANG7(ModellingState& s);
// BLANG7 on a frame of its own (a search's worker frame).
void template_row7(geometry::Frame& f);
// T13..T21 from the build torsions.
void ADDHYD(ModellingState& s);
// ADDHYD on a frame of its own.
void hydrogen_torsions(geometry::Frame& f);
// T7..T11 of the 3'-terminal rows from the measured torsion C4'-C3'-C2'-C1'.
void BB3TOR(ModellingState& s, float P);
// T22 (O1') := T5 + 120, T23 (C4') := T7 - 120.
void T22T23(ModellingState& s);
// T24 (C5') := P + 120, T26 (H4') := P - 120, P the measured C3'-C4'-O1'-C1'.
void T24T26(ModellingState& s, float P);
// The same two setters for the 5'-terminal rows loaded at first..first+7
// (see load_5end_rows): rows first and first+1, rows first+2 and first+4.
void set_5end_ring_torsions(ModellingState& s, int first);
void set_5end_c5_torsions(ModellingState& s, float P, int first);
// Frame coordinates 1..3 := residue K's base anchors (purine N7 or C7, C8, N9;
// pyrimidine C5, C6, N1). A residue lacking an anchor ends the run with the
// bounds error rather than anchoring on another residue's base.
void GTBSAT(ModellingState& s, int K);
// GTBSAT on a frame of its own.
void base_anchors(const ModellingState& s, int K, geometry::Frame& f);
// Whether residue K's atoms hold all three anchors GTBSAT takes; a residue of
// a letter that is neither purine nor pyrimidine has none to hold.
bool has_base_anchors(const ModellingState& s, int K);
// Whether GTBSAT finds all three anchors of residue K: its letter is a purine
// or a pyrimidine and its atoms hold them.
bool base_is_anchored(const ModellingState& s, int K);
// Frame coordinates 4 := structure atom J.
void MKC1A4(ModellingState& s, int J);
// MKC1A4 on a frame of its own.
void structure_atom_at_4(const ModellingState& s, int J, geometry::Frame& f);
// GLYVEC := frame coordinates 3 (the glycosidic nitrogen).
void GTGLYN(ModellingState& s);
// Strided coordinate copies for i = I1, I1+S, ... ((I2 - I1 + S) div S values):
// M = 1 frame i -> frame i+F, M = 2 frame i -> SAVXYZ row i+F, M = 3 SAVXYZ row i ->
// frame i+F. A step of 0 or another mode copies nothing.
void COOMOV(ModellingState& s, int I1, int I2, int S, int F, int M);
// M = 1 saves, M = 2 restores the bond lengths, bond angles and references of frame
// rows 7..12; other modes do nothing.
void HLDBAZ(ModellingState& s, int M);

}  // namespace nucleotide
