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
// The cells lie in one block of memory, column after column, every column with room
// for the same number of rows: cell (c, r) is cell c * rows + r of the block. A sample
// table filled line by line across twenty thousand loci thus writes into one region,
// mapped on its own when large (small pages: see cli/process_start.h for why). The block
// grows geometrically, or once to the size asked for by reserve(). A table whose cells
// are scattered thinly over a large area (a few names over very many columns, one column
// very long) would waste most of such a block; it keeps each column in a storage of its
// own instead.
//
// A very large result grid need not hold its texts at all: a CellSource computes the
// text of a cell when it is read, from the numbers behind the grid and the number format
// captured when the grid was filled. Every reader (views, export, command-line tool)
// sees the same texts either way.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dv {

// The texts of a grid computed on demand.
class CellSource {
public:
    virtual ~CellSource() = default;
    virtual int colCount() const = 0;
    virtual int rowCount() const = 0;
    // Appends the text of cell (col, row), 0 <= col < colCount(), 0 <= row < rowCount().
    virtual void text(int col, int row, std::string& out) const = 0;

    // Reads the cells on one thread with caches of its own, so that several threads can
    // read one source at once (each with its own reader) without waiting for each other.
    class Reader {
    public:
        // A text of at most eight bytes as a word: its bytes in memory order, the byte
        // 'a' past its end. fits false: a longer text, to be read with text().
        struct Word {
            std::uint64_t bytes = 0;
            std::uint32_t length = 0;
            bool fits = false;
        };
        virtual ~Reader() = default;
        // The text of cell (col, row) as text() gives it; valid until the next call.
        virtual std::string_view text(int col, int row) = 0;
        // The texts of columns c0 .. c0 + n - 1 of row `row` as words, into out[0 .. n - 1].
        virtual void words(int row, int c0, int n, Word* out);
    };
    // A reader of its own for the calling thread; nullptr when the source is read through
    // text() alone, on one thread.
    virtual std::unique_ptr<Reader> reader() const { return nullptr; }
};

class TextTable {
    struct Cell;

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
    std::string_view cell(int col, int row) const {
        if (static_cast<unsigned>(col) < static_cast<unsigned>(arena_.columns()) && col < cols_ &&
            static_cast<unsigned>(row) < static_cast<unsigned>(arena_.blockRows()) && row < rows_)
            return view(arena_.columnCells(col)[row]);
        return cellSlow(col, row);
    }
    void setCell(int col, int row, std::string_view text) {
        // A short text over a short one inside the block: one 8-byte store. In the rows
        // after the last long text of its column the old cell is not even looked at, so
        // a table filled row by row across many columns does not wait for each cell's
        // memory before going on.
        if (static_cast<unsigned>(col) < static_cast<unsigned>(arena_.columns()) &&
            static_cast<unsigned>(row) < static_cast<unsigned>(arena_.blockRows()) && text.size() <= 7) {
            Cell& c = arena_.columnCells(col)[row];
            if (row >= longTextEnd_[col] || c.len != kPooled) {
                c = InlineCell(text.data(), text.size());
                return;
            }
        }
        setCellSlow(col, row, text);
    }

    // The cells of one column, read by row without the checks of cell() for each of
    // them: rows outside the counts read as the empty text, a table with a source is
    // read through cell(). The view is valid as long as a view from cell() would be.
    class ColumnView {
    public:
        std::string_view operator[](int row) const {
            if (static_cast<unsigned>(row) < n_) return table_->view(cells_[row]);
            return source_ ? table_->cell(col_, row) : std::string_view{};
        }
        // A stored cell that holds its text itself: a copy of its eight bytes, whose
        // first `length` bytes are the text. False for a long text, a computed cell or a
        // row not stored.
        bool inlineBytes(int row, std::array<char, 8>& bytes, unsigned& length) const {
            if (static_cast<unsigned>(row) >= n_) return false;
            const Cell& c = cells_[row];
            if (c.len == kPooled) return false;
            std::memcpy(bytes.data(), &c, sizeof bytes);
            length = c.len;
            return true;
        }

    private:
        friend class TextTable;
        ColumnView(const TextTable* t, const Cell* cells, unsigned n, int col, bool source)
            : table_(t), cells_(cells), n_(n), col_(col), source_(source) {}
        const TextTable* table_;
        const Cell* cells_;  // the stored cells of rows 0 .. n_ - 1
        unsigned n_;
        int col_;
        bool source_;
    };
    ColumnView columnCells(int col) const;

    // Every cell becomes the empty text; the counts stay. A source is removed.
    void clear();

    // Replaces every cell by the texts of a source: the counts become the source's, and
    // each cell shows the source's text until it is written. Moves of rows and columns
    // move the source's cells too; clear() removes the source.
    void setSource(std::shared_ptr<const CellSource> source);
    bool hasSource() const { return source_ != nullptr; }
    // The source while the table still shows exactly its cells (nothing written over it,
    // no row or column moved, the counts its own); nullptr otherwise.
    const CellSource* unchangedSource() const {
        if (!source_ || !overwritten_.empty() || !colPerm_.empty() || !rowPerm_.empty() || cols_ != sourceCols_ ||
            rows_ != sourceRows_)
            return nullptr;
        return source_.get();
    }

