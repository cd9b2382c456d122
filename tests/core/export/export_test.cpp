// The export: which results are present, the check lists and their ticking rules, the
// five accepts that build the export grid, and the export file writer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "export/export_file.h"
#include "export/export_grid.h"
#include "export/export_lists.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"
#include "test_support.h"

namespace dv {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Fills a grid row by row; the counts become the number of rows and the longest row.
void FillGrid(TextTable& t, const Rows& rows) { test::FillTable(t, rows); }

Rows RowsOf(const TextTable& t) {
    Rows out;
    for (int r = 0; r < t.rowCount(); ++r) {
        out.emplace_back();
        for (int c = 0; c < t.colCount(); ++c) out.back().emplace_back(t.cell(c, r));
    }
    return out;
}

// A Dj grid: "Population", then one column per locus and the mean; four populations.
void FillDjGrid(Workspace& ws) {
    FillGrid(ws.StringGrid9, {{"Population", "L1", "L2", "L3", "L4", "L5", "Mittelwert"},
                            {"P1", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6"},
                            {"P2", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6"},
                            {"P3", "2.1", "2.2", "2.3", "2.4", "2.5", "2.6"},
                            {"P4", "3.1", "3.2", "3.3", "3.4", "3.5", "3.6"}});
}

// After an accept: the export grid shown on its page and ready to be saved, or nothing
// of that.
void ExpectGridShown(const ExportDialogState& a, bool shown) {
    EXPECT_EQ(a.saveEnabled, shown);
    EXPECT_EQ(a.gridVisible, shown);
    EXPECT_EQ(a.activePage, shown ? kPageExportGrid : kPageStructure);
}

// Every result present, each grid with a distinct shape.
Workspace FullWorkspace() {
    Workspace ws;
    FillGrid(ws.StringGrid4, {{"Pop./Loci", "A1", "A2", "A1", "A2"}, {"Nord", "0.5", "0.5", "4", "4"}, {"Sued", "1", "   -", "8", "   -"}});
    FillGrid(ws.StringGrid3, {{"Pop./Loci", "1122", "1111"}, {"Nord", "0.25", "0.75"}, {"Sued", "1", "0"}});
    FillGrid(ws.StringGrid7, {{"Population", "L1", "Mittelwert"}, {"Nord", "1.5", "1.5"}, {"Sued", "2.5", "2.5"}});
    FillGrid(ws.StringGrid5, {{"Population", "L1", "Mittelwert"}, {"Nord", "0.4", "0.4"}, {"Sued", "0.6", "0.6"}});
    FillGrid(ws.StringGrid6, {{"Population", "L1", "Mittelwert"}, {"Nord", "0.45", "0.45"}, {"Sued", "0.65", "0.65"}});
    FillGrid(ws.StringGrid8, {{"Paar", "Population_i", "Population_j", "Mittelwert", "L1"}, {"1", "Nord", "Sued", "0.3", "0.3"}});
    FillDjGrid(ws);
    return ws;
}

ExportLists ListsOf(const Workspace& ws) {
    ExportLists l;
    l.Fill(ws, CheckResultsPresent(ws));
    return l;
}

// What an accept works on: every result present, the export lists of that moment, an
// empty export grid and the dialog's display.
struct AcceptSetup {
    Workspace ws = FullWorkspace();
    ExportLists l = ListsOf(ws);
    TextTable g = NewExportGrid();
    ExportDialogState a;
};

void Tick(ExportLists& l, int k, std::initializer_list<int> items) {
    for (int i : items) l.setTick(k, i, true);
}

std::vector<int> Ticks(const ExportLists& l, int k) {
    std::vector<int> t;
    for (int i = 0; i < l.count(k); ++i) t.push_back(l.tick(k, i) ? 1 : 0);
    return t;
}

// ---------------------------------------------------------------- results present

TEST(ErgebnisVorhanden, CellOneOneOfEachGridDecides) {
    Workspace blank;
    EXPECT_EQ(CheckResultsPresent(blank), (std::array<int, 8>{0, 0, 0, 0, 0, 0, 0, 0}));

    // Result k and its grid, in the order of ErgebnisVorhanden.
    const std::vector<std::pair<int, TextTable Workspace::*>> cases = {
        {1, &Workspace::StringGrid4}, {2, &Workspace::StringGrid3}, {3, &Workspace::StringGrid7},
        {4, &Workspace::StringGrid5}, {5, &Workspace::StringGrid6}, {6, &Workspace::StringGrid8},
        {7, &Workspace::StringGrid9}};
    for (const auto& [k, grid] : cases) {
        Workspace ws;
        (ws.*grid).setCell(1, 1, "0.5");
        std::array<int, 8> expected{};
        expected[k] = 1;
        EXPECT_EQ(CheckResultsPresent(ws), expected) << "result " << k;

        // Text everywhere but in cell (1, 1) does not count.
        Workspace withoutText;
        (withoutText.*grid).setCell(0, 0, "Population");
        (withoutText.*grid).setCell(0, 1, "P1");
        (withoutText.*grid).setCell(2, 1, "0.5");
        (withoutText.*grid).setCell(1, 0, "L1");
        EXPECT_EQ(CheckResultsPresent(withoutText), (std::array<int, 8>{})) << "result " << k;
    }
}

// ---------------------------------------------------------------- check lists

TEST(ExportLists, FilledFromHeadingsWithAllItemAndAbsentListsEmptyAndInactive) {
    Workspace ws;
    FillGrid(ws.StringGrid5, {{"Population", "L1", "Mittelwert"}, {"P1", "0.5", "0.5"}});
    FillGrid(ws.StringGrid6, {{"Population", "L1", "L2", "Mittelwert"}, {"P1", "0.5", "0.4", "0.45"}});
    ExportLists l = ListsOf(ws);
    EXPECT_EQ(l.checkList(4).items, (std::vector<std::string>{"Population", "L1", "Mittelwert", "Alle"}));
    EXPECT_EQ(l.checkList(5).items, (std::vector<std::string>{"Population", "L1", "L2", "Mittelwert", "Alle"}));
    EXPECT_EQ(Ticks(l, 5), (std::vector<int>{0, 0, 0, 0, 0}));
    for (int k : {1, 2, 3, 6, 7}) {
        EXPECT_FALSE(l.active(k)) << k;
        EXPECT_EQ(l.count(k), 0) << k;
    }
    EXPECT_TRUE(l.active(4));
    EXPECT_TRUE(l.active(5));

    // The items are the headings read when filling; later changes of the grid are not followed.
    ws.StringGrid5.setCell(1, 0, "anders");
    ws.StringGrid5.setColCount(10);
    EXPECT_EQ(l.checkList(4).items[1], "L1");
    EXPECT_EQ(l.count(4), 4);

    // Refilling empties everything first: an earlier list does not survive.
    Workspace onlyDj;
    FillDjGrid(onlyDj);
    l.Fill(onlyDj, CheckResultsPresent(onlyDj));
    EXPECT_EQ(l.count(4), 0);
    EXPECT_FALSE(l.active(4));
    EXPECT_EQ(l.count(7), 8);
    EXPECT_EQ(l.checkList(7).items.front(), "Population");
    EXPECT_EQ(l.checkList(7).items.back(), "Alle");
}

TEST(ExportLists, ColumnCaptions) {
    EXPECT_STREQ(ResultTitle(1), "Allelische Struktur");
    EXPECT_STREQ(ResultTitle(2), "Genotypische Struktur");
    EXPECT_STREQ(ResultTitle(3), "Diversit\xe4t");
    EXPECT_STREQ(ResultTitle(4), "Hetozygotie Ha");
    EXPECT_STREQ(ResultTitle(5), "Hetozygotie He");
    EXPECT_STREQ(ResultTitle(6), "Genetischer Abstand do ");
    EXPECT_STREQ(ResultTitle(7), "Genetische Differenzierung Dj");
}

TEST(ExportLists, AllItemTicksEveryItemAndHoldsThemWhileTicked) {
    ExportLists l = ListsOf(FullWorkspace());
    const int allItem = l.count(3) - 1;  // diversity: 3 columns + "Alle"
    l.ClickOnItem(3, allItem);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 1, 1, 1}));
    // Unticking one item while "Alle" is ticked ticks it again at once.
    l.ClickOnItem(3, 1);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 1, 1, 1}));
    // Unticking "Alle" unticks nothing else; now single items can be unticked.
    l.ClickOnItem(3, allItem);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 1, 1, 0}));
    l.ClickOnItem(3, 1);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 0, 1, 0}));
    // The rule also acts on a click that toggles nothing.
    l.setTick(3, allItem, true);
    l.Click(3);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 1, 1, 1}));
}

