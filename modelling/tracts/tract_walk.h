// The repeat-tract walk of one strand, after its residue loop: from every tract
// at least MINTRL long to the bases beside it, solving those bases again from
// the tract's own solution so that complete chains through the tract exist, and
// joining the tract to the later tracts of the strand on the way.
//
// Backward side (a tract that starts inside the strand's first listed tract):
// the base before the tract is solved from all solutions of the base before it
// and joined to the tract's first solution. End side: the bases from the tract's
// last base to the strand's end are walked one by one; a base whose solutions
// already continue the chain followed so far ("known solutions") is taken as it
// is, any other base is solved again from the candidates kept at the base before
// (from the tract's end solution at the first base after it). At the base before
// a later tract the join tries to link the walk to that tract's first solution:
// by a connection requested in a given solution file, by a known solution, or by
// a direct test of every candidate of the base.
//
// Solutions found here are appended to the solution table and recorded in the
// backbone solution files; the ranking finds the chains through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "modelling/data_in.h"
#include "nucleotide/clashes.h"
#include "nucleotide/state.h"
#include "runtime/fatal.h"

namespace modelling {

// The keep rule of a walk step, for an entry of score `score` that passed:
// the candidate slot it takes among the `n` found so far, or 0 when it is
// dropped. It is appended (n grows by one) when `uncapped` (a recalculation,
// the first base after a tract) or while n is not `nkeep`; a full list gives
// it the slot of the first largest score among 1..nkeep, unless its own score
// is greater (an equal score replaces).
inline int tract_keep_slot(const nucleotide::Solutions& so, int& n, int nkeep, float score,
                           bool uncapped) {
    if (uncapped || n != nkeep) {
        if (++n > nucleotide::kMaxCandidates) rt::bounds_error();
        return n;
    }
    if (nkeep < 1) return 0;
    int slot = 1;
    for (int k = 2; k <= nkeep; ++k)
        if (so.CNDSCR(k) > so.CNDSCR(slot)) slot = k;
    return score > so.CNDSCR(slot) ? 0 : slot;
}

// Whether a walk step searches its base again with relaxed tolerances, after
// finding `found` candidates: the strand's last base needs one, the first
// base after a tract NKEEP / 5 (both at a last base that follows the tract),
// any other base NKEEP.
inline bool tract_step_needs_retry(bool last_base, bool first_after, int found, int nkeep) {
    if (last_base) return found == 0 || (first_after && found < nkeep / 5);
    return first_after ? found < nkeep / 5 : found < nkeep;
}

// How the walk's searches run. None changes what a search decides, only
// where and in how much memory: the tests set them to force each path and
// compare the job's files with those of the plain search, and read the counts
// of what ran.
struct TractWalkPaths {
    // False: every search runs on the frame, as with one worker.
    bool on_workers = true;
    // What the workers found in the passes of a walk step is kept within this
    // many bytes; a step whose findings outgrow it is judged afresh in every
    // pass.
    std::size_t memo_bytes = std::size_t{32} << 20;
    // False: a direct join tests every candidate in each of its attempts.
    bool join_verdicts_kept = true;
    struct Counts {
        long kept_searches = 0;       // searches judged in stages with the step's findings kept
        long dropped_searches = 0;    // searches judged afresh, without the step's findings
        long slices = 0;              // slices of units the latter were judged in
        long sugars_kept = 0;         // of the latter, those with the units' sugar verdicts kept
        long outgrown = 0;            // steps whose findings outgrew the bound in a pass
        long last_base_searches = 0;  // searches of the strand's last base
        long joins_with_verdicts_kept = 0;     // direct joins carrying chirality verdicts over
        long join_candidates_passed_over = 0;  // of their candidates' tests, those not run again
    } counts;
};
TractWalkPaths& tract_walk_paths();

struct WalkMemo;

class TractPhase {
  public:
    TractPhase(nucleotide::ModellingState& s, JobFiles& job, int strand);
    // Every tract of the strand in ascending number, then all of the strand's
    // tracts closed and NTRACT := STRTRK(strand).
    void run();

  private:
    // What a join hands back to the walk.
    enum class JoinResult {
        Next,              // go on with the next base (the stop flag may pass over the rest)
        ResolveFromKnown,  // the known solutions do not connect: solve the base again
        Recalculate,       // the direct join failed: solve the base again, relaxed
        StepBack,          // the join from the tract's end failed: walk again from one base back
        GiveUp,            // the join at the strand's first base failed: the tract is not walked
    };

