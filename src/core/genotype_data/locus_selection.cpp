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
bool IsTicked(const CheckList& entries, int i) {
    return i >= 0 && i < entries.count() && static_cast<size_t>(i) < entries.checked.size() && entries.checked[i];
}

// The sample-table columns by locus name: each heading of the locus columns (3 on),
// less its leading blanks, mapped to the leftmost column that bears it. Built once per
// selection, so that finding every locus costs time in proportion to the number of
// loci: the headings are copied into one text and found through an open-addressing
// table of their numbers (at most half full).
class ColumnFinder {
public:
    explicit ColumnFinder(const TextTable& sampleTable) {
        const int columns = sampleTable.colCount();
        const size_t n = columns > 3 ? static_cast<size_t>(columns - 3) : 0;
        // Copies of the headings: a table that shows its cells from a source keeps no text
        // of them for long.
        begin_.reserve(n + 1);
        for (int c = 3; c < columns; ++c) {
            begin_.push_back(text_.size());
            text_ += TrimLeadingBlanks(sampleTable.cell(c, 0));
        }
        begin_.push_back(text_.size());
        size_t tableSize = 16;
        while (tableSize < 2 * n) tableSize *= 2;
        mask_ = tableSize - 1;
        slots_.assign(tableSize, -1);
        for (size_t k = 0; k < n; ++k) {
            const std::string_view name = Name(static_cast<int>(k));
            for (size_t i = std::hash<std::string_view>{}(name) & mask_;; i = (i + 1) & mask_) {
                if (slots_[i] < 0) {
                    slots_[i] = static_cast<int>(k);
                    break;
                }
                if (Name(slots_[i]) == name) break;  // a column further left bears it
            }
        }
    }
    // The column of a checklist entry, 0 when none bears its name. The entry is matched
    // without its leading blanks too, so that a locus whose name begins with a blank
    // finds its own column.
    int Column(std::string_view entry) const {
        const std::string_view name = TrimLeadingBlanks(entry);
        for (size_t i = std::hash<std::string_view>{}(name) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] < 0) return 0;
            if (Name(slots_[i]) == name) return slots_[i] + 3;
        }
    }

private:
    std::string_view Name(int k) const {
        return std::string_view(text_).substr(begin_[k], begin_[k + 1] - begin_[k]);
    }

    std::string text_;            // the headings one after the other
    std::vector<size_t> begin_;  // heading k (column k + 3) is text_[begin_[k], begin_[k + 1])
    std::vector<int> slots_;      // heading numbers by hash, -1: free
    size_t mask_ = 0;
};

}  // namespace

void CheckListBox1Click(Workspace& ws) {
    ws.ListeAnzahl = ws.LociAnzahl;
    const int entries = ws.ListeAnzahl > 0 ? ws.ListeAnzahl : 0;
    CheckList& cl = ws.CheckListBox1;

    int ticked = 0;
    if (IsTicked(cl, entries)) {
        // "Alle" ticks every locus entry.
        for (int i = 0; i < entries && i < cl.count(); ++i) cl.checked[i] = 1;
        ticked = entries;
    } else {
        for (int i = 0; i < entries; ++i)
            if (IsTicked(cl, i)) ++ticked;
    }
    ws.AuswahlAnzahl = ticked;
    ws.viewState.analysisMenusEnabled = ticked >= 1 && !ws.viewState.incomplete;
    LociPos(ws);
    ActivarCal(ws);
}

void LociPos(Workspace& ws) {
    const CheckList& cl = ws.CheckListBox1;
    const int entries = ws.ListeAnzahl > 0 ? ws.ListeAnzahl : 0;
    ws.AuswahlLoci.clear();

    // Nothing ticked: no need to look at the headings.
    bool anyTicked = IsTicked(cl, entries);
    for (int i = 0; i < entries && !anyTicked; ++i) anyTicked = IsTicked(cl, i);
    if (!anyTicked) {
        ws.AuswahlAnzahl = 0;
        return;
    }

    const ColumnFinder finder(ws.StringGrid1);
    if (IsTicked(cl, entries)) {
        // "Alle": every locus, in file order ("Alle" sits after them, so they all exist).
        ws.AuswahlAnzahl = entries;
        ws.AuswahlLoci.assign(static_cast<size_t>(entries) + 1, SelectionRow{});
        for (int k = 1; k <= entries; ++k) {
            const int c = finder.Column(cl.items[k - 1]);
            if (c != 0) ws.AuswahlLoci[k] = SelectionRow{k, c};
        }
    } else {
        ws.AuswahlAnzahl = 0;
        ws.AuswahlLoci.emplace_back();  // row 0
        for (int i = 0; i < entries; ++i) {
            if (!IsTicked(cl, i)) continue;
            ++ws.AuswahlAnzahl;
            ws.AuswahlLoci.emplace_back();
            const int c = finder.Column(cl.items[i]);
            if (c != 0) ws.AuswahlLoci.back() = SelectionRow{ws.AuswahlAnzahl, c};
        }
    }
    if (ws.AuswahlAnzahl > 0)
        ws.AuswahlLoci[0] = SelectionRow{ws.AuswahlAnzahl, 0};
    else
        ws.AuswahlLoci.clear();  // "Alle" ticked in a file without loci
}

}  // namespace dv
