#pragma once
// The one list of the program's results. Every layer reads what it needs of a result from
// its entry here: the command-line tool its names for --only, its grids and tidy tables,
// the memory check its size estimate, the export dialog its number, caption and page, the
// main window its menu item, grid and page, the plot window which plots it feeds. What is
// the window's alone (actions, icons) stays in the window and is found by the entry's id.
//
// Two kinds of entries:
// - ResultGrid: a grid of the main window that an analysis fills (StringGrid3..9), in the
//   order of the export dialog's numbers 1..7 (fixed: the dialog's item numbers and the
//   order of its stored lists).
// - AnalysisEntry: an item of the menu "Analyse", in menu order, which is also the order in
//   which the tool runs them; it fills the grids it names, or, for a result without a grid
//   of its own, computes its tables after its handler ran: the window shows them as pages
//   of "Weitere Ergebnisse", the tool writes them as its grid layout writes the tables of
//   "stats" and, in the long layout, as tidy tables.
// - ExtendedItem: an item of the menu "Erweitert", with the tables it shows.
//
// Texts are Windows-1252, as the grids hold them.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"

namespace dv {

class TidyWriter;
struct NamedTable;

// Names of the tidy tables that no single grid gives.
namespace table_name {
inline constexpr const char* kPopulationSummary = "population-summary";
inline constexpr const char* kPairSummary = "pair-summary";
// The results beyond the point estimates ("stats", the menu "Erweitert").
inline constexpr const char* kDifferentiation = "differentiation";
inline constexpr const char* kDelta = "delta";
inline constexpr const char* kDifferentiationSummary = "differentiation-summary";
inline constexpr const char* kDeltaSummary = "delta-summary";
inline constexpr const char* kGameticHeterozygosity = "gametic-heterozygosity";
inline constexpr const char* kGameticSummary = "gametic-summary";
}  // namespace table_name

// The German headings of the tables the window "Weitere Ergebnisse" shows: a caption for
// each table name and for each column name, and what a column holds, so that the window
// writes its values with the number of decimals of the grids. The tool, the tidy tables
// and the files saved from the window keep the names.
enum class ColumnKind { Text, Count, Value };
struct TableHeading {
    const char* name;     // "pair-summary"
    const char* caption;  // "Mittlerer Abstand do je Paar"
};
struct ColumnHeading {
    const char* name;     // "mean_do"
    const char* caption;  // "Mittleres do"
    ColumnKind kind;
};
std::span<const TableHeading> TableHeadings();
std::span<const ColumnHeading> ColumnHeadings();
// The caption of a table name, the heading of a column name; null for a name not listed.
const char* TableCaptionOf(std::string_view name);
const ColumnHeading* ColumnHeadingOf(std::string_view name);

// The pages of the export dialog a result can be exported on.
enum class ExportPage { None, Structure, Variation };

// The plots of the menu "Grafik" (and of dornaveltis-plot), as flags.
namespace plot_feed {
inline constexpr unsigned kNone = 0;
inline constexpr unsigned kHeatmap = 1u << 0;
inline constexpr unsigned kTree = 1u << 1;
inline constexpr unsigned kDifferentiation = 1u << 2;
inline constexpr unsigned kAlleles = 1u << 3;
inline constexpr unsigned kHeterozygosity = 1u << 4;
}  // namespace plot_feed

struct ResultGrid {
    int number;                  // on the export dialog: 1..7 (results::...)
    const char* gridName;        // the tool's block name: "allelic-structure"
    const char* tidyName;        // its tidy table: "allele-frequencies"
    TextTable Workspace::*grid;  // &Workspace::StringGrid4
    int gridNumber;              // 4: StringGrid4 of the window
    const char* page;            // caption of the window's page showing it (pages::...)
    const char* exportCaption;   // its column on the export dialog: "Allelische Struktur"
    ExportPage exportPage;
    // Page 1: Edit1 after an accept ("Genetischer Abstand do"); page 2: the piece of
    // Edit1 it adds ("  Heterozygotie Ha /") and the suffix of its headings ("_Ha").
    const char* exportText;
    const char* exportSuffix;
    // Writes its tidy table from the result table.
    void (*writeTidy)(TidyWriter& w, const Workspace& ws, const ResultGrid& self, bool heading);
    const char* valueColumn;  // "allele", "diversity", ...: the column the writer names after it
    // What the writer reads: the structure table, or the table per population and locus
    // (with the grid column of its first locus), or neither (the distance).
    StructureTable Workspace::*structure;
    Matrix Workspace::*values;
    int firstLocusColumn;
    unsigned plots;           // plot_feed flags
};

struct AnalysisEntry {
    MenuAnalysis id;
    const char* cliName;         // --only: "allelic"
    const char* caption;         // menu item: "allelische_Struktur"; names it in messages
    const char* itemName;        // object name of the menu item: "allelischeStruktur1"
    // Its submenu of "Analyse": "Gen_Struktur", "GenStruktur1". Null for a result added
    // beside the menu "Analyse": it is run by its own --only name (never by "all", so the
    // tool's default output stays as it is) and is an item of the menu "Erweitert".
    const char* submenu;
    const char* submenuName;
    void (*run)(Workspace&);     // the handler: allelischeStruktur1Click
    void (*checkSize)(const Workspace&);  // its size estimate, checked against the budget
    bool structureFirst;         // computes the allelic structure first when it is not current
    std::vector<int> grids;      // the numbers of the ResultGrids it fills, in order
    // A result without a grid of its own: its tables, computed by tables(ws) after run(ws),
    // named as tableNames lists them, in that order.
    std::vector<const char*> tableNames;
    std::vector<NamedTable> (*tables)(const Workspace&) = nullptr;
    // Its tables have one row per locus (or per population and locus) and nothing summed
    // over loci, so a run in blocks of loci (analyse --stream) writes them block by block;
    // without it, --stream refuses the analysis.
    bool tablesByLocus = false;
};

struct ExtendedItem {
    const char* caption;   // "Gesamtdifferenzierung"
    const char* itemName;  // "Gesamtdifferenzierung1"
    std::vector<const char*> tables;  // the tables it shows, those of "stats" it computes
};

// Writes a table of a result without a grid (heading row, then the rows, as tables(ws)
// gives it) as a tidy table: its heading row is the header.
void WriteTableTidy(TidyWriter& w, const NamedTable& t, bool heading);

// The entries, each list in its fixed order.
std::span<const ResultGrid> ResultGrids();
std::span<const AnalysisEntry> AnalysisEntries();
std::span<const ExtendedItem> ExtendedItems();
// The tables "stats" writes, in order.
std::span<const char* const> StatsTableNames();

// The grid result of export number k (1..7); throws std::invalid_argument for another k.
const ResultGrid& ResultGridOf(int k);
// The grid result shown by StringGrid n; null for the sample and the population table.
const ResultGrid* ResultGridShownBy(int gridNumber);
// The analysis of an id, and of a name of --only (null for an unknown name).
const AnalysisEntry& AnalysisOf(MenuAnalysis id);
const AnalysisEntry* AnalysisNamed(std::string_view cliName);
// Number of grid results (the largest export number).
int ResultGridCount();
// The names of --only in menu order: "allelic, genotypic, ..."; and what each writes:
// "allelic -> allelic-structure, ..., heterozygosity -> ha and he, ...".
std::string AnalysisNameList();
std::string AnalysisOutputList();
// The analysis that fills grid result k.
const AnalysisEntry& AnalysisFilling(int k);
// The analysis whose grids feed a plot (a plot_feed flag); throws std::invalid_argument
// for a flag that no grid has.
const AnalysisEntry& AnalysisFeeding(unsigned plot);
// The item of "Erweitert" of that object name; throws std::invalid_argument for another.
const ExtendedItem& ExtendedItemNamed(std::string_view itemName);

}  // namespace dv
