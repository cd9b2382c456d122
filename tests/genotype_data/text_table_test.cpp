// The text table behind every grid: counts, reads outside them, clearing, shrinking,
// long texts, moving rows and columns.
#include "genotype_data/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dv {
namespace {

using namespace std::string_literals;

TEST(TextTable, CountsAndReadsOutsideThem) {
    TextTable t(4, 2);
    EXPECT_EQ(t.colCount(), 4);
    EXPECT_EQ(t.rowCount(), 2);
    t.setCell(3, 1, "1122");
    EXPECT_EQ(t.cell(3, 1), "1122");
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {4, 1}, {3, 2}, {100, 100}}) EXPECT_EQ(t.cell(c, r), "") << c << "," << r;
    t.setColCount(-5);
    t.setRowCount(-1);
    EXPECT_EQ(t.colCount(), 0);
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.cell(0, 0), "");
}

// A cell written outside the counts is kept and shows once the counts include it.
TEST(TextTable, CellWrittenOutsideShowsWhenTheCountsGrow) {
    TextTable t(2, 2);
    t.setCell(5, 7, "aussen");
    EXPECT_EQ(t.cell(5, 7), "");
    t.setColCount(6);
    t.setRowCount(8);
    EXPECT_EQ(t.cell(5, 7), "aussen");
    t.setCell(-1, 0, "nie");  // negative places are ignored
    EXPECT_EQ(t.cell(0, 0), "");
}

TEST(TextTable, ClearEmptiesEveryCellAndKeepsTheCounts) {
    TextTable t(3, 3);
    t.setCell(0, 0, "kurz");
    t.setCell(2, 2, "ein langer Populationsname");
    t.setCell(9, 9, "aussen");
    t.clear();
    EXPECT_EQ(t.colCount(), 3);
    EXPECT_EQ(t.rowCount(), 3);
    t.setColCount(10);
    t.setRowCount(10);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) EXPECT_EQ(t.cell(c, r), "");
    t.setCell(1, 1, "neu und lang genug");
    EXPECT_EQ(t.cell(1, 1), "neu und lang genug");
}

TEST(TextTable, ShrinkingDropsTheCellsOutside) {
    TextTable t(4, 4);
    t.setCell(3, 1, "Spalte3");
    t.setCell(1, 3, "Zeile drei, lang");
    t.setCell(1, 1, "bleibt");
    t.setColCount(3);
    t.setRowCount(3);
    t.setColCount(4);
    t.setRowCount(4);
    EXPECT_EQ(t.cell(3, 1), "");
    EXPECT_EQ(t.cell(1, 3), "");
    EXPECT_EQ(t.cell(1, 1), "bleibt");
}

TEST(TextTable, ShortAndLongTextsAndTheirReplacement) {
    TextTable t(3, 3);
    const std::vector<std::string> texte = {"", "x", "1234567", "12345678", "\0ab\0"s,
                                            std::string(1000, 'L'), "Feld L\xfcneburg Nord"};
    // Every text over every other in the same cell, so inline and pooled storage replace
    // each other; a neighbour cell keeps its own text throughout.
    t.setCell(0, 0, "Nachbar mit langem Text");
    for (const auto& a : texte)
        for (const auto& b : texte) {
            t.setCell(1, 1, a);
            EXPECT_EQ(t.cell(1, 1), a);
            t.setCell(1, 1, b);
            EXPECT_EQ(t.cell(1, 1), b);
            EXPECT_EQ(t.cell(0, 0), "Nachbar mit langem Text");
        }
    // An empty view without storage behind it empties a cell like any empty text.
    t.setCell(1, 1, "abc");
    t.setCell(1, 1, std::string_view{});
    EXPECT_EQ(t.cell(1, 1), "");
    // Many long texts, then half of them replaced by short ones and back.
    TextTable v(1, 500);
    for (int r = 0; r < 500; ++r) v.setCell(0, r, "Population Nummer " + std::to_string(r));
    for (int r = 0; r < 500; r += 2) v.setCell(0, r, "kurz");
    for (int r = 0; r < 500; r += 4) v.setCell(0, r, "wieder lang " + std::to_string(r));
    for (int r = 0; r < 500; ++r) {
        const std::string erwartet = r % 4 == 0   ? "wieder lang " + std::to_string(r)
                                     : r % 2 == 0 ? "kurz"
                                                  : "Population Nummer " + std::to_string(r);
        ASSERT_EQ(v.cell(0, r), erwartet) << r;
    }
}

TEST(TextTable, CopyIsIndependent) {
    TextTable a(2, 2);
    a.setCell(0, 0, "lange Zelle im Pool");
    a.setCell(1, 1, "kurz");
    TextTable b = a;
    a.setCell(0, 0, "anders und auch lang");
    a.setCell(1, 1, "neu");
    EXPECT_EQ(b.cell(0, 0), "lange Zelle im Pool");
    EXPECT_EQ(b.cell(1, 1), "kurz");
}