TEST(ExportLists, PageOneListsExcludeEachOther) {
    // Click in k clears exactly the other three lists of page 1.
    for (int k : {1, 2, 6, 7}) {
        ExportLists l = ListsOf(FullWorkspace());
        for (int j : {1, 2, 3, 4, 5, 6, 7}) Tick(l, j, {0, 1});
        l.Click(k);  // a click anywhere in the list, toggling nothing
        for (int j : {1, 2, 6, 7}) {
            const bool hasTicks = l.tick(j, 0) || l.tick(j, 1);
            EXPECT_EQ(hasTicks, j == k) << "click in " << k << ", list " << j;
        }
        for (int j : {3, 4, 5}) EXPECT_TRUE(l.tick(j, 0) && l.tick(j, 1)) << "click in " << k << ", list " << j;
    }
    // Ticking in list 1, then clicking in list 6 leaves list 1 without ticks.
    ExportLists l = ListsOf(FullWorkspace());
    l.ClickOnItem(1, 2);
    EXPECT_TRUE(l.tick(1, 2));
    l.ClickOnItem(6, 0);
    EXPECT_EQ(Ticks(l, 1), std::vector<int>(l.count(1), 0));
    EXPECT_TRUE(l.tick(6, 0));
}

TEST(ExportLists, PageTwoListsAreIndependent) {
    ExportLists l = ListsOf(FullWorkspace());
    Tick(l, 1, {1});
    l.ClickOnItem(3, 0);
    l.ClickOnItem(4, 1);
    l.ClickOnItem(5, 2);
    EXPECT_TRUE(l.tick(3, 0));
    EXPECT_TRUE(l.tick(4, 1));
    EXPECT_TRUE(l.tick(5, 2));
    EXPECT_TRUE(l.tick(1, 1));  // page 2 clicks leave page 1 alone
}

