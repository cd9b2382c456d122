// The locus selection: which loci of the sample table the analyses use, from the ticks
// of the locus checklist (one entry per locus in file order, then "Alle").
#include "genotype_data/locus_selection.h"

#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "genotype_data/genotype_code.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

// Entry i of the checklist is ticked. An entry the list does not have counts as not
// ticked: after a reading that stopped half-way the list may lack "Alle" and loci.
bool Angehakt(const CheckList& liste, int i) {
    return i >= 0 && i < liste.count() && static_cast<size_t>(i) < liste.checked.size() && liste.checked[i];
}

// The sample-table columns by locus name: each heading of the locus columns (3 on),
// less its leading blanks, mapped to the leftmost column that bears it. Built once per
// selection, so that finding every locus costs time in proportion to the number of
// loci: the headings are copied into one text and found through an open-addressing
// table of their numbers (at most half full).
class Spaltensuche {
public:
    explicit Spaltensuche(const TextTable& proben) {
        const int spalten = proben.colCount();
        const size_t n = spalten > 3 ? static_cast<size_t>(spalten - 3) : 0;
        // Copies of the headings: a table that shows its cells from a source keeps no text
        // of them for long.
        anfang_.reserve(n + 1);
        for (int c = 3; c < spalten; ++c) {
            anfang_.push_back(text_.size());
            text_ += TrimLeadingBlanks(proben.cell(c, 0));
        }
        anfang_.push_back(text_.size());
        size_t groesse = 16;
        while (groesse < 2 * n) groesse *= 2;
        maske_ = groesse - 1;
        tafel_.assign(groesse, -1);
        for (size_t k = 0; k < n; ++k) {
            const std::string_view name = Name(static_cast<int>(k));
            for (size_t i = std::hash<std::string_view>{}(name) & maske_;; i = (i + 1) & maske_) {
                if (tafel_[i] < 0) {
                    tafel_[i] = static_cast<int>(k);
                    break;
                }
                if (Name(tafel_[i]) == name) break;  // a column further left bears it
            }
        }
    }
    // The column of a checklist entry, 0 when none bears its name. The entry is matched
    // without its leading blanks too, so that a locus whose name begins with a blank
    // finds its own column.
    int Spalte(std::string_view eintrag) const {
        const std::string_view name = TrimLeadingBlanks(eintrag);
        for (size_t i = std::hash<std::string_view>{}(name) & maske_;; i = (i + 1) & maske_) {
            if (tafel_[i] < 0) return 0;
            if (Name(tafel_[i]) == name) return tafel_[i] + 3;
        }
    }

private:
    std::string_view Name(int k) const {
        return std::string_view(text_).substr(anfang_[k], anfang_[k + 1] - anfang_[k]);
    }

    std::string text_;            // the headings one after the other
    std::vector<size_t> anfang_;  // heading k (column k + 3) is text_[anfang_[k], anfang_[k + 1])
    std::vector<int> tafel_;      // heading numbers by hash, -1: free
    size_t maske_ = 0;
};

}  // namespace

void CheckListBox1Click(Workspace& ws) {
    ws.ListeAnzahl = ws.LociAnzahl;
    const int liste = ws.ListeAnzahl > 0 ? ws.ListeAnzahl : 0;
    CheckList& cl = ws.CheckListBox1;

    int anzahl = 0;
    if (Angehakt(cl, liste)) {
        // "Alle" ticks every locus entry.
        for (int i = 0; i < liste && i < cl.count(); ++i) cl.checked[i] = 1;
        anzahl = liste;
    } else {
        for (int i = 0; i < liste; ++i)
            if (Angehakt(cl, i)) ++anzahl;
    }
    ws.AuswahlAnzahl = anzahl;
    ws.ansicht.analyseMenusEnabled = anzahl >= 1 && !ws.ansicht.unvollstaendig;
    LociPos(ws);
    ActivarCal(ws);
}

void LociPos(Workspace& ws) {
    const CheckList& cl = ws.CheckListBox1;
    const int liste = ws.ListeAnzahl > 0 ? ws.ListeAnzahl : 0;
    ws.AuswahlLoci.clear();

    // Nothing ticked: no need to look at the headings.
    bool irgendeiner = Angehakt(cl, liste);
    for (int i = 0; i < liste && !irgendeiner; ++i) irgendeiner = Angehakt(cl, i);
    if (!irgendeiner) {
        ws.AuswahlAnzahl = 0;
        return;
    }

    const Spaltensuche suche(ws.StringGrid1);
    if (Angehakt(cl, liste)) {
        // "Alle": every locus, in file order ("Alle" sits after them, so they all exist).
        ws.AuswahlAnzahl = liste;
        ws.AuswahlLoci.assign(static_cast<size_t>(liste) + 1, AuswahlZeile{});
        for (int k = 1; k <= liste; ++k) {
            const int c = suche.Spalte(cl.items[k - 1]);
            if (c != 0) ws.AuswahlLoci[k] = AuswahlZeile{k, c};
        }
    } else {
        ws.AuswahlAnzahl = 0;
        ws.AuswahlLoci.emplace_back();  // row 0
        for (int i = 0; i < liste; ++i) {
            if (!Angehakt(cl, i)) continue;
            ++ws.AuswahlAnzahl;
            ws.AuswahlLoci.emplace_back();
            const int c = suche.Spalte(cl.items[i]);
            if (c != 0) ws.AuswahlLoci.back() = AuswahlZeile{ws.AuswahlAnzahl, c};
        }
    }
    if (ws.AuswahlAnzahl > 0)
        ws.AuswahlLoci[0] = AuswahlZeile{ws.AuswahlAnzahl, 0};
    else
        ws.AuswahlLoci.clear();  // "Alle" ticked in a file without loci
}

}  // namespace dv