    // Makes room for that many rows in every current column, so that a table filled
    // row by row does not reallocate (and briefly double) its cells.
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

    // The block of cells: `columns` columns of `blockRows` cells each in use, room for
    // `capColumns` columns; every cell outside the columns in use is empty (all bytes
    // zero, as a fresh block is). A block of 2 MB or more is mapped on its own.
    class Arena {
    public:
        Arena() = default;
        Arena(int columns, int capColumns, int blockRows);
        Arena(const Arena& o);
        Arena& operator=(const Arena& o);
        Arena(Arena&& o) noexcept;
        Arena& operator=(Arena&& o) noexcept;
        ~Arena();

        int columns() const { return columnsInUse_; }
        int capColumns() const { return capColumns_; }
        int blockRows() const { return blockRows_; }
        Cell* columnCells(int c) const { return cells_ + static_cast<size_t>(c) * static_cast<size_t>(blockRows_); }
        // Takes more of the room into use (its cells are empty) or gives columns back
        // (their cells must have been emptied).
        void setColumns(int columns) { columnsInUse_ = columns; }
        // Empties n cells from p on, giving the memory of a large run back.
        void zero(Cell* p, size_t n);

    private:
        void freeBlock() noexcept;

        Cell* cells_ = nullptr;
        int columnsInUse_ = 0, capColumns_ = 0, blockRows_ = 0;
        size_t mapped_ = 0;  // bytes mapped for the block; 0: from the heap
    };

    // A text of up to 7 bytes as a cell, built in one register.
    static Cell InlineCell(const char* p, size_t n) {
        std::uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            if (n >= 4) {
                std::uint32_t a, b;
                std::memcpy(&a, p, 4);
                std::memcpy(&b, p + n - 4, 4);  // overlaps a where n < 8
                v = a | (static_cast<std::uint64_t>(b) << (8 * (n - 4)));
            } else if (n > 0) {
                v = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) |
                    static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << (8 * (n / 2)) |
                    static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << (8 * (n - 1));
            }
            v |= static_cast<std::uint64_t>(n) << 56;
            Cell c;
            std::memcpy(&c, &v, sizeof c);
            return c;
        } else {
            Cell c{};
            if (n > 0) std::memcpy(c.bytes, p, n);
            c.len = static_cast<std::uint8_t>(n);
            return c;
        }
    }

    std::string_view view(const Cell& c) const {
        if (c.len != kPooled) return {c.bytes, c.len};
        return pooled(c);
    }
    std::string_view pooled(const Cell& c) const;
    std::string_view cellSlow(int col, int row) const;
    void setCellSlow(int col, int row, std::string_view text);
    void writeCell(Cell& c, std::string_view text);
    void release(Cell& c);
    // Empties n cells from p on, giving their long texts back to the pool.
    void emptyCells(Cell* p, size_t n);
    bool noLongTexts() const { return freeSlots_.size() == pool_.size(); }

    // The cell (col, row) of the stored cells, made room for if need be; nullptr when
    // there is none and `onlyIfThere`. May move the table to column storage.
    Cell* storedCell(int col, int row, bool onlyIfThere);
    // Gives the block room for cell (col, row), or moves the table to column storage
    // when such a block would be mostly empty; false then.
    bool growBlockFor(int col, int row);
    void resizeBlock(int columns, int capColumns, int blockRows);
    void splitIntoColumns();

    // The source's cell behind a shown position, -1 for none.
    int sourceColumn(int col) const;
    int sourceRow(int row) const;
    static std::uint64_t key(int col, int row) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) | static_cast<std::uint32_t>(row);
    }
    void moveInSource(std::vector<int>& perm, int extent, int count, int from, int to, bool columns);

    int cols_ = 0;
    int rows_ = 0;
    std::shared_ptr<const CellSource> source_;
    int sourceCols_ = 0, sourceRows_ = 0;     // extent of the source while nothing is moved
    std::vector<int> colPerm_, rowPerm_;      // after a move: shown position -> source's, -1 none
    std::unordered_map<std::uint64_t, std::string> overwritten_;  // cells written over a source
    mutable std::array<std::string, 64> ring_;  // texts of the last cells read from the source
    mutable unsigned ringPos_ = 0;
    // The stored cells: in the block, or, once the table holds its cells thinly, in
    // columns of their own (columns_[c][r], a column no longer than its last cell
    // written). The block is empty while the table has a source or its own columns.
    Arena arena_;
    // For each column of the block's room: no long text is stored at this row or below.
    std::vector<int> longTextEnd_;
    bool ownColumns_ = false;
    std::vector<std::vector<Cell>> columns_;
    std::vector<std::string> pool_;
    std::vector<std::uint32_t> freeSlots_;
};

}  // namespace dv
