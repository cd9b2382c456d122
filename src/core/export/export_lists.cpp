/*
 * Holds the ticks of the export dialog's check lists and applies the click rules to them. Fill
 * comes first: it sets the items and decides which lists take clicks. A toggle then goes through
 * ClickOnItem, or through setTick followed by Click, which may change further items and other
 * lists.
 */
#include "export/export_lists.h"

#include <stdexcept>

#include "export/result_registry.h"

namespace dv {

namespace {

void CheckResultNumber(int k) { ResultGridOf(k); }

}  // namespace

const TextTable& ResultGridTable(const Workspace& ws, int k) { return ws.*ResultGridOf(k).grid; }

const char* ResultTitle(int k) { return ResultGridOf(k).exportCaption; }

bool OnPage1(int k) { return ResultGridOf(k).exportPage == ExportPage::Structure; }

// The items follow the grid's columns, so item i is column i and "Alle" comes last: a grid of 3
// columns gives 4 items with "Alle" at index 3. CopyColumns relies on this when it stops before
// the last item.
void ExportLists::Fill(const Workspace& ws, const std::array<int, 8>& present) {
    for (int k = 1; k <= kResultCount; ++k) lists_[k].clear();
    for (int k = 1; k <= kResultCount; ++k) {
        active_[k] = present[k] == 1;
        if (!active_[k]) continue;
        const TextTable& g = ResultGridTable(ws, k);
        const int c = g.colCount();
        lists_[k].items.reserve(static_cast<size_t>(c) + 1);
        lists_[k].checked.reserve(static_cast<size_t>(c) + 1);
        for (int i = 0; i < c; ++i) lists_[k].add(std::string(g.cell(i, 0)));
        lists_[k].add("Alle");
    }
}

bool ExportLists::tick(int k, int i) const {
    CheckResultNumber(k);
    const CheckList& l = lists_[k];
    return i >= 0 && i < l.count() && l.checked[i] != 0;
}

void ExportLists::setTick(int k, int i, bool on) {
    CheckResultNumber(k);
    CheckList& l = lists_[k];
    if (i >= 0 && i < l.count()) l.checked[i] = on ? 1 : 0;
}

void ExportLists::Click(int k) {
    CheckResultNumber(k);
    if (!active_[k]) return;  // an inactive column takes no clicks
    // "Alle": while the last item is ticked, every item is ticked.
    CheckList& l = lists_[k];
    // An empty list has no last item to look at, hence n > 0. While "Alle" stays ticked, unticking
    // another item is undone here; unticking "Alle" itself leaves the others ticked.
    const int n = l.count();
    if (n > 0 && l.checked[n - 1])
        for (int i = 0; i < n; ++i) l.checked[i] = 1;
    // On page 1 only the list clicked last may hold ticks.
    if (OnPage1(k)) {
        for (const ResultGrid& others : ResultGrids())
            if (others.exportPage == ExportPage::Structure && others.number != k) Clear(others.number);
    }
}

void ExportLists::Clear(int k) {
    CheckResultNumber(k);
    for (auto& c : lists_[k].checked) c = 0;
}

void ExportLists::ClickOnItem(int k, int i) {
    CheckResultNumber(k);
    if (!active_[k]) return;
    setTick(k, i, !tick(k, i));
    Click(k);
}

}  // namespace dv
