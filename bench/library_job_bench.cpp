// tembril's backbone searches on a real backbone library, run in process in a
// scratch folder: the B-DNA duplex d(CGCGAATTCGCG)2 at rise 3.38 and twist 36
// (sugar grids 10/10, tolerances 0.10 A / 10 degrees, MINBB 300, NOUT 5) as a
// whole run, a random 48-mer as a whole run with the main example's records,
// and the duplex d(CGC)2 on the same settings as the dodecamer, whose one
// searched residue per strand is a single backbone residue step with its sugar
// searches.
//
// The library file is named by NM_BENCH_LIBRARY (for example a 20-degree
// library "f20lib"; its first three letters name it in "data.in"); without it
// the benchmarks are skipped. The console lines of the runs are kept off the
// report.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "modelling/run.h"
#include "nucleotide/state.h"
#include "runtime/fatal.h"

namespace {

namespace fs = std::filesystem;

// The second strand is the first's reverse complement (the same for a
// self-complementary sequence); `keep` is the records' fifth field.
std::string job_text(const std::string& sequence, const std::string& letters, int keep = 2) {
    const int n = static_cast<int>(sequence.size());
    std::string second(sequence.rbegin(), sequence.rend());
    for (char& c : second) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
    std::string t;
    auto line = [&](const std::string& l) { t += l + "\r\n"; };
    std::string title = "B-DNA d(" + sequence + ") duplex with searched backbones";
    title.resize(80, ' ');
    line(title);
    line(" 2 0 1 1 2 0 0");
    line(sequence);
    line(second);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%4d   1   0", n);
    line(buf);
    for (int p = 1; p <= n; ++p) {
        std::snprintf(buf, sizeof buf, "pair%3d", p);
        line(buf);
        line("   3.38  36.00   0.00   0.00   0.00   0.00 1 0");
        line("   0.00   0.00   0.00   0.00   0.00   0.00");
        line("   0.00   0.00   0.00   0.00   0.00   0.00");
    }
    std::snprintf(buf, sizeof buf, "%s   5   1 300%4d   2", letters.c_str(), keep);
    line(buf);
    line(" 10 10 0.10 10.0 0.10 10.0  0 0 0 1 0 0 0");
    return t;
}

void run_job(benchmark::State& st, const std::string& sequence, int keep = 2) {
    const char* library = std::getenv("NM_BENCH_LIBRARY");
    if (library == nullptr || !fs::exists(library)) {
        st.SkipWithError("NM_BENCH_LIBRARY names no library file");
        return;
    }
    const fs::path lib = fs::absolute(library);
    const std::string letters = lib.filename().string().substr(0, 3);
    const fs::path home = fs::current_path();
    const fs::path scratch =
        fs::temp_directory_path() / ("library_job_bench." + std::to_string(getpid()));
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    int status = 0;
    for (auto _ : st) {
        st.PauseTiming();
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        std::ofstream(scratch / "data.in", std::ios::binary) << job_text(sequence, letters, keep);
        fs::create_symlink(lib, scratch / (letters + "lib"));
        fs::current_path(scratch);
        auto state = std::make_unique<nucleotide::ModellingState>();
        st.ResumeTiming();
        try {
            status = modelling::TEMBRIL(*state);
        } catch (const rt::FatalError&) {
            status = -1;
        }
        st.PauseTiming();
        state.reset();
        fs::current_path(home);
        st.ResumeTiming();
    }
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
    fs::remove_all(scratch);
    if (status != 0) st.SkipWithError("the run did not end normally");
}

void BM_LibraryTwelveMer(benchmark::State& st) {
    run_job(st, "CGCGAATTCGCG");
}
BENCHMARK(BM_LibraryTwelveMer)->Unit(benchmark::kMillisecond)->Iterations(1);

// A random 48-mer with the main example's records (keep 50): repeat tracts
// broken by the sequence, as in users' jobs, unlike the dodecamer's.
void BM_LibraryFortyEightMer(benchmark::State& st) {
    run_job(st, "CGCTCCATCCCTCAATACTCCAGGGACGGAGCGTCCTGAGAGGTAACC", 50);
}
BENCHMARK(BM_LibraryFortyEightMer)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LibraryResidueStep(benchmark::State& st) {
    run_job(st, "CGC");
}
BENCHMARK(BM_LibraryResidueStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
