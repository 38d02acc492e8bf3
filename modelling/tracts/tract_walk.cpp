#include "modelling/tracts/tract_walk.h"

#include <algorithm>
#include <vector>

#include "modelling/code_build.h"
#include "modelling/tracts/closure_query.h"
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

// Solution j of residue r into candidate slot k.
void take_as_candidate(nucleotide::Solutions& so, int r, int j, int k) {
    so.CNDLNK(k) = so.SOLLNK(r, j);
    so.CURSUG(k) = so.SOLSUG(r, j);
    so.CURV2(k) = so.SOLV2(r, j);
    so.CURBB(k) = so.SOLLIB(r, j);
    so.CNDSCR(k) = so.SOLSCR(r, j);
}

// Solution j of residue r into slot i of the previous-base set.
void take_as_previous(nucleotide::Solutions& so, int r, int j, int i) {
    so.ALTSUG(i) = so.SOLSUG(r, j);
    so.ALTV2(i) = so.SOLV2(r, j);
    so.ALTBB(i) = so.SOLLIB(r, j);
    so.ALTLNK(i) = so.SOLLNK(r, j);
    so.ALTSCR(i) = so.SOLSCR(r, j);
}

}  // namespace

TractPhase::TractPhase(ModellingState& s, JobFiles& job, int strand)
    : s_(s), job_(job), strand_(strand) {
    first_ = 1;
    for (int st = 1; st < strand; ++st) first_ += s.atoms.STRLEN(st);
    last_ = first_ + s.atoms.STRLEN(strand) - 1;
}

void TractPhase::run() {
    auto& rl = s_.rl;
    auto& trk = s_.trk;
    const int t0 = rl.NTRACT, tn = trk.STRTRK(strand_);
    // The backward join of a tract joins it to itself; its entry starts cleared
    // like the others of the strand.
    for (int t = t0 + 1; t <= tn; ++t) trk.TRKCON(t, t) = 0;
    for (int t = t0 + 1; t <= tn; ++t) {
        if (trk.TRKLEN(t) < s_.bb.MINTRL) continue;
        rt::ConsoleLine().text("repeat ").integer(t).print();
        const int e = rl.TRKMIN;
        const bool backward = e > 0 && first_ < trk.TRKFST(t) && trk.TRKFST(t) <= trk.TRKLST(e);
        if (backward && !walk_backward(t)) continue;
        walk_end(t);
    }
    for (int t = t0 + 1; t <= tn; ++t) rl.TRKOPN(t) = 0;
    rl.NTRACT = tn;
}

bool TractPhase::walk_backward(int t) {
    auto& so = s_.sol;
    const int b0 = s_.trk.TRKFST(t);
    const int jb = s_.rl.TRKSOL(b0, t);
    job_.list("\"Base\",I4,\":  Initial Repeat Tract\",I3,\":\",I4,I3,I8",
              {b0, t, so.SOLSUG(b0, jb), so.SOLV2(b0, jb), so.SOLLIB(b0, jb)});
    if (so.SOLLNK(b0, jb) > 0) {
        job_.list("11X,\"Connected to Previous Solution\",I4", {so.SOLLNK(b0, jb)});
        return true;
    }
    const int b = b0 - 1;
    t_ = t;
    end_side_ = false;
    bl_ = -1;
    j0_ = 0;
    stop_ = false;
    indirect_ = false;
    first_after_ = false;
    joined_base_ = 0;
    s_.trw.NKNCUR = 0;
    s_.trw.NKNPRV = 0;
    rt::ConsoleLine().text("        ").integer(b).print();
    if (b == first_) return join_at_first(t);

    // The base before the tract is solved from the solutions of the base before
    // it.
    count_before_ = so.SOLCNT(b - 1);
    const int n = so.SOLCNT(b - 1);
    for (int k = 1; k <= n; ++k) take_as_candidate(so, b - 1, k, k);
    prevcount_ = n;
    previous_base_set(b);
    if (!solve_and_accept(b, false)) return false;
    for (;;) {
        const JoinResult r = join(b);
        if (r == JoinResult::Recalculate) {
            if (!solve_and_accept(b, true)) return false;
            continue;
        }
        if (r == JoinResult::ResolveFromKnown) {
            if (!solve_and_accept(b, false)) return false;
            continue;
        }
        break;
    }
    return true;
}