TEST(ExportLists, ClearUnticksOneListAllItemIncluded) {
    ExportLists l = ListsOf(FullWorkspace());
    l.ClickOnItem(4, l.count(4) - 1);
    l.ClickOnItem(5, 0);
    l.Clear(4);
    EXPECT_EQ(Ticks(l, 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(l.tick(5, 0));
    // After löschen a single item can be ticked again without "Alle" coming back.
    l.ClickOnItem(4, 1);
    EXPECT_EQ(Ticks(l, 4), (std::vector<int>{0, 1, 0, 0}));
}

TEST(ExportLists, InactiveListTakesNoClicks) {
    Workspace ws;
    FillDjGrid(ws);
    ExportLists l = ListsOf(ws);
    l.ClickOnItem(7, 1);
    l.ClickOnItem(1, 0);  // inactive: must not clear list 7
    EXPECT_TRUE(l.tick(7, 1));
}

// ---------------------------------------------------------------- accepts, page 1

TEST(Accept, TickedItemsBecomeConsecutiveColumnsWithoutGaps) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    Tick(l, 7, {0, 2, 5});
    EXPECT_EQ(AcceptPage1(ws, l, 7, g, a), 3);
    EXPECT_EQ(RowsOf(g), (Rows{{"Population", "L2", "L5"},
                                  {"P1", "0.2", "0.5"},
                                  {"P2", "1.2", "1.5"},
                                  {"P3", "2.2", "2.5"},
                                  {"P4", "3.2", "3.5"}}));
    // Three columns: the grid is shown and ready to be saved, R = rows of StringGrid9.
    EXPECT_EQ(g.rowCount(), ws.StringGrid9.rowCount());
    EXPECT_EQ(a.edit1, "Genetische Differenzierung Dj");
    ExpectGridShown(a, true);
}

TEST(Accept, AllItemCopiesEveryColumnInOrderAndNeverItself) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    l.ClickOnItem(1, l.count(1) - 1);
    EXPECT_EQ(AcceptPage1(ws, l, 1, g, a), 5);
    EXPECT_EQ(RowsOf(g), RowsOf(ws.StringGrid4));
    EXPECT_EQ(a.edit1, "Allelische Struktur");
}

TEST(Accept, EditTextsOfThePageOneResults) {
    const std::vector<std::pair<int, std::string>> cases = {{1, "Allelische Struktur"},
                                                             {2, "Genotypische Struktur"},
                                                             {6, "Genetischer Abstand do"},
                                                             {7, "Genetische Differenzierung Dj"}};
    for (const auto& [k, text] : cases) {
        AcceptSetup s;
        auto& [ws, l, g, a] = s;
        Tick(l, k, {0, 1, 2});
        AcceptPage1(ws, l, k, g, a);
        EXPECT_EQ(a.edit1, text) << k;
        EXPECT_EQ(g.rowCount(), ResultGridTable(ws, k).rowCount()) << k;
    }
}

