#include "modelling/tracts/ranking.h"

#include <algorithm>

#include "geometry/kernel.h"
#include "modelling/stages.h"
#include "nucleotide/solution_files.h"
#include "runtime/console.h"
#include "runtime/files.h"
#include "runtime/records.h"

namespace modelling {

using nucleotide::ModellingState;

std::string connection_file_name(int ISTRUC, int NSTRUC) {
    if (NSTRUC == 1) return "srtcnnct.dat";
    return "srtcnnct" + geometry::NUMSTR(ISTRUC) + ".dat";
}

std::string connection_file_name(const ModellingState& s) {
    const int n = nucleotide::output_number(s);
    return n == 0 ? "srtcnnct.dat" : "srtcnnct" + geometry::NUMSTR(n) + ".dat";
}

std::string strand_summary(int strand, int total, int saved) {
    return "\nStrand" + rt::fmt_I(strand, 3) + " total backbone solutions:" + rt::fmt_I(total, 5) +
           "\n" + rt::fmt_X(9) + " saved solutions:" + rt::fmt_I(saved, 5);
}

namespace {

// The strand's block of the connection file: the strand line, then per base its
// count and its solutions in groups of ten (numbers, scores, and links except at
// the strand's first base). Every base's cursor starts at 0.
void write_strand_block(ModellingState& s, rt::OutputFile& out, int strand, int first, int last) {
    const auto& sol = s.sol;
    out.line("strand " + rt::fmt_I(strand, 2) + " Sorted Connections");
    for (int b = first; b <= last; ++b) {
        const int n = sol.SOLCNT(b);
        out.line("base " + rt::fmt_I(b, 3) + rt::fmt_I(n, 6));
        for (int g = 1; g <= n; g += 10) {
            const int h = std::min(n, g + 9);
            std::string numbers, scores, links;
            for (int j = g; j <= h; ++j) {
                numbers += rt::fmt_I(j, 7);
                scores += rt::fmt_F(sol.SOLSCR(b, j), 7, 2);
                if (b > first) links += rt::fmt_I(sol.SOLLNK(b, j), 7);
            }
            out.line(numbers);
            out.line(scores);
            if (b > first) out.line(links);
        }
        s.trw.CHNCUR(b) = 0;
    }
}

// The kept list of one strand, ascending in score; equal scores keep the order
// in which the chains were offered.
class KeptList {
  public:
    KeptList(ModellingState& s, int strand, int first, int last)
        : s_(s), strand_(strand), first_(first), last_(last) {}
    int count() const { return n_; }

    // Long rule: at most NOUT chains; at a full list a chain that scores no more
    // than the last kept one takes its place.
    void offer_limited(float score, int nout) {
        if (nout < 1 || nout > nucleotide::kMaxKeptChains) rt::bounds_error();
        if (n_ == nout) {
            if (score > s_.trk.CHNSCR(strand_, nout)) return;
            n_ = nout - 1;
        }
        insert(score);
    }
    // Short rule: every chain is kept.
    void offer(float score) { insert(score); }

  private:
    // The new chain goes behind the last kept chain whose score is not above its
    // own; the chains behind that position move one down. The working chain
    // CHNWRK(first..last) is stored with it.
    void insert(float score) {
        auto& t = s_.trk;
        int pos = n_ + 1;
        while (pos > 1 && t.CHNSCR(strand_, pos - 1) > score) --pos;
        for (int k = n_; k >= pos; --k) {
            t.CHNSCR(strand_, k + 1) = t.CHNSCR(strand_, k);
            for (int b = first_; b <= last_; ++b)
                t.CHNSOL(strand_, b, k + 1) = t.CHNSOL(strand_, b, k);
        }
        t.CHNSCR(strand_, pos) = score;
        for (int b = first_; b <= last_; ++b) t.CHNSOL(strand_, b, pos) = s_.trw.CHNWRK(b);
        ++n_;
    }