// A tract that starts at the strand's second base without a link: the
// strand's first base has no base before it to be solved from, but its own
// solutions (5'-terminal sugars with their backbones) are the candidates of
// the join onto the tract's first solution. The end side is walked only when
// the tract is joined.
bool TractPhase::join_at_first(int t) {
    auto& so = s_.sol;
    const int n = so.SOLCNT(first_);
    for (int k = 1; k <= n; ++k) take_as_candidate(so, first_, k, k);
    prevcount_ = n;
    count_before_ = 0;
    at_first_ = true;
    const JoinResult r = join(first_);
    at_first_ = false;
    return r != JoinResult::GiveUp && s_.trk.TRKCON(t, t) == 1;
}

void TractPhase::walk_end(int t) {
    auto& so = s_.sol;
    auto& trw = s_.trw;
    t_ = t;
    end_side_ = true;
    bl_ = s_.trk.TRKLST(t);
    j0_ = s_.rl.TRKSOL(bl_, t);
    if (bl_ == last_) return;
    job_.list("\"Base\",I4,\":  End of Repeat Tract\",2X,I3,\":\",I4,I3,I8",
              {bl_, t, so.SOLSUG(bl_, j0_), so.SOLV2(bl_, j0_), so.SOLLIB(bl_, j0_)});
    end_solution_torsions();
    stop_ = false;
    indirect_ = false;
    joined_base_ = 0;

    bool restart = true;
    while (restart) {
        restart = false;
        trw.NKNCUR = 0;
        trw.NKNPRV = 0;
        for (int b = bl_; b <= last_ && !stop_; ++b) {
            rt::ConsoleLine().text("        ").integer(b).print();
            if (b == bl_) {
                // A later tract right after the end: the join is tried at once from
                // the tract's end solution.
                if (later_tract_starts_at(b + 1)) {
                    prevcount_ = 1;
                    if (join(b) == JoinResult::StepBack) {
                        restart = true;
                        break;
                    }
                }
                continue;
            }
            first_after_ = b == bl_ + 1;
            count_before_ = so.SOLCNT(b - 1);
            bool solve = true;
            if (!indirect_ && (trw.NKNCUR > 0 || first_after_)) solve = !known_solutions(b);
            JoinResult r = JoinResult::Next;
            if (!solve) {
                r = join(b);
                if (r != JoinResult::ResolveFromKnown) continue;
            }
            // Solving the base, then the join until it settles.
            previous_base_set(b);
            bool recalculate = false;
            for (;;) {
                if (!solve_and_accept(b, recalculate)) {
                    indirect_ = false;
                    return;
                }
                if (t_ >= s_.trk.STRTRK(strand_)) break;
                const bool was_indirect = indirect_;
                r = join(b);
                if (r == JoinResult::Recalculate) {
                    recalculate = true;
                    continue;
                }
                recalculate = false;
                if (r == JoinResult::ResolveFromKnown) continue;
                if (was_indirect) indirect_ = false;
                break;
            }
        }
    }
}

bool TractPhase::known_solutions(int b) {
    auto& so = s_.sol;
    auto& trw = s_.trw;
    if (!first_after_) {
        for (int k = 1; k <= trw.NKNCUR; ++k) trw.KNWPRV(k) = trw.KNWCUR(k);
        trw.NKNPRV = trw.NKNCUR;
    }
    // The solutions of b that continue the chain followed so far, ascending.
    int n = 0;
    const int count = so.SOLCNT(b);
    const int* prv = trw.NKNPRV > 0 ? &trw.KNWPRV(1) : nullptr;
    for (int j = 1; j <= count; ++j) {
        const int link = so.SOLLNK(b, j);
        const bool follows =
            first_after_ ? link == j0_ : std::binary_search(prv, prv + trw.NKNPRV, link);
        if (follows) trw.KNWCUR(++n) = j;
    }
    trw.NKNCUR = n;
    if (!first_after_) {
        for (int k = 1; k <= trw.NKNPRV; ++k) take_as_candidate(so, b - 1, trw.KNWPRV(k), k);
        prevcount_ = trw.NKNPRV;
    }
    if (n == 0) return false;
    job_.list("\"Base\",I4,\":  Known Solutions:\",5X,I4", {b, n});
    return true;
}

