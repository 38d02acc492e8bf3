// Joins of a repeat-tract walk to the later tracts of the strand (and of the
// backward side to its own tract), and the phase entry.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "modelling/code_build.h"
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
    auto& trk = s_.trk;
    auto& so = s_.sol;
    const int tn = trk.STRTRK(strand_);
    if (end_side_ && t_ >= tn) return JoinResult::Next;
    nucleotide::BLANG7(s_);
    int lo = t_, hi = t_;
    join_targets(lo, hi);
    for (int t2 = std::max(lo, 1); t2 <= hi; ++t2) {
        if (trk.TRKLEN(t2) < s_.bb.MINTRL || trk.TRKCON(t_, t2) == 1 || trk.TRKFST(t2) != b + 1)
            continue;
        const int jt = s_.rl.TRKSOL(b + 1, t2);
        job_.list("\"Base\",I4,\":  Start of Repeat Tract\",I3,\":\",I4,I3,I8",
                  {b + 1, t2, so.SOLSUG(b + 1, jt), so.SOLV2(b + 1, jt), so.SOLLIB(b + 1, jt)});
        const JoinWay way = requested_or_known(b, t2, jt);
        if (way == JoinWay::Resolve) return JoinResult::ResolveFromKnown;
        int J = 0;  // the solution of b that the target links to
        bool joined = false;
        if (way == JoinWay::Known) {
            J = so.SOLLNK(b + 1, jt);
            job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"Connected (Known)\",3X,2(I5,\"(\",I3,\")\")",
                      {t_, t2, J, b, jt, b + 1});
            trk.TRKCON(t_, t2) = 1;
            joined = true;
        } else if (way == JoinWay::Direct) {
            J = direct_join(b, jt);
            joined = J > 0;
            if (joined) {
                const auto& bb = s_.bb;
                job_.list(
                    "\"RTs\",I2,\"-\",I2,\":\",2X,\"Connected\",3X,F7.2,1X,2(I5,\"(\",I3,\")\"),"
                    "F6.2,2F6.1,F5.1,I2",
                    {t_, t2, so.SOLSCR(b, J), so.SOLLNK(b + 1, jt), b, jt, b + 1, bb.TOLSUG(3),
                     bb.TOLSUG(4), bb.TOLSUG(5), bb.CLD, join_window_});
                trk.TRKCON(t_, t2) = 1;
            } else {
                trk.TRKCON(t_, t2) = 0;
                // Another target that starts at the same base may still join.
                if (!at_first_ && t2 + 1 <= tn && trk.TRKFST(t2 + 1) == b + 1) continue;
                const JoinResult r = failed_join(b, t2);
                if (r != JoinResult::Next) return r;
            }
        }
        // A join through a solution that this step appended to b - 1, which a
        // recalculation of b would take back.
        if (joined && s_.seq.BASKND(b) != 3) {
            if (so.SOLLNK(b, J) > count_before_) joined_base_ = b;
            bookkeeping(b, t2, jt, way == JoinWay::Direct, J);
        }
        stop_ = stop_rule(t2);
    }
    return JoinResult::Next;
}

// The tracts after the walked one, and before it those that start where the
// first of them starts; the backward side joins the tract itself.
void TractPhase::join_targets(int& lo, int& hi) const {
    const auto& trk = s_.trk;
    lo = t_;
    hi = t_;
    if (!end_side_) return;
    lo = t_ + 1;
    for (int k = t_; k >= s_.rl.NTRACT + 1; --k)
        if (trk.TRKFST(k) == trk.TRKFST(lo)) --lo;
    hi = trk.STRTRK(strand_);
}

// A given base joins where its file asks for it, entry by entry; a base with
// known solutions only through one of them.
TractPhase::JoinWay TractPhase::requested_or_known(int b, int t2, int jt) {
    auto& rl = s_.rl;
    auto& so = s_.sol;
    auto& trw = s_.trw;
    if (s_.seq.BASKND(b) == 3) {
        const int c = ++rl.RCNCNT(b + 1);
        if (rl.RCNREP(b + 1, c) != jt) {
            job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"No Connection Requested\"", {t_, t2});
            return JoinWay::Refused;
        }
        so.SOLLNK(b + 1, jt) = rl.RCNSOL(b + 1, c);
        return JoinWay::Known;
    }
    if (trw.NKNCUR < 1) return JoinWay::Direct;
    const int* cur = &trw.KNWCUR(1);
    if (std::binary_search(cur, cur + trw.NKNCUR, so.SOLLNK(b + 1, jt))) return JoinWay::Known;
    job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"No Connection from Known\"", {t_, t2});
    job_.list("\"Base\",I4,\":  Known Solutions:\",5X,I4", {b - 1, trw.NKNPRV});
    trw.NKNCUR = 0;
    return JoinWay::Resolve;
}

