// Joins of a repeat-tract walk to the later tracts of the strand (and of the
// backward side to its own tract), and the phase entry.
#include <algorithm>

#include "modelling/stages.h"
#include "modelling/tracts/tract_walk.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/solution_files.h"
#include "nucleotide/templates.h"

namespace modelling {

using nucleotide::ModellingState;

void repeat_tract_connections(ModellingState& s, JobFiles& job, int strand) {
    TractPhase(s, job, strand).run();
}

bool TractPhase::later_tract_starts_at(int x) const {
    const auto& trk = s_.trk;
    for (int t2 = t_ + 1, tn = trk.STRTRK(strand_); t2 <= tn; ++t2)
        if (trk.TRKLEN(t2) >= s_.bb.MINTRL && trk.TRKFST(t2) == x) return true;
    return false;
}

bool TractPhase::stop_rule(int t2) {
    const auto& trk = s_.trk;
    for (int t3 = t2 + 1, tn = trk.STRTRK(strand_); t3 <= tn; ++t3) {
        if (trk.TRKLEN(t3) < s_.bb.MINTRL) continue;
        if (trk.TRKLST(t_) < trk.TRKFST(t3) && trk.TRKFST(t3) <= trk.TRKLST(t2)) return false;
    }
    return true;
}

TractPhase::JoinResult TractPhase::join(int b) {
    ModellingState& s = s_;
    auto& trk = s.trk;
    auto& rl = s.rl;
    auto& so = s.sol;
    auto& trw = s.trw;
    const int tn = trk.STRTRK(strand_);
    if (end_side_ && t_ >= tn) return JoinResult::Next;
    nucleotide::BLANG7(s);
    // Targets: the tracts after t, and before it those that start where the
    // first of them starts; the backward side joins the tract itself.
    int lo = t_, hi = t_;
    if (end_side_) {
        lo = t_ + 1;
        for (int k = t_; k >= rl.NTRACT + 1; --k)
            if (trk.TRKFST(k) == trk.TRKFST(lo)) --lo;
        hi = tn;
    }
    const bool at_once = end_side_ && b == bl_;
    for (int t2 = std::max(lo, 1); t2 <= hi; ++t2) {
        if (trk.TRKLEN(t2) < s.bb.MINTRL || trk.TRKCON(t_, t2) == 1 || trk.TRKFST(t2) != b + 1)
            continue;
        const int b0 = trk.TRKFST(t2);
        const int jt = rl.TRKSOL(b0, t2);
        job_.list("\"Base\",I4,\":  Start of Repeat Tract\",I3,\":\",I4,I3,I8",
                  {b0, t2, so.SOLSUG(b0, jt), so.SOLV2(b0, jt), so.SOLLIB(b0, jt)});
        bool found = false, refused = false;
        int J = 0;
        if (s.seq.BASKND(b) == 3) {
            // A given base joins where its file asks for it, entry by entry.
            const int c = ++rl.RCNCNT(b + 1);
            if (rl.RCNREP(b + 1, c) == jt) {
                so.SOLLNK(b + 1, jt) = rl.RCNSOL(b + 1, c);
                found = true;
            } else {
                job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"No Connection Requested\"", {t_, t2});
                refused = true;
            }
        } else if (trw.NKNCUR > 0) {
            const int lk = so.SOLLNK(b0, jt);
            const int* cur = &trw.KNWCUR(1);
            if (std::binary_search(cur, cur + trw.NKNCUR, lk)) {
                found = true;
            } else {
                job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"No Connection from Known\"", {t_, t2});
                job_.list("\"Base\",I4,\":  Known Solutions:\",5X,I4", {b - 1, trw.NKNPRV});
                trw.NKNCUR = 0;
                return JoinResult::ResolveFromKnown;
            }
        }
        bool direct = false;
        if (found) {
            J = so.SOLLNK(b0, jt);
            job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"Connected (Known)\",3X,2(I5,\"(\",I3,\")\")",
                      {t_, t2, J, b, jt, b + 1});
            trk.TRKCON(t_, t2) = 1;
        } else if (!refused) {
            const int n = direct_join(b, jt);
            if (n > 0) {
                const auto& bb = s.bb;
                job_.list(
                    "\"RTs\",I2,\"-\",I2,\":\",2X,\"Connected\",3X,F7.2,1X,2(I5,\"(\",I3,\")\"),"
                    "F6.2,2F6.1,F5.1,I2",
                    {t_, t2, so.SOLSCR(b, n), so.SOLLNK(b + 1, jt), b, jt, b + 1, bb.TOLSUG(3),
                     bb.TOLSUG(4), bb.TOLSUG(5), bb.CLD, join_window_});
                trk.TRKCON(t_, t2) = 1;
                J = n;
                direct = true;
            } else {
                trk.TRKCON(t_, t2) = 0;
                // Another target that starts at the same base may still join.
                if (t2 + 1 <= tn && trk.TRKFST(t2 + 1) == b0) continue;
                if (at_once) {
                    job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"No Direct Connection\"", {t_, t2});
                    // The walk steps back one base inside the tract and solves the
                    // old end base again from there.
                    if (bl_ - 1 >= trk.TRKFST(t_)) {
                        --bl_;
                        j0_ = rl.TRKSOL(bl_, t_);
                        indirect_ = true;
                        return JoinResult::StepBack;
                    }
                    refused = true;
                } else if (!indirect_ && joined_base_ != b) {
                    return JoinResult::Recalculate;
                } else if (!indirect_) {
                    // An earlier target starting here is joined through a
                    // solution of b - 1 that the acceptance of b appended; a
                    // recalculation would take it back and leave that join
                    // linked to nothing. The failed target goes to the stop rule.
                    refused = true;
                } else {
                    job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"No Indirect Connection\"", {t_, t2});
                    indirect_ = false;
                    refused = true;
                }
            }
        }
        // A join through a solution that this step appended to b - 1, which a
        // recalculation of b would take back.
        if (!refused && s.seq.BASKND(b) != 3) {
            if (so.SOLLNK(b, J) > count_before_) joined_base_ = b;
            bookkeeping(b, t2, jt, direct, J);
        }
        stop_ = stop_rule(t2);
    }
    return JoinResult::Next;
}

