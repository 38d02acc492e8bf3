// A strand whose bases one conformer closes from every residue onto the next:
// a chain of pyrimidines whose sugars and bases are placed on the ring oxygen
// and C4' that the conformer builds from the residue before, with backbone
// grids, settings and a library measured on the frame template, ready for the
// backbone search and the repeat-tract walk.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/backbone_library_fixture.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/state.h"
#include "nucleotide/templates.h"

namespace closing {

// The conformer that closes the chain: (chi) 320, (v1) 140 on 10-degree grids,
// (v2) 80 on a 10-degree grid, (eps) 162 and zeta 265 on 120-degree grids with
// offsets, alpha 313, beta 214 and (gam) 279 on single-point grids.
inline constexpr int kPair = 32 * 36 + 15;   // i5 = 33 (320), i6 = 15 (140)
inline constexpr int kStep = 9;              // (v2) = 80
inline constexpr int kCode = 1 + 1 * 3 + 2;  // (eps) digit 1 (162), zeta digit 2 (265)
inline constexpr float kTorsions[8] = {320.0f, 140.0f, 80.0f,  162.0f,
                                       265.0f, 313.0f, 214.0f, 279.0f};

inline testfixture::LibraryGrids library_grids() {
    testfixture::LibraryGrids grids;
    grids.v2_step = 10;
    const int steps[5] = {120, 120, 360, 360, 360};
    const int offsets[5] = {42, 25, 313, 214, 279};
    for (int k = 0; k < 5; ++k) {
        grids.steps[k] = steps[k];
        grids.offsets[k] = offsets[k];
    }
    return grids;
}

// Places frame row p from references (a, b, c) with bond, angle and torsion.
inline void place(geometry::Frame& f, int p, int a, int b, int c, float bond, float angle,
                  float tor) {
    f.FRMAT1(p) = a;
    f.FRMAT2(p) = b;
    f.FRMAT3(p) = c;
    f.FRMBL(p) = bond;
    f.FRMBA(p) = angle;
    f.FRMTOR(p) = tor;
    f.COORD(p, p);
}

inline void store_atom(nucleotide::ModellingState& s, int i, const char* name,
                       const geometry::Frame& f, int p) {
    for (int k = 1; k <= 3; ++k) s.atoms.STRXYZ(i, k) = f.xyz(p, k);
    s.atoms.STRNAM(i) = name;
}

inline float distance(const geometry::Frame& f, int i, int j) {
    float d;
    geometry::DISTIJ(f.xyz(i, 1), f.xyz(j, 1), f.xyz(i, 2), f.xyz(j, 2), f.xyz(i, 3), f.xyz(j, 3),
                     d);
    return d;
}

inline float angle(const geometry::Frame& f, int i, int j, int k) {
    float a;
    geometry::ANGLE(f.xyz(i, 1), f.xyz(i, 2), f.xyz(i, 3), f.xyz(j, 1), f.xyz(j, 2), f.xyz(j, 3),
                    f.xyz(k, 1), f.xyz(k, 2), f.xyz(k, 3), a);
    return a;
}

inline float torsion(const geometry::Frame& f, int i, int j, int k, int l) {
    float t;
    geometry::CONFOR(f.xyz(i, 1), f.xyz(i, 2), f.xyz(i, 3), f.xyz(j, 1), f.xyz(j, 2), f.xyz(j, 3),
                     f.xyz(k, 1), f.xyz(k, 2), f.xyz(k, 3), f.xyz(l, 1), f.xyz(l, 2), f.xyz(l, 3),
                     t);
    return t;
}

inline constexpr float kAngle4 = 120.0f;  // C6-N1-C1' of the bases

// The sugar of the next residue on its ring oxygen (12), C4' (11) and C5' (10):
// C1', C2', C3' at 200..202 with the ring torsions that close it best onto C4'
// and the turn about O1'-C4' that gives C4' its tetrahedral angle with the
// chirality the conformer's (gam) asks for; then the base anchors N1, C6, C5 at
// 203..205 so that the frame rebuilds C1', C2' and C3' from them with T5, T6.
inline void next_residue(geometry::Frame& f) {
    float best = 1e9f, nu0 = 0.0f, nu1 = 0.0f;
    for (int a = -60; a <= 60; ++a)
        for (int b = -60; b <= 60; ++b) {
            place(f, 200, 12, 11, 10, 1.42f, 110.2f, 240.0f);
            place(f, 201, 200, 12, 11, 1.525f, 106.5f, static_cast<float>(a));
            place(f, 202, 201, 200, 12, 1.525f, 102.4f, static_cast<float>(b));
            const float score = 100.0f * std::fabs(distance(f, 202, 11) - 1.525f) +
                                std::fabs(angle(f, 201, 202, 11) - 102.4f) +
                                std::fabs(angle(f, 202, 11, 12) - 106.5f);
            if (score < best) {
                best = score;
                nu0 = static_cast<float>(a);
                nu1 = static_cast<float>(b);
            }
        }
    // Of the ring and its mirror image, the one whose base leaves the ring
    // oxygen at the glycosidic angle.
    float pick[3] = {0.0f, 0.0f, 0.0f};
    float best_glyc = 1e9f;
    for (const float sign : {1.0f, -1.0f}) {
        best = 1e9f;
        float turn = 0.0f;
        for (int t = 0; t < 360; ++t) {
            place(f, 200, 12, 11, 10, 1.42f, 110.2f, static_cast<float>(t));
            place(f, 201, 200, 12, 11, 1.525f, 106.5f, sign * nu0);
            place(f, 202, 201, 200, 12, 1.525f, 102.4f, sign * nu1);
            float chir = torsion(f, 202, 11, 10, 9) - 120.0f - kTorsions[7];
            while (chir < -180.0f) chir += 360.0f;
            while (chir > 180.0f) chir -= 360.0f;
            const float score = std::fabs(angle(f, 10, 11, 202) - 114.0f) + std::fabs(chir);
            if (score < best) {
                best = score;
                turn = static_cast<float>(t);
            }
        }
        place(f, 200, 12, 11, 10, 1.42f, 110.2f, turn);
        place(f, 201, 200, 12, 11, 1.525f, 106.5f, sign * nu0);
        place(f, 202, 201, 200, 12, 1.525f, 102.4f, sign * nu1);
        place(f, 203, 200, 201, 202, 1.49f, 113.7f, kTorsions[1]);
        const float glyc = std::fabs(angle(f, 12, 200, 203) - 108.2f);
        if (glyc < best_glyc) {
            best_glyc = glyc;
            pick[0] = turn;
            pick[1] = sign * nu0;
            pick[2] = sign * nu1;
        }
    }
    place(f, 200, 12, 11, 10, 1.42f, 110.2f, pick[0]);
    place(f, 201, 200, 12, 11, 1.525f, 106.5f, pick[1]);
    place(f, 202, 201, 200, 12, 1.525f, 102.4f, pick[2]);
    place(f, 203, 200, 201, 202, 1.49f, 113.7f, kTorsions[1]);   // N1
    place(f, 204, 203, 200, 201, 1.37f, kAngle4, kTorsions[0]);  // C6
    place(f, 205, 204, 203, 200, 1.34f, 121.0f, 180.0f);         // C5
}

// A strand of n pyrimidines (anchors C5, C6, N1 as atoms 3b-2..3b, C1' atoms
// after them as NATOMSEQ + b), each residue's sugar and base placed on the ring
// oxygen and C4' that the conformer builds from the residue before. Backbone
// settings, grids and the library are set for the search.
inline std::unique_ptr<nucleotide::ModellingState> closing_strand(int n) {
    auto st = std::make_unique<nucleotide::ModellingState>();
    nucleotide::ModellingState& s = *st;
    geometry::Frame& f = s.frame;
    nucleotide::BBFRAM(s);
    f.FRMTOR(4) = 180.0f;
    s.atoms.NRES = n;
    s.atoms.NSTRND = 1;
    s.atoms.STRLEN(1) = n;
    s.atoms.NATOMSEQ = 3 * n;
    s.atoms.NATOM = 4 * n;
    for (int b = 1; b <= n; ++b) {
        s.seq.SEQLET(b) = "T";
        s.atoms.RESFST(b) = 3 * b - 2;
        s.atoms.RESLST(b) = 3 * b;
    }
    // Residue 1: anchors in the plane z = 0 and C1' on them.
    f.set_xyz(1, 0.0f, 0.0f, 0.0f);
    f.set_xyz(2, 1.34f, 0.0f, 0.0f);
    f.set_xyz(3, 2.05f, 1.18f, 0.0f);
    f.FRMBA(4) = kAngle4;
    f.COORD(4, 4);
    for (int b = 1; b <= n; ++b) {
        store_atom(s, 3 * b - 2, " C5 ", f, 1);
        store_atom(s, 3 * b - 1, " C6 ", f, 2);
        store_atom(s, 3 * b, " N1 ", f, 3);
        store_atom(s, 3 * n + b, " C1'", f, 4);
        if (b == n) break;
        for (int t = 0; t < 8; ++t) f.FRMTOR(5 + t) = kTorsions[t];
        f.COORD(5, 12);
        next_residue(f);
        for (int k = 1; k <= 3; ++k) {
            f.xyz(1, k) = f.xyz(205, k);
            f.xyz(2, k) = f.xyz(204, k);
            f.xyz(3, k) = f.xyz(203, k);
            f.xyz(4, k) = f.xyz(200, k);
        }
    }

    nucleotide::BackboneSettings& bb = s.bb;
    const testfixture::LibraryGrids grids = library_grids();
    bb.GRDSTP(1) = 10;
    bb.GRDSTP(2) = 10;
    bb.GRDSTP(3) = grids.v2_step;
    for (int k = 0; k < 5; ++k) {
        bb.GRDSTP(4 + k) = grids.steps[k];
        bb.GRDOFF(1 + k) = grids.offsets[k];
    }
    bb.N5 = bb.N6 = 36;
    bb.N56 = 1296;
    bb.N7 = 36;
    bb.NBLK = 3;
    const std::vector<testfixture::LibraryEntry> lib = testfixture::measured_entries(grids);
    s.lib.NLIBT = static_cast<int>(lib.size());
    bb.NPER = s.lib.NLIBT / 3;
    for (int e = 1; e <= s.lib.NLIBT; ++e) {
        s.lib.LIBBL7(e) = lib[e - 1].bond;
        s.lib.LIBBA7(e) = lib[e - 1].angle;
        s.lib.LIBTO7(e) = lib[e - 1].torsion;
    }
    bb.TOLSUG(1) = 0.1f;
    bb.TOLSUG(2) = 10.0f;
    bb.TOLBB(1) = 0.3f;
    bb.TOLBB(2) = 15.0f;
    bb.MINBB = 1;
    bb.FLADJ = 0;
    bb.FLCLSH = 1;
    bb.FLMOL = 0;
    nucleotide::SETERR(s);
    s.run.FIRST = 1;
    s.run.LAST = n;
    s.run.ISTRUC = 1;
    s.pp.NSTRUC = 1;
    s.rl.BBSTEP = 1;
    return st;
}

}  // namespace closing
