// The export: which results are present, the check lists and their ticking rules, the
// five accepts that build the export grid, and the export file writer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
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
using Zeilen = std::vector<std::vector<std::string>>;

// Fills a grid row by row; the counts become the number of rows and the longest row.
void Fuelle(TextTable& t, const Zeilen& zeilen) { test::FillTable(t, zeilen); }

Zeilen Spalten(const TextTable& t) {
    Zeilen out;
    for (int r = 0; r < t.rowCount(); ++r) {
        out.emplace_back();
        for (int c = 0; c < t.colCount(); ++c) out.back().emplace_back(t.cell(c, r));
    }
    return out;
}

// A Dj grid: "Population", then one column per locus and the mean; four populations.
void FuelleDj(Workspace& ws) {
    Fuelle(ws.StringGrid9, {{"Population", "L1", "L2", "L3", "L4", "L5", "Mittelwert"},
                            {"P1", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6"},
                            {"P2", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6"},
                            {"P3", "2.1", "2.2", "2.3", "2.4", "2.5", "2.6"},
                            {"P4", "3.1", "3.2", "3.3", "3.4", "3.5", "3.6"}});
}

// After an accept: the export grid shown on its page and ready to be saved, or nothing
// of that.
void ExpectGridShown(const ExportAnzeige& a, bool shown) {
    EXPECT_EQ(a.speichernAktiv, shown);
    EXPECT_EQ(a.gitterSichtbar, shown);
    EXPECT_EQ(a.aktiveSeite, shown ? kSeiteExportGitter : kSeiteStruktur);
}

// Every result present, each grid with a distinct shape.
Workspace VollerArbeitsbereich() {
    Workspace ws;
    Fuelle(ws.StringGrid4, {{"Pop./Loci", "A1", "A2", "A1", "A2"}, {"Nord", "0.5", "0.5", "4", "4"}, {"Sued", "1", "   -", "8", "   -"}});
    Fuelle(ws.StringGrid3, {{"Pop./Loci", "1122", "1111"}, {"Nord", "0.25", "0.75"}, {"Sued", "1", "0"}});
    Fuelle(ws.StringGrid7, {{"Population", "L1", "Mittelwert"}, {"Nord", "1.5", "1.5"}, {"Sued", "2.5", "2.5"}});
    Fuelle(ws.StringGrid5, {{"Population", "L1", "Mittelwert"}, {"Nord", "0.4", "0.4"}, {"Sued", "0.6", "0.6"}});
    Fuelle(ws.StringGrid6, {{"Population", "L1", "Mittelwert"}, {"Nord", "0.45", "0.45"}, {"Sued", "0.65", "0.65"}});
    Fuelle(ws.StringGrid8, {{"Paar", "Population_i", "Population_j", "Mittelwert", "L1"}, {"1", "Nord", "Sued", "0.3", "0.3"}});
    FuelleDj(ws);
    return ws;
}

ExportListen ListenVon(const Workspace& ws) {
    ExportListen l;
    l.Fuellen(ws, ErgebnisVorhandenPruefen(ws));
    return l;
}

// What an accept works on: every result present, the export lists of that moment, an
// empty export grid and the dialog's display.
struct AcceptSetup {
    Workspace ws = VollerArbeitsbereich();
    ExportListen l = ListenVon(ws);
    TextTable g = NeuesExportGitter();
    ExportAnzeige a;
};

void Ticke(ExportListen& l, int k, std::initializer_list<int> items) {
    for (int i : items) l.setTick(k, i, true);
}

std::vector<int> Ticks(const ExportListen& l, int k) {
    std::vector<int> t;
    for (int i = 0; i < l.count(k); ++i) t.push_back(l.tick(k, i) ? 1 : 0);
    return t;
}

// ---------------------------------------------------------------- results present

TEST(ErgebnisVorhanden, CellOneOneOfEachGridDecides) {
    Workspace leer;
    EXPECT_EQ(ErgebnisVorhandenPruefen(leer), (std::array<int, 8>{0, 0, 0, 0, 0, 0, 0, 0}));

    // Result k and its grid, in the order of ErgebnisVorhanden.
    const std::vector<std::pair<int, TextTable Workspace::*>> faelle = {
        {1, &Workspace::StringGrid4}, {2, &Workspace::StringGrid3}, {3, &Workspace::StringGrid7},
        {4, &Workspace::StringGrid5}, {5, &Workspace::StringGrid6}, {6, &Workspace::StringGrid8},
        {7, &Workspace::StringGrid9}};
    for (const auto& [k, grid] : faelle) {
        Workspace ws;
        (ws.*grid).setCell(1, 1, "0.5");
        std::array<int, 8> erwartet{};
        erwartet[k] = 1;
        EXPECT_EQ(ErgebnisVorhandenPruefen(ws), erwartet) << "result " << k;

        // Text everywhere but in cell (1, 1) does not count.
        Workspace ohne;
        (ohne.*grid).setCell(0, 0, "Population");
        (ohne.*grid).setCell(0, 1, "P1");
        (ohne.*grid).setCell(2, 1, "0.5");
        (ohne.*grid).setCell(1, 0, "L1");
        EXPECT_EQ(ErgebnisVorhandenPruefen(ohne), (std::array<int, 8>{})) << "result " << k;
    }
}

// ---------------------------------------------------------------- check lists

TEST(ExportListen, FilledFromHeadingsWithAlleAndAbsentListsEmptyAndInactive) {
    Workspace ws;
    Fuelle(ws.StringGrid5, {{"Population", "L1", "Mittelwert"}, {"P1", "0.5", "0.5"}});
    Fuelle(ws.StringGrid6, {{"Population", "L1", "L2", "Mittelwert"}, {"P1", "0.5", "0.4", "0.45"}});
    ExportListen l = ListenVon(ws);
    EXPECT_EQ(l.liste(4).items, (std::vector<std::string>{"Population", "L1", "Mittelwert", "Alle"}));
    EXPECT_EQ(l.liste(5).items, (std::vector<std::string>{"Population", "L1", "L2", "Mittelwert", "Alle"}));
    EXPECT_EQ(Ticks(l, 5), (std::vector<int>{0, 0, 0, 0, 0}));
    for (int k : {1, 2, 3, 6, 7}) {
        EXPECT_FALSE(l.aktiv(k)) << k;
        EXPECT_EQ(l.count(k), 0) << k;
    }
    EXPECT_TRUE(l.aktiv(4));
    EXPECT_TRUE(l.aktiv(5));

    // The items are the headings read when filling; later changes of the grid are not followed.
    ws.StringGrid5.setCell(1, 0, "anders");
    ws.StringGrid5.setColCount(10);
    EXPECT_EQ(l.liste(4).items[1], "L1");
    EXPECT_EQ(l.count(4), 4);

    // Refilling empties everything first: an earlier list does not survive.
    Workspace nurDj;
    FuelleDj(nurDj);
    l.Fuellen(nurDj, ErgebnisVorhandenPruefen(nurDj));
    EXPECT_EQ(l.count(4), 0);
    EXPECT_FALSE(l.aktiv(4));
    EXPECT_EQ(l.count(7), 8);
    EXPECT_EQ(l.liste(7).items.front(), "Population");
    EXPECT_EQ(l.liste(7).items.back(), "Alle");
}

TEST(ExportListen, ColumnCaptions) {
    EXPECT_STREQ(ErgebnisTitel(1), "Allelische Struktur");
    EXPECT_STREQ(ErgebnisTitel(2), "Genotypische Struktur");
    EXPECT_STREQ(ErgebnisTitel(3), "Diversit\xe4t");
    EXPECT_STREQ(ErgebnisTitel(4), "Hetozygotie Ha");
    EXPECT_STREQ(ErgebnisTitel(5), "Hetozygotie He");
    EXPECT_STREQ(ErgebnisTitel(6), "Genetischer Abstand do ");
    EXPECT_STREQ(ErgebnisTitel(7), "Genetische Differenzierung Dj");
}

TEST(ExportListen, AlleTicksEveryItemAndHoldsThemWhileTicked) {
    ExportListen l = ListenVon(VollerArbeitsbereich());
    const int alle = l.count(3) - 1;  // diversity: 3 columns + "Alle"
    l.KlickAufEintrag(3, alle);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 1, 1, 1}));
    // Unticking one item while "Alle" is ticked ticks it again at once.
    l.KlickAufEintrag(3, 1);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 1, 1, 1}));
    // Unticking "Alle" unticks nothing else; now single items can be unticked.
    l.KlickAufEintrag(3, alle);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 1, 1, 0}));
    l.KlickAufEintrag(3, 1);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 0, 1, 0}));
    // The rule also acts on a click that toggles nothing.
    l.setTick(3, alle, true);
    l.Klick(3);
    EXPECT_EQ(Ticks(l, 3), (std::vector<int>{1, 1, 1, 1}));
}

