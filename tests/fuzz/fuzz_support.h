#pragma once
// Shared by the fuzz targets: a workspace read from the input, its tables as text for
// comparison, the loci ticked and the analyses run as a user would run them, within a
// small memory budget and on few threads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "concurrency/parallel_for.h"
#include "genotype_data/errors.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"
#include "number_format/number_format.h"

namespace dv::fuzz {

// Stops the run with a description, so that the fuzzer keeps the input that led here.
[[noreturn]] inline void Mismatch(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s differ:\n--- a\n%s\n--- b\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// A table as text: its counts, then every cell within them (control bytes as \xNN).
inline std::string TableText(const TextTable& t, int maxCells = 1 << 20) {
    std::string s = std::to_string(t.colCount()) + "x" + std::to_string(t.rowCount()) + "\n";
    int n = 0;
    for (int r = 0; r < t.rowCount() && n < maxCells; ++r) {
        for (int c = 0; c < t.colCount() && n < maxCells; ++c, ++n) {
            s += PrintableText(t.cell(c, r));
            s += '|';
        }
        s += '\n';
    }
    return s;
}

// What a read left: its outcome (or message) and everything it fills.
inline std::string ReadState(const Workspace& ws, const std::string& outcome) {
    std::string s = outcome + "\nloci " + std::to_string(ws.LociAnzahl) + "\n";
    for (const std::string& n : ws.LociNamen) s += PrintableText(n) + "|";
    s += "\n";
    for (size_t i = 0; i < ws.CheckListBox1.items.size(); ++i) s += PrintableText(ws.CheckListBox1.items[i]) + "|";
    s += "\n" + TableText(ws.StringGrid1) + TableText(ws.StringGrid2);
    s += ws.viewState.analysisMenusEnabled ? "menus\n" : "\n";
    return s;
}

inline bool SameTables(const TextTable& a, const TextTable& b) {
    if (a.colCount() != b.colCount() || a.rowCount() != b.rowCount()) return false;
    for (int c = 0; c < a.colCount(); ++c) {
        const TextTable::ColumnView x = a.columnCells(c), y = b.columnCells(c);
        for (int r = 0; r < a.rowCount(); ++r)
            if (x[r] != y[r]) return false;
    }
    return true;
}

// Whether two reads left the same: compared directly, the texts are built only to show
// a difference.
inline bool ReadTheSame(const Workspace& a, const Workspace& b) {
    return a.LociAnzahl == b.LociAnzahl && a.LociNamen == b.LociNamen && a.CheckListBox1.items == b.CheckListBox1.items &&
           a.viewState.analysisMenusEnabled == b.viewState.analysisMenusEnabled && SameTables(a.StringGrid1, b.StringGrid1) &&
           SameTables(a.StringGrid2, b.StringGrid2);
}

// Runs one operation; a failure with its message is an answer, not a fault. Memory that
// runs out is one too, but only where the size check let the operation start.
template <class F>
std::string Attempt(F&& f) {
    try {
        f();
        return "ok";
    } catch (const Error& e) {
        return e.what();
    }
}

// Ticks loci as clicks on the checklist would, chosen by the bytes of the input, sets the
// decimal places from it too, and runs every analysis in menu order.
inline void RunAnalyses(Workspace& ws, std::string_view input) {
    const int n = ws.CheckListBox1.count();
    if (n == 0) return;
    const unsigned choice = input.empty() ? 0 : static_cast<unsigned char>(input.back());
    if (choice & 1) {
        ws.CheckListBox1.checked[static_cast<size_t>(n - 1)] = 1;  // "Alle"
        CheckListBox1Click(ws);
    } else {
        for (int k = 0; k + 1 < n && k < 64; ++k) {
            if (!((static_cast<unsigned char>(input[static_cast<size_t>(k) % input.size()]) >> (k % 8)) & 1)) continue;
            ws.CheckListBox1.checked[static_cast<size_t>(k)] = 1;
            CheckListBox1Click(ws);
        }
    }
    int decimals = static_cast<int>((choice >> 1) % 9) - 1;  // -1 goes back to 0
    SpinEdit1Change(ws, decimals);
    if (!ws.viewState.analysisMenusEnabled) return;
    Attempt([&] { allelischeStruktur1Click(ws); });
    Attempt([&] { genotypischeStruktur1Click(ws); });
    Attempt([&] { Diversitt1Click(ws); });
    Attempt([&] { Heterozygotie1Click(ws); });
    Attempt([&] { GenAbstanddo1Click(ws); });
    Attempt([&] { GenDifferenzierungDj1Click(ws); });
}

// A small budget for the results of one input: what the process holds now and 256 MiB
// more, far below the fuzzer's own memory limit.
inline void SmallBudget() { SetMemoryLimit(ResidentMemory() + (std::uint64_t{256} << 20)); }

// The threads the analyses share their work over: one for three inputs in four, two for
// the rest (by the input's length), so that the runs handed to a second thread are
// fuzzed too. The results do not depend on it; on every core of the machine, starting
// the threads of each step under the sanitizers cost most of an input's time.
inline void FewThreads(std::string_view input) { SetThreadCount(input.size() % 4 == 0 ? 2 : 1); }

}  // namespace dv::fuzz
