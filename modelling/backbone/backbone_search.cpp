#include "modelling/backbone/backbone_search.h"

#include <cmath>

#include "modelling/points.h"
#include "modelling/stages.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/solution_files.h"
#include "nucleotide/templates.h"
#include "runtime/console.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

constexpr float kDegToRad = 0.017453292f;  // the kernel's conversion
constexpr float kDegenerate = 1.0E-6f;     // the kernel's degenerate squared length
constexpr int kMaxPairs = 1296;

// The placement of frame position 7 (the library point) against positions 6, 5
// and 4 depends on the library entry only through its bond length, bond angle and
// torsion: everything else is fixed by the torsion pair. Per torsion pair the
// search keeps the coordinates of C2' and C3' and the local axes of the
// placement, computed exactly as the kernel's COORD computes them, so that a
// closure test costs one multiply-add per coordinate and one distance.
struct ClosureBases {
    float x5[kMaxPairs][3];
    float x6[kMaxPairs][3];
    float u2[kMaxPairs][3];
    float m[kMaxPairs][3];
    float n[kMaxPairs][3];
    bool ready[kMaxPairs];
};

void unit(float u[3], const float v[3], float repl) {
    geometry::UNIVEC(u, v, repl);
}

// Axes of the placement of a point bonded to c, with angle partner b and torsion
// partner a (the kernel's COORD for references (c, b, a)).
void placement_axes(const float xa[3], const float xb[3], const float xc[3], float repl,
                    float u2[3], float m[3], float n[3]) {
    float v[3] = {xb[0] - xa[0], xb[1] - xa[1], xb[2] - xa[2]};
    float u1[3];
    unit(u1, v, repl);
    v[0] = xc[0] - xb[0];
    v[1] = xc[1] - xb[1];
    v[2] = xc[2] - xb[2];
    unit(u2, v, repl);
    float np[3];
    geometry::VECPRD(np, u1, u2);
    const float dot = u1[0] * u2[0] + u1[1] * u2[1] + u1[2] * u2[2];
    float s = 1.0f - dot * dot;
    if (s < kDegenerate) s = repl;
    const float rs = std::sqrt(s);
    n[0] = np[0] / rs;
    n[1] = np[1] / rs;
    n[2] = np[2] / rs;
    geometry::VECPRD(m, n, u2);
}

// The 5'-terminal rows of the strand's first residue at 22..29, placed on the
// sugar at positions 4..6 and on the candidate's torsions.
void build_5end(ModellingState& s, int last_row) {
    geometry::Frame& f = s.frame;
    nucleotide::BB5END(s);
    nucleotide::T22T23(s);
    f.COORD(22, 23);
    const float tau = frame_torsion(f, 6, 23, 22, 4);
    nucleotide::T24T26(s, tau);
    f.COORD(last_row == 28 ? 22 : 24, last_row);
}

// Sets the torsions of solution i of residue q (standard torsions for a standard
// residue) and builds its nucleotide in positions 5..21.
void build_previous(ModellingState& s, int q, int i) {
    nucleotide::residue_torsions(s, q, q, i);
    nucleotide::BBIDNA(s);
    nucleotide::ADDHYD(s);
    s.frame.COORD(5, 21);
}

}  // namespace

int build_on_code(ModellingState& s, int slot, int a, int e) {
    auto& f = s.frame;
    auto& bb = s.bb;
    nucleotide::BLANG7(s);
    s.sol.CURV2(slot) = a;
    s.sol.CURBB(slot) = e;
    nucleotide::GT712T(s, 0, slot);
    f.COORD(7, 12);
    nucleotide::BBIDNA(s);
    nucleotide::ADDHYD(s);
    f.COORD(13, 21);
    nucleotide::COOMOV(s, 4, 21, 1, 18, 1);
    int flag = 0;
    nucleotide::CLBASE(s, 24, 39, 30, 31, 32, 33, flag, bb.CLD);
    if (flag != 1) nucleotide::CLBBIN(s, flag, bb.CLD);
    return flag;
}