int TractPhase::direct_join(int b, int jt) {
    ModellingState& s = s_;
    geometry::Frame& f = s.frame;
    auto& so = s.sol;
    auto& bb = s.bb;
    const int natseq = s.atoms.NATOMSEQ;
    const int kind_next = s.seq.BASKND(b + 1);
    const bool std_next = s.seq.STDBB(b + 1) == 1;
    const bool at_once = end_side_ && b == bl_;
    const int count = at_once ? 1 : prevcount_;
    const bool flmol = bb.FLMOL == 1;

    // Torsions of the target nucleotide b + 1 (its sugar, or all of them).
    auto target_sugar = [&]() {
        if (kind_next == 1)
            nucleotide::GTBDNA(s);
        else if (kind_next == 4)
            nucleotide::GTADNA(s);
        else
            nucleotide::GT56TA(s, b + 1, jt);
    };
    // Torsions of candidate i of b, or of the tract's end solution.
    auto candidate_torsions = [&](int i) {
        if (at_once) {
            end_solution_torsions();
        } else {
            nucleotide::GT56TA(s, 0, i);
            nucleotide::GT712T(s, 0, i);
        }
    };

    int window = 1;
    int n = 0;
    for (int pass = 1; pass <= 2 && n == 0; ++pass) {
        window = pass;
        int relax = 1;
        bb.CLD = 2.0f;
        nucleotide::SETERR(s);
        for (;;) {
            nucleotide::GTBSAT(s, b + 1);
            nucleotide::MKC1A4(s, natseq + b + 1);
            target_sugar();
            const float t5 = f.FRMTOR(5);
            f.COORD(5, 6);
            nucleotide::COOMOV(s, 1, 6, 1, 0, 2);
            if (!std_next) nucleotide::GT712T(s, b + 1, jt);
            const float t7 = f.FRMTOR(7);

            float best = 0.0f;
            for (int i = 1; i <= count; ++i) {
                // The ring of b + 1 closes onto the backbone of candidate i.
                nucleotide::GTBSAT(s, b);
                nucleotide::MKC1A4(s, natseq + b);
                candidate_torsions(i);
                f.COORD(5, 12);
                nucleotide::COOMOV(s, 1, 6, 1, 0, 3);
                f.FRMTOR(5) = t5;
                f.FRMTOR(7) = t7;
                int ok = 1;
                nucleotide::C1CHIR(s, window, ok);
                if (ok == 1) nucleotide::C4CHIR(s, window, ok);
                if (ok == 1) nucleotide::SUGTST(s, ok);
                if (ok == 1) nucleotide::C3CHIR(s, window, ok);
                if (ok != 1) continue;

                // Both nucleotides, for the clash test.
                nucleotide::GTBSAT(s, b + 1);
                nucleotide::MKC1A4(s, natseq + b + 1);
                target_sugar();
                if (kind_next != 1 && kind_next != 4) nucleotide::GT712T(s, b + 1, jt);
                nucleotide::BBIDNA(s);
                nucleotide::ADDHYD(s);
                f.COORD(5, 21);
                nucleotide::COOMOV(s, 4, 21, 1, 18, 1);
                nucleotide::GTBSAT(s, b);
                nucleotide::MKC1A4(s, natseq + b);
                candidate_torsions(i);
                nucleotide::BBIDNA(s);
                nucleotide::ADDHYD(s);
                f.COORD(5, 21);
                int flag = 0;
                nucleotide::CLSHES(s, 2, bb.FLCLSH, flag, bb.CLD);
                if (flmol) nucleotide::CLMOLS(s, 22, 39, flag, bb.CLD);
                if (flag == 1) continue;

                // The tract's end solution joins as itself; a candidate with its
                // backbone and sugar scores.
                const float score = at_once ? so.SOLSCR(bl_, j0_) : so.CNDSCR(i) + so.CNDSC2(i);
                if (n > 0 && !(score < best)) continue;
                if (n == 0) {
                    n = so.SOLCNT(b) + 1;
                    if (n > nucleotide::kMaxSolutions) rt::bounds_error();
                    so.SOLCNT(b) = n;
                }
                best = score;
                if (at_once) {
                    so.SOLSUG(b, n) = so.SOLSUG(bl_, j0_);
                    so.SOLV2(b, n) = so.SOLV2(bl_, j0_);
                    so.SOLLIB(b, n) = so.SOLLIB(bl_, j0_);
                    so.SOLLNK(b, n) = so.SOLLNK(bl_, j0_);
                    so.SOLSCR(b, n) = so.SOLSCR(bl_, j0_);
                } else {
                    so.SOLSUG(b, n) = so.CURSUG(i);
                    so.SOLV2(b, n) = so.CURV2(i);
                    so.SOLLIB(b, n) = so.CURBB(i);
                    so.SOLLNK(b, n) = so.CNDLNK(i);
                    so.SOLSCR(b, n) = so.CNDSCR(i);
                    so.SOLSCR(b + 1, jt) = so.CNDSC2(i);
                }
                so.SOLLNK(b + 1, jt) = n;
            }
            if (n > 0) break;
            int ok = 0;
            nucleotide::ADJESG(s, ok, relax, bb.CLD, bb.FLADJ);
            if (ok != 1) break;
        }
    }
    join_window_ = window;
    return n;
}

