#pragma once
// A grid of text cells addressed (column, row), both from 0, with a column and a row
// count. Reading outside the counts gives the empty text; writing outside them is
// allowed and becomes visible once the counts grow to include the cell. Shrinking a
// count drops the cells that fall outside it.
//
// Cells are stored compactly: a text of up to 7 bytes lives inside the 8-byte cell
// (a genotype code, a sample number, a formatted frequency); longer texts go to a
// shared pool. A genotype file of 20 million cells therefore needs 160 MB, not the
// 640 MB that a std::string per cell would cost. Texts are bytes (Windows-1252).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

class TextTable {
public:
    TextTable() = default;
    TextTable(int cols, int rows) : cols_(cols), rows_(rows) {}

    int colCount() const { return cols_; }
    int rowCount() const { return rows_; }
    void setColCount(int cols);
    void setRowCount(int rows);

    // The text of a cell; empty outside the counts. The view stays valid until the
    // table is next changed.
    std::string_view cell(int col, int row) const;
    void setCell(int col, int row, std::string_view text);

    // Every cell becomes the empty text; the counts stay.
    void clear();

    // Makes room for that many rows in every current column, so that a table filled
    // row by row does not reallocate (and briefly double) its columns.
    void reserveRows(int rows);
    // Makes room for cols columns of rows cells each without changing the counts, so
    // that a grid whose cells are written before its counts are set does not reallocate.
    void reserve(int cols, int rows);

    // Moves a whole column (row) with its cells to another place, the others shifting
    // up or down, as dragging a heading in a grid does.
    void moveColumn(int from, int to);
    void moveRow(int from, int to);

private:
    struct Cell {
        char bytes[7];
        std::uint8_t len;  // 0..7 inline; kPooled: index into pool_ in bytes[0..3]
    };
    static constexpr std::uint8_t kPooled = 0xFF;

    void release(Cell& c);
    std::string_view view(const Cell& c) const;

    int cols_ = 0;
    int rows_ = 0;
    std::vector<std::vector<Cell>> columns_;  // columns_[c][r]; may be shorter than rows_
    std::vector<std::string> pool_;
    std::vector<std::uint32_t> freeSlots_;
};

}  // namespace dv
