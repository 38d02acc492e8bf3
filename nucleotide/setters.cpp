/*
 * Fills the working frame with torsions, bond lengths and angles, and moves coordinates between
 * the frame, the structure and the builder's buffers. Several routines taking the whole state only
 * forward to a twin that takes a frame, so both share one set of values. Derived torsions use what
 * FRMTOR holds at the call, so they must be computed again after the build torsions change.
 */
#include "nucleotide/setters.h"

#include <string_view>

namespace nucleotide {

namespace {

void set_build_torsions(geometry::Frame& f, const float (&t)[8]) {
    for (int k = 0; k < 8; ++k) f.FRMTOR(5 + k) = t[k];
}

// The base letter classes of the sequence.
bool is_purine(char c) {
    return c != '\0' && std::string_view("gapIAG").find(c) != std::string_view::npos;
}
bool is_pyrimidine(char c) {
    return c != '\0' && std::string_view("SoOZUBHMCT").find(c) != std::string_view::npos;
}

}  // namespace

void GTBDNA(ModellingState& s) {
    b_dna_torsions(s.frame);
}

void b_dna_torsions(geometry::Frame& f) {
    set_build_torsions(f, {322.5f, 144.5f, 84.4f, 41.6f, 264.9f, 313.2f, 214.0f, 279.1f});
}

void GTADNA(ModellingState& s) {
    a_dna_torsions(s.frame);
}

void a_dna_torsions(geometry::Frame& f) {
    set_build_torsions(f, {266.5f, 94.0f, 158.0f, 65.2f, 310.9f, 276.1f, 207.9f, 288.7f});
}

void GTANG4(ModellingState& s, int K) {
    const int kind = s.seq.BASKND(K);
    const char letter = s.seq.SEQLET(K)[0];
    const bool purine = is_purine(letter);
    if (!purine && !is_pyrimidine(letter)) return;
    // Kinds other than 1 and 4 share the last pair: 'A' of kind 4 gets 128.8, 'A' of kind 2 gets
    // 127.5.
    float angle;
    if (kind == 1)
        angle = purine ? 128.3f : 121.0f;
    else if (kind == 4)
        angle = purine ? 128.8f : 120.7f;
    else
        angle = purine ? 127.5f : 119.41f;
    s.frame.FRMBA(4) = angle;
}

void GTLIB7(ModellingState& s, int E, float DT) {
    // The library holds tenths of an angstrom and of a degree.
    s.frame.FRMBL(7) = static_cast<float>(s.lib.LIBBL7(E)) / 10.0f;
    s.frame.FRMBA(7) = static_cast<float>(s.lib.LIBBA7(E)) / 10.0f;
    // DT is in degrees, not tenths: an entry of 1795 with DT 5 gives 179.5 + 5 = 184.5.
    s.frame.FRMTOR(7) = static_cast<float>(s.lib.LIBTO7(E)) / 10.0f + DT;
}

void BLANG7(ModellingState& s) {
    template_row7(s.frame);
}

// Replaces only the bond and angle set by GTLIB7; T7 keeps the library torsion and its offset.
void template_row7(geometry::Frame& f) {
    f.FRMBL(7) = 1.42f;
    f.FRMBA(7) = 109.2f;
}

void ADDHYD(ModellingState& s) {
    hydrogen_torsions(s.frame);
}

void hydrogen_torsions(geometry::Frame& f) {
    // Reads only T5..T12 and writes rows from 13 up, so the order of the lines is free. Sums are
    // not wrapped to one turn: with the B-DNA set T(18) is 264.9 + 120 = 384.9.
    Table<float>& T = f.FRMTOR;
    T(13) = T(5) - 120.0f;
    T(14) = T(6) - 120.0f;
    T(15) = T(6) + 120.0f;
    T(16) = T(7) + 120.0f;
    // Looking down O3'-P the phosphate's O5', OA, OB run clockwise: OA stands
    // where a PDB file's OP1 stands (which the reader takes as OA), OB at OP2.
    T(17) = T(9) - 120.0f;
    T(18) = T(9) + 120.0f;
    T(19) = T(11) + 120.0f;
    T(20) = T(11) - 120.0f;
    T(21) = T(12) - 120.0f;
}

void BB3TOR(ModellingState& s, float P) {
    Table<float>& T = s.frame.FRMTOR;
    // T7..T11 are overwritten here, so whatever needs the former T7, T9 or T11 must be computed
    // before; T5 and T6 are only read.
    T(7) = P + 120.0f;
    T(8) = T(5) - 120.0f;
    T(9) = T(6) - 120.0f;
    T(10) = T(6) + 120.0f;
    T(11) = P - 120.0f;
}

void T22T23(ModellingState& s) {
    set_5end_ring_torsions(s, 22);
}

void T24T26(ModellingState& s, float P) {
    set_5end_c5_torsions(s, P, 22);
}

void set_5end_ring_torsions(ModellingState& s, int first) {
    Table<float>& T = s.frame.FRMTOR;
    T(first) = T(5) + 120.0f;
    T(first + 1) = T(7) - 120.0f;
}

void set_5end_c5_torsions(ModellingState& s, float P, int first) {
    Table<float>& T = s.frame.FRMTOR;
    T(first + 2) = P + 120.0f;
    // Row first + 3 is skipped: with first = 22, rows 24 and 26 are written and 25 keeps its
    // torsion.
    T(first + 4) = P - 120.0f;
}

namespace {

// The structure atoms residue K's base is anchored on: N7 (or C7), C8 and N9 of
// a purine, C5, C6 and N1 of a pyrimidine; 0 where the residue has none.
void find_base_anchors(const ModellingState& s, int K, int (&anchor)[3]) {
    const StructureAtoms& a = s.atoms;
    const char letter = s.seq.SEQLET(K)[0];
    const bool purine = is_purine(letter);
    const bool pyrimidine = is_pyrimidine(letter);
    const int first = a.RESFST(K), last = a.RESLST(K);
    // The scan runs to the end, so of a repeated name the last atom wins. Entries are written only
    // on a match, which is why callers pass zeros.
    for (int i = first; i <= last; ++i) {
        const Text4& name = a.STRNAM(i);
        if (purine) {
            if (name == " N7 " || name == " C7 ")
                anchor[0] = i;
            else if (name == " C8 ")
                anchor[1] = i;
            else if (name == " N9 ")
                anchor[2] = i;
        } else if (pyrimidine) {
            if (name == " C5 ")
                anchor[0] = i;
            else if (name == " C6 ")
                anchor[1] = i;
            else if (name == " N1 ")
                anchor[2] = i;
        }
    }
}

}  // namespace

void GTBSAT(ModellingState& s, int K) {
    base_anchors(s, K, s.frame);
}

void base_anchors(const ModellingState& s, int K, geometry::Frame& f) {
    const StructureAtoms& a = s.atoms;
    // An anchor not found stays 0, which the coordinate read below refuses.
    int anchor[3] = {0, 0, 0};
    find_base_anchors(s, K, anchor);
    for (int p = 1; p <= 3; ++p) {
        const int i = anchor[p - 1];
        f.set_xyz(p, a.STRXYZ(i, 1), a.STRXYZ(i, 2), a.STRXYZ(i, 3));
    }
}

bool base_is_anchored(const ModellingState& s, int K) {
    const char letter = s.seq.SEQLET(K)[0];
    // has_base_anchors is also true for a letter of neither class, such as '-', so the class test
    // is what excludes it here.
    return (is_purine(letter) || is_pyrimidine(letter)) && has_base_anchors(s, K);
}

bool has_base_anchors(const ModellingState& s, int K) {
    const char letter = s.seq.SEQLET(K)[0];
    if (!is_purine(letter) && !is_pyrimidine(letter)) return true;
    int anchor[3] = {0, 0, 0};
    find_base_anchors(s, K, anchor);
    return anchor[0] != 0 && anchor[1] != 0 && anchor[2] != 0;
}

void MKC1A4(ModellingState& s, int J) {
    structure_atom_at_4(s, J, s.frame);
}

void structure_atom_at_4(const ModellingState& s, int J, geometry::Frame& f) {
    const Table2<float>& x = s.atoms.STRXYZ;
    f.set_xyz(4, x(J, 1), x(J, 2), x(J, 3));
}

void GTGLYN(ModellingState& s) {
    for (int k = 1; k <= 3; ++k) s.builder.GLYVEC(k) = s.frame.xyz(3, k);
}

void COOMOV(ModellingState& s, int I1, int I2, int S, int F, int M) {
    if (S == 0 || M < 1 || M > 3) return;  // a step of 0 would never advance
    // Counts both ends: I1 = 1, I2 = 6, S = 2 gives 7 / 2 = 3 rows: 1, 3 and 5. A negative S walks
    // down, and a count of 0 or less copies nothing.
    const int n = (I2 - I1 + S) / S;
    geometry::Frame& f = s.frame;
    Table2<float>& save = s.builder.SAVXYZ;
    int i = I1;
    for (int c = 0; c < n; ++c, i += S) {
        for (int k = 1; k <= 3; ++k) {
            switch (M) {
                case 1:
                    // Source and target share the frame, so direction matters: moving rows 4..6 up
                    // by 1 needs I1 = 6, I2 = 4, S = -1, as an ascending walk would spread row 4
                    // over 5..7.
                    f.xyz(i + F, k) = f.xyz(i, k);
                    break;
                case 2:
                    save(i + F, k) = f.xyz(i, k);
                    break;
                default:
                    f.xyz(i + F, k) = save(i, k);
                    break;
            }
        }
    }
}

void HLDBAZ(ModellingState& s, int M) {
    geometry::Frame& f = s.frame;
    BuilderState& b = s.builder;
    for (int r = 1; r <= 6; ++r) {
        // Held row 1 is frame row 7, held row 6 is frame row 12. Torsions are not held, and a
        // second save replaces the first.
        const int p = r + 6;
        if (M == 1) {
            b.HLDBL(r) = f.FRMBL(p);
            b.HLDBA(r) = f.FRMBA(p);
            b.HLDREF(r, 1) = f.FRMAT1(p);
            b.HLDREF(r, 2) = f.FRMAT2(p);
            b.HLDREF(r, 3) = f.FRMAT3(p);
        } else if (M == 2) {
            f.FRMBL(p) = b.HLDBL(r);
            f.FRMBA(p) = b.HLDBA(r);
            f.FRMAT1(p) = b.HLDREF(r, 1);
            f.FRMAT2(p) = b.HLDREF(r, 2);
            f.FRMAT3(p) = b.HLDREF(r, 3);
        }
    }
}

}  // namespace nucleotide
