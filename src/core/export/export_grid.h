#pragma once
// Export: which results are present, and the assembly of the export grid from ticked
// columns of the result grids (the five accepts of the export dialog). The writer of
// the export file is in export_file.h, the check lists in export_lists.h.
#include <array>
#include <string>

#include "export/export_lists.h"
#include "genotype_data/text_table.h"

namespace dv {

struct Workspace;

// ErgebnisVorhanden: entry k (1..7) is 1 when cell (1, 1) of the result grid of result k
// (StringGrid4, 3, 7, 5, 6, 8, 9) is not empty; entry 0 is unused.
std::array<int, 8> CheckResultsPresent(const Workspace& ws);

// Pages of the export dialog's notebook, counted from 0.
inline constexpr int kPageStructure = 0;      // "Struktur (Allelische/Genotypische), do, Dj"
inline constexpr int kPageDiversity = 1;   // "Diversität / Heterozygotie"
inline constexpr int kPageExportGrid = 2;  // "Exportierendes Gitter"

// What the accepts change in the dialog besides the export grid. The defaults are the
// state of a freshly created dialog.
struct ExportDialogState {
    std::string edit1 = " Keine";  // Edit1, Windows-1252
    bool saveEnabled = false;   // Button2 "Speichern " enabled; once on, stays on
    bool gridVisible = false;   // export grid shown; once on, stays on
    int activePage = kPageStructure;
};

// The export grid of a new dialog: 2 columns x 2 rows, all empty.
inline TextTable NewExportGrid() { return TextTable(2, 2); }

// Accept of a page-1 list (Button10 / 11 / 12 / 13 for k = 1 / 2 / 6 / 7): rebuilds the
// export grid from the ticked items of list k (every item but "Alle"), heading = item
// text, data rows 1..R-1 from the result grid now, R its row count now. The grid ends
// with R rows and one column per copied item (at least 1). Edit1 becomes empty, and
// only when three or more columns were copied: Edit1 = the result's name, "Speichern "
// enabled, grid shown, page 3 in front. Returns the number of columns copied.
// Throws std::invalid_argument for a k that is not on page 1.
int AcceptPage1(const Workspace& ws, const ExportLists& lists, int k, TextTable& exportGrid,
                      ExportDialogState& dialog);

// Accept of page 2 (Button1 "Auswahl      Akzeptieren"): diversity columns first, then
// Ha (headings with "_Ha"), then He ("_He"); Edit1 pieced from "Diversität /",
// "  Heterozygotie Ha /", "  Heterozygotie He" for the lists that gave a column. With
// three or more columns: "Speichern " enabled, grid shown, page 3 in front. Returns the
// number of columns copied.
int AcceptPage2(const Workspace& ws, const ExportLists& lists, TextTable& exportGrid, ExportDialogState& dialog);

// Row count of the page-2 export: the largest row count among the grids of the page-2
// lists that have a ticked column, so that a diversity export keeps every population
// when Ha and He were never computed; StringGrid5's row count when nothing is ticked.
int RowCountPage2(const Workspace& ws, const ExportLists& lists);

}  // namespace dv