TEST(Accept, OneOrTwoColumnsChangeNothingButTheGridAndEdit) {
    for (int n : {1, 2}) {
        AcceptSetup s;
        auto& [ws, l, g, a] = s;
        for (int i = 0; i < n; ++i) l.setTick(6, i, true);
        EXPECT_EQ(AcceptPage1(ws, l, 6, g, a), n);
        EXPECT_EQ(g.colCount(), n);
        EXPECT_EQ(g.rowCount(), 2);
        EXPECT_EQ(g.cell(0, 0), "Paar");
        EXPECT_EQ(a.edit1, "");
        ExpectGridShown(a, false);
    }
}

TEST(Accept, ShownStaysShownThroughANarrowerAccept) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    l.ClickOnItem(7, l.count(7) - 1);
    AcceptPage1(ws, l, 7, g, a);
    ASSERT_EQ(g.colCount(), 7);

    l.ClickOnItem(2, 1);  // clears list 7
    EXPECT_EQ(AcceptPage1(ws, l, 2, g, a), 1);
    EXPECT_EQ(RowsOf(g), (Rows{{"1122"}, {"0.25"}, {"1"}}));
    EXPECT_EQ(a.edit1, "");
    ExpectGridShown(a, true);
    // Nothing of the wider, longer export is left behind the new counts.
    g.setColCount(7);
    g.setRowCount(5);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 5; ++r) {
            if (c > 0 || r > 2) {
                EXPECT_EQ(g.cell(c, r), "") << c << "," << r;
            }
        }
}

TEST(Accept, HeadingsFromLaunchDataFromTheGridNow) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    Tick(l, 7, {0, 1, 6});
    // Dj computed again after the launch: new headings, values and fewer populations.
    FillGrid(ws.StringGrid9, {{"Population", "X1", "Mittelwert"}, {"Q1", "9.1", "9.9"}, {"Q2", "8.1", "8.8"}});
    AcceptPage1(ws, l, 7, g, a);
    // Column 6 no longer exists in the grid: its cells read as empty.
    EXPECT_EQ(RowsOf(g), (Rows{{"Population", "L1", "Mittelwert"}, {"Q1", "9.1", ""}, {"Q2", "8.1", ""}}));
}

TEST(Accept, SourceOfOneRowGivesHeadingsOnly) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    Tick(l, 7, {0, 1, 2});
    ws.StringGrid9.setRowCount(1);
    AcceptPage1(ws, l, 7, g, a);
    EXPECT_EQ(RowsOf(g), (Rows{{"Population", "L1", "L2"}}));
}

TEST(Accept, NothingTickedGivesOneEmptyColumnOfRRows) {
    Workspace ws = FullWorkspace();
    ExportLists l = ListsOf(ws);
    TextTable g = NewExportGrid();
    g.setCell(0, 0, "alt");
    g.setCell(1, 1, "alt");
    ExportDialogState a;
    EXPECT_EQ(AcceptPage1(ws, l, 7, g, a), 0);
    EXPECT_EQ(RowsOf(g), (Rows{{""}, {""}, {""}, {""}, {""}}));
    EXPECT_EQ(a.edit1, "");

    EXPECT_EQ(AcceptPage2(ws, l, g, a), 0);
    EXPECT_EQ(g.colCount(), 1);
    EXPECT_EQ(g.rowCount(), ws.StringGrid5.rowCount());
    EXPECT_EQ(a.edit1, "");
}

TEST(Accept, PageOneAcceptRejectsPageTwoResult) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    EXPECT_THROW(AcceptPage1(ws, l, 3, g, a), std::invalid_argument);
    EXPECT_EQ(a.edit1, " Keine");
}

// ---------------------------------------------------------------- accepts, page 2

