// The inner steps of the sugar and backbone searches: one grid point of the sugar
// search (place the sugar rows, chirality and ring closure tests), one library
// entry of the backbone search (place the O3' point, closure test), and a full
// backbone unit with its internal and neighbour clash lists.
#include <benchmark/benchmark.h>

#include <memory>

#include "nucleotide/acceptance.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/state.h"
#include "nucleotide/templates.h"

namespace {

using nucleotide::ModellingState;

// A frame on the standard reference points with the B-DNA template loaded,
// 10-degree sugar grids, a library of `entries` entries and 120-degree backbone
// grids; structure atom 1 stands for the next nucleotide's C1'.
std::unique_ptr<ModellingState> search_state(int entries) {
    auto s = std::make_unique<ModellingState>();
    geometry::Frame& f = s->frame;
    nucleotide::BBFRAM(*s);
    nucleotide::BBIDNA(*s);
    f.set_xyz(1, 0.0f, 0.0f, 0.0f);
    f.set_xyz(2, -1.0f, 0.0f, 0.0f);
    f.set_xyz(3, -1.0f, 1.0f, 0.0f);
    f.FRMTOR(4) = 180.0f;
    f.FRMBA(4) = 127.5f;
    f.COORD(4, 4);
    const int steps[8] = {10, 10, 10, 120, 120, 120, 120, 120};
    for (int k = 1; k <= 8; ++k) s->bb.GRDSTP(k) = steps[k - 1];
    s->bb.N5 = s->bb.N6 = s->bb.N7 = 36;
    s->bb.TOLSUG(1) = 0.05f;
    s->bb.TOLSUG(2) = 10.0f;
    s->bb.TOLBB(1) = 0.3f;
    s->bb.TOLBB(2) = 30.0f;
    nucleotide::SETERR(*s);
    for (int e = 1; e <= entries; ++e) {
        s->lib.LIBBL7(e) = 14 + e % 2;
        s->lib.LIBBA7(e) = 1050 + e % 80;
        s->lib.LIBTO7(e) = (e * 37) % 3600;
    }
    nucleotide::GTBDNA(*s);
    f.COORD(5, 12);
    for (int k = 1; k <= 3; ++k) s->atoms.STRXYZ(1, k) = f.xyz(12, k) + 0.5f;
    nucleotide::GTGLYN(*s);
    return s;
}

// Sugar search: per grid point of (chi, v1, v2) place C2' to O1', test the C1',
// C4' and C3' chirality and the ring closure.
void BM_SugarGridPoint(benchmark::State& st) {
    auto s = search_state(1);
    geometry::Frame& f = s->frame;
    int L = 1, V = 1, accepted = 0;
    for (auto _ : st) {
        nucleotide::GT56TB(*s, L, 36, 36);
        f.FRMTOR(7) = static_cast<float>((V - 1) * 10);
        int ok;
        nucleotide::C1CHIR(*s, 1, ok);
        f.COORD(5, 12);
        nucleotide::C4CHIR(*s, 1, ok);
        nucleotide::SUGTST(*s, ok);
        if (ok == 1) nucleotide::C3CHIR(*s, 1, ok);
        accepted += ok;
        if (++L > 1296) {
            L = 1;
            if (++V > 36) V = 1;
        }
    }
    benchmark::DoNotOptimize(accepted);
}
BENCHMARK(BM_SugarGridPoint);

// Backbone search: per library entry place the O3' point from C3' and test it as
// the next nucleotide's ring oxygen.
void BM_BackboneClosure(benchmark::State& st) {
    const int entries = 4096;
    auto s = search_state(entries);
    int e = 1, accepted = 0;
    for (auto _ : st) {
        nucleotide::GTLIB7(*s, e, -180.0f);
        s->frame.COORD(7, 7);
        int ok;
        nucleotide::BCKTST(*s, 1, ok);
        accepted += ok;
        if (++e > entries) e = 1;
    }
    benchmark::DoNotOptimize(accepted);
}
BENCHMARK(BM_BackboneClosure);

// A full backbone unit: decode a backbone code, place positions 7-21, copy the
// unit to 22-39 and run its internal clash lists and the lists against the unit
// of the residue before (at 4-21).
void BM_BackboneUnit(benchmark::State& st) {
    auto s = search_state(1);
    geometry::Frame& f = s->frame;
    nucleotide::ADDHYD(*s);
    f.COORD(13, 21);
    int code = 1, clashes = 0;
    for (auto _ : st) {
        s->sol.CURV2(1) = 1 + code % 36;
        s->sol.CURBB(1) = code;
        nucleotide::BLANG7(*s);
        nucleotide::GT712T(*s, 0, 1);
        nucleotide::ADDHYD(*s);
        f.COORD(7, 21);
        nucleotide::COOMOV(*s, 4, 21, 1, 18, 1);
        int flag = 0;
        nucleotide::CLBBIN(*s, flag, 2.0f);
        nucleotide::CLSHES(*s, 2, 0, flag, 2.0f);
        clashes += flag == 1;
        if (++code > 243) code = 1;
    }
    benchmark::DoNotOptimize(clashes);
}
BENCHMARK(BM_BackboneUnit);

}  // namespace

// The benchmark binary is linked from every file of this folder; the entry is
// weak so that another file may bring its own.
__attribute__((weak)) int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
