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

std::array<int, 8> CheckResultsPresent(const Workspace& ws) {
    std::array<int, 8> present{};
    for (const ResultGrid& r : ResultGrids())
        if (!(ws.*r.grid).cell(1, 1).empty()) present[static_cast<size_t>(r.number)] = 1;
    return present;
}

namespace {

// Steps shared by every accept: empty the old content, then row count 2, column count 1.
void ClearExportGrid(TextTable& exportGrid) {
    exportGrid.clear();  // every cell within the old counts (and any beyond) becomes empty
    exportGrid.setRowCount(2);
    exportGrid.setColCount(1);
}

// Copies every ticked item of list k (all but the last, "Alle") as the next export
// column: heading = item text + suffix, rows 1..R-1 from the result grid as it is now.
// k is the last export column written so far and is advanced. Returns the number of
// columns copied.
int CopyColumns(const Workspace& ws, const ExportLists& lists, int checkList, std::string_view suffix, int R,
                    TextTable& exportGrid, int& k) {
    const CheckList& l = lists.checkList(checkList);
    const TextTable& source = ResultGridTable(ws, checkList);
    const int n = l.count();
    int copied = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (!l.checked[i]) continue;
        ++k;
        ++copied;
        if (suffix.empty()) {
            exportGrid.setCell(k, 0, l.items[i]);
        } else {
            std::string heading = l.items[i];
            heading.append(suffix);
            exportGrid.setCell(k, 0, heading);
        }
        for (int r = 1; r < R; ++r) exportGrid.setCell(k, r, source.cell(i, r));
    }
    return copied;
}

// The size check of an export grid of R rows and the columns ticked in the lists named:
// 8 bytes a cell, and as much again for texts longer than a cell holds.
void CheckExportSize(const ExportLists& lists, const std::vector<int>& listNumbers, int R) {
    std::uint64_t columns = 0;
    for (int k : listNumbers) {
        const CheckList& l = lists.checkList(k);
        for (int i = 0; i + 1 < l.count(); ++i) columns += l.checked[i] != 0;
    }
    const std::uint64_t rows = R > 0 ? static_cast<std::uint64_t>(R) : 0;
    const std::uint64_t cells = rows * (columns + 1);  // both below 2^31
    CheckResultSize({rows, "Zeile", "Zeilen"}, {columns, "Spalte", "Spalten"}, 
                           cells > UINT64_MAX / 16 ? UINT64_MAX : cells * 16);
}

void SetExportCounts(TextTable& exportGrid, int R, int k) {
    exportGrid.setRowCount(R);
    exportGrid.setColCount(std::max(k + 1, 1));
}

void ShowExportGrid(ExportDialogState& dialog) {
    dialog.saveEnabled = true;
    dialog.gridVisible = true;
    dialog.activePage = kPageExportGrid;
}

const char* EditText(int k) {
    const ResultGrid& r = ResultGridOf(k);
    if (r.exportPage != ExportPage::Structure) throw std::invalid_argument("not a result of the first export page");
    return r.exportText;
}

}  // namespace

int AcceptPage1(const Workspace& ws, const ExportLists& lists, int k, TextTable& exportGrid,
                      ExportDialogState& dialog) {
    const char* text = EditText(k);
    const int R = ResultGridTable(ws, k).rowCount();
    CheckExportSize(lists, std::vector<int>{k}, R);
    dialog.edit1.clear();
    ClearExportGrid(exportGrid);
    int lastColumn = -1;
    const int copied = CopyColumns(ws, lists, k, {}, R, exportGrid, lastColumn);
    SetExportCounts(exportGrid, R, lastColumn);
    if (lastColumn >= 2) {
        ShowExportGrid(dialog);
        dialog.edit1 = text;
    }
    return copied;
}

int RowCountPage2(const Workspace& ws, const ExportLists& lists) {
    int R = -1;
    for (const ResultGrid& r : ResultGrids()) {
        if (r.exportPage != ExportPage::Variation) continue;
        const int k = r.number;
        const CheckList& l = lists.checkList(k);
        bool ticked = false;
        for (int i = 0; i + 1 < l.count() && !ticked; ++i) ticked = l.checked[i] != 0;
        if (ticked) R = std::max(R, ResultGridTable(ws, k).rowCount());
    }
    return R >= 0 ? R : ws.StringGrid5.rowCount();
}

int AcceptPage2(const Workspace& ws, const ExportLists& lists, TextTable& exportGrid, ExportDialogState& dialog) {
    const int R = RowCountPage2(ws, lists);
    std::vector<int> secondPage;
    for (const ResultGrid& r : ResultGrids())
        if (r.exportPage == ExportPage::Variation) secondPage.push_back(r.number);
    CheckExportSize(lists, secondPage, R);
    dialog.edit1.clear();
    ClearExportGrid(exportGrid);
    int lastColumn = -1;
    for (int k : secondPage) {
        const ResultGrid& r = ResultGridOf(k);
        if (CopyColumns(ws, lists, k, r.exportSuffix, R, exportGrid, lastColumn) > 0) dialog.edit1 += r.exportText;
    }
    SetExportCounts(exportGrid, R, lastColumn);
    if (lastColumn >= 2) ShowExportGrid(dialog);
    return lastColumn + 1;
}

}  // namespace dv
