// A click on the locus checklist with "Alle" ticked: every locus is looked up among
// the sample-table headings. Loci from DV_BENCH_LOCI (default 20000).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "genotype_data/locus_selection.h"
#include "genotype_data/workspace.h"

namespace {

void CheckListBox1ClickAll(benchmark::State& state) {
    const int L = static_cast<int>(state.range(0));
    dv::Workspace ws;
    ws.LociAnzahl = L;
    ws.StringGrid1.setColCount(L + 3);
    for (int k = 1; k <= L; ++k) {
        const std::string name = "Locus" + std::to_string(k);
        ws.StringGrid1.setCell(k + 2, 0, name);
        ws.CheckListBox1.add(name);
    }
    ws.CheckListBox1.add("Alle");
    ws.CheckListBox1.checked[L] = 1;
    for (auto _ : state) {
        dv::CheckListBox1Click(ws);
        benchmark::DoNotOptimize(ws.AuswahlLoci.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * L);
}

int Loci() {
    const char* v = std::getenv("DV_BENCH_LOCI");
    const int l = v ? std::atoi(v) : 0;
    return l > 0 ? l : 20000;
}

BENCHMARK(CheckListBox1ClickAll)->Arg(Loci())->Unit(benchmark::kMillisecond);

}  // namespace
