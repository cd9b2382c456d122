#pragma once
// Shared by the fuzz targets: a workspace read from the input, its tables as text for
// comparison, the loci ticked and the analyses run as a user would run them, within a
// small memory budget.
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
#include "genotype_data/errors.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"
#include "number_format/number_format.h"

namespace dv::fuzz {

// Stops the run with a description, so that the fuzzer keeps the input that led here.
[[noreturn]] inline void Abweichung(const char* was, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s differ:\n--- a\n%s\n--- b\n%s\n", was, a.c_str(), b.c_str());
    std::abort();
}

// A table as text: its counts, then every cell within them (control bytes as \xNN).
inline std::string TabellenText(const TextTable& t, int maxZellen = 1 << 20) {
    std::string s = std::to_string(t.colCount()) + "x" + std::to_string(t.rowCount()) + "\n";
    int n = 0;
    for (int r = 0; r < t.rowCount() && n < maxZellen; ++r) {
        for (int c = 0; c < t.colCount() && n < maxZellen; ++c, ++n) {
            s += DruckbarerText(t.cell(c, r));
            s += '|';
        }
        s += '\n';
    }
    return s;
}

// What a read left: its outcome (or message) and everything it fills.
inline std::string LeseZustand(const Workspace& ws, const std::string& ausgang) {
    std::string s = ausgang + "\nloci " + std::to_string(ws.LociAnzahl) + "\n";
    for (const std::string& n : ws.LociNamen) s += DruckbarerText(n) + "|";
    s += "\n";
    for (size_t i = 0; i < ws.CheckListBox1.items.size(); ++i) s += DruckbarerText(ws.CheckListBox1.items[i]) + "|";
    s += "\n" + TabellenText(ws.StringGrid1) + TabellenText(ws.StringGrid2);
    s += ws.ansicht.analyseMenusEnabled ? "menus\n" : "\n";
    return s;
}

inline bool GleicheTabellen(const TextTable& a, const TextTable& b) {
    if (a.colCount() != b.colCount() || a.rowCount() != b.rowCount()) return false;
    for (int c = 0; c < a.colCount(); ++c) {
        const TextTable::Spalte x = a.spalte(c), y = b.spalte(c);
        for (int r = 0; r < a.rowCount(); ++r)
            if (x[r] != y[r]) return false;
    }
    return true;
}

// Whether two reads left the same: compared directly, the texts are built only to show
// a difference.
inline bool GleichGelesen(const Workspace& a, const Workspace& b) {
    return a.LociAnzahl == b.LociAnzahl && a.LociNamen == b.LociNamen && a.CheckListBox1.items == b.CheckListBox1.items &&
           a.ansicht.analyseMenusEnabled == b.ansicht.analyseMenusEnabled && GleicheTabellen(a.StringGrid1, b.StringGrid1) &&
           GleicheTabellen(a.StringGrid2, b.StringGrid2);
}

// Runs one operation; a failure with its message is an answer, not a fault. Memory that
// runs out is one too, but only where the size check let the operation start.
template <class F>
std::string Versuch(F&& f) {
    try {
        f();
        return "ok";
    } catch (const Fehler& e) {
        return e.what();
    }
}

// Ticks loci as clicks on the checklist would, chosen by the bytes of the input, sets the
// decimal places from it too, and runs every analysis in menu order.
inline void AnalysenLaufen(Workspace& ws, std::string_view input) {
    const int n = ws.CheckListBox1.count();
    if (n == 0) return;
    const unsigned wahl = input.empty() ? 0 : static_cast<unsigned char>(input.back());
    if (wahl & 1) {
        ws.CheckListBox1.checked[static_cast<size_t>(n - 1)] = 1;  // "Alle"
        CheckListBox1Click(ws);
    } else {
        for (int k = 0; k + 1 < n && k < 64; ++k) {
            if (!((static_cast<unsigned char>(input[static_cast<size_t>(k) % input.size()]) >> (k % 8)) & 1)) continue;
            ws.CheckListBox1.checked[static_cast<size_t>(k)] = 1;
            CheckListBox1Click(ws);
        }
    }
    int stellen = static_cast<int>((wahl >> 1) % 9) - 1;  // -1 goes back to 0
    SpinEdit1Change(ws, stellen);
    if (!ws.ansicht.analyseMenusEnabled) return;
    Versuch([&] { allelischeStruktur1Click(ws); });
    Versuch([&] { genotypischeStruktur1Click(ws); });
    Versuch([&] { Diversitt1Click(ws); });
    Versuch([&] { Heterozygotie1Click(ws); });
    Versuch([&] { GenAbstanddo1Click(ws); });
    Versuch([&] { GenDifferenzierungDj1Click(ws); });
}

// A small budget for the results of one input: what the process holds now and 256 MiB
// more, far below the fuzzer's own memory limit.
inline void KleinesBudget() { SetzeSpeicherGrenze(BelegterSpeicher() + (std::uint64_t{256} << 20)); }

}  // namespace dv::fuzz
