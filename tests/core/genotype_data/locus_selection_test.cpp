// The locus selection: ticks of the locus checklist to AuswahlAnzahl, AuswahlLoci, the
// analysis menus and RechenStand.
#include "genotype_data/locus_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

using Rows = std::vector<std::pair<int, int>>;

// A workspace read from a file with these locus names and one population of one sample.
Workspace LoadLoci(const std::vector<std::string>& loci) {
    std::string text = "Dornaveltis\r\nT\r\n" + std::to_string(loci.size()) + "\r\n";
    for (const auto& l : loci) text += l + "\r\n";
    text += "Nord\r\n1      1111\r\n";
    Workspace ws;
    EXPECT_EQ(ReadGenotypeText(ws, text, "p"), ReadResult::Read);
    return ws;
}

Rows Selection(const Workspace& ws) {
    Rows z;
    for (const auto& r : ws.AuswahlLoci) z.emplace_back(r.k, r.c);
    return z;
}

// Ticks (or unticks) entry i, then runs the click handler, as a click on the list does.
void Click(Workspace& ws, int i, bool on) {
    ws.CheckListBox1.checked[i] = on ? 1 : 0;
    ws.RechenStand = kStructureCurrent;
    CheckListBox1Click(ws);
    EXPECT_EQ(ws.RechenStand, 0);
}

const std::vector<std::string> kFive = {"L1", "L2", "L3", "L4", "L5"};

TEST(LocusSelection, AllEntryTicksEveryLocusInFileOrder) {
    Workspace ws = LoadLoci(kFive);
    ws.ListeAnzahl = 99;
    Click(ws, 5, true);
    EXPECT_EQ(ws.ListeAnzahl, 5);
    EXPECT_EQ(ws.CheckListBox1.checked, (std::vector<char>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ws.AuswahlAnzahl, 5);
    EXPECT_EQ(Selection(ws), (Rows{{5, 0}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}}));
    EXPECT_TRUE(ws.viewState.analysisMenusEnabled);
    EXPECT_EQ(ws.locusName(2), "L2");

    // While "Alle" is ticked, unticking a locus is undone by the same click.
    Click(ws, 2, false);
    EXPECT_EQ(ws.CheckListBox1.checked[2], 1);
    EXPECT_EQ(ws.AuswahlAnzahl, 5);

    // Unticking "Alle" leaves every locus ticked, so all stay selected...
    Click(ws, 5, false);
    EXPECT_EQ(ws.AuswahlAnzahl, 5);
    EXPECT_EQ(Selection(ws), (Rows{{5, 0}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}}));
    // ...until they are unticked one by one.
    Click(ws, 0, false);
    EXPECT_EQ(Selection(ws), (Rows{{4, 0}, {1, 4}, {2, 5}, {3, 6}, {4, 7}}));
}

TEST(LocusSelection, SomeLociThenNone) {
    Workspace ws = LoadLoci(kFive);
    Click(ws, 1, true);
    Click(ws, 3, true);
    EXPECT_EQ(ws.AuswahlAnzahl, 2);
    EXPECT_EQ(Selection(ws), (Rows{{2, 0}, {1, 4}, {2, 6}}));
    EXPECT_TRUE(ws.viewState.analysisMenusEnabled);

    Click(ws, 1, false);
    EXPECT_EQ(Selection(ws), (Rows{{1, 0}, {1, 6}}));
    Click(ws, 3, false);
    EXPECT_EQ(ws.AuswahlAnzahl, 0);
    EXPECT_TRUE(ws.AuswahlLoci.empty());
    EXPECT_FALSE(ws.viewState.analysisMenusEnabled);

    // A click that changes nothing still marks the allelic structure as stale.
    Click(ws, 0, false);
    EXPECT_EQ(ws.AuswahlAnzahl, 0);
}

struct NameCase {
    const char* name;
    std::vector<std::string> loci;
    Rows expected;  // with "Alle" ticked
};