TEST(Accept, PageTwoJoinsDiversityHaHeWithSuffixesAndPiecedEdit) {
    struct Case {
        std::vector<int> div, ha, he;
        std::vector<std::string> headings;
        std::string edit;
        bool shown;
    };
    const std::vector<Case> cases = {
        {{0, 2}, {1}, {}, {"Population", "Mittelwert", "L1_Ha"}, "Diversit\xe4t /  Heterozygotie Ha /", true},
        {{0, 1}, {}, {2}, {"Population", "L1", "Mittelwert_He"}, "Diversit\xe4t /  Heterozygotie He", true},
        {{1}, {}, {}, {"L1"}, "Diversit\xe4t /", false},
        {{}, {0}, {}, {"Population_Ha"}, "  Heterozygotie Ha /", false},
        {{}, {}, {1}, {"L1_He"}, "  Heterozygotie He", false},
        {{}, {0, 2}, {0, 2}, {"Population_Ha", "Mittelwert_Ha", "Population_He", "Mittelwert_He"},
         "  Heterozygotie Ha /  Heterozygotie He", true},
        {{0}, {1}, {2}, {"Population", "L1_Ha", "Mittelwert_He"},
         "Diversit\xe4t /  Heterozygotie Ha /  Heterozygotie He", true},
    };
    for (const Case& f : cases) {
        AcceptSetup s;
        auto& [ws, l, g, a] = s;
        for (int i : f.div) l.setTick(3, i, true);
        for (int i : f.ha) l.setTick(4, i, true);
        for (int i : f.he) l.setTick(5, i, true);
        const int n = AcceptPage2(ws, l, g, a);
        EXPECT_EQ(n, static_cast<int>(f.headings.size())) << f.edit;
        ASSERT_EQ(g.colCount(), n);
        for (int c = 0; c < n; ++c) EXPECT_EQ(g.cell(c, 0), f.headings[c]) << f.edit;
        EXPECT_EQ(a.edit1, f.edit);
        {
            SCOPED_TRACE(f.edit);
            ExpectGridShown(a, f.shown);
        }
    }
    // The data cells come from their own grids.
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    Tick(l, 3, {1});
    Tick(l, 4, {1});
    Tick(l, 5, {1});
    AcceptPage2(ws, l, g, a);
    EXPECT_EQ(RowsOf(g), (Rows{{"L1", "L1_Ha", "L1_He"}, {"1.5", "0.4", "0.45"}, {"2.5", "0.6", "0.65"}}));
}

TEST(Accept, PageTwoRowCountIsTheLargestOfTheTickedLists) {
    Workspace ws = FullWorkspace();
    // Diversity computed for a file of five populations; Ha and He still from an older one of two.
    FillGrid(ws.StringGrid7, {{"Population", "L1", "Mittelwert"}, {"A", "1", "1"}, {"B", "2", "2"},
                            {"C", "3", "3"}, {"D", "4", "4"}, {"E", "5", "5"}});
    ExportLists l = ListsOf(ws);
    Tick(l, 3, {0, 1, 2});
    EXPECT_EQ(RowCountPage2(ws, l), 6);
    TextTable g = NewExportGrid();
    ExportDialogState a;
    AcceptPage2(ws, l, g, a);
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.cell(0, 5), "E");
    EXPECT_EQ(g.cell(2, 5), "5");

    // With Ha ticked too the longer grid still wins; Ha's missing rows read as empty.
    Tick(l, 4, {1});
    AcceptPage2(ws, l, g, a);
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.cell(3, 2), "0.6");
    EXPECT_EQ(g.cell(3, 3), "");

    // Only Ha ticked: Ha's rows.
    l.Clear(3);
    EXPECT_EQ(RowCountPage2(ws, l), 3);
    // A ticked "Alle" alone names no column and does not count.
    l.Clear(4);
    l.setTick(3, l.count(3) - 1, true);
    ws.StringGrid5.setRowCount(4);
    EXPECT_EQ(RowCountPage2(ws, l), 4);
}

// ---------------------------------------------------------------- export file

std::string Field(std::string_view text) {
    std::string s;
    AppendExportField(s, text);
    return s;
}

TEST(ExportFile, FieldsAreTwelveBytesCutAtTen) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "            "},
        {"-", ".           "},
        {"   -", "   -        "},
        {"--", "--          "},
        {"-1", "-1          "},
        {"Paar", "Paar        "},
        {"abcdefghij", "abcdefghij  "},
        {"abcdefghijk", "abcdefghij  "},
        {"Population_i", "Population  "},
        {"Mittelwert_Ha", "Mittelwert  "},
        {"Mittelwert_He", "Mittelwert  "},
        {"Locus7_Ha", "Locus7_Ha   "},
        {"Locus78_Ha", "Locus78_Ha  "},
        {"0.123456789", "0.12345678  "},
        {"-1.00000000", "-1.0000000  "},
        {"Diversit\xe4t", "Diversit\xe4t  "},
        {"\xc4\xd6\xdc\xe4\xf6\xfc\xdf\x80\x9f\xff\xfe", "\xc4\xd6\xdc\xe4\xf6\xfc\xdf\x80\x9f\xff  "},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(Field(text), field) << "cell '" << text << "'";
}