void TractPhase::bookkeeping(int b, int t2, int jt, bool direct, int J) {
    ModellingState& s = s_;
    auto& so = s.sol;
    auto& trw = s.trw;
    const int ncn = ++s.rl.TRKNCN(t2);
    const bool first = ncn == 1;
    int displaced = 0;
    if (first) {
        trw.TRKBST(t2) = J;
        trw.TRKBSC(t2) = so.SOLSCR(b + 1, jt);
    } else if (so.SOLSCR(b, J) < so.SOLSCR(b, trw.TRKBST(t2))) {
        displaced = trw.TRKBST(t2);
        trw.TRKBST(t2) = J;
        trw.TRKBSC(t2) = so.SOLSCR(b + 1, jt);
    } else {
        // The better join stays: the target links back to it, with its score.
        so.SOLLNK(b + 1, jt) = trw.TRKBST(t2);
        so.SOLSCR(b + 1, jt) = trw.TRKBSC(t2);
    }
    const bool kept = trw.TRKBST(t2) == J;

    // Only a searched base has a backbone solution file of its own.
    const int K = s.run.ISTRUC, NS = s.pp.NSTRUC;
    if (s.seq.BASKND(b) == 0) {
        if (kept && !direct) {
            nucleotide::SOLFIL(s, 3, first ? 1 : 2, J, jt, 0.0f, K, b, NS);
        } else if (kept && (first || displaced == 0)) {
            nucleotide::SOLFIL(s, 1, 2, 0, jt, 0.0f, K, b, NS);
        } else if (kept) {
            nucleotide::SOLFIL(s, 4, 0, displaced, jt, 0.0f, K, b, NS);
        } else if (!direct) {
            nucleotide::SOLFIL(s, 3, 3, J, 0, 0.0f, K, b, NS);
        } else {
            nucleotide::SOLFIL(s, 1, 3, 0, 0, 0.0f, K, b, NS);
        }
    }
    if (direct && s.seq.STDBB(b + 1) != 1 && s.seq.BASKND(b + 1) == 0)
        nucleotide::SOLFIL(s, 5, 0, jt, so.SOLLNK(b + 1, jt), so.SOLSCR(b + 1, jt), K, b + 1, NS);
}

}  // namespace modelling
