#include "modelling/backbone/repeats.h"

#include "modelling/backbone/sugar_search.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/solution_files.h"
#include "runtime/console.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// Pruning of the candidates of an interior step: a solution of P - 2 that a
// repeat continues keeps only that continuation. Each link is looked up once in
// a mark table over the solutions of P - 2 (the later of two repeats with the
// same link wins, as a pairwise scan in list order would leave it).
void prune_interior(ModellingState& s, int P) {
    nucleotide::Solutions& so = s.sol;
    nucleotide::ResidueLoop& rl = s.rl;
    const int ns = so.SOLCNT(P - 1);
    const int nrep = rl.NREP;
    if (nrep == 0) return;
    const int nprev = so.SOLCNT(P - 2);
    rl.CNDNEW.check_range(1, nprev);
    int* rep_of_link = rl.CNDNEW.raw() - 1;
    for (int l = 1; l <= nprev; ++l) rep_of_link[l] = 0;
    for (int r = 1; r <= nrep; ++r) {
        const int c = rl.REPLST(r);
        const int l = so.CNDLNK(c);
        if (l >= 1 && l <= nprev) rep_of_link[l] = c;
    }
    so.CNDLNK.check_range(1, ns);
    int* lnk = so.CNDLNK.raw() - 1;
    for (int c = 1; c <= ns; ++c) {
        const int l = lnk[c];
        if (l >= 1 && l <= nprev && rep_of_link[l] != 0 && rep_of_link[l] != c) lnk[c] = -1;
    }
}

// An open tract that did not reach P - 2 (the step of P - 2 read given
// solutions, or P - 2 took the standard backbone) has no solution there to
// continue or to read: it is closed before the step looks at its tracts.
void close_tracts_short_of(ModellingState& s, int strand, int q) {
    for (int t = 1, ntr = s.trk.STRTRK(strand); t <= ntr; ++t)
        if (s.rl.TRKOPN(t) == 1 && s.trk.TRKLST(t) != q) s.rl.TRKOPN(t) = 0;
}

// Repeats of the last base and the link cuts around them.
void prune_last(ModellingState& s, JobFiles& job, int strand, int P) {
    nucleotide::Solutions& so = s.sol;
    nucleotide::ResidueLoop& rl = s.rl;
    const int q = P - 2, r = P - 1;
    const int ntr = s.trk.STRTRK(strand);
    rl.NREP = 0;
    for (int c = 1, ns = so.SOLCNT(r); c <= ns; ++c) {
        for (int t = 1; t <= ntr; ++t) {
            if (rl.TRKOPN(t) != 1) continue;
            const int k = rl.TRKSOL(q, t);
            const bool same = so.SOLSUG(r, c) == so.SOLSUG(q, k);
            const int lnk = so.SOLLNK(r, c);
            if (same && lnk == k) {
                ++rl.NREP;
                rl.REPLST(rl.NREP) = c;
                job.list("\"Repeat\",10X,\":\",6X,I4,3X,8X,6X,F7.2,14X,I4,I7",
                         {so.SOLSUG(r, c), so.SOLSCR(r, c), c, lnk});
            } else if (same) {
                // Linked to another open tract's solution of q: that link stays.
                bool other = false;
                for (int t2 = 1; t2 <= ntr && !other; ++t2)
                    other = t2 != t && rl.TRKOPN(t2) == 1 && rl.TRKSOL(q, t2) == lnk;
                if (!other) so.SOLLNK(r, c) = -1;
            } else if (lnk == k) {
                so.SOLLNK(r, c) = -1;
            }
        }
    }
}

