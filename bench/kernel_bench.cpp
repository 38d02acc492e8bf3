// The geometry kernel's hot routines: COORD placing a chain of rows (the inner
// operation of the sugar and backbone searches), and the measures DISTIJ,
// ANGLE and CONFOR used by the acceptance and clash tests.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "geometry/kernel.h"

namespace {

using geometry::Frame;

// A chain of `rows` positions after the three references, each row referencing
// the three positions before it, with values of a sugar-phosphate backbone.
std::unique_ptr<Frame> chain_frame(const geometry::KernelSettings& settings, int rows) {
    auto f = std::make_unique<Frame>(settings);
    f->set_xyz(1, 0, 0, 0);
    f->set_xyz(2, -1, 0, 0);
    f->set_xyz(3, -1, 1, 0);
    const float bonds[] = {1.52f, 1.43f, 1.60f, 1.42f};
    const float bends[] = {110.0f, 119.0f, 103.0f, 113.0f};
    const float twists[] = {-60.0f, 180.0f, -75.0f, 150.0f, 65.0f};
    for (int p = 4; p < 4 + rows; ++p) {
        f->FRMAT1(p) = p - 1;
        f->FRMAT2(p) = p - 2;
        f->FRMAT3(p) = p - 3;
        f->FRMBL(p) = bonds[p % 4];
        f->FRMBA(p) = bends[p % 4];
        f->FRMTOR(p) = twists[p % 5];
    }
    return f;
}

void BM_COORD_Chain(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    auto f = chain_frame(geometry::kModellingSettings, rows);
    float t = 0;
    for (auto _ : state) {
        // A new torsion for the first row each time, as a grid search would set.
        f->FRMTOR(4) = t;
        t = t < 350.0f ? t + 10.0f : 0.0f;
        f->COORD(4, 3 + rows);
        benchmark::DoNotOptimize(f->xyz(3 + rows, 1));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_COORD_Chain)->Arg(20)->Arg(200);

void BM_COORD_DistanceModel(benchmark::State& state) {
    auto f = chain_frame(geometry::kDistanceModelSettings, 20);
    for (auto _ : state) {
        f->COORD(4, 23);
        benchmark::DoNotOptimize(f->xyz(23, 1));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_COORD_DistanceModel);

struct Points {
    std::vector<float> x, y, z;
    explicit Points(int n) : x(n), y(n), z(n) {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(-20.0f, 20.0f);
        for (int i = 0; i < n; ++i) {
            x[i] = u(rng);
            y[i] = u(rng);
            z[i] = u(rng);
        }
    }
};

constexpr int kPoints = 1024;

void BM_DISTIJ(benchmark::State& state) {
    const Points p(kPoints);
    int i = 0;
    for (auto _ : state) {
        const int j = (i + 1) & (kPoints - 1);
        float d;
        geometry::DISTIJ(p.x[i], p.x[j], p.y[i], p.y[j], p.z[i], p.z[j], d);
        benchmark::DoNotOptimize(d);
        i = j;
    }
}
BENCHMARK(BM_DISTIJ);

void BM_ANGLE(benchmark::State& state) {
    const Points p(kPoints);
    int i = 0;
    for (auto _ : state) {
        const int j = (i + 1) & (kPoints - 1), k = (i + 2) & (kPoints - 1);
        float theta;
        geometry::ANGLE(p.x[i], p.y[i], p.z[i], p.x[j], p.y[j], p.z[j], p.x[k], p.y[k], p.z[k],
                        theta);
        benchmark::DoNotOptimize(theta);
        i = j;
    }
}
BENCHMARK(BM_ANGLE);

void BM_CONFOR(benchmark::State& state) {
    const Points p(kPoints);
    int i = 0;
    for (auto _ : state) {
        const int j = (i + 1) & (kPoints - 1), k = (i + 2) & (kPoints - 1),
                  l = (i + 3) & (kPoints - 1);
        float tau;
        geometry::CONFOR(p.x[i], p.y[i], p.z[i], p.x[j], p.y[j], p.z[j], p.x[k], p.y[k], p.z[k],
                         p.x[l], p.y[l], p.z[l], tau);
        benchmark::DoNotOptimize(tau);
        i = j;
    }
}
BENCHMARK(BM_CONFOR);

}  // namespace

BENCHMARK_MAIN();
