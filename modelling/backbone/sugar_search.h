// The sugar search of residue P - 1 in residue step P: the 5'-end, interior and
// 3'-end variants on the grids of (chi), (v1) and (v2), the sugar list with its
// cell maps, and the relaxation of the sugar tolerances.
#pragma once

#include <cstdint>

#include "modelling/data_in.h"
#include "nucleotide/state.h"

namespace modelling {

// The whole phase of step P (P > FIRST): the variant for residue P - 1 (none
// for a standard residue), the console line, and the relaxation loop. When the
// relaxation gives up, writes "Base" I4 ":  Insufficient sugar solutions" and
// throws RunStop.
void sugar_search(nucleotide::ModellingState& s, JobFiles& job, int P);

// The variants, each from an empty sugar list.
void sugar_search_5end(nucleotide::ModellingState& s, int P);
// Whether the 5'-terminal sugar of residue r closes with torsion pair k and
// angle step a: the tests the 5'-end search applies to each grid cell (ring
// closure and angles, clashes of the 5'-terminal atoms, score limit), at the
// current tolerances. Uses frame positions 1-8 and 22-28.
bool five_prime_sugar_fits(nucleotide::ModellingState& s, int r, int k, int a);
void sugar_search_interior(nucleotide::ModellingState& s, int P);
void sugar_search_3end(nucleotide::ModellingState& s, int P);

// The sugar search's fast path. It changes nothing the search decides, only
// where it is decided: the tests set it to force the path and compare the
// job's files with those of the plain search, and read the counts of what ran.
struct SugarSearchPaths {
    // False: the interior search tests every solution of the residue before
    // on the frame, the 3'-end search makes every ring test there and the
    // 5'-end search tests every torsion pair there, as with one worker.
    bool on_workers = true;
    // A search on fewer solutions (or 5'-end torsion pairs) than this,
    // besides the last, which the frame always takes, tests them on the frame.
    int few_solutions = 64;
    // True: each search folds what it leaves behind (frame positions and
    // rows 1-12 after the interior, 1-40 after either end, the last ring
    // score TOLSUG(6), the lists' lengths, SAVXYZ rows 1-4 and the
    // candidates' use) into `counts.left`, which the tests compare between
    // the paths.
    bool fold_left = false;
    struct Counts {
        long interior_on_workers = 0;   // interior searches whose solutions the workers tested
        long three_end_on_workers = 0;  // 3'-end searches whose ring tests the workers made
        long five_end_on_workers = 0;   // 5'-end searches whose pairs the workers tested
        long pairs_on_workers = 0;      // the torsion pairs tested there
        long solutions_on_workers = 0;  // the solutions tested there
        std::uint64_t left = 0;
    } counts;
};
SugarSearchPaths& sugar_search_paths();

// Inserts an entry (score, link) into cell (k, a) of the sugar list, NSOLS
// already counting it: behind the cell's earlier entries, later cells moving up.
void insert_sugar(nucleotide::ModellingState& s, int k, int a, float score, int link);

}  // namespace modelling
