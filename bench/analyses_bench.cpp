// Diversity, heterozygosity (Ha and He), distance do and differentiation Dj, each with
// its display, on generated genotype files.
//
//   AnalysisAlone  the analysis alone, the allelic structure already current
//   MitLesen       the whole way of a user: read the file, tick "Alle", run the analysis
//                  (which computes the allelic structure first)
//
// Sizes come from DV_BENCH_ANALYSES ("PxSxLxA" separated by commas; populations x samples
// per population x loci x alleles). The default keeps `make bench` short; the two large
// cases:
//
//   DV_BENCH_ANALYSES=20x50x20000x2,200x10x200x8 build/bench/dornaveltis_bench --benchmark_filter=AnalysisRun
//
// The counter peak_rss_MB is the peak resident memory of the whole process up to the end
// of that benchmark; run one size and one benchmark per process to read it for that alone.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "bench_support.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"

namespace {

using AnalysisRun = void (*)(dv::Workspace&);
struct BenchedAnalysis {
    const char* name;
    AnalysisRun run;
};
const BenchedAnalysis kAnalyses[] = {
    {"Diversitaet", dv::Diversitt1Click},
    {"Heterozygotie", dv::Heterozygotie1Click},
    {"Abstand_do", dv::GenAbstanddo1Click},
    {"Differenzierung_Dj", dv::GenDifferenzierungDj1Click},
};

// Reads the file and ticks "Alle", as a user does before the first analysis.
bool Load(dv::Workspace& ws, const std::string& path) {
    if (dv::ReadGenotypeFile(ws, path) != dv::ReadResult::Read) return false;
    ws.CheckListBox1.checked.back() = 1;
    dv::CheckListBox1Click(ws);
    return ws.AuswahlAnzahl == ws.LociAnzahl;
}

void Counters(benchmark::State& state) {
    state.counters["cells"] = static_cast<double>(state.range(1)) * state.range(2) * state.range(3);
    state.counters["peak_rss_MB"] = dv::bench::PeakResidentMB();
}

void AnalysisAlone(benchmark::State& state) {
    const BenchedAnalysis& a = kAnalyses[state.range(0)];
    state.SetLabel(a.name);
    dv::Workspace ws;
    const std::string path = dv::bench::GenotypeFile(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                                                     static_cast<int>(state.range(3)), static_cast<int>(state.range(4)));
    if (!Load(ws, path)) {
        state.SkipWithError("not read");
        return;
    }
    dv::allelischeStruktur1Click(ws);
    for (auto _ : state) {
        a.run(ws);
        benchmark::DoNotOptimize(ws.RechenStand);
    }
    Counters(state);
}

void AnalysisWithReading(benchmark::State& state) {
    const BenchedAnalysis& a = kAnalyses[state.range(0)];
    state.SetLabel(a.name);
    const std::string path = dv::bench::GenotypeFile(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                                                     static_cast<int>(state.range(3)), static_cast<int>(state.range(4)));
    for (auto _ : state) {
        dv::Workspace ws;  // a fresh start each time, as a new program run
        if (!Load(ws, path)) {
            state.SkipWithError("not read");
            break;
        }
        a.run(ws);
        benchmark::DoNotOptimize(ws.RechenStand);
        state.PauseTiming();  // releasing the workspace is not part of the way
        { dv::Workspace discarded = std::move(ws); }
        state.ResumeTiming();
    }
    Counters(state);
}

std::vector<std::array<int, 4>> BenchSizes() {
    std::vector<std::array<int, 4>> g;
    const char* v = std::getenv("DV_BENCH_ANALYSES");
    std::string s = v && *v ? v : "20x50x2000x2,200x10x200x8";
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos) end = s.size();
        std::array<int, 4> a{0, 0, 0, 6};
        const int n = std::sscanf(s.substr(start, end - start).c_str(), "%dx%dx%dx%d", &a[0], &a[1], &a[2], &a[3]);
        if (n >= 3) g.push_back(a);
        start = end + 1;
    }
    return g;
}

void Arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"analyse", "P", "S", "L", "A"});
    for (const auto& g : BenchSizes())
        for (int a = 0; a < static_cast<int>(std::size(kAnalyses)); ++a) b->Args({a, g[0], g[1], g[2], g[3]});
}

BENCHMARK(AnalysisAlone)->Apply(Arguments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AnalysisWithReading)->Apply(Arguments)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