void TractPhase::previous_base_set(int b) {
    auto& so = s_.sol;
    // A given base before b: its own solutions are the set, entry i linking
    // to solution i, also when the tract ends on it (the rules of the first
    // base after the tract still hold there).
    given_anchors_ = s_.seq.BASKND(b - 1) == 3;
    if (given_anchors_) {
        const int n = so.SOLCNT(b - 1);
        for (int i = 1; i <= n; ++i) take_as_previous(so, b - 1, i, i);
        prevset_ = n;
        return;
    }
    if (first_after_) {
        take_as_previous(so, bl_, j0_, 1);
        prevset_ = 1;
        return;
    }
    for (int i = 1; i <= prevcount_; ++i) {
        so.ALTSUG(i) = so.CURSUG(i);
        so.ALTV2(i) = so.CURV2(i);
        so.ALTBB(i) = so.CURBB(i);
        so.ALTLNK(i) = so.CNDLNK(i);
        so.ALTSCR(i) = so.CNDSCR(i);
    }
    prevset_ = prevcount_;
}

// Standard residues take their standard torsions; any other solution its code.
void TractPhase::end_solution_torsions() {
    const int p = s_.sol.SOLSUG(bl_, j0_);
    if (p == -1) {
        nucleotide::GTBDNA(s_);
    } else if (p == -4) {
        nucleotide::GTADNA(s_);
    } else {
        nucleotide::GT56TB(s_, p, s_.bb.N5, s_.bb.N6);
        nucleotide::GT712T(s_, bl_, j0_);
    }
}

void TractPhase::anchor_torsions(int i) {
    if (first_after_ && !given_anchors_) {
        end_solution_torsions();
        return;
    }
    auto& so = s_.sol;
    const int p = so.ALTSUG(i);
    if (p == -1) {
        nucleotide::GTBDNA(s_);
    } else if (p == -4) {
        nucleotide::GTADNA(s_);
    } else {
        nucleotide::GT56TB(s_, p, s_.bb.N5, s_.bb.N6);
        int v = 0, c = 0;
        nucleotide::N7N1SW(s_, 1, i, v, c);
        nucleotide::GT712T(s_, 0, i);
        nucleotide::N7N1SW(s_, 2, i, v, c);
    }
}

int TractPhase::search(int b, bool recalculate) {
    const geometry::Frame& f = s_.frame;
    SearchPoint p;
    p.b = b;
    p.c1_prev = s_.atoms.NATOMSEQ + b - 1;
    p.c1_cur = p.c1_prev + 1;
    p.c1_next = p.c1_prev + 2;
    p.uncapped = recalculate || first_after_;
    // The O3' hangs on positions 1..6 only (the usual frame): a closure test
    // then changes nothing the next one builds on.
    p.o3_on_sugar = f.FRMAT1(7) <= 6 && f.FRMAT2(7) <= 6 && f.FRMAT3(7) <= 6;
    const int N5 = s_.bb.N5, N6 = s_.bb.N6;
    const float step5 = static_cast<float>(s_.bb.GRDSTP(1));
    const float step6 = static_cast<float>(s_.bb.GRDSTP(2));

    // Every entry of the previous-base set with every sugar grid point of b.
    int n = 0;
    s_.sol.ALTSUG.check_range(1, prevset_);
    for (int i = 1; i <= prevset_; ++i) {
        p.anchor = i;
        p.link = first_after_ && !given_anchors_ ? j0_ : i;
        build_on_anchor(p);
        for (int a5 = 1; a5 <= N5; ++a5) {
            for (int a6 = 1; a6 <= N6; ++a6) {
                p.pair = (a5 - 1) * N6 + a6;
                p.t5 = static_cast<float>(a5 - 1) * step5;
                p.t6 = static_cast<float>(a6 - 1) * step6;
                if (sugar_closes(p)) angle_steps(p, n);
            }
        }
    }
    return n;
}

void TractPhase::build_on_anchor(SearchPoint& p) {
    geometry::Frame& f = s_.frame;
    nucleotide::GTBSAT(s_, p.b - 1);
    nucleotide::MKC1A4(s_, p.c1_prev);
    anchor_torsions(p.anchor);
    s_.sol.CNDUSE(p.anchor) = 0;
    p.t12 = f.FRMTOR(12);
    nucleotide::BLANG7(s_);
    f.COORD(5, 12);
    nucleotide::COOMOV(s_, 9, 12, 1, -8, 2);
}