TEST(ExportListen, PageOneListsExcludeEachOther) {
    // Click in k clears exactly the other three lists of page 1.
    for (int k : {1, 2, 6, 7}) {
        ExportListen l = ListenVon(VollerArbeitsbereich());
        for (int j : {1, 2, 3, 4, 5, 6, 7}) Ticke(l, j, {0, 1});
        l.Klick(k);  // a click anywhere in the list, toggling nothing
        for (int j : {1, 2, 6, 7}) {
            const bool hatTicks = l.tick(j, 0) || l.tick(j, 1);
            EXPECT_EQ(hatTicks, j == k) << "click in " << k << ", list " << j;
        }
        for (int j : {3, 4, 5}) EXPECT_TRUE(l.tick(j, 0) && l.tick(j, 1)) << "click in " << k << ", list " << j;
    }
    // Ticking in list 1, then clicking in list 6 leaves list 1 without ticks.
    ExportListen l = ListenVon(VollerArbeitsbereich());
    l.KlickAufEintrag(1, 2);
    EXPECT_TRUE(l.tick(1, 2));
    l.KlickAufEintrag(6, 0);
    EXPECT_EQ(Ticks(l, 1), std::vector<int>(l.count(1), 0));
    EXPECT_TRUE(l.tick(6, 0));
}