TractPhase::JoinResult TractPhase::failed_join(int b, int t2) {
    // The strand's first base has nothing before it to solve it again from.
    if (at_first_) {
        list_no_connection();
        return JoinResult::GiveUp;
    }
    if (end_side_ && b == bl_) {
        job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"No Direct Connection\"", {t_, t2});
        // The walk steps back one base inside the tract and solves the old end
        // base again from there.
        if (bl_ - 1 >= s_.trk.TRKFST(t_)) {
            --bl_;
            j0_ = s_.rl.TRKSOL(bl_, t_);
            indirect_ = true;
            return JoinResult::StepBack;
        }
        return JoinResult::Next;
    }
    if (!indirect_ && joined_base_ != b) return JoinResult::Recalculate;
    // An earlier target starting here is joined through a solution of b - 1
    // that the acceptance of b appended; a recalculation would take it back
    // and leave that join linked to nothing. The failed target goes to the
    // stop rule.
    if (!indirect_) return JoinResult::Next;
    job_.list("\"RTs\",I2,\"-\",I2,\":\",2X,\"No Indirect Connection\"", {t_, t2});
    indirect_ = false;
    return JoinResult::Next;
}

int TractPhase::direct_join(int b, int jt) {
    auto& bb = s_.bb;
    JoinPoint g;
    g.b = b;
    g.jt = jt;
    g.at_once = end_side_ && b == bl_;
    g.at_first = at_first_;
    g.jt_score = s_.sol.SOLSCR(b + 1, jt);
    g.count = g.at_once ? 1 : prevcount_;
    g.kind_next = s_.seq.BASKND(b + 1);
    g.std_next = s_.seq.STDBB(b + 1) == 1;
    g.c1_cur = s_.atoms.NATOMSEQ + b;
    g.c1_next = g.c1_cur + 1;

    // A candidate whose torsions T5..T12 are all its own (a code on the
    // grid) places the atoms the C1' and C4' chirality tests measure from
    // them and from the target's start alone, and the tests know no
    // tolerance: a candidate found to fail one in an attempt fails it in
    // every later attempt at the same window. Those tests write nothing and
    // every candidate sets again all that the tests' set-up leaves in the
    // frame, so such a candidate is passed over, but for the last one.
    const int pairs = s_.bb.N5 * s_.bb.N6;
    bool carry = tract_walk_paths().join_verdicts_kept && !g.at_once && !g.at_first;
    for (int i = 1; i <= g.count && carry; ++i)
        carry =
            s_.bb.N5 >= 1 && s_.bb.N6 >= 1 && s_.sol.CURSUG(i) >= 1 && s_.sol.CURSUG(i) <= pairs;
    if (carry) ++tract_walk_paths().counts.joins_with_verdicts_kept;
    std::vector<std::uint8_t> fails;
    // Two passes, the chirality window widened in the second; each relaxes the
    // sugar tolerances and the clash distance until a candidate joins.
    int window = 1;
    int n = 0;
    for (int pass = 1; pass <= 2 && n == 0; ++pass) {
        window = pass;
        if (carry) fails.assign(static_cast<std::size_t>(g.count) + 1, 0);
        g.fails = carry ? fails.data() : nullptr;
        int relax = 1;
        bb.CLD = 2.0f;
        nucleotide::SETERR(s_);
        for (;;) {
            n = join_attempt(g, window);
            if (n > 0) break;
            const float tried[4] = {bb.TOLSUG(3), bb.TOLSUG(4), bb.TOLSUG(5), bb.CLD};
            int ok = 0;
            nucleotide::ADJESG(s_, ok, relax, bb.CLD, bb.FLADJ);
            if (ok != 1) break;
            // The first base's solutions and the target's sugar are both
            // fixed: a wider ring tolerance would only let an open ring of the
            // target through. The score limit and the clash distance relax;
            // the pass ends at the tolerances it tried last.
            if (g.at_first && bb.TOLSUG(3) > bb.TOLSUG(1)) {
                bb.TOLSUG(3) = tried[0];
                bb.TOLSUG(4) = tried[1];
                bb.TOLSUG(5) = tried[2];
                bb.CLD = tried[3];
                break;
            }
        }
    }
    join_window_ = window;
    return n;
}

inline int TractPhase::join_attempt(JoinPoint& g, int window) {
    place_target_start(g);
    int n = 0;
    float best = 0.0f;
    for (int i = 1; i <= g.count; ++i) {
        if (g.fails && g.fails[i] && i < g.count) {
            ++tract_walk_paths().counts.join_candidates_passed_over;
            continue;
        }
        if (!ring_closes(g, i, window)) continue;
        if (!join_builds_clear(g, i)) continue;
        record_join(g, i, n, best);
    }
    return n;
}

// Torsions of the target nucleotide b + 1 (its sugar, or all of them).
inline void TractPhase::target_torsions(const JoinPoint& g) {
    if (g.kind_next == 1)
        nucleotide::GTBDNA(s_);
    else if (g.kind_next == 4)
        nucleotide::GTADNA(s_);
    else
        nucleotide::GT56TA(s_, g.b + 1, g.jt);
}