    ModellingState& s_;
    int strand_, first_, last_;
    int n_ = 0;
};

// Depth-first walk over the bases first+1..last of a strand of three or more
// residues, solutions in ascending number; returns the number of complete chains.
int rank_long(ModellingState& s, KeptList& kept, int first, int last) {
    const auto& sol = s.sol;
    auto& cur = s.trw.CHNCUR;
    auto& chain = s.trw.CHNWRK;
    const int nout = s.bb.NOUT;
    const int nfirst = sol.SOLCNT(first);
    int total = 0;
    int b = first + 1;
    for (;;) {
        if (b == first + 1) {
            const int c = ++cur(b);
            if (c > sol.SOLCNT(b)) break;
            // A chain needs a solution at every base: a link that names no
            // solution of the first base starts none.
            const int link = sol.SOLLNK(b, c);
            if (link < 1 || link > nfirst) continue;
            chain(b) = c;
            chain(first) = link;
            b = first + 2;
            continue;
        }
        const int c = ++cur(b);
        if (c > sol.SOLCNT(b)) {
            cur(b) = 0;
            --b;
            continue;
        }
        if (sol.SOLLNK(b, c) != chain(b - 1)) continue;
        chain(b) = c;
        if (b < last) {
            ++b;
            continue;
        }
        ++total;
        float score = 0.0f;
        for (int r = first; r <= last; ++r) score += sol.SOLSCR(r, chain(r));
        kept.offer_limited(score, nout);
    }
    return total;
}

// Strands of one or two residues: one chain per solution of the last base whose
// link names a solution of the first, all kept. A strand of a single residue has
// no base before it in the strand: each of its solutions is a chain of its own
// with its own score.
int rank_short(ModellingState& s, KeptList& kept, int first, int last) {
    const auto& sol = s.sol;
    auto& chain = s.trw.CHNWRK;
    const int n = sol.SOLCNT(last);
    int total = 0;
    for (int i = 1; i <= n; ++i) {
        if (last == first) {
            chain(first) = i;
            kept.offer(sol.SOLSCR(first, i));
            ++total;
            continue;
        }
        const int link = sol.SOLLNK(last, i);
        if (link < 1 || link > sol.SOLCNT(first)) continue;
        chain(first) = link;
        chain(last) = i;
        float score = sol.SOLSCR(first, link);
        score += sol.SOLSCR(last, i);
        kept.offer(score);
        ++total;
    }
    return total;
}

}  // namespace

void chain_ranking(ModellingState& s, JobFiles& job) {
    rt::OutputFile out(nucleotide::LUSOL, connection_file_name(s));
    int first = 1;
    int last = 0;
    for (int st = 1; st <= s.atoms.NSTRND; ++st) {
        if (st > 1) first = last + 1;
        last = first + s.atoms.STRLEN(st) - 1;
        write_strand_block(s, out, st, first, last);
        KeptList kept(s, st, first, last);
        const int total =
            last > first + 1 ? rank_long(s, kept, first, last) : rank_short(s, kept, first, last);
        s.trk.NSAVED(st) = kept.count();
        const std::string summary = strand_summary(st, total, s.trk.NSAVED(st));
        out.line(summary);
        job.list(summary);
        if (st == 1 || s.trk.NSAVED(st) < s.run.NMODEL) s.run.NMODEL = s.trk.NSAVED(st);
        s.trk.MODCNT(st) = 0;
    }
    out.close();
    job.list(" ");
    for (int st = 1; st <= s.atoms.NSTRND; ++st)
        if (s.trk.NSAVED(st) == 0) {
            say_no_model(s, st, ": no complete chain");
            break;
        }
}

void say_no_model(const ModellingState& s, int strand, const std::string& why) {
    rt::ConsoleLine()
        .text("no model for structure")
        .integer(s.run.ISTRUC)
        .text(" strand")
        .integer(strand)
        .text(why)
        .print();
}

}  // namespace modelling