TEST(TextTable, ReserveRowsChangesNothingVisible) {
    TextTable t(3, 2);
    t.setCell(2, 1, "vorher");
    t.reserveRows(1000);
    EXPECT_EQ(t.colCount(), 3);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.cell(2, 1), "vorher");
    EXPECT_EQ(t.cell(0, 1), "");
}

// Cells of a table as "col,row=text" for the whole table.
std::vector<std::string> Alle(const TextTable& t) {
    std::vector<std::string> z;
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.colCount(); ++c) z.emplace_back(t.cell(c, r));
    return z;
}

TEST(TextTable, MoveColumnAndRowAsDraggingAHeadingDoes) {
    TextTable t(4, 3);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            if (c != 2) t.setCell(c, r, "c" + std::to_string(c) + "r" + std::to_string(r) + (r == 2 ? " lang genug" : ""));
    TextTable u = t;
    t.moveColumn(0, 2);  // c0 to place 2: c1 c2 c0 c3
    EXPECT_EQ(Alle(t), (std::vector<std::string>{"c1r0", "", "c0r0", "c3r0", "c1r1", "", "c0r1", "c3r1",
                                                  "c1r2 lang genug", "", "c0r2 lang genug", "c3r2 lang genug"}));
    t.moveColumn(2, 0);
    EXPECT_EQ(Alle(t), Alle(u));

    t.moveRow(2, 0);  // r2 first
    EXPECT_EQ(t.cell(0, 0), "c0r2 lang genug");
    EXPECT_EQ(t.cell(3, 1), "c3r0");
    EXPECT_EQ(t.cell(1, 2), "c1r1");
    t.moveRow(0, 2);
    EXPECT_EQ(Alle(t), Alle(u));

    t.moveColumn(0, 4);  // outside: nothing happens
    t.moveRow(-1, 1);
    EXPECT_EQ(Alle(t), Alle(u));
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// A grid whose cell texts are "c,r", computed when read.
class KoordinatenQuelle : public ZellQuelle {
public:
    KoordinatenQuelle(int cols, int rows) : cols_(cols), rows_(rows) {}
    int colCount() const override { return cols_; }
    int rowCount() const override { return rows_; }
    void text(int col, int row, std::string& out) const override {
        out += std::to_string(col) + "," + std::to_string(row);
    }

private:
    int cols_, rows_;
};

TEST(TextTableQuelle, CellsComeFromTheSourceUntilWrittenOrCleared) {
    TextTable t(2, 2);
    t.setCell(0, 0, "alt");
    t.setQuelle(std::make_shared<KoordinatenQuelle>(3, 4));
    EXPECT_EQ(t.colCount(), 3);
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.cell(0, 0), "0,0");
    EXPECT_EQ(t.cell(2, 3), "2,3");
    EXPECT_EQ(t.cell(3, 0), "");  // outside the counts
    t.setCell(1, 1, "neu");
    EXPECT_EQ(t.cell(1, 1), "neu");
    EXPECT_EQ(t.cell(1, 2), "1,2");

    // Shrinking drops cells; growing again does not bring them back.
    t.setRowCount(2);
    t.setColCount(2);
    EXPECT_EQ(t.cell(1, 2), "");
    t.setRowCount(4);
    t.setColCount(3);
    EXPECT_EQ(t.cell(1, 2), "");
    EXPECT_EQ(t.cell(2, 0), "");
    EXPECT_EQ(t.cell(1, 1), "neu");
    EXPECT_EQ(t.cell(0, 1), "0,1");

    t.clear();
    EXPECT_FALSE(t.hatQuelle());
    EXPECT_EQ(t.colCount(), 3);
    EXPECT_EQ(t.cell(0, 1), "");
}

TEST(TextTableQuelle, MovesCarryTheComputedAndTheWrittenCells) {
    TextTable t;
    t.setQuelle(std::make_shared<KoordinatenQuelle>(3, 3));
    t.setCell(0, 2, "x");
    t.moveColumn(0, 2);  // columns now 1, 2, 0
    EXPECT_EQ(t.cell(0, 0), "1,0");
    EXPECT_EQ(t.cell(2, 1), "0,1");
    EXPECT_EQ(t.cell(2, 2), "x");
    t.moveRow(2, 0);  // rows now 2, 0, 1
    EXPECT_EQ(t.cell(0, 0), "1,2");
    EXPECT_EQ(t.cell(2, 0), "x");
    EXPECT_EQ(t.cell(1, 1), "2,0");
}

TEST(TextTableQuelle, ManyViewsAtOnceStayValidForTheirWindow) {
    TextTable t;
    t.setQuelle(std::make_shared<KoordinatenQuelle>(100, 1));
    std::vector<std::string_view> views;
    for (int c = 0; c < 60; ++c) views.push_back(t.cell(c, 0));
    for (int c = 0; c < 60; ++c) EXPECT_EQ(views[c], std::to_string(c) + ",0");
}

}  // namespace
}  // namespace dv
