// The step at which the candidates of a residue become its solutions.
#include "modelling/backbone/backbone_search.h"
#include "nucleotide/solution_files.h"
#include "runtime/fatal.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// The open repeat tracts among the strand's ntr tracts and their solutions of
// residue q, in tract order.
struct OpenTracts {
    int tract[nucleotide::kMaxTracts];
    int sol[nucleotide::kMaxTracts];
    int count = 0;
};

OpenTracts open_tracts(ModellingState& s, int ntr, int q) {
    OpenTracts open;
    if (ntr > nucleotide::kMaxTracts) rt::bounds_error();
    for (int t = 1; t <= ntr; ++t)
        if (s.rl.TRKOPN(t) != 0) {
            open.tract[open.count] = t;
            open.sol[open.count] = s.rl.TRKSOL(q, t);
            ++open.count;
        }
    return open;
}

// The keep rule of residue q: the candidates with CNDUSE > 0 (every one of a
// given residue) and those of open tracts become its solutions 1..nk, in
// order; newnum[i] is the new number of candidate i (0 = dropped). Returns nk.
int keep_connected(ModellingState& s, int q, int count, bool given, const OpenTracts& open,
                   int* newnum) {
    nucleotide::Solutions& so = s.sol;
    int nk = 0;
    for (int i = 1; i <= count; ++i) {
        for (int o = 0; o < open.count; ++o)
            if (open.sol[o] == i) so.CNDUSE(i) = 2;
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
            for (int o = 0; o < open.count; ++o)
                if (open.sol[o] == i) s.rl.TRKSOL(q, open.tract[o]) = nk;
    }
    return nk;
}

// Links of the sugar list (and, at the strand's last step, of the last base's
// solutions) follow their solution's new number; links to a dropped solution
// stay as they were.
void renumber_links(ModellingState& s, int P, int count, const int* newnum) {
    nucleotide::Solutions& so = s.sol;
    const int nsols = s.run.NSOLS;
    s.rl.SGLNK.check_range(1, nsols);
    int* sglnk = s.rl.SGLNK.raw() - 1;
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
    if (P == s.run.LAST + 1 && s.seq.STDBB(P - 1) != 1) {
        for (int n = 1; n <= nsols; ++n) {
            const int i = so.SOLLNK(P - 1, n);
            if (i >= 1 && i <= count && newnum[i] > 0) so.SOLLNK(P - 1, n) = newnum[i];
        }
    }
}

}  // namespace

bool compact_candidates(ModellingState& s, JobFiles& job, int strand, int P) {
    if (P <= s.run.FIRST + 1 || s.seq.STDBB(P - 2) == 1) return false;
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
    const OpenTracts open = searched ? open_tracts(s, ntr, q) : OpenTracts{};
    const int nk = keep_connected(s, q, count, given, open, newnum);
    renumber_links(s, P, count, newnum);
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

}  // namespace modelling
