// The text table behind every grid: counts, reads outside them, clearing, shrinking,
// long texts, moving rows and columns; the storage growing under all of these, copies,
// the column view, large tables and tables whose cells lie far apart.
#include "genotype_data/text_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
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
    const std::vector<std::string> texts = {"", "x", "1234567", "12345678", "\0ab\0"s,
                                            std::string(1000, 'L'), "Feld L\xfcneburg Nord"};
    // Every text over every other in the same cell, so inline and pooled storage replace
    // each other; a neighbour cell keeps its own text throughout.
    t.setCell(0, 0, "Nachbar mit langem Text");
    for (const auto& a : texts)
        for (const auto& b : texts) {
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
        const std::string expectedText = r % 4 == 0   ? "wieder lang " + std::to_string(r)
                                     : r % 2 == 0 ? "kurz"
                                                  : "Population Nummer " + std::to_string(r);
        ASSERT_EQ(v.cell(0, r), expectedText) << r;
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
std::vector<std::string> AllCells(const TextTable& t) {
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
    EXPECT_EQ(AllCells(t), (std::vector<std::string>{"c1r0", "", "c0r0", "c3r0", "c1r1", "", "c0r1", "c3r1",
                                                  "c1r2 lang genug", "", "c0r2 lang genug", "c3r2 lang genug"}));
    t.moveColumn(2, 0);
    EXPECT_EQ(AllCells(t), AllCells(u));

    t.moveRow(2, 0);  // r2 first
    EXPECT_EQ(t.cell(0, 0), "c0r2 lang genug");
    EXPECT_EQ(t.cell(3, 1), "c3r0");
    EXPECT_EQ(t.cell(1, 2), "c1r1");
    t.moveRow(0, 2);
    EXPECT_EQ(AllCells(t), AllCells(u));

    t.moveColumn(0, 4);  // outside: nothing happens
    t.moveRow(-1, 1);
    EXPECT_EQ(AllCells(t), AllCells(u));
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// A grid whose cell texts are "c,r", computed when read.
class CoordinateSource : public CellSource {
public:
    CoordinateSource(int cols, int rows) : cols_(cols), rows_(rows) {}
    int colCount() const override { return cols_; }
    int rowCount() const override { return rows_; }
    void text(int col, int row, std::string& out) const override {
        out += std::to_string(col) + "," + std::to_string(row);
    }

private:
    int cols_, rows_;
};

TEST(TextTableSource, CellsComeFromTheSourceUntilWrittenOrCleared) {
    TextTable t(2, 2);
    t.setCell(0, 0, "alt");
    t.setSource(std::make_shared<CoordinateSource>(3, 4));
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
    EXPECT_FALSE(t.hasSource());
    EXPECT_EQ(t.colCount(), 3);
    EXPECT_EQ(t.cell(0, 1), "");
}

TEST(TextTableSource, MovesCarryTheComputedAndTheWrittenCells) {
    TextTable t;
    t.setSource(std::make_shared<CoordinateSource>(3, 3));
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

TEST(TextTableSource, ManyViewsAtOnceStayValidForTheirWindow) {
    TextTable t;
    t.setSource(std::make_shared<CoordinateSource>(100, 1));
    std::vector<std::string_view> views;
    for (int c = 0; c < 60; ++c) views.push_back(t.cell(c, 0));
    for (int c = 0; c < 60; ++c) EXPECT_EQ(views[c], std::to_string(c) + ",0");
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// What a table shows, kept the plain way: the cells written and the counts.
class Model {
public:
    int cols = 0, rows = 0;
    std::map<std::pair<int, int>, std::string> cells;

    void set(int c, int r, const std::string& t) {
        if (c < 0 || r < 0) return;
        if (t.empty())
            cells.erase({c, r});
        else
            cells[{c, r}] = t;
    }
    std::string get(int c, int r) const {
        if (c < 0 || r < 0 || c >= cols || r >= rows) return "";
        auto it = cells.find({c, r});
        return it == cells.end() ? "" : it->second;
    }
    void setCols(int n) {
        n = std::max(n, 0);
        std::erase_if(cells, [n](const auto& kv) { return kv.first.first >= n; });
        cols = n;
    }
    void setRows(int n) {
        n = std::max(n, 0);
        if (n < rows) std::erase_if(cells, [n](const auto& kv) { return kv.first.second >= n; });
        rows = n;
    }
    // Position i after moving from to to, within the moved range.
    static int NewPosition(int i, int from, int to) {
        if (i == from) return to;
        if (from < to && i > from && i <= to) return i - 1;
        if (from > to && i >= to && i < from) return i + 1;
        return i;
    }
    void moveCol(int from, int to) {
        if (from < 0 || to < 0 || from >= cols || to >= cols || from == to) return;
        std::map<std::pair<int, int>, std::string> moved;
        for (auto& [k, t] : cells) moved[{NewPosition(k.first, from, to), k.second}] = t;
        cells = std::move(moved);
    }
    void moveRow(int from, int to) {
        if (from < 0 || to < 0 || from >= rows || to >= rows || from == to) return;
        std::map<std::pair<int, int>, std::string> moved;
        for (auto& [k, t] : cells) moved[{k.first, NewPosition(k.second, from, to)}] = t;
        cells = std::move(moved);
    }
};

// Every cell within the counts and a margin around them, read through cell() and through
// the column view, against the model.
void Compare(const TextTable& t, const Model& m, int step) {
    ASSERT_EQ(t.colCount(), m.cols) << "Schritt " << step;
    ASSERT_EQ(t.rowCount(), m.rows) << "Schritt " << step;
    for (int c = -1; c < m.cols + 3; ++c) {
        const TextTable::ColumnView s = t.columnCells(c);
        for (int r = -2; r < m.rows + 3; ++r) {
            const std::string expected = m.get(c, r);
            ASSERT_EQ(t.cell(c, r), expected) << "Schritt " << step << " Zelle " << c << "," << r;
            ASSERT_EQ(s[r], expected) << "Schritt " << step << " Spalte " << c << "," << r;
        }
    }
}

// Texts of every stored length, bytes of every value (NUL and 0xFF included).
std::string RandomText(std::mt19937& rng) {
    static const int lengths[] = {0, 0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 31};
    std::string t(lengths[rng() % std::size(lengths)], '\0');
    for (char& ch : t) ch = static_cast<char>(rng() % 256);
    return t;
}

// A long run of random writes, count changes, moves, reservations, copies and clearing,
// checked against the model after every step. The writes reach beyond the counts and, now
// and then, far beyond the storage, so that it grows by rows, by columns and by both, in
// any order. With `fern`, one write lands so far out that a block reaching it would be
// almost empty: the table must go on with its columns apart and show the same.
void RandomRun(unsigned seed, bool far) {
    std::mt19937 rng(seed);
    TextTable t(3, 4);
    Model m;
    m.cols = 3;
    m.rows = 4;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 1500; ++step) {
        const int kind = pick(100);
        if (far && step == 700) {
            t.setCell(4000, 5000000, "fern");
            m.set(4000, 5000000, "fern");
        } else if (kind < 45) {
            int c = pick(m.cols + 6), r = pick(m.rows + 6);
            if (pick(30) == 0) {
                c = pick(200);
                r = pick(1500);
            }
            const std::string text = RandomText(rng);
            t.setCell(c, r, text);
            m.set(c, r, text);
        } else if (kind < 55) {
            const int n = std::max(0, m.cols + pick(9) - 4);
            t.setColCount(n);
            m.setCols(n);
        } else if (kind < 65) {
            const int n = std::max(0, m.rows + pick(11) - 5);
            t.setRowCount(n);
            m.setRows(n);
        } else if (kind < 72) {
            const int from = pick(m.cols + 2) - 1, to = pick(m.cols + 2) - 1;
            t.moveColumn(from, to);
            m.moveCol(from, to);
        } else if (kind < 79) {
            const int from = pick(m.rows + 2) - 1, to = pick(m.rows + 2) - 1;
            t.moveRow(from, to);
            m.moveRow(from, to);
        } else if (kind < 83) {
            t.reserve(pick(60), pick(300));
        } else if (kind < 86) {
            t.reserveRows(pick(400));
        } else if (kind < 88) {
            // A copy is independent of the table it came from, both ways.
            TextTable copy = t;
            t.setCell(0, 0, "nur im Original, lang");
            copy.setCell(1, 1, "nur in der Kopie, lang");
            ASSERT_EQ(copy.cell(0, 0), m.get(0, 0));
            t = copy;
            m.set(1, 1, "nur in der Kopie, lang");
        } else if (kind < 90) {
            TextTable parked = t;
            t = TextTable();
            t = std::move(parked);
        } else if (kind < 91) {
            t.clear();
            m.cells.clear();
        } else {
            continue;  // a step that reads only
        }
        Compare(t, m, step);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Cells written beyond the counts show once the counts reach them.
    int c = m.cols, r = m.rows;
    for (const auto& kv : m.cells) {
        c = std::max(c, kv.first.first + 1);
        r = std::max(r, kv.first.second + 1);
    }
    if (c < 5000) {  // not the far cell: reading that much would only take time
        t.setColCount(c);
        t.setRowCount(r);
        m.cols = c;
        m.rows = r;
        Compare(t, m, -1);
    } else {
        t.setColCount(4001);
        t.setRowCount(5000001);
        EXPECT_EQ(t.cell(4000, 5000000), m.cells.count({4000, 5000000}) ? m.cells.at({4000, 5000000}) : "");
    }
}

TEST(TextTableStorage, AnyOrderOfWritesCountsAndMovesShowsWhatTheModelShows) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        RandomRun(seed, false);
        if (HasFatalFailure()) return;
    }
}

TEST(TextTableStorage, ATableWhoseCellsLieFarApartGoesOnWithItsColumnsApart) {
    for (unsigned seed : {4u, 5u}) {
        SCOPED_TRACE(seed);
        RandomRun(seed, true);
        if (HasFatalFailure()) return;
    }
}

// Cells far apart in both directions: a block reaching all of them would be 160 GB.
TEST(TextTableStorage, CellsFarApartInBothDirectionsNeedNoBlockReachingAll) {
    TextTable t(5001, 4000001);
    t.setCell(0, 0, "Zeile");
    t.setCell(5000, 0, "Locus-5000");
    t.setCell(0, 4000000, "4000000");
    t.setCell(2, 3999999, "kurz");
    EXPECT_EQ(t.cell(0, 0), "Zeile");
    EXPECT_EQ(t.cell(5000, 0), "Locus-5000");
    EXPECT_EQ(t.cell(0, 4000000), "4000000");
    EXPECT_EQ(t.columnCells(2)[3999999], "kurz");
    EXPECT_EQ(t.columnCells(5000)[1], "");
    t.moveRow(4000000, 0);
    EXPECT_EQ(t.cell(0, 0), "4000000");
    EXPECT_EQ(t.cell(0, 1), "Zeile");
    t.setRowCount(10);
    t.setRowCount(4000001);
    EXPECT_EQ(t.cell(2, 3999999), "");
    EXPECT_EQ(t.cell(5000, 1), "Locus-5000");
}

TEST(TextTableStorage, RowsAndColumnsGrowBeyondTheRoomReservedOrNot) {
    // Filled row by row across many columns without a reservation, as a file of unknown
    // length is read.
    TextTable t(300, 1);
    for (int r = 0; r < 200; ++r) {
        t.setRowCount(r + 1);
        for (int c = 0; c < 300; ++c) t.setCell(c, r, c == 1 ? "Population " + std::to_string(r) : std::to_string(c + r));
    }
    // Then room reserved for fewer rows than there are (nothing is lost), and more
    // columns and rows written than reserved.
    t.reserve(10, 50);
    t.reserveRows(220);
    for (int c = 300; c < 320; ++c) t.setCell(c, 210, "neu");
    t.setColCount(320);
    t.setRowCount(211);
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 300; ++c)
            ASSERT_EQ(t.cell(c, r), c == 1 ? "Population " + std::to_string(r) : std::to_string(c + r)) << c << "," << r;
    for (int c = 300; c < 320; ++c) {
        EXPECT_EQ(t.cell(c, 210), "neu");
        EXPECT_EQ(t.cell(c, 0), "");
    }
    EXPECT_EQ(t.cell(0, 205), "");
}

TEST(TextTableStorage, CopyAndMoveOfTablesOfEveryKind) {
    TextTable block(3, 3);
    block.setCell(0, 0, "kurz");
    block.setCell(2, 2, "ein langer Populationsname");
    TextTable scattered(3, 3);
    scattered.setCell(1, 1, "x");
    scattered.setCell(3000, 2000000, "weit weg");  // far beyond any block
    TextTable source;
    source.setSource(std::make_shared<CoordinateSource>(3, 3));
    source.setCell(1, 0, "geschrieben");

    for (TextTable* original : {&block, &scattered, &source}) {
        const std::vector<std::string> before = AllCells(*original);
        TextTable copy(*original);
        EXPECT_EQ(AllCells(copy), before);
        original->setCell(0, 0, "danach geschrieben, lang");
        original->setCell(1, 1, "y");
        EXPECT_EQ(AllCells(copy), before);  // the copy keeps its own cells

        TextTable assigned(7, 7);
        assigned.setCell(6, 6, "alt");
        assigned = copy;
        EXPECT_EQ(AllCells(assigned), before);
        EXPECT_EQ(assigned.hasSource(), copy.hasSource());

        TextTable movedFrom(std::move(copy));
        EXPECT_EQ(AllCells(movedFrom), before);
        TextTable target;
        target = std::move(movedFrom);
        EXPECT_EQ(AllCells(target), before);
        // A table moved from may be written and read again.
        movedFrom = TextTable(2, 2);
        movedFrom.setCell(1, 1, "wieder");
        EXPECT_EQ(movedFrom.cell(1, 1), "wieder");
        copy.setColCount(2);
        copy.setRowCount(2);
        copy.setCell(0, 0, "auch");
        EXPECT_EQ(copy.cell(0, 0), "auch");
    }
    scattered.setColCount(3001);
    scattered.setRowCount(2000001);
    EXPECT_EQ(TextTable(scattered).cell(3000, 2000000), "weit weg");
}

TEST(TextTableStorage, ColumnViewReadsAsCellDoes) {
    TextTable t(3, 4);
    t.setCell(1, 0, "oben");
    t.setCell(1, 3, "ein langer Text im Pool");
    t.setCell(1, 6, "unter den Zeilen");  // stored, outside the counts
    t.setCell(2, 1, "1122");
    const TextTable::ColumnView s = t.columnCells(1);
    EXPECT_EQ(s[0], "oben");
    EXPECT_EQ(s[3], "ein langer Text im Pool");
    EXPECT_EQ(s[1], "");
    for (int r : {-1, 4, 6, 1000000, 2147483647}) EXPECT_EQ(s[r], "") << r;
    for (int c : {-1, 3, 100}) EXPECT_EQ(t.columnCells(c)[0], "") << c;  // columns outside the count
    t.setColCount(2);
    EXPECT_EQ(t.columnCells(2)[1], "");  // dropped
    TextTable emptyTable(5, 5);
    EXPECT_EQ(emptyTable.columnCells(4)[4], "");  // nothing stored at all

    // With a source the view reads the computed and the written cells.
    TextTable q;
    q.setSource(std::make_shared<CoordinateSource>(3, 5));
    q.setCell(2, 4, "neu");
    const TextTable::ColumnView v = q.columnCells(2);
    EXPECT_EQ(v[0], "2,0");
    EXPECT_EQ(v[4], "neu");
    EXPECT_EQ(v[5], "");
    EXPECT_EQ(v[-1], "");
    q.moveColumn(2, 0);
    EXPECT_EQ(q.columnCells(0)[1], "2,1");
}

// 600 columns of 1,000 rows: 4.8 MB of cells, on huge pages.
TEST(TextTableStorage, ALargeTableGrowsMovesShrinksAndCopiesLikeASmallOne) {
    constexpr int C = 600, R = 1000;
    auto text = [](int c, int r) {
        return (c + r) % 97 == 0 ? "lang " + std::to_string(c) + "/" + std::to_string(r) : std::to_string(c * 7 + r);
    };
    TextTable t(C, R);
    t.reserve(C, R);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) t.setCell(c, r, text(c, r));
    // More rows than reserved: the whole block moves.
    t.setRowCount(R + 500);
    for (int c = 0; c < C; c += 50) t.setCell(c, R + 499, "unten");
    for (int r = 0; r < R; r += 7)
        for (int c = 0; c < C; c += 3) ASSERT_EQ(t.cell(c, r), text(c, r)) << c << "," << r;
    EXPECT_EQ(t.cell(50, R + 499), "unten");
    EXPECT_EQ(t.cell(51, R + 499), "");

    const TextTable copy = t;
    t.moveColumn(0, C - 1);
    t.moveRow(R + 499, 0);
    EXPECT_EQ(t.cell(C - 1, 1), text(0, 0));
    EXPECT_EQ(t.cell(C - 2, 0), "");      // column 599 before: no "unten"
    EXPECT_EQ(t.cell(C - 1, 0), "unten");  // column 0 before
    EXPECT_EQ(t.cell(0, 1), text(1, 0));
    EXPECT_EQ(copy.cell(0, 0), text(0, 0));

    // Dropping nearly all columns and all but a few rows empties a run of several
    // megabytes; growing again shows only empty cells there.
    t.setColCount(2);
    t.setRowCount(3);
    t.setColCount(C);
    t.setRowCount(R + 500);
    EXPECT_EQ(t.cell(0, 1), text(1, 0));
    for (int c = 2; c < C; c += 37)
        for (int r = 0; r < R + 500; r += 41) ASSERT_EQ(t.cell(c, r), "") << c << "," << r;
    for (int r = 3; r < R; r += 13) ASSERT_EQ(t.cell(1, r), "") << r;
    for (int r = 0; r < R; r += 11)
        for (int c = 0; c < C; c += 13) ASSERT_EQ(copy.cell(c, r), text(c, r)) << c << "," << r;

    // Long texts written after the drop get pool slots again and read back.
    for (int c = 0; c < C; ++c) t.setCell(c, R, "wieder ein langer Text " + std::to_string(c));
    for (int c = 0; c < C; c += 17) EXPECT_EQ(t.columnCells(c)[R], "wieder ein langer Text " + std::to_string(c));
}

