#include "export/export_grid.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "export/result_registry.h"

#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"

namespace dv {

std::array<int, 8> ErgebnisVorhandenPruefen(const Workspace& ws) {
    std::array<int, 8> vorhanden{};
    for (const ResultGrid& r : ResultGrids())
        if (!(ws.*r.grid).cell(1, 1).empty()) vorhanden[static_cast<size_t>(r.number)] = 1;
    return vorhanden;
}

namespace {

// Steps shared by every accept: empty the old content, then row count 2, column count 1.
void GitterLeeren(TextTable& gitter) {
    gitter.clear();  // every cell within the old counts (and any beyond) becomes empty
    gitter.setRowCount(2);
    gitter.setColCount(1);
}

// Copies every ticked item of list k (all but the last, "Alle") as the next export
// column: heading = item text + suffix, rows 1..R-1 from the result grid as it is now.
// k is the last export column written so far and is advanced. Returns the number of
// columns copied.
int SpaltenKopieren(const Workspace& ws, const ExportListen& listen, int liste, std::string_view suffix, int R,
                    TextTable& gitter, int& k) {
    const CheckList& l = listen.liste(liste);
    const TextTable& quelle = ErgebnisGitter(ws, liste);
    const int n = l.count();
    int kopiert = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (!l.checked[i]) continue;
        ++k;
        ++kopiert;
        if (suffix.empty()) {
            gitter.setCell(k, 0, l.items[i]);
        } else {
            std::string heading = l.items[i];
            heading.append(suffix);
            gitter.setCell(k, 0, heading);
        }
        for (int r = 1; r < R; ++r) gitter.setCell(k, r, quelle.cell(i, r));
    }
    return kopiert;
}

// The size check of an export grid of R rows and the columns ticked in the lists named:
// 8 bytes a cell, and as much again for texts longer than a cell holds.
void ExportGroessePruefen(const ExportListen& listen, const std::vector<int>& listenNr, int R) {
    std::uint64_t spalten = 0;
    for (int k : listenNr) {
        const CheckList& l = listen.liste(k);
        for (int i = 0; i + 1 < l.count(); ++i) spalten += l.checked[i] != 0;
    }
    const std::uint64_t zeilen = R > 0 ? static_cast<std::uint64_t>(R) : 0;
    const std::uint64_t zellen = zeilen * (spalten + 1);  // both below 2^31
    ErgebnisGroessePruefen({zeilen, "Zeile", "Zeilen"}, {spalten, "Spalte", "Spalten"}, 
                           zellen > UINT64_MAX / 16 ? UINT64_MAX : zellen * 16);
}

void ZaehlerSetzen(TextTable& gitter, int R, int k) {
    gitter.setRowCount(R);
    gitter.setColCount(std::max(k + 1, 1));
}

void Zeigen(ExportAnzeige& anzeige) {
    anzeige.speichernAktiv = true;
    anzeige.gitterSichtbar = true;
    anzeige.aktiveSeite = kSeiteExportGitter;
}

const char* EditText(int k) {
    const ResultGrid& r = ResultGridOf(k);
    if (r.exportPage != ExportPage::Structure) throw std::invalid_argument("not a result of the first export page");
    return r.exportText;
}

}  // namespace

int AkzeptierenSeite1(const Workspace& ws, const ExportListen& listen, int k, TextTable& gitter,
                      ExportAnzeige& anzeige) {
    const char* text = EditText(k);
    const int R = ErgebnisGitter(ws, k).rowCount();
    ExportGroessePruefen(listen, std::vector<int>{k}, R);
    anzeige.edit1.clear();
    GitterLeeren(gitter);
    int letzte = -1;
    const int kopiert = SpaltenKopieren(ws, listen, k, {}, R, gitter, letzte);
    ZaehlerSetzen(gitter, R, letzte);
    if (letzte >= 2) {
        Zeigen(anzeige);
        anzeige.edit1 = text;
    }
    return kopiert;
}

int ZeilenzahlSeite2(const Workspace& ws, const ExportListen& listen) {
    int R = -1;
    for (const ResultGrid& r : ResultGrids()) {
        if (r.exportPage != ExportPage::Variation) continue;
        const int k = r.number;
        const CheckList& l = listen.liste(k);
        bool ticked = false;
        for (int i = 0; i + 1 < l.count() && !ticked; ++i) ticked = l.checked[i] != 0;
        if (ticked) R = std::max(R, ErgebnisGitter(ws, k).rowCount());
    }
    return R >= 0 ? R : ws.StringGrid5.rowCount();
}

int AkzeptierenSeite2(const Workspace& ws, const ExportListen& listen, TextTable& gitter, ExportAnzeige& anzeige) {
    const int R = ZeilenzahlSeite2(ws, listen);
    std::vector<int> seite2;
    for (const ResultGrid& r : ResultGrids())
        if (r.exportPage == ExportPage::Variation) seite2.push_back(r.number);
    ExportGroessePruefen(listen, seite2, R);
    anzeige.edit1.clear();
    GitterLeeren(gitter);
    int letzte = -1;
    for (int k : seite2) {
        const ResultGrid& r = ResultGridOf(k);
        if (SpaltenKopieren(ws, listen, k, r.exportSuffix, R, gitter, letzte) > 0) anzeige.edit1 += r.exportText;
    }
    ZaehlerSetzen(gitter, R, letzte);
    if (letzte >= 2) Zeigen(anzeige);
    return letzte + 1;
}

}  // namespace dv