inline void TractPhase::sugar_on_anchor(const SearchPoint& p) {
    geometry::Frame& f = s_.frame;
    nucleotide::COOMOV(s_, 1, 4, 1, 8, 3);
    f.FRMTOR(5) = p.t5;
    f.FRMTOR(6) = p.t6;
    nucleotide::GTBSAT(s_, p.b);
    nucleotide::MKC1A4(s_, p.c1_cur);
}

// Anchors, C1', C2' and C3' of b, placed over whatever the frame holds.
inline void TractPhase::sugar_in_frame(const SearchPoint& p) {
    geometry::Frame& f = s_.frame;
    nucleotide::GTBSAT(s_, p.b);
    nucleotide::MKC1A4(s_, p.c1_cur);
    f.FRMTOR(5) = p.t5;
    f.FRMTOR(6) = p.t6;
    f.COORD(5, 6);
}

inline bool TractPhase::sugar_closes(SearchPoint& p) {
    geometry::Frame& f = s_.frame;
    sugar_on_anchor(p);
    int ok = 1;
    nucleotide::C1CHIR(s_, 1, ok);
    if (ok != 1) return false;
    f.COORD(5, 6);
    f.FRMTOR(12) = p.t12;
    nucleotide::C4CHIR(s_, 1, ok);
    if (ok == 1) nucleotide::SUGTST(s_, ok);
    if (ok != 1) return false;
    p.sugar_score = s_.bb.TOLSUG(6);
    return true;
}

void TractPhase::angle_steps(const SearchPoint& p, int& n) {
    geometry::Frame& f = s_.frame;
    const int N7 = s_.bb.N7;
    const float step7 = static_cast<float>(s_.bb.GRDSTP(3));
    // The frame holds other atoms once a nucleotide was built on the grid
    // point: the sugar is placed again before the next C3' test.
    bool moved = false;
    for (int a7 = 1; a7 <= N7; ++a7) {
        if (moved) {
            sugar_on_anchor(p);
            f.COORD(5, 6);
            f.FRMTOR(12) = p.t12;
            moved = false;
        }
        const float t7 = static_cast<float>(a7 - 1) * step7;
        f.FRMTOR(7) = t7;
        int ok = 1;
        nucleotide::C3CHIR(s_, 1, ok);
        if (ok != 1) continue;
        if (p.b == last_) {
            last_base_candidate(p, a7, n);
            break;
        }
        moved = library_entries(p, a7, t7, n);
    }
}

// The strand's last base: the grid point gives one candidate, on its first
// passing angle step. The last base keeps only the torsion pair, the link and
// the sugar score, which the other angle steps share: they would be copies of it.
inline void TractPhase::last_base_candidate(const SearchPoint& p, int a7, int& n) {
    auto& so = s_.sol;
    so.CNDUSE(p.anchor) = 1;
    ++n;
    if (n > nucleotide::kMaxCandidates) rt::bounds_error();
    so.CNDLNK(n) = p.link;
    so.CNDSCR(n) = p.sugar_score;
    so.CURSUG(n) = p.pair;
    so.CURV2(n) = a7;
    so.CURBB(n) = 0;
    so.CNDSC2(n) = p.sugar_score;
}

bool TractPhase::library_entries(const SearchPoint& p, int a7, float t7, int& n) {
    nucleotide::GTBSAT(s_, p.b + 1);
    nucleotide::GTGLYN(s_);
    const float offset = t7 - 180.0f;
    // Only the entries that can close onto the C1' of b + 1 are tested (the
    // last entry always is): the others fail the closure test and leave nothing
    // that the last one does not set again. The query reads the sugar as the
    // first entry places it.
    sugar_in_frame(p);
    const bool listed = closure_entries(s_, p.c1_next, offset, closing_);
    const int count = listed ? static_cast<int>(closing_.size()) : s_.lib.NLIBT;
    // The sugar is placed again only after an entry has built a nucleotide
    // over it; a failed closure leaves it as it is, so the next entry needs to
    // place only its O3'.
    bool sugar_in_place = false;
    bool moved = false;
    for (int x = 0; x < count; ++x) {
        const int e = listed ? closing_[x] : x + 1;
        if (!sugar_in_place) {
            sugar_in_frame(p);
            sugar_in_place = p.o3_on_sugar;
        }
        if (!entry_closes(p, e, offset)) continue;
        const float bb_score = s_.bb.TOLBB(6);
        moved = true;
        sugar_in_place = false;
        if (!builds_clear(p, n + 1, a7, e)) continue;
        keep_candidate(p, a7, e, bb_score + p.sugar_score, n);
    }
    return moved;
}