    // The two sides of a tract; false when the backward side gave up.
    bool walk_backward(int t);
    bool join_at_first(int t);
    void walk_end(int t);

    // A walk step that solves base b: the previous-base set, the search with its
    // retries, acceptance and report. False when the relaxation gave up.
    bool solve_and_accept(int b, bool recalculate);
    // The previous-base set of base b from the candidate slots, the solutions of
    // a given base b - 1, or the tract's end solution.
    void previous_base_set(int b);
    // One search pass of base b; returns the number of candidates.
    int search(int b, bool recalculate);

    // What a search pass of base b holds while it is on one entry of the
    // previous-base set and one sugar grid point.
    struct SearchPoint {
        int b = 0;
        int c1_prev = 0, c1_cur = 0, c1_next = 0;  // structure atoms of the C1's
        bool uncapped = false;                     // the keep rule appends every passing entry
        bool o3_on_sugar = false;                  // the O3' hangs on frame positions 1..6 only
        int anchor = 0;                            // entry of the previous-base set
        int link = 0;                              // what a candidate on it links to
        float t12 = 0.0f;  // T12 of the nucleotide before, kept over the grid
        int pair = 0;      // torsion-pair index of the grid point
        float t5 = 0.0f, t6 = 0.0f;
        float sugar_score = 0.0f;
    };
    // The search's units (entry of the previous-base set, sugar grid point),
    // by entry then grid point, on the frame, with n the candidates so far.
    void search_units(SearchPoint& p, int& n);
    // Units numbered from 0 in that order (ascending), each after the build
    // on its entry when the entry changes; the entries' CNDUSE stay as they
    // were set before.
    void search_listed_units(SearchPoint& p, const std::vector<int>& units, int& n);
    // The units judged on the workers' frames (walk_units.cpp): every unit's
    // passing entries in the search's order, taken up by the keep rule here
    // (all but the search's last build); the last units that left anything
    // in the frame are then searched on the frame again, so that the frame
    // and the acceptance records end as the search in full leaves them.
    // The strand's last base, whose candidates need no library entry, is
    // judged by its units' sugar and C3' tests alone. False (and nothing
    // done) when the step is not one the workers can judge.
    bool search_on_workers(SearchPoint& p, int& n);
    // The nucleotide before, built on its anchor, places C4' and O1' of b; the
    // frame positions 9..12 are saved for every grid point.
    void build_on_anchor(SearchPoint& p);
    // The sugar of b on the grid point over the saved positions; true when its
    // C1' and C4' chirality and the ring tests pass.
    bool sugar_closes(SearchPoint& p);
    void sugar_on_anchor(const SearchPoint& p);
    void sugar_in_frame(const SearchPoint& p);
    // Every angle step of the grid point that passes the C3' test: the
    // candidate of the strand's last base, or the library entries of the step.
    void angle_steps(const SearchPoint& p, int& n);
    void last_base_candidate(const SearchPoint& p, int a7, int& n);
    // The library entries on angle step a7 (torsion t7) that close onto the
    // C1' of b + 1, build clear of the structure and pass the keep rule; true
    // when any closed (the frame then holds other atoms than the sugar).
    bool library_entries(const SearchPoint& p, int a7, float t7, int& n);
    bool entry_closes(const SearchPoint& p, int e, float offset);
    // The nucleotide on code (a7, e) and the one before it, rebuilt on its
    // anchor, clear of the structure and of each other.
    bool builds_clear(const SearchPoint& p, int slot, int a7, int e);
    void keep_candidate(const SearchPoint& p, int a7, int e, float score, int& n);
    // Frame torsions of entry i of the previous-base set (the tract's end solution
    // for the first base after the tract).
    void anchor_torsions(int i);
    void end_solution_torsions();
    void accept(int b);
    bool replacing_keeps_a_chain() const;
    void list_no_connection();

    // The known solutions of base b (end side); true when there are any.
    bool known_solutions(int b);
    // The join at base b with the candidates of b (or, at the tract's last base,
    // the tract's end solution alone).
    JoinResult join(int b);
    // The tracts a join at the current side may reach, lo..hi.
    void join_targets(int& lo, int& hi) const;
    // How a target joins before any test.
    enum class JoinWay {
        Known,    // by the given base's request or through a known solution
        Refused,  // the given base's file asks for no such connection
        Direct,   // by the direct test of the candidates
        Resolve,  // the known solutions do not reach it: solve the base again
    };
    JoinWay requested_or_known(int b, int t2, int jt);
    // What the walk does when no candidate joins target t2 and no other target
    // starts at the same base; Next when the target is given up.
    JoinResult failed_join(int b, int t2);

