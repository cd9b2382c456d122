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
//
// A very large result grid need not hold its texts at all: a ZellQuelle computes the
// text of a cell when it is read, from the numbers behind the grid and the number format
// captured when the grid was filled. Every reader (views, export, command-line tool)
// sees the same texts either way.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dv {

// The texts of a grid computed on demand.
class ZellQuelle {
public:
    virtual ~ZellQuelle() = default;
    virtual int colCount() const = 0;
    virtual int rowCount() const = 0;
    // Appends the text of cell (col, row), 0 <= col < colCount(), 0 <= row < rowCount().
    virtual void text(int col, int row, std::string& out) const = 0;
};

class TextTable {
public:
    TextTable() = default;
    TextTable(int cols, int rows) : cols_(cols), rows_(rows) {}

    int colCount() const { return cols_; }
    int rowCount() const { return rows_; }
    void setColCount(int cols);
    void setRowCount(int rows);

    // The text of a cell; empty outside the counts. The view stays valid until the
    // table is next changed; for a cell computed by a source, only until 63 further
    // cells have been read.
    std::string_view cell(int col, int row) const;
    void setCell(int col, int row, std::string_view text);

    // Every cell becomes the empty text; the counts stay. A source is removed.
    void clear();

    // Replaces every cell by the texts of a source: the counts become the source's, and
    // each cell shows the source's text until it is written. Moves of rows and columns
    // move the source's cells too; clear() removes the source.
    void setQuelle(std::shared_ptr<const ZellQuelle> quelle);
    bool hatQuelle() const { return quelle_ != nullptr; }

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

    // The source's cell behind a shown position, -1 for none.
    int quellSpalte(int col) const;
    int quellZeile(int row) const;
    static std::uint64_t key(int col, int row) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) | static_cast<std::uint32_t>(row);
    }
    void moveInQuelle(std::vector<int>& perm, int extent, int count, int from, int to, bool spalten);

    int cols_ = 0;
    int rows_ = 0;
    std::shared_ptr<const ZellQuelle> quelle_;
    int quelleCols_ = 0, quelleRows_ = 0;     // extent of the source while nothing is moved
    std::vector<int> colPerm_, rowPerm_;      // after a move: shown position -> source's, -1 none
    std::unordered_map<std::uint64_t, std::string> geschrieben_;  // cells written over a source
    mutable std::array<std::string, 64> ring_;  // texts of the last cells read from the source
    mutable unsigned ringPos_ = 0;
    std::vector<std::vector<Cell>> columns_;  // columns_[c][r]; may be shorter than rows_
    std::vector<std::string> pool_;
    std::vector<std::uint32_t> freeSlots_;
};

}  // namespace dv
