// One backbone-search step: residue 2 of a three-residue strand, with sugars in
// 324 torsion pairs at each of four angle steps and a library of 243 entries
// (120-degree grids of the five backbone torsions): about 315000 closure tests
// per step.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "modelling/backbone/backbone_search.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/setters.h"
#include "nucleotide/state.h"
#include "nucleotide/templates.h"
#include "runtime/files.h"

namespace {

using nucleotide::ModellingState;

// Pyrimidine anchors (C5, C6, N1) and C1' of three residues stacked 3.4 apart
// with a 36-degree turn; the library entries spread over the reachable shell.
std::unique_ptr<ModellingState> step_state() {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    nucleotide::BBFRAM(s);
    s.frame.FRMTOR(4) = 180.0f;
    const int n = 3;
    s.atoms.NRES = n;
    s.atoms.NSTRND = 1;
    s.atoms.STRLEN(1) = n;
    s.atoms.NATOMSEQ = 3 * n;
    s.atoms.NATOM = 4 * n;
    const char* names[4] = {" C5 ", " C6 ", " N1 ", " C1'"};
    const float base[4][3] = {
        {4.0f, 0.0f, 0.0f}, {5.3f, 0.4f, 0.0f}, {5.9f, 1.6f, 0.0f}, {7.3f, 1.9f, 0.0f}};
    for (int b = 1; b <= n; ++b) {
        s.seq.SEQLET(b) = "T";
        s.atoms.RESFST(b) = 3 * b - 2;
        s.atoms.RESLST(b) = 3 * b;
        const float turn = 0.6283185f * static_cast<float>(b - 1);
        const float c = std::cos(turn), sn = std::sin(turn);
        for (int a = 0; a < 4; ++a) {
            const int i = a < 3 ? 3 * b - 2 + a : 3 * n + b;
            s.atoms.STRXYZ(i, 1) = c * base[a][0] - sn * base[a][1];
            s.atoms.STRXYZ(i, 2) = sn * base[a][0] + c * base[a][1];
            s.atoms.STRXYZ(i, 3) = 3.4f * static_cast<float>(b - 1);
            s.atoms.STRNAM(i) = names[a];
        }
    }
    nucleotide::BackboneSettings& bb = s.bb;
    const int steps[8] = {10, 10, 10, 120, 120, 120, 120, 120};
    for (int k = 1; k <= 8; ++k) bb.GRDSTP(k) = steps[k - 1];
    bb.N5 = bb.N6 = bb.N7 = 36;
    bb.N56 = 1296;
    s.lib.NLIBT = 243;
    for (int e = 1; e <= s.lib.NLIBT; ++e) {
        s.lib.LIBBL7(e) = 38 + e % 20;
        s.lib.LIBBA7(e) = 600 + (e * 7) % 700;
        s.lib.LIBTO7(e) = (e * 37) % 3600;
    }
    bb.TOLSUG(1) = 0.1f;
    bb.TOLSUG(2) = 10.0f;
    bb.TOLBB(1) = 0.3f;
    bb.TOLBB(2) = 30.0f;
    bb.MINBB = 0;
    nucleotide::SETERR(s);
    s.run.FIRST = 1;
    s.run.LAST = n;
    // Sugars of residue 2 in every fourth torsion pair at angle steps 8 to 11,
    // each linked to the single solution of residue 1.
    s.sol.SOLCNT(1) = 1;
    s.sol.SOLSUG(1, 1) = 1;
    s.sol.SOLV2(1, 1) = 1;
    s.sol.SOLLIB(1, 1) = 1;
    int m = 0;
    for (int k = 1; k <= 1296; k += 4)
        for (int a = 8; a <= 11; ++a) {
            ++m;
            s.sol.SGMAP1(k, a) = s.sol.SGMAP2(k, a) = m;
            s.rl.SGLNK(m) = 1;
            s.rl.SGSCR(m) = 1.0f;
            s.rl.SGPAIR(++s.rl.STPCNT(a), a) = k;
        }
    s.run.NSOLS = m;
    nucleotide::GTBSAT(s, 3);
    nucleotide::GTGLYN(s);
    return st;
}

void BM_BackboneSearchStep(benchmark::State& st) {
    auto s = step_state();
    const std::string listing_name = "/tmp/backbone_search_bench." + std::to_string(getpid());
    rt::StringSource data("");
    rt::OutputFile listing(4, listing_name, rt::OutputFile::Mode::Replace);
    modelling::JobFiles job(data, listing);
    // The search writes a progress line per angle step; keep them off the report.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    long candidates = 0;
    for (auto _ : st) {
        s->rl.BBSTEP = 1;
        modelling::backbone_search(*s, job, 1, 3);
        candidates += s->run.NBBSOL;
    }
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    listing.close();
    std::remove(listing_name.c_str());
    st.counters["candidates"] =
        static_cast<double>(candidates) / static_cast<double>(st.iterations());
    st.counters["closures/s"] = benchmark::Counter(
        static_cast<double>(st.iterations()) * 4.0 * 324.0 * 243.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BackboneSearchStep)->Unit(benchmark::kMillisecond);

}  // namespace
