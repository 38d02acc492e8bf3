// The backbone search of a residue step and the step at which the candidates of
// a residue become its solutions.
//
// Step P of a strand's residue loop models residue P - 1 and joins it to P. The
// backbone search combines every sugar of P - 1 (the sugar list and maps of the
// step) with every backbone library entry, builds the nucleotide from the frame
// template and keeps it as a scored candidate when it closes onto the C1' of P,
// clashes with nothing and links without a clash to a solution of P - 2. The
// candidates of P - 1 stay in the candidate list until step P + 1 has shown which
// of them carry a sugar of P; `compact_candidates` then turns those into the
// solutions of P - 1 and writes its solution file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modelling/data_in.h"
#include "nucleotide/clashes.h"
#include "nucleotide/state.h"

namespace modelling {

// Turning the candidates of residue q = P - 2 into its solutions, at step P,
// after the sugar solution file of the step. Does nothing unless P > FIRST + 1
// and STDBB(P - 2) != 1. Keeps the candidates with CNDUSE > 0 (or every one of a
// given residue), marks and keeps the solutions of open repeat tracts, renumbers
// the links to them (sugar list, last-base solutions, TRKSOL), writes the
// solution file and the "connected to next sugar" line of a searched residue.
// Returns true when residue P - 1 takes a standard backbone: its B-DNA or A-DNA
// line has been written and the step ends.
bool compact_candidates(nucleotide::ModellingState& s, JobFiles& job, int strand, int P);

// The backbone search of residue r = P - 1 for FIRST < P < LAST + 1, when r is
// neither standard nor given (the caller has ended the step before otherwise;
// the routine returns at once for such a step). Fills the candidate list
// (NBBSOL, CURSUG, CURV2, CURBB, CNDSCR, CNDLNK, CNDAUX, CNDSC2) and the repeat
// list (NREP, REPLST), relaxing the backbone tolerances and the clash distance
// while fewer than MINBB candidates survive. On success SOLCNT(r) := NBBSOL and
// RLXSG := 1, or 0 when repeats were found. When the relaxation gives up, the
// "Insufficient backbone solutions" line is written and RunStop is thrown.
void backbone_search(nucleotide::ModellingState& s, JobFiles& job, int strand, int P);

// The backbone search's memory bounds and fast paths. None changes what the
// search decides, only how soon and in how much memory: the tests set them to
// force each path and compare the job's files with those of the defaults, and
// read the counts of what ran.
struct BackboneSearchPaths {
    // A judged angle step of more hits is taken in slices of about this many.
    std::size_t slice_hits = std::size_t{1} << 20;
    // The hit lists and memos kept from one pass to the next, in all (8 bytes
    // a hit each); a step whose lists do not fit is visited and judged again.
    std::size_t kept_bytes = std::size_t{48} << 20;
    // The latest put-aside entries kept per angle step (at least 1); when
    // those do not decide the last point, the step's put-aside entries are
    // visited in full.
    std::size_t aside_kept = 64;
    // False: every torsion pair scans the whole library, as a pair whose local
    // axes are not orthonormal does.
    bool index_pairs = true;
    // False: the link tests of the judged builds run in the search's own loop,
    // as when a linked solution's sugar pair is off the grid.
    bool links_on_workers = true;
    // False: the 5'-end tests of the strand's first residue run in the
    // search's own loop on every build, not with the builds on the workers.
    bool five_ends_on_workers = true;
    // False: the link tests of the strand's second residue (which also meet
    // the first residue's 5'-terminal atoms) run in the search's own loop.
    bool second_links_on_workers = true;
    // A step whose pairs should give fewer hits than this (by the search's
    // visits so far) is visited on the calling thread, and a visit on the
    // workers of fewer hits gathered there; 0: every step of two pairs or
    // more visited and gathered on the workers.
    std::size_t few_hits = 4096;
    // Passes of a search (by number from 0, the first 32) taken in full
    // though they could be judged ahead: a search whose passes change
    // between the two takes the hit lists kept by one in the other's order.
    std::uint32_t full_passes = 0;
    // A judged step of this many builds or more puts them in key order by
    // their digits (a radix sort), fewer by comparisons; 0: every step.
    std::size_t radix_builds = 4096;
    // False: a judged build whose rows through the clash that ended the
    // pair's last build are that build's goes through its rows all the same.
    bool kept_clash_ends = true;
    // False: a pass on the memos of a judged pass takes every hit through the
    // judging's plain steps, not the hits its memo decides in a loop of their own.
    bool memo_loop = true;
    struct Counts {
        long sliced_steps = 0;          // steps judged in slices
        long dropped_lists = 0;         // steps whose lists did not fit
        long full_aside_visits = 0;     // put-aside entries visited in full
        long whole_library_pairs = 0;   // pairs that scanned the whole library
        long links_in_loop = 0;         // steps whose builds' links were tested in the loop
        long five_ends_judged = 0;      // builds whose 5'-end test ran on the workers
        long five_ends_in_loop = 0;     // steps whose builds' 5'-end tests ran in the loop
        long second_links_judged = 0;   // builds of a second residue whose links ran on the workers
        long second_links_in_loop = 0;  // steps of a second residue whose links ran in the loop
        long links_chosen_ahead = 0;    // candidates whose link the workers chose
        long radix_sorted_steps = 0;    // judged steps whose builds the radix sort ordered
        long gathered_visits = 0;       // visits whose hits the workers gathered into the list
        long lists_to_pair_order = 0;   // kept lists of a pass in full put in pair order
        long lists_to_key_order = 0;    // kept lists of a judged pass taken in key order
        long kept_clash_builds = 0;     // judged builds the pair's last clash decides
        long memo_loop_steps = 0;   // judged steps whose memos decided hits in a loop of their own
        long memo_plain_steps = 0;  // judged steps whose memos went through the plain steps
        // The most hits one bounded visit of a step returned, and one pair gave.
        std::size_t most_visit_hits = 0;
        std::size_t most_pair_hits = 0;
    } counts;
};
BackboneSearchPaths& backbone_search_paths();

}  // namespace modelling