TEST(ExportListen, PageTwoListsAreIndependent) {
    ExportListen l = ListenVon(VollerArbeitsbereich());
    Ticke(l, 1, {1});
    l.KlickAufEintrag(3, 0);
    l.KlickAufEintrag(4, 1);
    l.KlickAufEintrag(5, 2);
    EXPECT_TRUE(l.tick(3, 0));
    EXPECT_TRUE(l.tick(4, 1));
    EXPECT_TRUE(l.tick(5, 2));
    EXPECT_TRUE(l.tick(1, 1));  // page 2 clicks leave page 1 alone
}

TEST(ExportListen, LoeschenUnticksOneListAlleIncluded) {
    ExportListen l = ListenVon(VollerArbeitsbereich());
    l.KlickAufEintrag(4, l.count(4) - 1);
    l.KlickAufEintrag(5, 0);
    l.Loeschen(4);
    EXPECT_EQ(Ticks(l, 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(l.tick(5, 0));
    // After löschen a single item can be ticked again without "Alle" coming back.
    l.KlickAufEintrag(4, 1);
    EXPECT_EQ(Ticks(l, 4), (std::vector<int>{0, 1, 0, 0}));
}

TEST(ExportListen, InactiveListTakesNoClicks) {
    Workspace ws;
    FuelleDj(ws);
    ExportListen l = ListenVon(ws);
    l.KlickAufEintrag(7, 1);
    l.KlickAufEintrag(1, 0);  // inactive: must not clear list 7
    EXPECT_TRUE(l.tick(7, 1));
}

// ---------------------------------------------------------------- accepts, page 1

TEST(Akzeptieren, TickedItemsBecomeConsecutiveColumnsWithoutGaps) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    Ticke(l, 7, {0, 2, 5});
    EXPECT_EQ(AkzeptierenSeite1(ws, l, 7, g, a), 3);
    EXPECT_EQ(Spalten(g), (Zeilen{{"Population", "L2", "L5"},
                                  {"P1", "0.2", "0.5"},
                                  {"P2", "1.2", "1.5"},
                                  {"P3", "2.2", "2.5"},
                                  {"P4", "3.2", "3.5"}}));
    // Three columns: the grid is shown and ready to be saved, R = rows of StringGrid9.
    EXPECT_EQ(g.rowCount(), ws.StringGrid9.rowCount());
    EXPECT_EQ(a.edit1, "Genetische Differenzierung Dj");
    ExpectGridShown(a, true);
}

TEST(Akzeptieren, AlleCopiesEveryColumnInOrderAndNeverAlleItself) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    l.KlickAufEintrag(1, l.count(1) - 1);
    EXPECT_EQ(AkzeptierenSeite1(ws, l, 1, g, a), 5);
    EXPECT_EQ(Spalten(g), Spalten(ws.StringGrid4));
    EXPECT_EQ(a.edit1, "Allelische Struktur");
}