inline bool TractPhase::entry_closes(const SearchPoint& p, int e, float offset) {
    nucleotide::GTLIB7(s_, e, offset);
    s_.frame.COORD(7, 7);
    int ok = 0;
    nucleotide::BCKTST(s_, p.c1_next, ok);
    return ok == 1;
}

bool TractPhase::builds_clear(const SearchPoint& p, int slot, int a7, int e) {
    int flag = build_on_code(s_, slot, a7, e);
    if (flag == 1) return false;
    nucleotide::BLANG7(s_);
    nucleotide::GTBSAT(s_, p.b - 1);
    nucleotide::MKC1A4(s_, p.c1_prev);
    anchor_torsions(p.anchor);
    nucleotide::BBIDNA(s_);
    nucleotide::ADDHYD(s_);
    s_.frame.COORD(5, 21);
    auto& bb = s_.bb;
    nucleotide::CLSHES(s_, 2, bb.FLCLSH, flag, bb.CLD);
    if (bb.FLMOL == 1) nucleotide::CLMOLS(s_, 22, 39, flag, bb.CLD);
    return flag != 1;
}

inline void TractPhase::keep_candidate(const SearchPoint& p, int a7, int e, float score, int& n) {
    auto& so = s_.sol;
    const int slot = tract_keep_slot(so, n, s_.bb.NKEEP, score, p.uncapped);
    if (slot == 0) return;
    so.CNDUSE(p.anchor) = 1;
    so.CNDLNK(slot) = p.link;
    so.CURSUG(slot) = p.pair;
    so.CURV2(slot) = a7;
    so.CURBB(slot) = e;
    so.CNDSCR(slot) = score;
    so.CNDSC2(slot) = p.sugar_score;
}

bool TractPhase::solve_and_accept(int b, bool recalculate) {
    auto& so = s_.sol;
    auto& bb = s_.bb;
    if (recalculate) {
        for (int k = 0; k < 3; ++k) {
            bb.TOLSUG(k + 3) = saved_sug_[k];
            bb.TOLBB(k + 3) = saved_bb_[k];
        }
        relax_ = saved_relax_;
        bb.CLD = saved_cld_;
        job_.list("Recalculating Solutions");
        so.SOLCNT(b - 1) = count_before_;
        int ok = 0;
        nucleotide::ADJESB(s_, ok, relax_, bb.CLD, bb.FLADJ);
        if (ok != 1) {
            list_no_connection();
            return false;
        }
    } else {
        nucleotide::SETERR(s_);
        relax_ = 1;
        bb.CLD = 2.0f;
    }
    for (;;) {
        ncand_ = search(b, recalculate);
        recalculate = false;
        if (!tract_step_needs_retry(b == last_, first_after_, ncand_, bb.NKEEP)) break;
        int ok = 0;
        nucleotide::ADJESB(s_, ok, relax_, bb.CLD, bb.FLADJ);
        if (ok != 1) {
            list_no_connection();
            return false;
        }
    }
    accept(b);
    return true;
}

void TractPhase::list_no_connection() {
    const auto& bb = s_.bb;
    job_.list("\"No Connection Between Tracts\",2(F7.2,2F7.1),F6.1,I4,/",
              {bb.TOLSUG(3), bb.TOLSUG(4), bb.TOLSUG(5), bb.TOLBB(3), bb.TOLBB(4), bb.TOLBB(5),
               bb.CLD, 1});
}

// Whether the candidates of the last base may replace its solutions: one of
// them ends a complete chain of the strand, or none of its solutions does. A
// solution of base r lies on a chain from the strand's first base when its
// link names a solution of r - 1 that does (every solution of the first base
// does), as the ranking follows them.
bool TractPhase::replacing_keeps_a_chain() const {
    const auto& so = s_.sol;
    std::vector<char> reach(static_cast<size_t>(so.SOLCNT(first_)) + 1, 1);
    for (int r = first_ + 1; r < last_; ++r) {
        const int n = so.SOLCNT(r);
        std::vector<char> next(static_cast<size_t>(n) + 1, 0);
        for (int j = 1; j <= n; ++j) {
            const int l = so.SOLLNK(r, j);
            next[j] = l >= 1 && l < static_cast<int>(reach.size()) && reach[l];
        }
        reach.swap(next);
    }
    auto ends_chain = [&](int link) {
        return link >= 1 && link < static_cast<int>(reach.size()) && reach[link];
    };
    for (int n = 1; n <= ncand_; ++n)
        if (ends_chain(so.CNDLNK(n))) return true;
    for (int k = 1, n = so.SOLCNT(last_); k <= n; ++k)
        if (ends_chain(so.SOLLNK(last_, k))) return false;
    return true;
}