// Torsions of candidate i of b, or of the tract's end solution.
inline void TractPhase::join_candidate_torsions(const JoinPoint& g, int i) {
    if (g.at_once) {
        end_solution_torsions();
    } else if (g.at_first) {
        // The first base's own solution i, standard torsions for a standard base.
        nucleotide::residue_torsions(s_, g.b, 0, i);
    } else {
        nucleotide::GT56TA(s_, 0, i);
        nucleotide::GT712T(s_, 0, i);
    }
}

inline void TractPhase::place_target_start(JoinPoint& g) {
    geometry::Frame& f = s_.frame;
    nucleotide::GTBSAT(s_, g.b + 1);
    nucleotide::MKC1A4(s_, g.c1_next);
    target_torsions(g);
    g.t5 = f.FRMTOR(5);
    f.COORD(5, 6);
    nucleotide::COOMOV(s_, 1, 6, 1, 0, 2);
    if (!g.std_next) nucleotide::GT712T(s_, g.b + 1, g.jt);
    g.t7 = f.FRMTOR(7);
}

inline bool TractPhase::ring_closes(JoinPoint& g, int i, int window) {
    geometry::Frame& f = s_.frame;
    nucleotide::GTBSAT(s_, g.b);
    nucleotide::MKC1A4(s_, g.c1_cur);
    join_candidate_torsions(g, i);
    f.COORD(5, 12);
    nucleotide::COOMOV(s_, 1, 6, 1, 0, 3);
    f.FRMTOR(5) = g.t5;
    f.FRMTOR(7) = g.t7;
    int ok = 1;
    nucleotide::C1CHIR(s_, window, ok);
    if (ok == 1) nucleotide::C4CHIR(s_, window, ok);
    if (ok != 1 && g.fails) g.fails[i] = 1;
    if (ok == 1) nucleotide::SUGTST(s_, ok);
    g.ring_score = s_.bb.TOLSUG(6);
    if (ok == 1) nucleotide::C3CHIR(s_, window, ok);
    if (ok == 1 && g.at_first) {
        // The first base's solution closed onto the C1' of b + 1 at the
        // tolerances its own search had reached: the ring bond O1'-C1' of
        // b + 1 is held to the sugar bond tolerance as well.
        float d = 0.0f;
        geometry::DISTIJ(f.xyz(12, 1), f.xyz(4, 1), f.xyz(12, 2), f.xyz(4, 2), f.xyz(12, 3),
                         f.xyz(4, 3), d);
        const float tol = s_.bb.TOLSUG(3);
        if (!(d > 1.42f - tol && d < 1.42f + tol)) ok = 0;
    }
    return ok == 1;
}

inline bool TractPhase::join_builds_clear(const JoinPoint& g, int i) {
    geometry::Frame& f = s_.frame;
    nucleotide::GTBSAT(s_, g.b + 1);
    nucleotide::MKC1A4(s_, g.c1_next);
    target_torsions(g);
    if (g.kind_next != 1 && g.kind_next != 4) nucleotide::GT712T(s_, g.b + 1, g.jt);
    nucleotide::BBIDNA(s_);
    nucleotide::ADDHYD(s_);
    f.COORD(5, 21);
    nucleotide::COOMOV(s_, 4, 21, 1, 18, 1);
    nucleotide::GTBSAT(s_, g.b);
    nucleotide::MKC1A4(s_, g.c1_cur);
    join_candidate_torsions(g, i);
    nucleotide::BBIDNA(s_);
    nucleotide::ADDHYD(s_);
    f.COORD(5, 21);
    auto& bb = s_.bb;
    int flag = 0;
    nucleotide::CLSHES(s_, 2, bb.FLCLSH, flag, bb.CLD);
    if (bb.FLMOL == 1) nucleotide::CLMOLS(s_, 22, 39, flag, bb.CLD);
    // The strand's first base carries its 5'-terminal atoms too.
    if (g.at_first && flag != 1) five_prime_atoms_against_next(s_, flag);
    return flag != 1;
}

inline void TractPhase::record_join(const JoinPoint& g, int i, int& n, float& best) {
    auto& so = s_.sol;
    const int b = g.b, jt = g.jt;
    // The tract's end solution joins as itself; a candidate with its backbone
    // and sugar scores.
    // The first base's solution with the sugar score of the target on it.
    const float score = g.at_once    ? so.SOLSCR(bl_, j0_)
                        : g.at_first ? so.CNDSCR(i) + g.ring_score
                                     : so.CNDSCR(i) + so.CNDSC2(i);
    if (n > 0 && !(score < best)) return;
    if (n == 0) {
        n = so.SOLCNT(b) + 1;
        if (n > nucleotide::kMaxSolutions) rt::bounds_error();
        so.SOLCNT(b) = n;
    }
    best = score;
    if (g.at_once) {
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
        // The target's score had no sugar part (its 5' extension stopped at
        // it): the join's sugar score of it is added.
        so.SOLSCR(b + 1, jt) = g.at_first ? g.jt_score + g.ring_score : so.CNDSC2(i);
    }
    so.SOLLNK(b + 1, jt) = n;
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