// Moves the solutions of P - 1 with a positive link down to 1, 2, ...; the
// repeat list follows the new numbers.
void compact_after_pruning(ModellingState& s, int P, bool last_step) {
    nucleotide::Solutions& so = s.sol;
    nucleotide::ResidueLoop& rl = s.rl;
    const int r = P - 1;
    const int ns = so.SOLCNT(r);
    int n = 0;
    int rep = 1;  // repeat entries are in ascending order of their solution
    for (int c = 1; c <= ns; ++c) {
        const int lnk = last_step ? so.SOLLNK(r, c) : so.CNDLNK(c);
        if (lnk <= 0) continue;
        ++n;
        if (last_step) {
            so.SOLSCR(r, n) = so.SOLSCR(r, c);
            so.SOLLNK(r, n) = so.SOLLNK(r, c);
            so.SOLSUG(r, n) = so.SOLSUG(r, c);
        } else {
            so.CNDSCR(n) = so.CNDSCR(c);
            so.CNDLNK(n) = so.CNDLNK(c);
            so.CURSUG(n) = so.CURSUG(c);
            so.CURV2(n) = so.CURV2(c);
            so.CURBB(n) = so.CURBB(c);
            so.CNDAUX(n) = so.CNDAUX(c);
            so.CNDSC2(n) = so.CNDSC2(c);
        }
        for (; rep <= rl.NREP && rl.REPLST(rep) <= c; ++rep)
            if (rl.REPLST(rep) == c) rl.REPLST(rep) = n;
    }
    so.SOLCNT(r) = n;
}

// Continues the open tracts of the strand by the repeats of the step, and
// closes those that no repeat continues.
void continue_tracts(ModellingState& s, JobFiles& job, int strand, int P, bool last_step) {
    nucleotide::Solutions& so = s.sol;
    nucleotide::ResidueLoop& rl = s.rl;
    nucleotide::TractsAndChains& tr = s.trk;
    const int q = P - 2, r = P - 1;
    for (int i = 1; i <= rl.NREP; ++i) rl.REPUSD(i) = 0;
    const int ntr = tr.STRTRK(strand);
    if (ntr <= rl.NTRACT) return;
    for (int t = 1; t <= ntr; ++t) {
        if (rl.TRKOPN(t) != 1) continue;
        if (rl.NREP == 0) {
            rl.TRKOPN(t) = 0;
            continue;
        }
        const int k = rl.TRKSOL(q, t);
        int hit = 0;
        for (int i = 1; i <= rl.NREP && hit == 0; ++i) {
            if (rl.REPUSD(i) == 1) continue;
            const int c = rl.REPLST(i);
            const bool match = last_step ? so.SOLSUG(r, c) == so.SOLSUG(q, k)
                                         : so.CURSUG(c) == so.SOLSUG(q, k) &&
                                               so.CURBB(c) == so.SOLLIB(q, k) &&
                                               so.CURV2(c) == so.SOLV2(q, k);
            if (match) hit = i;
        }
        if (hit == 0) {
            rl.TRKOPN(t) = 0;
            continue;
        }
        const int c = rl.REPLST(hit);
        rl.REPUSD(hit) = 1;
        rl.TRKSOL(r, t) = c;
        tr.TRKLST(t) = r;
        const int len = tr.TRKLST(t) - tr.TRKFST(t) + 1;
        if (last_step)
            job.list("\"Cont.Repeat \",I3,\" : \",I3,2X,I4,3X,8X,2(I6,F7.2)",
                     {len, t, so.SOLSUG(r, c), c, so.SOLSCR(r, c), k, so.SOLSCR(q, k)});
        else
            job.list("\"Cont.Repeat \",I3,\" : \",I3,2X,I4,I3,I8,2(I6,F7.2)",
                     {len, t, so.CURSUG(c), so.CURV2(c), so.CURBB(c), c, so.CNDSCR(c), k,
                      so.SOLSCR(q, k)});
    }
}

// The number the next solution added to base x gets. A base of kind 3 holds
// its file's connection solutions after its own: a new one goes after them.
int next_solution_number(const ModellingState& s, int x) {
    return (s.seq.BASKND(x) == 3 ? s.rl.TOTSOL(x) : s.sol.SOLCNT(x)) + 1;
}

