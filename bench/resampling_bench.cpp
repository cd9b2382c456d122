// The bootstrap over loci (do of every pair, δ, every mean Dj and the UPGMA tree with its
// support) and the permutation test (δ and every mean Dj), 1,000 replicates each on both
// cores, after reading the file and computing the point estimates once.
//
// Sizes "PxSxL" from DV_BENCH_BOOTSTRAP and DV_BENCH_PERMUTATION; the defaults keep
// `make bench` short. The aims of the scale:
//
//   DV_BENCH_BOOTSTRAP=20x50x20000 DV_BENCH_PERMUTATION=200x10x200 \
//     build/bench/dornaveltis_bench --benchmark_filter='Bootstrap|Permutation'
//
// Files have two alleles per locus for the bootstrap (SNP-like) and eight for the
// permutations.
#include <benchmark/benchmark.h>

#include "analyses/distance.h"
#include "analyses/distance_matrix.h"
#include "analyses/resampling.h"
#include "bench_support.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/reader.h"

namespace {

constexpr int kReplicates = 1000;

bool Prepare(dv::Workspace& ws, int P, int S, int L, int A) {
    if (dv::ReadGenotypeFile(ws, dv::bench::GenotypeFile(P, S, L, A)) != dv::ReadResult::Read) return false;
    ws.CheckListBox1.checked.back() = 1;
    dv::CheckListBox1Click(ws);
    return true;
}

void Bootstrap(benchmark::State& state) {
    dv::Workspace ws;
    if (!Prepare(ws, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                 static_cast<int>(state.range(2)), 2)) {
        state.SkipWithError("not read");
        return;
    }
    dv::GenAbstanddo1Click(ws);
    const dv::TotalDifferentiation td = dv::ComputeTotalDifferentiation(ws, dv::DjWeights::Equal);
    for (auto _ : state) {
        dv::Tree point = dv::BuildTree(dv::MeanDistanceMatrix(ws), dv::TreeMethod::Upgma);
        dv::BootstrapOptions o;
        o.replicates = kReplicates;
        o.tree = dv::TreeMethod::Upgma;
        const dv::BootstrapResult r = dv::BootstrapLoci(ws, td, o, &point);
        benchmark::DoNotOptimize(r.delta.low);
    }
    state.counters["replicates"] = kReplicates;
    state.counters["peak_rss_MB"] = dv::bench::PeakResidentMB();
}

void Permutation(benchmark::State& state) {
    dv::Workspace ws;
    if (!Prepare(ws, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                 static_cast<int>(state.range(2)), 8)) {
        state.SkipWithError("not read");
        return;
    }
    const dv::TotalDifferentiation td = dv::ComputeTotalDifferentiation(ws, dv::DjWeights::Equal);
    for (auto _ : state) {
        dv::PermutationOptions o;
        o.permutations = kReplicates;
        const dv::PermutationResult r = dv::PermutationTest(ws, td, o);
        benchmark::DoNotOptimize(r.delta);
    }
    state.counters["replicates"] = kReplicates;
    state.counters["peak_rss_MB"] = dv::bench::PeakResidentMB();
}

void Sizes(benchmark::internal::Benchmark* b, const char* variable, std::array<int, 3> fallback) {
    b->ArgNames({"P", "S", "L"});
    for (const auto& g : dv::bench::SizesFromEnvironment(variable, {fallback})) b->Args({g[0], g[1], g[2]});
}

BENCHMARK(Bootstrap)
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, "DV_BENCH_BOOTSTRAP", {20, 50, 2000}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(Permutation)
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, "DV_BENCH_PERMUTATION", {50, 10, 50}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