    // The direct join of base b to solution jt of base b + 1; the new solution
    // number of b, or 0 when no candidate passed.
    int direct_join(int b, int jt);
    // What a direct join holds: the target's first solution and, once the
    // target's sugar is placed, its kept torsions.
    struct JoinPoint {
        int b = 0, jt = 0;
        bool at_once = false;     // the join from the tract's last base: its end solution
        bool at_first = false;    // the join of the strand's first base: its own solutions
        float jt_score = 0.0f;    // the target's score before the join
        float ring_score = 0.0f;  // sugar score of b + 1 on the candidate being tested
        int count = 0;            // candidates of b
        int kind_next = 0;        // base kind of b + 1
        bool std_next = false;
        int c1_cur = 0, c1_next = 0;  // structure atoms of the C1's of b and b + 1
        float t5 = 0.0f, t7 = 0.0f;
        // Per candidate (1..count), when the attempts carry them over: 1
        // where it failed the C1' or C4' chirality test at this window.
        std::uint8_t* fails = nullptr;
    };
    // One attempt at the current tolerances and window: the new solution
    // number of b, or 0.
    int join_attempt(JoinPoint& g, int window);
    // The start of the target tract: the sugar of b + 1, frame positions 1..6
    // saved, T5 and T7 kept.
    void place_target_start(JoinPoint& g);
    void target_torsions(const JoinPoint& g);
    void join_candidate_torsions(const JoinPoint& g, int i);
    // The ring of b + 1 closes onto the backbone of candidate i.
    bool ring_closes(JoinPoint& g, int i, int window);
    // Both nucleotides built in full, clear of the structure and each other.
    bool join_builds_clear(const JoinPoint& g, int i);
    // Candidate i joins when it is the first or scores lower than the best so
    // far: the new solution n of b (made on the first) takes its code.
    void record_join(const JoinPoint& g, int i, int& n, float& best);
    void bookkeeping(int b, int t2, int jt, bool direct, int J);
    bool stop_rule(int t2);
    bool later_tract_starts_at(int b) const;

    nucleotide::ModellingState& s_;
    JobFiles& job_;
    int strand_, first_, last_;

    // Walk state of the current side.
    int t_ = 0;  // tract walked
    bool end_side_ = false;
    int bl_ = -1, j0_ = 0;  // reference base and solution (end side), bl_ = -1 on the backward side
    bool stop_ = false;
    bool indirect_ = false;
    bool first_after_ = false;    // the base solved is the first after the tract's end
    bool given_anchors_ = false;  // the previous-base set is the given base's solutions
    int prevcount_ = 0;           // candidates (or known solutions) of the base before
    int prevset_ = 0;             // entries of the previous-base set
    int count_before_ = 0;        // SOLCNT(b - 1) at the start of the step
    int ncand_ = 0;               // candidates of the base just solved
    int relax_ = 1;               // relaxation counter of ADJESB
    // Tolerances at the last acceptance, for a recalculation.
    float saved_sug_[3] = {0, 0, 0}, saved_bb_[3] = {0, 0, 0};
    int saved_relax_ = 1;
    float saved_cld_ = 2.0f;
    int join_window_ = 1;       // chirality window of the last direct join
    std::vector<int> closing_;  // the library entries to test on a sugar and angle step
    // The structure's atoms in cells for the builds' clash tests; the walk
    // moves no structure atom, so they are sorted once, at the first search.
    nucleotide::BaseCells cells_;
    bool cells_built_ = false;
    // What the workers found in the passes of the current walk step.
    std::shared_ptr<WalkMemo> walk_memo_;
    // While units the workers judged are searched again on the frame: the
    // entries to test on a grid point and angle step, those whose traces no
    // later entry sets again (the last that passes the closure windows, the
    // search's last build and the library's last entry).
    std::function<bool(const SearchPoint&, int, std::vector<int>&)> replay_lists_;
    // And the verdict of a build on a grid point, angle step and entry that
    // the workers judged: 1 clear, 0 not to be kept here (it clashes, or the
    // workers' list took it up), -1 to be built on the frame (the search's
    // last build, whose atoms the frame keeps).
    std::function<int(const SearchPoint&, int, int)> replay_verdict_;
    int joined_base_ = 0;    // base joined through solutions its step appended (0 none)
    bool at_first_ = false;  // the join of the strand's first base to a tract at its second
};

}  // namespace modelling