// One solution of base x for tract t from repeat candidate c.
int add_tract_solution(ModellingState& s, int t, int x, int c) {
    nucleotide::Solutions& so = s.sol;
    s.trk.TRKFST(t) = x;
    const int n = next_solution_number(s, x);
    if (n > nucleotide::kMaxSolutions) rt::bounds_error();
    if (s.seq.BASKND(x) == 3)
        s.rl.TOTSOL(x) = n;
    else
        so.SOLCNT(x) = n;
    s.rl.TRKSOL(x, t) = n;
    so.SOLSUG(x, n) = so.CURSUG(c);
    so.SOLV2(x, n) = so.CURV2(c);
    so.SOLLIB(x, n) = so.CURBB(c);
    return n;
}

// Backward walk of new tract t with repeat candidate c: as long as the repeat's
// conformer closes the backbone of the bases before and carries their sugars,
// each of them gets the conformer as a new solution.
void walk_back(ModellingState& s, JobFiles& job, int t, int c, int P) {
    nucleotide::Solutions& so = s.sol;
    nucleotide::BackboneSettings& bb = s.bb;
    geometry::Frame& f = s.frame;
    const int first = s.run.FIRST;
    const int natseq = s.atoms.NATOMSEQ;
    const int sug = so.CURSUG(c), v2 = so.CURV2(c), lib = so.CURBB(c);
    const float dt = static_cast<float>((v2 - 1) * bb.GRDSTP(3)) - 180.0f;
    float pending = 0.0f;
    for (int b = P - 2; b >= first - 1; --b) {
        const int x = b + 1;
        int ok = 0;
        bool stop = false;
        if (b < first) {
            // The strand's first base: no link, the score of the tract's solution
            // of the base after it.
            const int n = add_tract_solution(s, t, x, c);
            so.SOLLNK(x, n) = 0;
            so.SOLSCR(x, n) = so.SOLSCR(x + 1, s.rl.TRKSOL(x + 1, t));
            bb.TOLSUG(6) = 0.0f;
            pending = 0.0f;
            stop = true;
        } else {
            if (s.seq.STDBB(b) == 1) {
                // A standard residue ends the walk. The solution given to x + 1
                // at the step before links to the one x would have got; x still
                // gets the conformer, without a link, so that link is valid.
                if (b == P - 2 || b == P - 3) return;
                bb.TOLSUG(6) = 0.0f;
                ok = 0;
                stop = true;
            } else {
                nucleotide::GTBSAT(s, b);
                nucleotide::MKC1A4(s, natseq + b);
                nucleotide::GT56TB(s, sug, bb.N5, bb.N6);
                nucleotide::GTLIB7(s, lib, dt);
                f.COORD(5, 7);
                nucleotide::GTBSAT(s, x);
                nucleotide::MKC1A4(s, natseq + x);
                nucleotide::GTGLYN(s);
                nucleotide::BCKTST(s, natseq + x, ok);
                if (b == P - 2) {
                    pending = bb.TOLBB(6);
                    continue;
                }
                if (ok == 1) {
                    nucleotide::GTBSAT(s, b);
                    nucleotide::MKC1A4(s, natseq + b);
                    nucleotide::GT56TB(s, sug, bb.N5, bb.N6);
                    nucleotide::GT712T(s, 0, c);
                    nucleotide::BLANG7(s);
                    f.COORD(5, 12);
                    nucleotide::GTBSAT(s, x);
                    nucleotide::MKC1A4(s, natseq + x);
                    nucleotide::C1CHIR(s, 1, ok);
                    if (ok == 1) f.COORD(5, 6);
                    if (ok == 1) nucleotide::C4CHIR(s, 1, ok);
                    if (ok == 1) nucleotide::SUGTST(s, ok);
                    if (ok == 1) nucleotide::C3CHIR(s, 1, ok);
                    // The strand's first base takes the conformer only when its
                    // 5'-terminal sugar closes with it; else the walk ends here
                    // as after a failed test.
                    if (ok == 1 && b == first && !five_prime_sugar_fits(s, first, sug, v2)) ok = 0;
                }
                if (b == P - 3) {
                    if (ok == 1) {
                        so.CNDLNK(c) = next_solution_number(s, P - 2);
                        job.list("\"Previous Repeats: \",I3,2X,I4,I3,I8", {t, sug, v2, lib});
                    } else {
                        job.list("No Previous Repeats Found");
                        return;
                    }
                } else if (ok != 1) {
                    bb.TOLSUG(6) = 0.0f;
                    stop = true;
                }
            }
            const int n = add_tract_solution(s, t, x, c);
            so.SOLLNK(x, n) = ok == 1 ? next_solution_number(s, b) : 0;
            so.SOLSCR(x, n) = bb.TOLSUG(6) + pending;
        }
        const int n = s.rl.TRKSOL(x, t);
        job.list("6X,\"New data\",16X,\"base \",I3,I6,F7.2,I6,2F7.2",
                 {x, n, so.SOLSCR(x, n), so.SOLLNK(x, n), pending, bb.TOLSUG(6)});
        // Only a searched base has a solution file; a given base's file is the
        // user's input and is never written.
        if (s.seq.BASKND(x) == 0)
            nucleotide::SOLFIL(s, 2, 0, 0, 0, bb.TOLSUG(6), s.run.ISTRUC, x, s.pp.NSTRUC);
        pending = bb.TOLBB(6);
        if (stop) return;
    }
}