TEST(Akzeptieren, EditTextsOfThePageOneResults) {
    const std::vector<std::pair<int, std::string>> faelle = {{1, "Allelische Struktur"},
                                                             {2, "Genotypische Struktur"},
                                                             {6, "Genetischer Abstand do"},
                                                             {7, "Genetische Differenzierung Dj"}};
    for (const auto& [k, text] : faelle) {
        AcceptSetup s;
        auto& [ws, l, g, a] = s;
        Ticke(l, k, {0, 1, 2});
        AkzeptierenSeite1(ws, l, k, g, a);
        EXPECT_EQ(a.edit1, text) << k;
        EXPECT_EQ(g.rowCount(), ErgebnisGitter(ws, k).rowCount()) << k;
    }
}

TEST(Akzeptieren, OneOrTwoColumnsChangeNothingButTheGridAndEdit) {
    for (int n : {1, 2}) {
        AcceptSetup s;
        auto& [ws, l, g, a] = s;
        for (int i = 0; i < n; ++i) l.setTick(6, i, true);
        EXPECT_EQ(AkzeptierenSeite1(ws, l, 6, g, a), n);
        EXPECT_EQ(g.colCount(), n);
        EXPECT_EQ(g.rowCount(), 2);
        EXPECT_EQ(g.cell(0, 0), "Paar");
        EXPECT_EQ(a.edit1, "");
        ExpectGridShown(a, false);
    }
}

TEST(Akzeptieren, ShownStaysShownThroughANarrowerAccept) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    l.KlickAufEintrag(7, l.count(7) - 1);
    AkzeptierenSeite1(ws, l, 7, g, a);
    ASSERT_EQ(g.colCount(), 7);

    l.KlickAufEintrag(2, 1);  // clears list 7
    EXPECT_EQ(AkzeptierenSeite1(ws, l, 2, g, a), 1);
    EXPECT_EQ(Spalten(g), (Zeilen{{"1122"}, {"0.25"}, {"1"}}));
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

TEST(Akzeptieren, HeadingsFromLaunchDataFromTheGridNow) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    Ticke(l, 7, {0, 1, 6});
    // Dj computed again after the launch: new headings, values and fewer populations.
    Fuelle(ws.StringGrid9, {{"Population", "X1", "Mittelwert"}, {"Q1", "9.1", "9.9"}, {"Q2", "8.1", "8.8"}});
    AkzeptierenSeite1(ws, l, 7, g, a);
    // Column 6 no longer exists in the grid: its cells read as empty.
    EXPECT_EQ(Spalten(g), (Zeilen{{"Population", "L1", "Mittelwert"}, {"Q1", "9.1", ""}, {"Q2", "8.1", ""}}));
}

TEST(Akzeptieren, SourceOfOneRowGivesHeadingsOnly) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    Ticke(l, 7, {0, 1, 2});
    ws.StringGrid9.setRowCount(1);
    AkzeptierenSeite1(ws, l, 7, g, a);
    EXPECT_EQ(Spalten(g), (Zeilen{{"Population", "L1", "L2"}}));
}

