// Reading generated genotype files of several sizes.
//
// Sizes come from DV_BENCH_READ ("PxSxL" separated by commas; populations x samples per
// population x loci); the default keeps `make bench` short. The large case of 20
// populations x 50 samples x 20,000 loci (about 100 MB, 20 million genotypes):
//
//   DV_BENCH_READ=20x50x20000 build/bench/dornaveltis_bench --benchmark_filter=ReadGenotypeFile
//
// The counter peak_rss_MB is the peak resident memory of the whole process up to the end
// of that benchmark; run one size per process to read it for that size alone.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_support.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"

namespace {

void ReadGenotypeFile(benchmark::State& state) {
    const int P = static_cast<int>(state.range(0)), S = static_cast<int>(state.range(1)),
              L = static_cast<int>(state.range(2));
    const std::string path = dv::bench::GenotypeFile(P, S, L);
    const auto bytes = std::filesystem::file_size(path);
    dv::Workspace ws;  // every read replaces the previous one, as in the program
    for (auto _ : state) {
        if (dv::ReadGenotypeFile(ws, path) != dv::ReadResult::Read) state.SkipWithError("not read");
        benchmark::DoNotOptimize(ws.StringGrid1.rowCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["cells"] = static_cast<double>(P) * S * L;
    state.counters["peak_rss_MB"] = dv::bench::PeakResidentMB();
}

void BenchSizes(benchmark::internal::Benchmark* b) {
    for (const auto& g : dv::bench::SizesFromEnvironment("DV_BENCH_READ", {{5, 20, 2000}, {20, 50, 2000}}))
        b->Args({g[0], g[1], g[2]});
}

BENCHMARK(ReadGenotypeFile)->Apply(BenchSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