// New tracts for the repeats that continue no open tract.
void open_tracts(ModellingState& s, JobFiles& job, int strand, int P) {
    nucleotide::Solutions& so = s.sol;
    nucleotide::ResidueLoop& rl = s.rl;
    nucleotide::TractsAndChains& tr = s.trk;
    const int q = P - 2, r = P - 1;
    for (int i = 1; i <= rl.NREP; ++i) {
        if (rl.REPUSD(i) == 1) continue;
        const int c = rl.REPLST(i);
        const int k = so.CNDLNK(c);
        const int t = tr.STRTRK(strand) + 1;
        tr.TRKFST(t) = q;
        tr.TRKLST(t) = r;
        rl.TRKOPN(t) = 1;
        rl.TRKSOL(r, t) = c;
        rl.TRKSOL(q, t) = k;
        tr.STRTRK(strand) = t;
        job.list("\"New Repeat    2 : \",I3,2X,I4,I3,I8,2(I6,F7.2)",
                 {t, so.CURSUG(c), so.CURV2(c), so.CURBB(c), c, so.CNDSCR(c), k, so.SOLSCR(q, k)});
        if (P != s.run.FIRST + 2) {
            walk_back(s, job, t, c, P);
            // The walk's closure tests place the library point with the entry's
            // bond and angle: the next steps build on the template's.
            nucleotide::BLANG7(s);
        }
    }
}