struct TempDir : test::TempFolder {
    TempDir() : TempFolder("dv_export_test_") {}
    std::string file(const std::string& name) const { return (p / name).string(); }
    std::vector<std::string> contents() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(p)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string ReadFile(const std::string& filePath) { return test::FileBytes(filePath); }

void WriteFile(const std::string& filePath, const std::string& contents) {
    std::ofstream out(filePath, std::ios::binary);
    out << contents;
}

TEST(ExportFile, ThreeColumnsFiveRowsGive190Bytes) {
    TempDir t;
    TextTable g;
    FillGrid(g, {{"Population", "L1", "Mittelwert_Ha"},
               {"P1", "0.5", "-"},
               {"P2", "   -", "0.123456789"},
               {"P3", "", "1"},
               {"S\xfc" "dhang Ost", "Nordh\xe4ngen", "3"}});
    const std::string filePath = t.file("export.txt");
    WriteExportFile(g, filePath);
    const std::string expected =
        "Population  L1          Mittelwert  \r\n"
        "P1          0.5         .           \r\n"
        "P2             -        0.12345678  \r\n"
        "P3                      1           \r\n"
        "S\xfc" "dhang Os  Nordh\xe4ngen  3           \r\n";
    EXPECT_EQ(expected.size(), 190u);
    EXPECT_EQ(ReadFile(filePath), expected);
    EXPECT_EQ(t.contents(), (std::vector<std::string>{"export.txt"}));  // no temporary file left

    std::ostringstream os;
    WriteExport(g, os);
    EXPECT_EQ(os.str(), expected);
}

TEST(ExportFile, HeadingRowOfADistanceExport) {
    TextTable g;
    FillGrid(g, {{"Paar", "Population_i", "Population_j", "Mittelwert"}});
    std::ostringstream s;
    WriteExport(g, s);
    EXPECT_EQ(s.str(), "Paar        Population  Population  Mittelwert  \r\n");
    EXPECT_EQ(s.str().size(), 50u);
}

TEST(ExportFile, EmptyColumnGivesLinesOfTwelveBlanks) {
    TextTable g(1, 4);
    std::ostringstream s;
    WriteExport(g, s);
    std::string expected;
    for (int r = 0; r < 4; ++r) expected += "            \r\n";
    EXPECT_EQ(s.str(), expected);
    EXPECT_EQ(s.str().size(), 4u * 14u);
}

TEST(ExportFile, ReplacesAnExistingFileKeepingItsPermissions) {
    TempDir t;
    const std::string filePath = t.file("alt.txt");
    WriteFile(filePath, std::string(1000, 'x'));
    fs::permissions(filePath, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    TextTable g;
    FillGrid(g, {{"A", "B"}, {"1", "2"}});
    WriteExportFile(g, filePath);
    EXPECT_EQ(ReadFile(filePath), "A           B           \r\n1           2           \r\n");
    EXPECT_EQ(fs::status(filePath).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(t.contents(), (std::vector<std::string>{"alt.txt"}));
}

TEST(ExportFile, LongestFileNameIsWritten) {
    TempDir t;
    const std::string name = std::string(251, 'n') + ".txt";  // 255 bytes, the longest a name may be
    TextTable g;
    FillGrid(g, {{"A"}});
    WriteExportFile(g, t.file(name));
    EXPECT_EQ(ReadFile(t.file(name)), "A           \r\n");
    EXPECT_EQ(t.contents(), (std::vector<std::string>{name}));
}

TEST(ExportFile, LinkTargetIsFollowedAndTheLinkKept) {
    TempDir t;
    const std::string real = t.file("echt.txt");
    const std::string link = t.file("link.txt");
    WriteFile(real, "alt");
    fs::create_symlink(real, link);
    TextTable g;
    FillGrid(g, {{"A"}});
    WriteExportFile(g, link);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(ReadFile(real), "A           \r\n");
    EXPECT_EQ(t.contents(), (std::vector<std::string>{"echt.txt", "link.txt"}));
}

// A link to a file not there yet creates that file (the link stays a link), also at the
// end of a chain of links and with a relative target; a loop of links is refused and
// nothing is written.
TEST(ExportFile, DanglingLinksCreateTheirFileAndALoopIsRefused) {
    TempDir t;
    fs::create_directory(t.file("unter"));
    TextTable g;
    FillGrid(g, {{"A"}});
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // (link, what it names)
        std::string target;  // the file that gets the content
    };
    const Case cases[] = {
        {"absolute", {{"l1", t.file("neu1.txt")}}, "neu1.txt"},
        {"relative into a directory", {{"l2", "unter/neu2.txt"}}, "unter/neu2.txt"},
        {"chain", {{"l3", "l3b"}, {"l3b", "unter/../neu3.txt"}}, "neu3.txt"},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.name);
        for (const auto& [link, linkTarget] : f.links) fs::create_symlink(linkTarget, t.file(link));
        WriteExportFile(g, t.file(f.links.front().first));
        for (const auto& l : f.links) EXPECT_TRUE(fs::is_symlink(fs::symlink_status(t.file(l.first))));
        EXPECT_EQ(ReadFile(t.file(f.target)), "A           \r\n");
    }

    fs::create_symlink("schleife2", t.file("schleife1"));
    fs::create_symlink("schleife1", t.file("schleife2"));
    const auto before = t.contents();
    try {
        WriteExportFile(g, t.file("schleife1"));
        ADD_FAILURE() << "a loop of links was written";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Speichern fehlgeschlagen: Zu viele Verkn\xfcpfungen");
    }
    EXPECT_EQ(t.contents(), before);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(t.file("schleife1"))));
}