TEST(Akzeptieren, NothingTickedGivesOneEmptyColumnOfRRows) {
    Workspace ws = VollerArbeitsbereich();
    ExportListen l = ListenVon(ws);
    TextTable g = NeuesExportGitter();
    g.setCell(0, 0, "alt");
    g.setCell(1, 1, "alt");
    ExportAnzeige a;
    EXPECT_EQ(AkzeptierenSeite1(ws, l, 7, g, a), 0);
    EXPECT_EQ(Spalten(g), (Zeilen{{""}, {""}, {""}, {""}, {""}}));
    EXPECT_EQ(a.edit1, "");

    EXPECT_EQ(AkzeptierenSeite2(ws, l, g, a), 0);
    EXPECT_EQ(g.colCount(), 1);
    EXPECT_EQ(g.rowCount(), ws.StringGrid5.rowCount());
    EXPECT_EQ(a.edit1, "");
}

TEST(Akzeptieren, PageOneAcceptRejectsPageTwoResult) {
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    EXPECT_THROW(AkzeptierenSeite1(ws, l, 3, g, a), std::invalid_argument);
    EXPECT_EQ(a.edit1, " Keine");
}

// ---------------------------------------------------------------- accepts, page 2

TEST(Akzeptieren, PageTwoJoinsDiversityHaHeWithSuffixesAndPiecedEdit) {
    struct Fall {
        std::vector<int> div, ha, he;
        std::vector<std::string> headings;
        std::string edit;
        bool gezeigt;
    };
    const std::vector<Fall> faelle = {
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
    for (const Fall& f : faelle) {
        AcceptSetup s;
        auto& [ws, l, g, a] = s;
        for (int i : f.div) l.setTick(3, i, true);
        for (int i : f.ha) l.setTick(4, i, true);
        for (int i : f.he) l.setTick(5, i, true);
        const int n = AkzeptierenSeite2(ws, l, g, a);
        EXPECT_EQ(n, static_cast<int>(f.headings.size())) << f.edit;
        ASSERT_EQ(g.colCount(), n);
        for (int c = 0; c < n; ++c) EXPECT_EQ(g.cell(c, 0), f.headings[c]) << f.edit;
        EXPECT_EQ(a.edit1, f.edit);
        {
            SCOPED_TRACE(f.edit);
            ExpectGridShown(a, f.gezeigt);
        }
    }
    // The data cells come from their own grids.
    AcceptSetup s;
    auto& [ws, l, g, a] = s;
    Ticke(l, 3, {1});
    Ticke(l, 4, {1});
    Ticke(l, 5, {1});
    AkzeptierenSeite2(ws, l, g, a);
    EXPECT_EQ(Spalten(g), (Zeilen{{"L1", "L1_Ha", "L1_He"}, {"1.5", "0.4", "0.45"}, {"2.5", "0.6", "0.65"}}));
}

TEST(Akzeptieren, PageTwoRowCountIsTheLargestOfTheTickedLists) {
    Workspace ws = VollerArbeitsbereich();
    // Diversity computed for a file of five populations; Ha and He still from an older one of two.
    Fuelle(ws.StringGrid7, {{"Population", "L1", "Mittelwert"}, {"A", "1", "1"}, {"B", "2", "2"},
                            {"C", "3", "3"}, {"D", "4", "4"}, {"E", "5", "5"}});
    ExportListen l = ListenVon(ws);
    Ticke(l, 3, {0, 1, 2});
    EXPECT_EQ(ZeilenzahlSeite2(ws, l), 6);
    TextTable g = NeuesExportGitter();
    ExportAnzeige a;
    AkzeptierenSeite2(ws, l, g, a);
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.cell(0, 5), "E");
    EXPECT_EQ(g.cell(2, 5), "5");

    // With Ha ticked too the longer grid still wins; Ha's missing rows read as empty.
    Ticke(l, 4, {1});
    AkzeptierenSeite2(ws, l, g, a);
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.cell(3, 2), "0.6");
    EXPECT_EQ(g.cell(3, 3), "");

    // Only Ha ticked: Ha's rows.
    l.Loeschen(3);
    EXPECT_EQ(ZeilenzahlSeite2(ws, l), 3);
    // A ticked "Alle" alone names no column and does not count.
    l.Loeschen(4);
    l.setTick(3, l.count(3) - 1, true);
    ws.StringGrid5.setRowCount(4);
    EXPECT_EQ(ZeilenzahlSeite2(ws, l), 4);
}