// A short text written where a long one was, in every way the cell can be reached.
TEST(TextTableStorage, ShortTextsOverLongOnesAfterMovesAndGrowth) {
    TextTable t(4, 4);
    t.setCell(1, 3, "ein langer Text");
    t.moveRow(3, 0);
    t.setCell(1, 0, "kurz");
    EXPECT_EQ(t.cell(1, 0), "kurz");
    t.setCell(3, 2, "noch ein langer Text");
    t.moveColumn(3, 0);  // columns now 3, 0, 1, 2
    t.setCell(0, 2, "k");
    EXPECT_EQ(t.cell(0, 2), "k");
    EXPECT_EQ(t.cell(2, 0), "kurz");
    t.setCell(1, 3, "lang genug fuer den Pool");
    t.reserve(8, 100);  // the block moves; the long text goes with it
    t.setCell(1, 3, "1122");
    EXPECT_EQ(t.cell(1, 3), "1122");
    // The freed slots are used again and nothing else changes.
    for (int r = 0; r < 4; ++r) t.setCell(3, r, "Langtext Nummer " + std::to_string(r));
    EXPECT_EQ(t.cell(2, 0), "kurz");
    EXPECT_EQ(t.cell(0, 2), "k");
    for (int r = 0; r < 4; ++r) EXPECT_EQ(t.cell(3, r), "Langtext Nummer " + std::to_string(r));
}

}  // namespace
}  // namespace dv