bool compact_candidates(ModellingState& s, JobFiles& job, int strand, int P) {
    const int first = s.run.FIRST, last = s.run.LAST;
    if (P <= first + 1 || s.seq.STDBB(P - 2) == 1) return false;
    const int q = P - 2;
    nucleotide::Solutions& so = s.sol;
    nucleotide::ResidueLoop& rl = s.rl;
    const bool given = rl.GIVSOL(q) == 1;
    if (given) so.SOLCNT(q) += rl.NRPGIV;

    const int count = so.SOLCNT(q);
    const int ntr = s.trk.STRTRK(strand);
    const bool searched = s.seq.BASKND(q) == 0;
    so.CNDUSE.check_range(1, count);
    // New number of every kept candidate (0 = dropped), for the renumbering of
    // the links that point at them.
    rl.CNDNEW.check_range(1, count);
    int* newnum = rl.CNDNEW.raw() - 1;
    // The open tracts of the strand and their solutions of q, in tract order.
    int open_t[nucleotide::kMaxTracts], open_sol[nucleotide::kMaxTracts];
    int nopen = 0;
    if (searched) {
        if (ntr > nucleotide::kMaxTracts) rt::bounds_error();
        for (int t = 1; t <= ntr; ++t)
            if (rl.TRKOPN(t) != 0) {
                open_t[nopen] = t;
                open_sol[nopen] = rl.TRKSOL(q, t);
                ++nopen;
            }
    }
    int nk = 0;
    for (int i = 1; i <= count; ++i) {
        for (int o = 0; o < nopen; ++o)
            if (open_sol[o] == i) so.CNDUSE(i) = 2;
        newnum[i] = 0;
        if (so.CNDUSE(i) <= 0 && !given) continue;
        ++nk;
        if (nk > nucleotide::kMaxSolutions) rt::bounds_error();
        so.SOLSCR(q, nk) = so.CNDSCR(i);
        so.SOLLNK(q, nk) = so.CNDLNK(i);
        so.SOLSUG(q, nk) = so.CURSUG(i);
        so.SOLV2(q, nk) = so.CURV2(i);
        so.SOLLIB(q, nk) = so.CURBB(i);
        so.CNDAUX(nk) = so.CNDAUX(i);
        so.CNDSC2(nk) = so.CNDSC2(i);
        newnum[i] = nk;
        // Every open tract that holds i follows its new number.
        if (so.CNDUSE(i) == 2)
            for (int o = 0; o < nopen; ++o)
                if (open_sol[o] == i) rl.TRKSOL(q, open_t[o]) = nk;
    }
    // Links of the sugar list (and, at the strand's last step, of the last
    // base's solutions) follow their solution's new number; links to a dropped
    // solution stay as they were.
    const int nsols = s.run.NSOLS;
    rl.SGLNK.check_range(1, nsols);
    int* sglnk = rl.SGLNK.raw() - 1;
    for (int m = 1; m <= nsols; ++m) {
        const int i = sglnk[m];
        if (i >= 1 && i <= count && newnum[i] > 0) sglnk[m] = newnum[i];
    }
    // A standard residue P - 1 links to the solution of P - 2 its sugar closes
    // onto best, by the number that solution has now.
    if (s.seq.STDBB(P - 1) == 1) {
        const int i = so.SOLLNK(P - 1, 1);
        if (i >= 1 && i <= count) so.SOLLNK(P - 1, 1) = newnum[i];
    }
    if (P == last + 1 && s.seq.STDBB(P - 1) != 1) {
        for (int n = 1; n <= nsols; ++n) {
            const int i = so.SOLLNK(P - 1, n);
            if (i >= 1 && i <= count && newnum[i] > 0) so.SOLLNK(P - 1, n) = newnum[i];
        }
    }
    so.SOLCNT(q) = nk;

    if (searched) {
        nucleotide::SOLFIL(s, -1, 0, 0, 0, 0.0f, s.run.ISTRUC, q, s.pp.NSTRUC);
        job.list("\"Base\",I4,\":  Backbone solutions: \",I5,\"  connected to next sugar\"",
                 {q, nk});
        job.list(" ");
    }
    const int next_kind = s.seq.BASKND(P - 1);
    if (next_kind == 1 || next_kind == 4) {
        job.list(next_kind == 1 ? "\"Base\",I4,\":  B-DNA backbone\""
                                : "\"Base\",I4,\":  A-DNA backbone\"",
                 {P - 1});
        return true;
    }
    return false;
}