TEST(LocusSelection, ColumnSearchByName) {
    const NameCase cases[] = {
        {"duplicate names: both the leftmost column", {"A", "B", "A"}, {{3, 0}, {1, 3}, {2, 4}, {3, 3}}},
        {"a name beginning with blanks finds its own column", {" A", "B", "\tC"}, {{3, 0}, {1, 3}, {2, 4}, {3, 5}}},
        {"blanks before a name do not tell it from the name without them", {"B", "  B"}, {{2, 0}, {1, 3}, {2, 3}}},
        {"a trailing blank does", {"B ", "B"}, {{2, 0}, {1, 3}, {2, 4}}},
        {"case matters", {"b", "B"}, {{2, 0}, {1, 3}, {2, 4}}},
        {"empty names: the leftmost empty heading", {"", "X", ""}, {{3, 0}, {1, 3}, {2, 4}, {3, 3}}},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        Workspace ws = LoadLoci(f.loci);
        Click(ws, static_cast<int>(f.loci.size()), true);
        EXPECT_EQ(Selection(ws), f.expected);
    }
}

// A ticked entry whose text no heading bears keeps the row (0, 0), but it counts.
TEST(LocusSelection, EntryWithoutColumnKeepsAZeroRow) {
    Workspace ws = LoadLoci({"A", "B", "C"});
    ws.StringGrid1.setCell(4, 0, "anders");
    Click(ws, 1, true);
    Click(ws, 2, true);
    EXPECT_EQ(Selection(ws), (Rows{{2, 0}, {0, 0}, {2, 5}}));
    EXPECT_TRUE(ws.viewState.analysisMenusEnabled);
}

TEST(LocusSelection, FileWithoutLoci) {
    Workspace ws = LoadLoci({});
    ASSERT_EQ(ws.CheckListBox1.items, (std::vector<std::string>{"Alle"}));
    Click(ws, 0, true);
    EXPECT_EQ(ws.AuswahlAnzahl, 0);
    EXPECT_TRUE(ws.AuswahlLoci.empty());
    EXPECT_FALSE(ws.viewState.analysisMenusEnabled);
}

// After a reading that stopped half-way the list may lack "Alle" or every entry while
// LociAnzahl still names the old count: a click selects what is there and nothing else.
TEST(LocusSelection, ListShorterThanTheLocusCount) {
    Workspace ws = LoadLoci(kFive);
    ws.CheckListBox1.checked[5] = 1;
    CheckListBox1Click(ws);
    ASSERT_EQ(ws.AuswahlAnzahl, 5);

    EXPECT_THROW(ReadGenotypeText(ws, "Dornaveltis\r\nT\r\nkeine\r\n", "p"), std::exception);
    ASSERT_EQ(ws.CheckListBox1.count(), 0);
    CheckListBox1Click(ws);
    EXPECT_EQ(ws.AuswahlAnzahl, 0);
    EXPECT_TRUE(ws.AuswahlLoci.empty());
    EXPECT_FALSE(ws.viewState.analysisMenusEnabled);

    EXPECT_THROW(ReadGenotypeText(ws, "Dornaveltis\r\nT\r\n3\r\nA\r\nB\r\nC\r\nN\r\n1x\r\n", "p"), std::exception);
    ASSERT_EQ(ws.CheckListBox1.count(), 3);  // no "Alle"
    Click(ws, 2, true);
    EXPECT_EQ(Selection(ws), (Rows{{1, 0}, {1, 5}}));
}

TEST(LocusSelection, ManyLociAllSelected) {
    std::vector<std::string> loci;
    for (int k = 1; k <= 20000; ++k) loci.push_back("Locus" + std::to_string(k));
    Workspace ws = LoadLoci(loci);
    Click(ws, 20000, true);
    ASSERT_EQ(ws.AuswahlLoci.size(), 20001u);
    for (int k = 1; k <= 20000; ++k) ASSERT_EQ(ws.AuswahlLoci[k].c, k + 2) << k;
}

}  // namespace
}  // namespace dv
