/*
 * Keeps the fixed tables that tie results to grids, names, tidy writers, menu handlers and size
 * checks, and answers lookups over them. The tables refer to one another by number and name: an
 * analysis lists the numbers of the grids it fills, and a plot flag on a grid leads back through
 * that number to the analysis. The lookups are linear searches that hand out references, pointers
 * or spans into the tables, which are constant and last as long as the program. Some report an
 * unknown key with null, others by throwing std::invalid_argument.
 */
#include "export/result_registry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "export/extended_results.h"
#include "export/tidy_table.h"
#include "export/tidy_tables.h"

namespace dv {

namespace {

using namespace plot_feed;

// Entry i must carry number i + 1, since ResultGridOf indexes by number instead of searching. The
// number is not the grid's: number 1 is shown by StringGrid4, number 6 by StringGrid8. Entries 1
// and 2 set the structure pointer, 3, 4, 5 and 7 the values pointer, and the distance neither.
const std::vector<ResultGrid> kResultGrids = {
    {1, "allelic-structure", "allele-frequencies", &Workspace::StringGrid4, 4, pages::AlleleStructure,
     "Allelische Struktur", ExportPage::Structure, "Allelische Struktur", "", WriteStructureTidy, "allele",
     &Workspace::AllelStruktur, nullptr, 0, kAlleles},
    {2, "genotypic-structure", "genotype-frequencies", &Workspace::StringGrid3, 3, pages::GenotypeStructure,
     "Genotypische Struktur", ExportPage::Structure, "Genotypische Struktur", "", WriteStructureTidy, "genotype",
     &Workspace::GenotypStruktur, nullptr, 0, kNone},
    {3, "diversity", "diversity", &Workspace::StringGrid7, 7, pages::Diversity, "Diversit\xe4t",
     ExportPage::Variation, "Diversit\xe4t /", "", WritePopulationTableTidy, "diversity", nullptr,
     &Workspace::DiversitaetWerte, 2, kNone},
    {4, "ha", "ha", &Workspace::StringGrid5, 5, pages::Heterozygosity, "Hetozygotie Ha", ExportPage::Variation,
     "  Heterozygotie Ha /", "_Ha", WritePopulationTableTidy, "ha", nullptr, &Workspace::HaWerte, 2, kHeterozygosity},
    {5, "he", "he", &Workspace::StringGrid6, 6, pages::Heterozygosity, "Hetozygotie He", ExportPage::Variation,
     "  Heterozygotie He", "_He", WritePopulationTableTidy, "he", nullptr, &Workspace::HeWerte, 2, kHeterozygosity},
    {6, "distance", "distance", &Workspace::StringGrid8, 8, pages::GeneticDistance, "Genetischer Abstand do ",
     ExportPage::Structure, "Genetischer Abstand do", "", WriteDistanceTidy, "do", nullptr, nullptr, 4,
     kHeatmap | kTree},
    {7, "differentiation", "differentiation", &Workspace::StringGrid9, 9, pages::GeneticDifferentiation,
     "Genetische Differenzierung Dj", ExportPage::Structure, "Genetische Differenzierung Dj", "",
     WritePopulationTableTidy, "dj", nullptr, &Workspace::DifferenzierungDj, 1, kDifferentiation},
};

// Each grid number belongs in the list of one entry, because AnalysisFilling returns the first
// entry that has it. Heterozygosity fills two grids, 4 and 5, and so has a size check of its own
// for two tables. These entries all fill grids, so their table names are empty and the members
// after them keep their defaults.
const std::vector<AnalysisEntry> kAnalyses = {
    {MenuAnalysis::AllelStruktur, "allelic", "allelische_Struktur", "allelischeStruktur1", "Gen_Struktur", "GenStruktur1",
     allelischeStruktur1Click, CheckStructureSize, false, {1}, {}},
    {MenuAnalysis::GenotypStruktur, "genotypic", "genotypische_Struktur", "genotypischeStruktur1", "Gen_Struktur",
     "GenStruktur1", genotypischeStruktur1Click, CheckStructureSize, false, {2}, {}},
    {MenuAnalysis::Diversity, "diversity", "Diversit\xe4t", "Diversitt1", "Gen_Variation_intra", "GenVariationintra1",
     Diversitt1Click, CheckLocusTableSize, true, {3}, {}},
    {MenuAnalysis::Heterozygosity, "heterozygosity", "Heterozygotie", "Heterozygotie1", "Gen_Variation_intra",
     "GenVariationintra1", Heterozygotie1Click, CheckTwoLocusTablesSize, true, {4, 5}, {}},
    {MenuAnalysis::Distance, "distance", "Gen_Abstand_do", "GenAbstanddo1", "Gen_Variation_inter", "GenVariationinter1",
     GenAbstanddo1Click, CheckPairTableSize, true, {6}, {}},
    {MenuAnalysis::Differentiation, "differentiation", "Gen_Differenzierung_Dj", "GenDifferenzierungDj1",
     "Gen_Variation_inter", "GenVariationinter1", GenDifferenzierungDj1Click, CheckLocusTableSize, true, {7}, {}},
};

namespace tn = table_name;

// The prefix tn:: is needed here: plain kDifferentiation means the plot flag, brought in by the
// using directive above. The two tree items list no tables. Some tables appear under several
// items, as the pair summary does under Gesamtdifferenzierung and Bootstrap.
const std::vector<ExtendedItem> kExtended = {
    {"Gesamtdifferenzierung", "Gesamtdifferenzierung1",
     {tn::kDifferentiation, tn::kDelta, tn::kDifferentiationSummary, tn::kDeltaSummary, tn::kPairSummary}},
    {"Baum (UPGMA)", "BaumUpgma1", {}},
    {"Baum (NJ)", "BaumNj1", {}},
    {"Bootstrap...", "Bootstrap1", {tn::kDifferentiationSummary, tn::kDeltaSummary, tn::kPairSummary}},
    {"Permutationstest...", "Permutationstest1", {tn::kDifferentiationSummary, tn::kDeltaSummary}},
    {"Gametische Heterozygotie", "GametischeHeterozygotie1", {tn::kGameticHeterozygosity, tn::kGameticSummary}},
};

// The order here is the order StatsTableNames hands out. Each name also has a caption in
// kTableHeadings, so a table added here needs one there, or TableCaptionOf returns null for it.
constexpr const char* kStatsTables[] = {tn::kDifferentiation, tn::kDelta,          tn::kDifferentiationSummary, tn::kDeltaSummary,
                                        tn::kPairSummary,     tn::kGameticHeterozygosity, tn::kGameticSummary};

// Texts in Windows-1252: "\xfc" is "ü".
const TableHeading kTableHeadings[] = {
    {tn::kDifferentiation, "Differenzierung Dj je Locus"},
    {tn::kDelta, "Gesamtdifferenzierung Delta je Locus"},
    {tn::kDifferentiationSummary, "Mittlere Differenzierung Dj"},
    {tn::kDeltaSummary, "Mittlere Gesamtdifferenzierung Delta"},
    {tn::kPairSummary, "Mittlerer Abstand do je Paar"},
    {tn::kGameticHeterozygosity, "Gametische Heterozygotie je Locus"},
    {tn::kGameticSummary, "Mittlere gametische Heterozygotie"},
};

// The literals are split after \xfc because a hex escape takes in every hex digit that follows:
// the b of "ber" would otherwise become part of the number. "Diversit\xe4t" needs no split, as t
// is not a hex digit.
const ColumnHeading kColumnHeadings[] = {
    {"population", "Population", ColumnKind::Text},
    {"population_i", "Population i", ColumnKind::Text},
    {"population_j", "Population j", ColumnKind::Text},
    {"locus", "Locus", ColumnKind::Text},
    {"dj", "Dj", ColumnKind::Value},
    {"delta", "Delta", ColumnKind::Value},
    {"mean_dj", "Dj (Mittel \xfc" "ber die Loci)", ColumnKind::Value},
    {"mean_do", "do (Mittel \xfc" "ber die Loci)", ColumnKind::Value},
    {"loci", "Loci mit Daten", ColumnKind::Count},
    {"ci_low", "untere Grenze (2,5 %)", ColumnKind::Value},
    {"ci_high", "obere Grenze (97,5 %)", ColumnKind::Value},
    {"replicates", "Wiederholungen", ColumnKind::Count},
    {"p_value", "p-Wert", ColumnKind::Value},
    {"hg_observed", "Hg beobachtet", ColumnKind::Value},
    {"hg_expected", "Hg erwartet", ColumnKind::Value},
    {"mean_hg_observed", "Hg beobachtet (Mittel \xfc" "ber die Loci)", ColumnKind::Value},
    {"mean_hg_expected", "Hg erwartet (Mittel \xfc" "ber die Loci)", ColumnKind::Value},
};

}  // namespace

std::span<const TableHeading> TableHeadings() { return kTableHeadings; }
std::span<const ColumnHeading> ColumnHeadings() { return kColumnHeadings; }

// Compares the text, not the pointers, and case counts. The caller must be ready for null.
const char* TableCaptionOf(std::string_view name) {
    for (const TableHeading& t : kTableHeadings)
        if (name == t.name) return t.caption;
    return nullptr;
}

// The pointer leads into the constant table, so the caller neither frees it nor has to copy the
// entry.
const ColumnHeading* ColumnHeadingOf(std::string_view name) {
    for (const ColumnHeading& c : kColumnHeadings)
        if (name == c.name) return &c;
    return nullptr;
}

std::span<const ResultGrid> ResultGrids() { return kResultGrids; }
std::span<const AnalysisEntry> AnalysisEntries() { return kAnalyses; }
std::span<const ExtendedItem> ExtendedItems() { return kExtended; }
std::span<const char* const> StatsTableNames() { return kStatsTables; }

int ResultGridCount() { return static_cast<int>(kResultGrids.size()); }

const ResultGrid& ResultGridOf(int k) {
    // Both ends are checked before the subtraction below: 0 would otherwise wrap to a huge index,
    // and 8 would read past the seven entries.
    if (k < 1 || k > ResultGridCount())
        throw std::invalid_argument("result number out of range 1.." + std::to_string(ResultGridCount()));
    return kResultGrids[static_cast<size_t>(k - 1)];
}

// Takes the window's grid number, not the export number: 8 finds the distance, whose export number
// is 6, while 1 finds nothing.
const ResultGrid* ResultGridShownBy(int gridNumber) {
    for (const ResultGrid& r : kResultGrids)
        if (r.gridNumber == gridNumber) return &r;
    return nullptr;
}

// An id without an entry throws, so callers can use the reference without a test; AnalysisCaption
// and CheckAnalysisSize rely on this.
const AnalysisEntry& AnalysisOf(MenuAnalysis id) {
    for (const AnalysisEntry& a : kAnalyses)
        if (a.id == id) return a;
    throw std::invalid_argument("no entry for this analysis");
}

// An unknown name is ordinary input here and gives null, unlike an unknown id in AnalysisOf. The
// match is exact, including case.
const AnalysisEntry* AnalysisNamed(std::string_view cliName) {
    for (const AnalysisEntry& a : kAnalyses)
        if (cliName == a.cliName) return &a;
    return nullptr;
}

std::string AnalysisNameList() {
    std::string list;
    // An empty list marks the first name, which gets no comma before it.
    for (const AnalysisEntry& a : kAnalyses) list += std::string(list.empty() ? "" : ", ") + a.cliName;
    return list;
}

std::string AnalysisOutputList() {
    std::string list;
    for (const AnalysisEntry& a : kAnalyses) {
        std::vector<std::string> outputs;
        // Grid names come first, then the names of tables without a grid, so an entry with both
        // would list them in that order.
        for (int k : a.grids) outputs.emplace_back(ResultGridOf(k).gridName);
        outputs.insert(outputs.end(), a.tableNames.begin(), a.tableNames.end());
        list += std::string(list.empty() ? "" : ", ") + a.cliName + " ->";
        // The arrow above ends without a space because the first output brings its own. For
        // heterozygosity the outputs are ha and he, which gives "heterozygosity -> ha and he".
        for (size_t i = 0; i < outputs.size(); ++i) list += (i == 0 ? " " : " and ") + outputs[i];
    }
    return list;
}

// Searches the grid lists of all entries: 5 is found in the list {4, 5} and gives heterozygosity.
const AnalysisEntry& AnalysisFilling(int k) {
    for (const AnalysisEntry& a : kAnalyses)
        for (int g : a.grids)
            if (g == k) return a;
    throw std::invalid_argument("no analysis fills result " + std::to_string(k));
}

const AnalysisEntry& AnalysisFeeding(unsigned plot) {
    // The first grid in export order that shares a bit with the flag decides. kHeterozygosity is
    // set on grids 4 and 5, and grid 4 answers; both belong to the same analysis. kNone shares no
    // bit with any grid and ends in the exception.
    for (const ResultGrid& r : kResultGrids)
        if (r.plots & plot) return AnalysisFilling(r.number);
    throw std::invalid_argument("no result feeds this plot");
}

// Looks up the object name, such as "BaumNj1", not the caption "Baum (NJ)".
const ExtendedItem& ExtendedItemNamed(std::string_view itemName) {
    for (const ExtendedItem& e : kExtended)
        if (itemName == e.itemName) return e;
    throw std::invalid_argument("no item " + std::string(itemName) + " in Erweitert");
}

void WriteTableTidy(TidyWriter& w, const NamedTable& t, bool heading) {
    const TextTable& table = t.table;
    std::vector<std::string> columns;
    for (int c = 0; c < table.colCount(); ++c) columns.emplace_back(table.cell(c, 0));
    // Row 0 holds the headings and is not counted as data, so a table of five rows announces four.
    // The max keeps a table without rows from announcing -1.
    w.begin(t.name, columns, std::max(0, table.rowCount() - 1), heading);
    for (int r = 1; r < table.rowCount(); ++r) {
        // Cells are passed on as text, so numbers keep the form they already have in the table.
        for (int c = 0; c < table.colCount(); ++c) w.text(table.cell(c, r));
        w.endRow();
    }
    w.end();
}

// Declared with the memory budget, which the analyses call before they allocate.
const char* AnalysisCaption(MenuAnalysis a) { return AnalysisOf(a).caption; }

// The function pointer is called without a null test, so every entry in kAnalyses must name a size
// check.
void CheckAnalysisSize(const Workspace& ws, MenuAnalysis a) { AnalysisOf(a).checkSize(ws); }

}  // namespace dv