void backbone_search(ModellingState& s, JobFiles& job, int strand, int P) {
    (void)strand;
    const int first = s.run.FIRST, last = s.run.LAST;
    const int r = P - 1;
    if (P <= first || P >= last + 1) return;
    if (s.seq.STDBB(r) == 1 || s.rl.GIVSOL(r) == 1) return;

    geometry::Frame& f = s.frame;
    nucleotide::Solutions& so = s.sol;
    nucleotide::ResidueLoop& rl = s.rl;
    nucleotide::BackboneSettings& bb = s.bb;
    const int natseq = s.atoms.NATOMSEQ;
    const int N5 = bb.N5, N6 = bb.N6, N7 = bb.N7;
    const int nlib = s.lib.NLIBT;
    const bool linked = P > first + 1;
    const bool second = P == first + 2;
    const bool flmol = bb.FLMOL == 1;
    const float repl = f.settings.degenerate_replacement;

    // Library tables and pair lists: ranges checked once.
    s.lib.LIBBL7.check_range(1, nlib);
    s.lib.LIBBA7.check_range(1, nlib);
    s.lib.LIBTO7.check_range(1, nlib);
    const int* libbl = s.lib.LIBBL7.raw() - 1;
    const int* libba = s.lib.LIBBA7.raw() - 1;
    const int* libto = s.lib.LIBTO7.raw() - 1;
    for (int a = 1; a <= N7; ++a) {
        const int cnt = rl.STPCNT(a);
        // The pair list of the step is read below through a raw column pointer.
        if (cnt > kMaxPairs || cnt > rl.SGPAIR.rows()) rt::bounds_error();
        for (int j = 1; j <= cnt; ++j) {
            const int k = rl.SGPAIR(j, a);
            if (k < 1 || k > kMaxPairs) rt::bounds_error();
        }
    }

    // Closure bases of every torsion pair that carries a sugar of r.
    static_assert(sizeof(ClosureBases) < 200000, "kept on the stack");
    ClosureBases cb;
    for (int k = 0; k < kMaxPairs; ++k) cb.ready[k] = false;
    nucleotide::GTBSAT(s, r);
    nucleotide::MKC1A4(s, natseq + r);
    const float x4[3] = {f.xyz(4, 1), f.xyz(4, 2), f.xyz(4, 3)};
    const bool standard_refs = f.FRMAT1(7) == 6 && f.FRMAT2(7) == 5 && f.FRMAT3(7) == 4;
    for (int a = 1; a <= N7; ++a) {
        for (int j = 1, cnt = rl.STPCNT(a); j <= cnt; ++j) {
            const int k = rl.SGPAIR(j, a);
            if (cb.ready[k - 1]) continue;
            nucleotide::GT56TB(s, k, N5, N6);
            f.COORD(5, 6);
            for (int c = 0; c < 3; ++c) {
                cb.x5[k - 1][c] = f.xyz(5, c + 1);
                cb.x6[k - 1][c] = f.xyz(6, c + 1);
            }
            placement_axes(x4, cb.x5[k - 1], cb.x6[k - 1], repl, cb.u2[k - 1], cb.m[k - 1],
                           cb.n[k - 1]);
            cb.ready[k - 1] = true;
        }
    }

    const int c1p = natseq + P;  // the C1' of residue P
    const float xc1[3] = {s.atoms.STRXYZ(c1p, 1), s.atoms.STRXYZ(c1p, 2), s.atoms.STRXYZ(c1p, 3)};
    bb.CLD = 2.0f;
    for (;;) {
        s.run.NBBSOL = 0;
        rl.NREP = 0;
        int& nbb = s.run.NBBSOL;
        for (int a = 1; a <= N7; ++a) {
            const int cnt = rl.STPCNT(a);
            if (cnt == 0) continue;
            const int* pairs = &rl.SGPAIR(1, a);
            // The closure window of the pass, widened by a margin so that the
            // squared-distance screen never rejects a point the test accepts.
            const float hi = 1.42f + bb.TOLBB(3) + 0.01f;
            const float lo = 1.42f - bb.TOLBB(3) - 0.01f;
            const float far2 = hi * hi;
            const float near2 = lo > 0.0f ? lo * lo : 0.0f;
            const float DT = static_cast<float>((a - 1) * bb.GRDSTP(3)) - 180.0f;
            for (int e = 1; e <= nlib; ++e) {
                // Row 7 of the entry, as GTLIB7 sets it and COORD converts it.
                const float bl = static_cast<float>(libbl[e]) / 10.0f;
                const float beta = (static_cast<float>(libba[e]) / 10.0f) * kDegToRad;
                const float tor = (static_cast<float>(libto[e]) / 10.0f + DT) * kDegToRad;
                const float cbeta = std::cos(beta), sbeta = std::sin(beta);
                const float ct = std::cos(tor), st = std::sin(tor);
                for (int j = 0; j < cnt; ++j) {
                    const int k = pairs[j];
                    // 1. Closure onto the C1' of P.
                    int ok = 0;
                    if (standard_refs) {
                        const float* x6 = cb.x6[k - 1];
                        const float* u2 = cb.u2[k - 1];
                        const float* mm = cb.m[k - 1];
                        const float* nn = cb.n[k - 1];
                        float x7[3];
                        for (int c = 0; c < 3; ++c)
                            x7[c] = x6[c] +
                                    bl * (-cbeta * u2[c] + sbeta * ct * mm[c] + sbeta * st * nn[c]);
                        // Most points miss the C1' by far: a squared distance
                        // outside the widened window spares the full test.
                        const float dx = x7[0] - xc1[0], dy = x7[1] - xc1[1], dz = x7[2] - xc1[2];
                        const float d2 = dx * dx + dy * dy + dz * dz;
                        if (d2 > far2 || d2 < near2) continue;
                        for (int c = 0; c < 3; ++c) f.xyz(7, c + 1) = x7[c];
                        nucleotide::BCKTST(s, c1p, ok);
                        if (ok != 1) continue;
                        nucleotide::GTLIB7(s, e, DT);
                        nucleotide::GTBSAT(s, r);
                        nucleotide::MKC1A4(s, natseq + r);
                        nucleotide::GT56TB(s, k, N5, N6);
                        for (int c = 0; c < 3; ++c) {
                            f.xyz(5, c + 1) = cb.x5[k - 1][c];
                            f.xyz(6, c + 1) = cb.x6[k - 1][c];
                        }
                    } else {
                        nucleotide::GTLIB7(s, e, DT);
                        nucleotide::GTBSAT(s, r);
                        nucleotide::MKC1A4(s, natseq + r);
                        nucleotide::GT56TB(s, k, N5, N6);
                        f.COORD(5, 7);
                        nucleotide::BCKTST(s, c1p, ok);
                        if (ok != 1) continue;
                    }
                    const float bbscore = bb.TOLBB(6);

                    // 2./3. The full nucleotide on the code (a, e), set through the
                    // next candidate slot, which stays free; its clashes with the
                    // structure and itself.
                    int flag = build_on_code(s, nbb + 1, a, e);
                    if (flag == 1) continue;

                    const int m1 = so.SGMAP1(k, a), m2 = so.SGMAP2(k, a);
                    if (linked) {
                        // 4. Link test: the nucleotide before, rebuilt on the
                        // solution of every sugar entry of the cell.
                        nucleotide::GTBSAT(s, P - 2);
                        nucleotide::MKC1A4(s, natseq + P - 2);
                        int found = 0;
                        const int f0 = flag;
                        for (int m = m1; m <= m2; ++m) {
                            flag = f0;
                            rl.SGFLAG(m) = 0;
                            build_previous(s, P - 2, rl.SGLNK(m));
                            nucleotide::CLSHES(s, 2, bb.FLCLSH, flag, bb.CLD);
                            if (flmol) nucleotide::CLMOLS(s, 22, 39, flag, bb.CLD);
                            if (flag != 1 && second) {
                                // The strand's first residue also carries its
                                // 5'-terminal atoms; the candidate moves out of
                                // their way and back for the next entry.
                                nucleotide::COOMOV(s, 39, 22, -1, 8, 1);
                                build_5end(s, 29);
                                nucleotide::CLBBBB(s, 30, 47, 22, 28, 0, 0, 0, 0, flag, bb.CLD);
                                if (flmol) nucleotide::CLMOLS(s, 30, 47, flag, bb.CLD);
                                nucleotide::COOMOV(s, 30, 47, 1, -8, 1);
                            }
                            if (flag == 1)
                                rl.SGFLAG(m) = 1;
                            else
                                found = 1;
                        }
                        if (found == 0) continue;
                    } else {
                        // 5. The strand's first residue: its 5'-terminal atoms.
                        build_5end(s, 28);
                        nucleotide::CLSHES(s, 3, bb.FLCLSH, flag, bb.CLD);
                        if (flmol) nucleotide::CLMOLS(s, 4, 21, flag, bb.CLD);
                        if (flag == 1) continue;
                    }

                    // 6. The link: the repeat of the linked conformer, else the
                    // nearest conformer with the fewest eclipsed torsions, else
                    // the best sugar score.
                    int mstar = m1;
                    if (linked) {
                        float best = 10000.0f;
                        int bestn = -10;
                        for (int m = m1; m <= m2; ++m) {
                            if (rl.SGFLAG(m) == 1) continue;
                            const int i = rl.SGLNK(m);
                            if (so.SOLSUG(P - 2, i) == k && so.SOLLIB(P - 2, i) == e &&
                                so.SOLV2(P - 2, i) == a) {
                                mstar = m;
                                ++rl.NREP;
                                rl.REPLST(rl.NREP) = nbb + 1;
                                const float sg = rl.SGSCR(m);
                                job.list("\"Repeat\",10X,\":\",6X,I4,I3,I8,6X,F7.2,I6,2F7.2,I6",
                                         {k, a, e, bbscore + sg, i, bbscore, sg, m});
                                break;
                            }
                            int A, R, N8, N9, N10, N11, N12, d1, d2, d3, d4, d5, found2, nc;
                            nucleotide::FNDNRP(s, P, i, m, k, a, e, N5, N6, A, R, N8, N9, N10, N11,
                                               N12, d1, d2, d3, d4, d5, found2);
                            nucleotide::CHKTRS(s, P, i, nc);
                            const int sc = 5 * found2 - nc;
                            if (sc > bestn || (sc == bestn && rl.SGSCR(m) < best)) {
                                mstar = m;
                                bestn = sc;
                                best = rl.SGSCR(m);
                            }
                        }
                    }

                    // 7. Append the candidate.
                    ++nbb;
                    if (nbb > nucleotide::kMaxCandidates) rt::bounds_error();
                    const float sg = rl.SGSCR(mstar);
                    so.CNDSCR(nbb) = bbscore + sg;
                    so.CNDLNK(nbb) = rl.SGLNK(mstar);
                    so.CURSUG(nbb) = k;
                    so.CURV2(nbb) = a;
                    so.CURBB(nbb) = e;
                    so.CNDAUX(nbb) = mstar;
                    so.CNDSC2(nbb) = sg;
                }
            }
            rt::ConsoleLine().integer(a).integer(nbb).print();
        }
        job.list("\"Base\",I4,\":  Backbone solutions:\",I6,3X,F5.2,2F6.1,F5.1",
                 {r, nbb, bb.TOLBB(3), bb.TOLBB(4), bb.TOLBB(5), bb.CLD});
        if (nbb >= bb.MINBB) break;
        int ok = 0;
        nucleotide::ADJEBB(s, ok, rl.BBSTEP, bb.CLD, bb.FLADJ);
        if (ok != 1) {
            job.list("\"Base\",I4,\":  Insufficient backbone solutions\"", {r});
            throw RunStop{};
        }
    }
    nucleotide::BLANG7(s);
    so.SOLCNT(r) = s.run.NBBSOL;
    rl.RLXSG = rl.NREP > 0 ? 0 : 1;
}

}  // namespace modelling