// A writable file in a directory that takes no new file is written in place; a new file
// there is refused. Run as a user without the right to write the directory (a child
// that gives up root first, since root may write anywhere).
TEST(ExportFile, WritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
    TempDir t;
    const std::string filePath = t.file("offen.txt");
    WriteFile(filePath, std::string(500, 'x'));
    fs::permissions(filePath, fs::perms::all, fs::perm_options::replace);
    // Readable and searchable by all, writable by its owner only, and not even by the
    // owner when the test does not run as root.
    const fs::perms readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(t.p, ::geteuid() == 0 ? readable | fs::perms::owner_write : readable, fs::perm_options::replace);
    TextTable g;
    FillGrid(g, {{"A", "B"}, {"1", "2"}});
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(10);
        if (::geteuid() == 0) ::_exit(10);
        int failures = 0;
        try {
            WriteExportFile(g, filePath);
        } catch (...) {
            failures |= 1;
        }
        try {
            WriteExportFile(g, (t.p / "neu.txt").string());
            failures |= 2;
        } catch (const Error& e) {
            if (std::strcmp(e.what(), "Speichern fehlgeschlagen: Keine Berechtigung") != 0) failures |= 4;
        }
        ::_exit(failures);
    }
    int status = 0;
    ::waitpid(kind, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (::geteuid() != 0) fs::permissions(t.p, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_NE(WEXITSTATUS(status), 10) << "cannot give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(filePath), "A           B           \r\n1           2           \r\n");
    EXPECT_EQ(t.contents(), (std::vector<std::string>{"offen.txt"}));
}

TEST(ExportFile, FailedSavesLeaveWhatWasThere) {
    TempDir t;
    TextTable g;
    FillGrid(g, {{"A", "B"}, {"1", "2"}});

    // Missing directory: nothing is created anywhere. The message says so in German and
    // names the file on its second line.
    try {
        WriteExportFile(g, t.file("fehlt/export.txt"));
        ADD_FAILURE() << "saving into a missing folder succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(MessageOf(e), "Speichern fehlgeschlagen: Datei oder Ordner nicht vorhanden\nDatei: " +
                                  t.file("fehlt/export.txt"));
    }
    EXPECT_TRUE(t.contents().empty());

    // A file where a folder of the path should be.
    WriteFile(t.file("datei"), "x");
    try {
        WriteExportFile(g, t.file("datei/export.txt"));
        ADD_FAILURE() << "saving below a file succeeded";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Speichern fehlgeschlagen: Ein Teil des Pfades ist kein Ordner");
    }
    fs::remove(t.file("datei"));

    // A directory as target: it stays as it was, and no temporary file is left.
    fs::create_directory(t.file("ordner"));
    WriteFile(t.file("ordner/drin.txt"), "drin");
    try {
        WriteExportFile(g, t.file("ordner"));
        ADD_FAILURE() << "saving over a directory succeeded";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Speichern fehlgeschlagen: Ein Ordner dieses Namens ist im Weg");
        EXPECT_EQ(e.place(), "Datei: " + t.file("ordner"));
    }
    EXPECT_TRUE(fs::is_directory(t.file("ordner")));
    EXPECT_EQ(ReadFile(t.file("ordner/drin.txt")), "drin");
    EXPECT_EQ(t.contents(), (std::vector<std::string>{"ordner"}));
}