// ---------------------------------------------------------------- export file

std::string Feld(std::string_view text) {
    std::string s;
    ExportFeldAnhaengen(s, text);
    return s;
}

TEST(ExportDatei, FieldsAreTwelveBytesCutAtTen) {
    const std::vector<std::pair<std::string, std::string>> faelle = {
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
    for (const auto& [text, feld] : faelle) EXPECT_EQ(Feld(text), feld) << "cell '" << text << "'";
}

struct TempOrdner : test::TempFolder {
    TempOrdner() : TempFolder("dv_export_test_") {}
    std::string datei(const std::string& name) const { return (p / name).string(); }
    std::vector<std::string> inhalt() const {
        std::vector<std::string> namen;
        for (const auto& e : fs::directory_iterator(p)) namen.push_back(e.path().filename().string());
        std::sort(namen.begin(), namen.end());
        return namen;
    }
};

std::string Lies(const std::string& pfad) { return test::FileBytes(pfad); }

void Schreibe(const std::string& pfad, const std::string& inhalt) {
    std::ofstream out(pfad, std::ios::binary);
    out << inhalt;
}

TEST(ExportDatei, ThreeColumnsFiveRowsGive190Bytes) {
    TempOrdner t;
    TextTable g;
    Fuelle(g, {{"Population", "L1", "Mittelwert_Ha"},
               {"P1", "0.5", "-"},
               {"P2", "   -", "0.123456789"},
               {"P3", "", "1"},
               {"S\xfc" "dhang Ost", "Nordh\xe4ngen", "3"}});
    const std::string pfad = t.datei("export.txt");
    SchreibeExportDatei(g, pfad);
    const std::string erwartet =
        "Population  L1          Mittelwert  \r\n"
        "P1          0.5         .           \r\n"
        "P2             -        0.12345678  \r\n"
        "P3                      1           \r\n"
        "S\xfc" "dhang Os  Nordh\xe4ngen  3           \r\n";
    EXPECT_EQ(erwartet.size(), 190u);
    EXPECT_EQ(Lies(pfad), erwartet);
    EXPECT_EQ(t.inhalt(), (std::vector<std::string>{"export.txt"}));  // no temporary file left

    std::ostringstream strom;
    SchreibeExport(g, strom);
    EXPECT_EQ(strom.str(), erwartet);
}

TEST(ExportDatei, HeadingRowOfADistanceExport) {
    TextTable g;
    Fuelle(g, {{"Paar", "Population_i", "Population_j", "Mittelwert"}});
    std::ostringstream s;
    SchreibeExport(g, s);
    EXPECT_EQ(s.str(), "Paar        Population  Population  Mittelwert  \r\n");
    EXPECT_EQ(s.str().size(), 50u);
}

TEST(ExportDatei, EmptyColumnGivesLinesOfTwelveBlanks) {
    TextTable g(1, 4);
    std::ostringstream s;
    SchreibeExport(g, s);
    std::string erwartet;
    for (int r = 0; r < 4; ++r) erwartet += "            \r\n";
    EXPECT_EQ(s.str(), erwartet);
    EXPECT_EQ(s.str().size(), 4u * 14u);
}

TEST(ExportDatei, ReplacesAnExistingFileKeepingItsPermissions) {
    TempOrdner t;
    const std::string pfad = t.datei("alt.txt");
    Schreibe(pfad, std::string(1000, 'x'));
    fs::permissions(pfad, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    TextTable g;
    Fuelle(g, {{"A", "B"}, {"1", "2"}});
    SchreibeExportDatei(g, pfad);
    EXPECT_EQ(Lies(pfad), "A           B           \r\n1           2           \r\n");
    EXPECT_EQ(fs::status(pfad).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(t.inhalt(), (std::vector<std::string>{"alt.txt"}));
}

TEST(ExportDatei, LongestFileNameIsWritten) {
    TempOrdner t;
    const std::string name = std::string(251, 'n') + ".txt";  // 255 bytes, the longest a name may be
    TextTable g;
    Fuelle(g, {{"A"}});
    SchreibeExportDatei(g, t.datei(name));
    EXPECT_EQ(Lies(t.datei(name)), "A           \r\n");
    EXPECT_EQ(t.inhalt(), (std::vector<std::string>{name}));
}

TEST(ExportDatei, LinkTargetIsFollowedAndTheLinkKept) {
    TempOrdner t;
    const std::string echt = t.datei("echt.txt");
    const std::string link = t.datei("link.txt");
    Schreibe(echt, "alt");
    fs::create_symlink(echt, link);
    TextTable g;
    Fuelle(g, {{"A"}});
    SchreibeExportDatei(g, link);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(Lies(echt), "A           \r\n");
    EXPECT_EQ(t.inhalt(), (std::vector<std::string>{"echt.txt", "link.txt"}));
}

// A link to a file not there yet creates that file (the link stays a link), also at the
// end of a chain of links and with a relative target; a loop of links is refused and
// nothing is written.
TEST(ExportDatei, DanglingLinksCreateTheirFileAndALoopIsRefused) {
    TempOrdner t;
    fs::create_directory(t.datei("unter"));
    TextTable g;
    Fuelle(g, {{"A"}});
    struct Fall {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // (link, what it names)
        std::string ziel;  // the file that gets the content
    };
    const Fall faelle[] = {
        {"absolute", {{"l1", t.datei("neu1.txt")}}, "neu1.txt"},
        {"relative into a directory", {{"l2", "unter/neu2.txt"}}, "unter/neu2.txt"},
        {"chain", {{"l3", "l3b"}, {"l3b", "unter/../neu3.txt"}}, "neu3.txt"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        for (const auto& [link, wohin] : f.links) fs::create_symlink(wohin, t.datei(link));
        SchreibeExportDatei(g, t.datei(f.links.front().first));
        for (const auto& l : f.links) EXPECT_TRUE(fs::is_symlink(fs::symlink_status(t.datei(l.first))));
        EXPECT_EQ(Lies(t.datei(f.ziel)), "A           \r\n");
    }

    fs::create_symlink("schleife2", t.datei("schleife1"));
    fs::create_symlink("schleife1", t.datei("schleife2"));
    const auto vorher = t.inhalt();
    try {
        SchreibeExportDatei(g, t.datei("schleife1"));
        ADD_FAILURE() << "a loop of links was written";
    } catch (const Fehler& e) {
        EXPECT_STREQ(e.what(), "Speichern fehlgeschlagen: Zu viele Verkn\xfcpfungen");
    }
    EXPECT_EQ(t.inhalt(), vorher);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(t.datei("schleife1"))));
}

// A writable file in a directory that takes no new file is written in place; a new file
// there is refused. Run as a user without the right to write the directory (a child
// that gives up root first, since root may write anywhere).
TEST(ExportDatei, WritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
    TempOrdner t;
    const std::string pfad = t.datei("offen.txt");
    Schreibe(pfad, std::string(500, 'x'));
    fs::permissions(pfad, fs::perms::all, fs::perm_options::replace);
    // Readable and searchable by all, writable by its owner only, and not even by the
    // owner when the test does not run as root.
    const fs::perms lesen = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(t.p, ::geteuid() == 0 ? lesen | fs::perms::owner_write : lesen, fs::perm_options::replace);
    TextTable g;
    Fuelle(g, {{"A", "B"}, {"1", "2"}});
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(10);
        if (::geteuid() == 0) ::_exit(10);
        int fehler = 0;
        try {
            SchreibeExportDatei(g, pfad);
        } catch (...) {
            fehler |= 1;
        }
        try {
            SchreibeExportDatei(g, (t.p / "neu.txt").string());
            fehler |= 2;
        } catch (const Fehler& e) {
            if (std::strcmp(e.what(), "Speichern fehlgeschlagen: Keine Berechtigung") != 0) fehler |= 4;
        }
        ::_exit(fehler);
    }
    int status = 0;
    ::waitpid(kind, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (::geteuid() != 0) fs::permissions(t.p, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_NE(WEXITSTATUS(status), 10) << "cannot give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Lies(pfad), "A           B           \r\n1           2           \r\n");
    EXPECT_EQ(t.inhalt(), (std::vector<std::string>{"offen.txt"}));
}

TEST(ExportDatei, FailedSavesLeaveWhatWasThere) {
    TempOrdner t;
    TextTable g;
    Fuelle(g, {{"A", "B"}, {"1", "2"}});

    // Missing directory: nothing is created anywhere. The message says so in German and
    // names the file on its second line.
    try {
        SchreibeExportDatei(g, t.datei("fehlt/export.txt"));
        ADD_FAILURE() << "saving into a missing folder succeeded";
    } catch (const Fehler& e) {
        EXPECT_EQ(Meldung(e), "Speichern fehlgeschlagen: Datei oder Ordner nicht vorhanden\nDatei: " +
                                  t.datei("fehlt/export.txt"));
    }
    EXPECT_TRUE(t.inhalt().empty());

    // A file where a folder of the path should be.
    Schreibe(t.datei("datei"), "x");
    try {
        SchreibeExportDatei(g, t.datei("datei/export.txt"));
        ADD_FAILURE() << "saving below a file succeeded";
    } catch (const Fehler& e) {
        EXPECT_STREQ(e.what(), "Speichern fehlgeschlagen: Ein Teil des Pfades ist kein Ordner");
    }
    fs::remove(t.datei("datei"));

    // A directory as target: it stays as it was, and no temporary file is left.
    fs::create_directory(t.datei("ordner"));
    Schreibe(t.datei("ordner/drin.txt"), "drin");
    try {
        SchreibeExportDatei(g, t.datei("ordner"));
        ADD_FAILURE() << "saving over a directory succeeded";
    } catch (const Fehler& e) {
        EXPECT_STREQ(e.what(), "Speichern fehlgeschlagen: Ein Ordner dieses Namens ist im Weg");
        EXPECT_EQ(e.ort(), "Datei: " + t.datei("ordner"));
    }
    EXPECT_TRUE(fs::is_directory(t.datei("ordner")));
    EXPECT_EQ(Lies(t.datei("ordner/drin.txt")), "drin");
    EXPECT_EQ(t.inhalt(), (std::vector<std::string>{"ordner"}));
}

TEST(ExportDatei, WriteFailureKeepsTheOldFileAndRemovesTheTemporaryOne) {
    TempOrdner t;
    const std::string pfad = t.datei("export.txt");
    const std::string alt = "alte Daten\r\n";
    Schreibe(pfad, alt);
    TextTable g(10, 100);  // 100 lines of 122 bytes
    for (int r = 0; r < 100; ++r) g.setCell(0, r, "Zeile");

    // The file size limit makes the write of the new content fail half way.
    rlimit vorher{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &vorher), 0);
    auto signalVorher = ::signal(SIGXFSZ, SIG_IGN);
    rlimit klein = vorher;
    klein.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &klein), 0);
    std::string meldung;
    try {
        SchreibeExportDatei(g, pfad);
    } catch (const Fehler& e) {
        meldung = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &vorher);
    ::signal(SIGXFSZ, signalVorher);

    EXPECT_EQ(meldung, "Speichern fehlgeschlagen: Datei zu gro\xdf");
    EXPECT_EQ(Lies(pfad), alt);
    EXPECT_EQ(t.inhalt(), (std::vector<std::string>{"export.txt"}));

    // With the limit lifted the same save succeeds.
    SchreibeExportDatei(g, pfad);
    EXPECT_EQ(fs::file_size(pfad), 100u * (12u * 10u + 2u));
}

TEST(ExportDatei, DeviceTargetIsWrittenInPlaceAndItsErrorReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TextTable g;
    Fuelle(g, {{"A"}});
    try {
        SchreibeExportDatei(g, "/dev/full");
        ADD_FAILURE() << "writing to a full device succeeded";
    } catch (const Fehler& e) {
        EXPECT_EQ(Meldung(e), "Speichern fehlgeschlagen: Kein Platz mehr auf dem Datentr\xe4ger\nDatei: /dev/full");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    SchreibeExportDatei(g, "/dev/null");  // a device that takes everything
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace dv