// The last base keeps one solution per linked solution of LAST - 1: the one
// that continues an open tract, else the one of lowest score.
void reduce_last_base(ModellingState& s, JobFiles& job, int strand) {
    nucleotide::Solutions& so = s.sol;
    nucleotide::ResidueLoop& rl = s.rl;
    nucleotide::BackboneSettings& bb = s.bb;
    const int last = s.run.LAST;
    const int q = last - 1;
    const int nq = so.SOLCNT(q);
    rl.LNKNEW.check_range(1, nq);
    for (int k = 1; k <= nq; ++k) {
        rl.LNKNEW(k) = 0;
        rl.LNKCNT(k) = 0;
    }
    const int ntr = s.trk.STRTRK(strand);
    const int ns = so.SOLCNT(last);
    // Which solution each slot holds, for the tracts that end at the last base.
    rl.CNDNEW.check_range(1, ns);
    int* held = rl.CNDNEW.raw() - 1;
    int slots = 0;
    for (int c = 1; c <= ns; ++c) {
        const int k = so.SOLLNK(last, c);
        if (rl.LNKCNT(k) == -1) continue;
        bool take = false;
        for (int t = 1; t <= ntr && !take; ++t)
            if (rl.TRKOPN(t) == 1 && rl.TRKSOL(q, t) == k &&
                so.SOLSUG(last, c) == so.SOLSUG(q, k)) {
                take = true;
                rl.LNKCNT(k) = -1;
            }
        if (rl.LNKNEW(k) == 0) {
            rl.LNKNEW(k) = ++slots;
            take = true;
        }
        if (!take && so.SOLSCR(last, c) < rl.LNKBST(k)) take = true;
        if (!take) continue;
        const int slot = rl.LNKNEW(k);
        const float score = so.SOLSCR(last, c);
        so.SOLSCR(last, slot) = score;
        so.SOLSUG(last, slot) = so.SOLSUG(last, c);
        so.SOLLNK(last, slot) = k;
        rl.LNKBST(k) = score;
        held[slot] = c;
    }
    so.SOLCNT(last) = slots;
    // A tract continued to the last base follows its solution's new number.
    for (int t = 1; t <= ntr; ++t) {
        if (rl.TRKOPN(t) != 1 || s.trk.TRKLST(t) != last) continue;
        for (int slot = 1; slot <= slots; ++slot)
            if (held[slot] == rl.TRKSOL(last, t)) {
                rl.TRKSOL(last, t) = slot;
                break;
            }
    }
    nucleotide::SOLFIL(s, -2, 0, 0, 0, 0.0f, s.run.ISTRUC, last, s.pp.NSTRUC);
    job.list("\"Base\",I4,\":  Backbone solutions: \",I5,3X,F5.2,1X,F5.1,1X,F5.1",
             {last, slots, bb.TOLBB(3), bb.TOLBB(4), bb.TOLBB(5)});
    job.list(" ");
    rt::ConsoleLine().text("              ").integer(last).integer(slots).print();
}

}  // namespace

void repeat_detection(ModellingState& s, JobFiles& job, int strand, int P) {
    const int first = s.run.FIRST, last = s.run.LAST;
    if (P <= first + 1) return;
    const bool last_step = P == last + 1;
    close_tracts_short_of(s, strand, P - 2);
    if (last_step)
        prune_last(s, job, strand, P);
    else
        prune_interior(s, P);
    compact_after_pruning(s, P, last_step);
    continue_tracts(s, job, strand, P, last_step);
    nucleotide::BLANG7(s);
    nucleotide::SETERR(s);
    if (last_step)
        reduce_last_base(s, job, strand);
    else
        open_tracts(s, job, strand, P);
}

void strand_tract_list(ModellingState& s, JobFiles& job, int strand) {
    nucleotide::TractsAndChains& tr = s.trk;
    nucleotide::ResidueLoop& rl = s.rl;
    const int ntr = tr.STRTRK(strand);
    rl.TRKMIN = 0;
    if (ntr > 0) {
        bool heading = true;
        for (int t = rl.NTRACT + 1; t <= ntr; ++t) {
            tr.TRKLEN(t) = tr.TRKLST(t) - tr.TRKFST(t) + 1;
            if (tr.TRKLEN(t) < s.bb.MINTRL) continue;
            if (heading) {
                job.list("/,\"Repeat Tracts:\"", {});
                heading = false;
            }
            job.list("4X,\"tract\",I3,\":\",I3,\" - \",I3", {t, tr.TRKFST(t), tr.TRKLST(t)});
            if (rl.TRKMIN == 0 || tr.TRKFST(t) < tr.TRKFST(rl.TRKMIN)) rl.TRKMIN = t;
        }
        job.list(" ");
    }
    for (int b = 1; b <= s.run.LAST; ++b) {
        rl.RCNCNT(b) = 0;
        if (s.seq.BASKND(b) == 3) s.sol.SOLCNT(b) = rl.TOTSOL(b);
    }
    for (int t = rl.NTRACT + 1; t <= ntr; ++t) {
        rl.TRKNCN(t) = 0;
        for (int t2 = t + 1; t2 <= ntr; ++t2) tr.TRKCON(t, t2) = 0;
    }
}

}  // namespace modelling