TEST(ExportFile, WriteFailureKeepsTheOldFileAndRemovesTheTemporaryOne) {
    TempDir t;
    const std::string filePath = t.file("export.txt");
    const std::string old = "alte Daten\r\n";
    WriteFile(filePath, old);
    TextTable g(10, 100);  // 100 lines of 122 bytes
    for (int r = 0; r < 100; ++r) g.setCell(0, r, "Zeile");

    // The file size limit makes the write of the new content fail half way.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    auto signalBefore = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        WriteExportFile(g, filePath);
    } catch (const Error& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, signalBefore);

    EXPECT_EQ(message, "Speichern fehlgeschlagen: Datei zu gro\xdf");
    EXPECT_EQ(ReadFile(filePath), old);
    EXPECT_EQ(t.contents(), (std::vector<std::string>{"export.txt"}));

    // With the limit lifted the same save succeeds.
    WriteExportFile(g, filePath);
    EXPECT_EQ(fs::file_size(filePath), 100u * (12u * 10u + 2u));
}

TEST(ExportFile, DeviceTargetIsWrittenInPlaceAndItsErrorReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TextTable g;
    FillGrid(g, {{"A"}});
    try {
        WriteExportFile(g, "/dev/full");
        ADD_FAILURE() << "writing to a full device succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(MessageOf(e), "Speichern fehlgeschlagen: Kein Platz mehr auf dem Datentr\xe4ger\nDatei: /dev/full");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    WriteExportFile(g, "/dev/null");  // a device that takes everything
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A named pipe is opened once: a reader that reads until the end of the data gets all of
// it, as it would from any program writing to the pipe (a second opening would show it an
// end of the data after the first, and then wait for a reader for ever).
TEST(ExportFile, PipeTargetIsOpenedOnceSoItsReaderGetsEverything) {
    TempDir t;
    const std::string pipe = t.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    auto signalBefore = ::signal(SIGPIPE, SIG_IGN);  // a write without reader fails instead
    TextTable g;
    FillGrid(g, {{"A", "B"}, {"1", "-"}});
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string expected;
    };
    const std::string blanks(11, ' ');
    const Case cases[] = {
        {"export file", [&] { WriteExportFile(g, pipe); },
         "A" + blanks + "B" + blanks + "\r\n" + "1" + blanks + "." + blanks + "\r\n"},
        {"file written whole", [&] { WriteFileReplacing(pipe, "Dornaveltis\r\nT\r\n"); }, "Dornaveltis\r\nT\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every closing of the pipe after writing is noted, one per opening for writing (the
        // openings and the reader's closings are watched too, so that no two closings after
        // writing come one after the other, which the system would note as one).
        const int watch = ::inotify_init1(IN_NONBLOCK);
        ASSERT_GE(watch, 0) << std::strerror(errno);
        ASSERT_GE(::inotify_add_watch(watch, pipe.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0)
            << std::strerror(errno);
        std::string failure;
        std::thread writer([&] {
            try {
                c.write();
            } catch (const std::exception& e) {
                failure = MessageOf(e);
            }
        });
        std::string got;
        const int fd = ::open(pipe.c_str(), O_RDONLY);  // waits for the writer
        ASSERT_GE(fd, 0) << std::strerror(errno);
        char block[4096];
        ssize_t n;
        while ((n = ::read(fd, block, sizeof block)) > 0) got.append(block, static_cast<size_t>(n));
        ::close(fd);
        // A writer that opens the pipe again waits for a reader: one that takes what comes
        // lets it end, so that the test ends either way.
        const int rescue = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        writer.join();
        if (rescue >= 0) ::close(rescue);
        int openings = 0;
        alignas(inotify_event) char events[4096];
        while ((n = ::read(watch, events, sizeof events)) > 0)
            for (char* e = events; e < events + n; e += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(e)->len)
                openings += (reinterpret_cast<inotify_event*>(e)->mask & IN_CLOSE_WRITE) != 0;
        ::close(watch);
        EXPECT_EQ(openings, 1);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(fs::is_fifo(pipe));
    }
    ::signal(SIGPIPE, signalBefore);
    EXPECT_EQ(t.contents(), (std::vector<std::string>{"pipe"}));
}

}  // namespace
}  // namespace dv
