// The list of results holds every result once, in the fixed orders, and the layers that
// read it (the tool's --only, the export lists and pages, the tidy tables, the size check)
// give what the list says.
#include "export/result_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/export_grid.h"
#include "export/export_lists.h"
#include "export/extended_results.h"
#include "export/tidy_table.h"
#include "export/tidy_tables.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/reader.h"

namespace dv {
namespace {

// The expected rows are written out by hand and compared by position, so moving an entry in the
// list fails here even when every entry is still right. The later checks in the loop then ask each
// lookup for the same entry, by result number and by grid number.
TEST(ResultRegistry, GridsInTheExportDialogsOrderWithTheirNamesCaptionsAndPages) {
    struct Expected {
        int number;
        const char* gridName;
        const char* tidyName;
        // A pointer to member names the grid without tying it to one workspace. ws.*e.grid below
        // applies it to a particular Workspace, so addresses can be compared without filling any
        // grid.
        TextTable Workspace::*grid;
        int gridNumber;
        const char* caption;
        ExportPage page;
    };
    const std::vector<Expected> expected = {
        {1, "allelic-structure", "allele-frequencies", &Workspace::StringGrid4, 4, "Allelische Struktur", ExportPage::Structure},
        {2, "genotypic-structure", "genotype-frequencies", &Workspace::StringGrid3, 3, "Genotypische Struktur", ExportPage::Structure},
        {3, "diversity", "diversity", &Workspace::StringGrid7, 7, "Diversit\xe4t", ExportPage::Variation},
        {4, "ha", "ha", &Workspace::StringGrid5, 5, "Hetozygotie Ha", ExportPage::Variation},
        {5, "he", "he", &Workspace::StringGrid6, 6, "Hetozygotie He", ExportPage::Variation},
        {6, "distance", "distance", &Workspace::StringGrid8, 8, "Genetischer Abstand do ", ExportPage::Structure},
        {7, "differentiation", "differentiation", &Workspace::StringGrid9, 9, "Genetische Differenzierung Dj", ExportPage::Structure},
    };
    // This has to stop the test, because the loop takes its indices from expected and would read
    // past the end of a shorter list.
    ASSERT_EQ(ResultGrids().size(), expected.size());
    EXPECT_EQ(ResultGridCount(), kResultCount);
    const Workspace ws;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        // Kept as a reference because the address is compared below: the lookups must hand back
        // the very entry of the list, and a copy with equal fields would fail.
        const ResultGrid& r = ResultGrids()[i];
        SCOPED_TRACE(e.gridName);
        EXPECT_EQ(r.number, e.number);
        EXPECT_STREQ(r.gridName, e.gridName);
        EXPECT_STREQ(r.tidyName, e.tidyName);
        EXPECT_EQ(r.grid, e.grid);
        EXPECT_EQ(r.gridNumber, e.gridNumber);
        EXPECT_EQ(r.exportPage, e.page);
        // The layers read the entry: the export lists, the tidy names, the window's grid.
        EXPECT_EQ(&ResultGridOf(e.number), &r);
        EXPECT_EQ(&ResultGridTable(ws, e.number), &(ws.*e.grid));
        // The caption is compared byte for byte, in Windows-1252. The spelling "Hetozygotie Ha"
        // and the space at the end of "Genetischer Abstand do " are therefore part of what is
        // fixed here.
        EXPECT_STREQ(ResultTitle(e.number), e.caption);
        EXPECT_EQ(OnPage1(e.number), e.page == ExportPage::Structure);
        EXPECT_STREQ(TidyTableName(e.number), e.tidyName);
        // The lookup goes by grid number, which differs from the result number for most entries.
        // Number 3 as a grid gives the genotypic structure (result 2), while number 3 as a result
        // gives diversity (grid 7). Mixing up the two mostly yields a valid but wrong entry, not
        // an error.
        EXPECT_EQ(ResultGridShownBy(e.gridNumber), &r);
        EXPECT_NE(r.writeTidy, nullptr);
    }
    // Grid numbers that show no result give null, so callers of this lookup must test for it. An
    // unknown result number throws instead; 0 and 8 are the neighbours just outside the range 1 to
    // 7.
    EXPECT_EQ(ResultGridShownBy(1), nullptr);
    EXPECT_EQ(ResultGridShownBy(2), nullptr);
    EXPECT_THROW(ResultGridOf(0), std::invalid_argument);
    EXPECT_THROW(ResultGridOf(8), std::invalid_argument);
    EXPECT_EQ(results::AllelStruktur, 1);
    EXPECT_EQ(results::DifferenzierungDj, 7);
}

TEST(ResultRegistry, AnalysesInMenuOrderEachFillingGridsOfTheList) {
    const std::vector<std::string> names = {"allelic", "genotypic", "diversity", "heterozygosity", "distance",
                                            "differentiation"};
    const std::vector<std::string> captions = {"allelische_Struktur", "genotypische_Struktur", "Diversit\xe4t",
                                               "Heterozygotie", "Gen_Abstand_do", "Gen_Differenzierung_Dj"};
    // Heterozygosity fills two grids, 4 and 5, so six analyses cover seven results. From there on
    // an analysis's place in the menu and its result number part: distance is the fifth analysis
    // but fills result 6.
    const std::vector<std::vector<int>> grids = {{1}, {2}, {3}, {4, 5}, {6}, {7}};
    ASSERT_EQ(AnalysisEntries().size(), names.size());
    std::set<int> filled;
    for (size_t i = 0; i < names.size(); ++i) {
        const AnalysisEntry& a = AnalysisEntries()[i];
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(a.cliName, names[i].c_str());
        EXPECT_STREQ(a.caption, captions[i].c_str());
        EXPECT_STREQ(AnalysisCaption(a.id), captions[i].c_str());
        EXPECT_EQ(&AnalysisOf(a.id), &a);
        EXPECT_EQ(AnalysisNamed(a.cliName), &a);
        EXPECT_EQ(a.grids, grids[i]);
        EXPECT_NE(a.run, nullptr);
        EXPECT_NE(a.checkSize, nullptr);
        // insert reports false for a number already in the set, which catches a grid claimed by
        // two analyses. The size check after the loop catches one claimed by none.
        for (int k : a.grids) EXPECT_TRUE(filled.insert(k).second) << "grid " << k << " filled twice";
    }
    // Every grid is filled by exactly one analysis.
    EXPECT_EQ(static_cast<int>(filled.size()), ResultGridCount());
    // "all" is not the name of an entry, so the lookup answers null and does not throw. Code that
    // takes such a word has to handle it apart from the entries.
    EXPECT_EQ(AnalysisNamed("all"), nullptr);
    // The tool's help names them from the entries.
    EXPECT_EQ(AnalysisNameList(), "allelic, genotypic, diversity, heterozygosity, distance, differentiation");
    EXPECT_EQ(AnalysisOutputList(),
              "allelic -> allelic-structure, genotypic -> genotypic-structure, diversity -> diversity, "
              "heterozygosity -> ha and he, distance -> distance, differentiation -> differentiation");
}

TEST(ResultRegistry, TableNamesAreEachWrittenOnceAndTheExtendedMenuShowsOnlyStatsTables) {
    // One set takes the tidy names of the grids and the names of both summaries, so a summary that
    // took a grid's name would fail too, not just two grids with the same name.
    std::set<std::string> names;
    for (const ResultGrid& r : ResultGrids()) EXPECT_TRUE(names.insert(r.tidyName).second) << r.tidyName;
    EXPECT_TRUE(names.insert(kPopulationSummary).second);
    EXPECT_TRUE(names.insert(kPairSummary).second);
    const std::vector<std::string> stats = {"differentiation",       "delta",         "differentiation-summary",
                                            "delta-summary",         "pair-summary",  "gametic-heterozygosity",
                                            "gametic-summary"};
    ASSERT_EQ(StatsTableNames().size(), stats.size());
    for (size_t i = 0; i < stats.size(); ++i) EXPECT_EQ(StatsTableNames()[i], stats[i]);
    const std::vector<std::string> items = {"Gesamtdifferenzierung", "Baum (UPGMA)", "Baum (NJ)", "Bootstrap...",
                                            "Permutationstest...", "Gametische Heterozygotie"};
    ASSERT_EQ(ExtendedItems().size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(ExtendedItems()[i].caption, items[i]);
        // Each table an item lists must be one that StatsTableNames knows. The names are C
        // strings, so one side is turned into std::string to compare the text; comparing the
        // pointers could fail for equal names stored in different places.
        for (const char* t : ExtendedItems()[i].tables) {
            bool known = false;
            for (const char* s : StatsTableNames()) known |= std::string(s) == t;
            EXPECT_TRUE(known) << t;
        }
    }
}

TEST(ResultRegistry, TheAnalysisOfAGridOrAPlotAndTheExtendedItemsAreFoundByTheEntries) {
    const std::vector<std::pair<int, MenuAnalysis>> filling = {
        {results::AllelStruktur, MenuAnalysis::AllelStruktur}, {results::GenotypStruktur, MenuAnalysis::GenotypStruktur},
        {results::Diversity, MenuAnalysis::Diversity},         {results::Ha, MenuAnalysis::Heterozygosity},
        {results::He, MenuAnalysis::Heterozygosity},           {results::AbstandDo, MenuAnalysis::Distance},
        {results::DifferenzierungDj, MenuAnalysis::Differentiation}};
    // Results 4 and 5 both lead back to Heterozygosity, so the way from result to analysis is many
    // to one. It is the reverse of the grids list in each analysis entry.
    for (const auto& [k, id] : filling) EXPECT_EQ(AnalysisFilling(k).id, id) << k;
    EXPECT_THROW(AnalysisFilling(8), std::invalid_argument);
    const std::vector<std::pair<unsigned, MenuAnalysis>> feeding = {
        {plot_feed::kHeatmap, MenuAnalysis::Distance},
        {plot_feed::kTree, MenuAnalysis::Distance},
        {plot_feed::kDifferentiation, MenuAnalysis::Differentiation},
        {plot_feed::kAlleles, MenuAnalysis::AllelStruktur},
        {plot_feed::kHeterozygosity, MenuAnalysis::Heterozygosity}};
    // The distance analysis feeds two plots, the heatmap and the tree, so two flags give the same
    // entry. A flag that no analysis feeds throws, and so does kNone.
    for (const auto& [flag, id] : feeding) EXPECT_EQ(AnalysisFeeding(flag).id, id) << flag;
    EXPECT_THROW(AnalysisFeeding(plot_feed::kNone), std::invalid_argument);
    EXPECT_THROW(AnalysisFeeding(1u << 9), std::invalid_argument);
    // The item is found by its whole name, not by its caption: "Bootstrap1" finds the item
    // captioned "Bootstrap...", and the bare "Bootstrap" throws. The indices 3 and 4 count from
    // zero in the caption list of the menu test above.
    EXPECT_EQ(&ExtendedItemNamed("Bootstrap1"), &ExtendedItems()[3]);
    EXPECT_EQ(&ExtendedItemNamed("Permutationstest1"), &ExtendedItems()[4]);
    EXPECT_THROW(ExtendedItemNamed("Bootstrap"), std::invalid_argument);
}

TEST(ResultRegistry, ATableOfAResultWithoutAGridIsWrittenAsATidyTableItsHeadingRowTheHeader) {
    // setCell takes the column first, while the cells array is written row by row, hence the
    // swapped indices in the loop. Row 0 becomes the header of the table.
    NamedTable t{"typed", TextTable(3, 3)};
    const char* cells[3][3] = {{"population", "locus", "share"}, {"Pop 1", "L\xe4nge", "0.5"}, {"Pop,2", "L2", "NA"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.table.setCell(c, r, cells[r][c]);
    struct Case {
        TidyFormat format;
        bool heading;
        std::string text;
    };
    // In "## typed 3 3" the first number counts the columns and the second the lines including the
    // header. "Pop,2" gets quotes only in CSV, where the comma separates fields, and the
    // Windows-1252 byte e4 comes out as the UTF-8 pair c3 a4 in both formats.
    const std::vector<Case> cases = {
        {TidyFormat::Tsv, true, "## typed 3 3\npopulation\tlocus\tshare\nPop 1\tL\xc3\xa4nge\t0.5\nPop,2\tL2\tNA\n"},
        {TidyFormat::Tsv, false, "population\tlocus\tshare\nPop 1\tL\xc3\xa4nge\t0.5\nPop,2\tL2\tNA\n"},
        {TidyFormat::Csv, false, "population,locus,share\r\nPop 1,L\xc3\xa4nge,0.5\r\n\"Pop,2\",L2,NA\r\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        {
            TidyWriter w(out, c.format);
            WriteTableTidy(w, t, c.heading);
        }
        EXPECT_EQ(out, c.text);
    }
}

TEST(ResultRegistry, EveryExtendedTableAndColumnHasAGermanHeadingAndValuesAreTheColumnsOfNumbers) {
    // Every table "stats" can write, with bootstrap and permutations, on a file of five lines.
    Workspace ws;
    ASSERT_EQ(ReadGenotypeFile(ws, DV_EXAMPLES "/kartoffel_linien.txt"), ReadResult::Read);
    // Setting the mark alone is not the whole click: CheckListBox1Click has to run afterwards,
    // with the mark already set, before the statistics are computed.
    ws.CheckListBox1.checked.back() = 1;  // "Alle"
    CheckListBox1Click(ws);
    StatsRequest r;
    r.bootstrap = 3;
    r.permutations = 3;
    const StatsResult res = ComputeStats(ws, r);
    // With three replicates and three permutations every table of the list must be present. The
    // column comparison below relies on this, since a table left out would also leave out its
    // columns.
    ASSERT_EQ(res.tables.size(), StatsTableNames().size());
    std::set<std::string> columns;
    for (const NamedTable& t : res.tables) {
        const char* caption = TableCaptionOf(t.name);
        // Must stop the test on null, because the next line builds a std::string from the caption,
        // which is undefined for a null pointer.
        ASSERT_NE(caption, nullptr) << t.name;
        EXPECT_NE(std::string(caption), t.name);
        for (int c = 0; c < t.table.colCount(); ++c) columns.insert(std::string(t.table.cell(c, 0)));
    }
    for (const char* name : StatsTableNames()) EXPECT_NE(TableCaptionOf(name), nullptr) << name;
    // The list holds exactly the columns the tables have, each once.
    std::set<std::string> listed;
    for (const ColumnHeading& h : ColumnHeadings()) EXPECT_TRUE(listed.insert(h.name).second) << h.name;
    // Equality works both ways: a table column without a heading fails, and so does a heading that
    // no table uses any more. Adding a column to a statistics table therefore means adding its
    // heading as well.
    EXPECT_EQ(listed, columns);
    // A heading is German: no name of the tool (with its "_"), no English word of the names.
    for (const ColumnHeading& h : ColumnHeadings()) {
        const std::string caption = h.caption;
        EXPECT_EQ(caption.find('_'), std::string::npos) << caption;
        // These are case-sensitive searches for part of a word. "population_" carries its
        // underscore so that it stands for the tool's column names, and the German heading
        // "Population" passes.
        for (const char* english : {"mean", "population_", "low", "high", "replicates", "observed", "expected", "value"})
            EXPECT_EQ(caption.find(english), std::string::npos) << caption;
    }
    struct Case {
        const char* name;
        const char* caption;
        ColumnKind kind;
    };
    // The literals are split after \xfc because a hex escape takes in every hex digit that
    // follows: in "\xfcber" the b and e would be read as part of the number.
    const std::vector<Case> cases = {
        {"population", "Population", ColumnKind::Text},
        {"mean_do", "do (Mittel \xfc" "ber die Loci)", ColumnKind::Value},
        {"loci", "Loci mit Daten", ColumnKind::Count},
        {"ci_low", "untere Grenze (2,5 %)", ColumnKind::Value},
        {"replicates", "Wiederholungen", ColumnKind::Count},
        {"p_value", "p-Wert", ColumnKind::Value},
        {"mean_hg_expected", "Hg erwartet (Mittel \xfc" "ber die Loci)", ColumnKind::Value},
    };
    for (const Case& c : cases) {
        const ColumnHeading* h = ColumnHeadingOf(c.name);
        ASSERT_NE(h, nullptr) << c.name;
        EXPECT_STREQ(h->caption, c.caption);
        EXPECT_EQ(h->kind, c.kind) << c.name;
    }
    EXPECT_STREQ(TableCaptionOf(kPairSummary), "Mittlerer Abstand do je Paar");
    // Both lookups need the whole name: "pair" only begins "pair-summary" and "mean" only begins
    // "mean_do", so each gives null.
    EXPECT_EQ(TableCaptionOf("pair"), nullptr);
    EXPECT_EQ(ColumnHeadingOf("mean"), nullptr);
    // A column of values holds numbers or NA; a column of counts whole numbers.
    for (const NamedTable& t : res.tables)
        for (int c = 0; c < t.table.colCount(); ++c) {
            const ColumnHeading* h = ColumnHeadingOf(t.table.cell(c, 0));
            for (int row = 1; row < t.table.rowCount(); ++row) {
                const std::string cell(t.table.cell(c, row));
                // A count may hold digits only, so a sign, a decimal point or "NA" fails. "NA" is
                // accepted in value columns alone.
                if (h->kind == ColumnKind::Count) EXPECT_EQ(cell.find_first_not_of("0123456789"), std::string::npos) << cell;
                if (h->kind == ColumnKind::Value && cell != "NA") EXPECT_NO_THROW((void)std::stod(cell)) << cell;
            }
        }
}

TEST(ResultRegistry, ExportPagesCollectTheirEntries) {
    // Page 2 accepts the variation entries in their order, each adding its piece of Edit1.
    std::string edit;
    std::vector<int> page1, page2;
    // The split follows each entry's page, not a range of numbers: results 6 and 7 go back to page
    // 1 after 3 to 5. The loop puts nothing between the texts, so the " / " separators in the
    // expected string come from the entries' own exportText.
    for (const ResultGrid& r : ResultGrids()) {
        (r.exportPage == ExportPage::Structure ? page1 : page2).push_back(r.number);
        if (r.exportPage == ExportPage::Variation) edit += r.exportText;
    }
    EXPECT_EQ(page1, (std::vector<int>{1, 2, 6, 7}));
    EXPECT_EQ(page2, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(edit, "Diversit\xe4t /  Heterozygotie Ha /  Heterozygotie He");
}

}  // namespace
}  // namespace dv