void TractPhase::accept(int b) {
    ModellingState& s = s_;
    auto& so = s.sol;
    auto& bb = s.bb;
    for (int k = 0; k < 3; ++k) {
        saved_sug_[k] = bb.TOLSUG(k + 3);
        saved_bb_[k] = bb.TOLBB(k + 3);
    }
    saved_relax_ = relax_;
    saved_cld_ = bb.CLD;

    if (!first_after_) {
        // The previous-base entries that a candidate uses become solutions of
        // b - 1 (a given base keeps its own), and the candidates link to them.
        int appended = 0;
        if (s.seq.BASKND(b - 1) != 3) {
            auto& newnum = s.trw.ANCNEW;
            const bool has_file = s.seq.BASKND(b - 1) == 0;
            for (int i = 1; i <= prevset_; ++i) {
                newnum(i) = 0;
                if (so.CNDUSE(i) != 1) continue;
                const int J = so.SOLCNT(b - 1) + 1;
                if (J > nucleotide::kMaxSolutions) rt::bounds_error();
                so.SOLCNT(b - 1) = J;
                so.SOLSUG(b - 1, J) = so.ALTSUG(i);
                so.SOLV2(b - 1, J) = so.ALTV2(i);
                so.SOLLIB(b - 1, J) = so.ALTBB(i);
                so.SOLSCR(b - 1, J) = so.ALTSCR(i);
                so.SOLLNK(b - 1, J) = so.ALTLNK(i);
                if (has_file)
                    nucleotide::SOLFIL(s, 1, 1, 0, 0, 0.0f, s.run.ISTRUC, b - 1, s.pp.NSTRUC);
                newnum(i) = J;
                ++appended;
            }
            for (int n = 1; n <= ncand_; ++n) {
                const int i = so.CNDLNK(n);
                if (i >= 1 && i <= prevset_ && newnum(i) > 0) so.CNDLNK(n) = newnum(i);
            }
        }
        job_.list("10X,I5,\" connected to next sugar\"", {appended});
    }
    if (b == last_ && !replacing_keeps_a_chain()) {
        // None of the candidates ends a complete chain, while the last base's
        // solutions do: the candidates join them, one per link and torsion
        // pair, so that the walk takes no chain away.
        int count = so.SOLCNT(b);
        for (int n = 1; n <= ncand_; ++n) {
            bool known = false;
            for (int k = 1; k <= count && !known; ++k)
                known = so.SOLLNK(b, k) == so.CNDLNK(n) && so.SOLSUG(b, k) == so.CURSUG(n);
            if (known) continue;
            if (++count > nucleotide::kMaxSolutions) rt::bounds_error();
            so.SOLSCR(b, count) = so.CNDSCR(n);
            so.SOLLNK(b, count) = so.CNDLNK(n);
            so.SOLSUG(b, count) = so.CURSUG(n);
        }
        so.SOLCNT(b) = count;
    } else if (b == last_) {
        // The candidates replace the last base's solutions.
        if (ncand_ > nucleotide::kMaxSolutions) rt::bounds_error();
        so.SOLCNT(b) = ncand_;
        for (int n = 1; n <= ncand_; ++n) {
            so.SOLSCR(b, n) = so.CNDSCR(n);
            so.SOLLNK(b, n) = so.CNDLNK(n);
            so.SOLSUG(b, n) = so.CURSUG(n);
        }
    }
    job_.list("\"Base\",I4,\":  Solutions:\",I5,2(F6.2,2F6.1),F5.1",
              {b, ncand_, bb.TOLSUG(3), bb.TOLSUG(4), bb.TOLSUG(5), bb.TOLBB(3), bb.TOLBB(4),
               bb.TOLBB(5), bb.CLD});
    prevcount_ = ncand_;
}

}  // namespace modelling
