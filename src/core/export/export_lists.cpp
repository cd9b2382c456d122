#include "export/export_lists.h"

#include <stdexcept>

#include "export/result_registry.h"

namespace dv {

namespace {

void PruefeErgebnis(int k) { ResultGridOf(k); }

}  // namespace

const TextTable& ErgebnisGitter(const Workspace& ws, int k) { return ws.*ResultGridOf(k).grid; }

const char* ErgebnisTitel(int k) { return ResultGridOf(k).exportCaption; }

bool AufSeite1(int k) { return ResultGridOf(k).exportPage == ExportPage::Structure; }

void ExportListen::Fuellen(const Workspace& ws, const std::array<int, 8>& vorhanden) {
    for (int k = 1; k <= kErgebnisAnzahl; ++k) listen_[k].clear();
    for (int k = 1; k <= kErgebnisAnzahl; ++k) {
        aktiv_[k] = vorhanden[k] == 1;
        if (!aktiv_[k]) continue;
        const TextTable& g = ErgebnisGitter(ws, k);
        const int c = g.colCount();
        listen_[k].items.reserve(static_cast<size_t>(c) + 1);
        listen_[k].checked.reserve(static_cast<size_t>(c) + 1);
        for (int i = 0; i < c; ++i) listen_[k].add(std::string(g.cell(i, 0)));
        listen_[k].add("Alle");
    }
}

bool ExportListen::tick(int k, int i) const {
    PruefeErgebnis(k);
    const CheckList& l = listen_[k];
    return i >= 0 && i < l.count() && l.checked[i] != 0;
}

void ExportListen::setTick(int k, int i, bool on) {
    PruefeErgebnis(k);
    CheckList& l = listen_[k];
    if (i >= 0 && i < l.count()) l.checked[i] = on ? 1 : 0;
}

void ExportListen::Klick(int k) {
    PruefeErgebnis(k);
    if (!aktiv_[k]) return;  // an inactive column takes no clicks
    // "Alle": while the last item is ticked, every item is ticked.
    CheckList& l = listen_[k];
    const int n = l.count();
    if (n > 0 && l.checked[n - 1])
        for (int i = 0; i < n; ++i) l.checked[i] = 1;
    // On page 1 only the list clicked last may hold ticks.
    if (AufSeite1(k)) {
        for (const ResultGrid& andere : ResultGrids())
            if (andere.exportPage == ExportPage::Structure && andere.number != k) Loeschen(andere.number);
    }
}

void ExportListen::Loeschen(int k) {
    PruefeErgebnis(k);
    for (auto& c : listen_[k].checked) c = 0;
}

void ExportListen::KlickAufEintrag(int k, int i) {
    PruefeErgebnis(k);
    if (!aktiv_[k]) return;
    setTick(k, i, !tick(k, i));
    Klick(k);
}

}  // namespace dv
