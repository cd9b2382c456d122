/*
 * Keeps the cells of a text grid in one of three ways and moves the grid between them: one block
 * of equal columns, a separate vector per column, or a source whose texts are computed on reading,
 * with written cells in a map on top. Quick reads and writes are settled in the header; the slow
 * paths here deal with bounds, growth, long texts and sources. Growth goes through growBlockFor,
 * which may call splitIntoColumns; only clear() leads back from there to the block. Cells name
 * long texts by their index in pool_, so a cell may be moved as plain bytes but must be released
 * before it is dropped singly. longTextEnd_ has to stay an upper bound for the long texts of each
 * block column, because setCell overwrites cells from there on without looking at them.
 */
#include "genotype_data/text_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "genotype_data/short_text.h"

namespace dv {

// The general way for a reader without a faster one. Each view is turned into a word before text()
// is called again, since that call may end the view. A text of 9 bytes or more gives fits false
// and bytes 0, but still its true length.
void CellSource::Reader::words(int row, int c0, int n, Word* out) {
    for (int i = 0; i < n; ++i) {
        const std::string_view t = text(c0 + i, row);
        out[i].fits = t.size() <= 8;
        out[i].length = static_cast<std::uint32_t>(t.size());
        out[i].bytes = out[i].fits ? ShortWord(t.data(), t.size()) : 0;
    }
}

namespace {

// Blocks from this size on are mapped on their own.
constexpr size_t kMappedFrom = size_t{2} << 20;
// No block holds more cells than this (16 TB).
constexpr size_t kMaxCells = size_t{1} << 41;
// A block larger than this must be at least one eighth full of cells, else the table
// keeps its columns apart.
constexpr size_t kSparseFrom = size_t{16} << 20;
// Measured in cells, not bytes: a block of 20 million cells needs at least 2.5 million that are
// not empty.
constexpr size_t kMinDensity = 8;

// Asked of the system once and kept. zero() masks addresses with this value minus one, which
// relies on a page size being a power of two.
size_t PageSize() {
    static const size_t s = [] {
        const long v = ::sysconf(_SC_PAGESIZE);
        return v > 0 ? static_cast<size_t>(v) : size_t{4096};
    }();
    return s;
}

// One and a half times n, at least n + 1, within the int range.
int Grow(int n) {
    // Computed in 64 bits, as n + n / 2 can pass the int range. 0 gives 1, 10 gives 16 and 100
    // gives 151; at the largest int the result stays there.
    const std::int64_t m = static_cast<std::int64_t>(n) + n / 2 + 1;
    return static_cast<int>(std::min<std::int64_t>(m, std::numeric_limits<int>::max()));
}

}  // namespace

// ---- the block of cells

TextTable::Arena::Arena(int columns, int capColumns, int blockRows) {
    const size_t n = static_cast<size_t>(std::max(capColumns, 0)) * static_cast<size_t>(std::max(blockRows, 0));
    // An empty block keeps all its counts at 0, whatever was asked for: 5 columns of 0 rows report
    // no columns either. Callers therefore read the counts back from the block.
    if (n == 0) return;
    // Tested before the byte count is formed: two large ints can give a cell count that fits 64
    // bits while eight times that count does not.
    if (n > kMaxCells) throw std::bad_alloc();
    const size_t bytes = n * sizeof(Cell);
    if (bytes >= kMappedFrom) {
        // Mapped memory comes zeroed, and whole pages of it can be handed back when the
        // table is cleared (zero).
        const size_t s = PageSize();
        // Rounded up to whole pages: with pages of 4096 bytes, 2,100,000 bytes become 513 pages or
        // 2,101,248 bytes. The same length goes to munmap later.
        const size_t length = (bytes + s - 1) / s * s;
        void* raw = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        cells_ = static_cast<Cell*>(raw);
        mapped_ = length;
    } else {
        // calloc rather than malloc, because zero bytes are what an empty cell looks like and the
        // room beyond the columns in use must read as empty.
        cells_ = static_cast<Cell*>(std::calloc(n, sizeof(Cell)));
        if (!cells_) throw std::bad_alloc();
    }
    columnsInUse_ = std::clamp(columns, 0, capColumns);
    capColumns_ = capColumns;
    blockRows_ = blockRows;
}

// The copy gets room for the columns in use only; spare columns are not carried over. Pool indexes
// are copied as they are and hold because the table copies its pool along with the block.
TextTable::Arena::Arena(const Arena& o) : Arena(o.columnsInUse_, o.columnsInUse_, o.blockRows_) {
    if (cells_) std::memcpy(cells_, o.cells_, static_cast<size_t>(o.columnsInUse_) * o.blockRows_ * sizeof(Cell));
}

TextTable::Arena& TextTable::Arena::operator=(const Arena& o) {
    if (this != &o) {
        // The copy is complete before the own block is given up, so a failed allocation leaves
        // this block as it was.
        Arena copy(o);
        *this = std::move(copy);
    }
    return *this;
}

TextTable::Arena::Arena(Arena&& o) noexcept
    : cells_(o.cells_), columnsInUse_(o.columnsInUse_), capColumns_(o.capColumns_), blockRows_(o.blockRows_), mapped_(o.mapped_) {
    // The source block ends up empty, so that its destructor does not free the cells now owned
    // here.
    o.cells_ = nullptr;
    o.columnsInUse_ = o.capColumns_ = o.blockRows_ = 0;
    o.mapped_ = 0;
}

TextTable::Arena& TextTable::Arena::operator=(Arena&& o) noexcept {
    if (this != &o) {
        freeBlock();
        cells_ = o.cells_;
        columnsInUse_ = o.columnsInUse_;
        capColumns_ = o.capColumns_;
        blockRows_ = o.blockRows_;
        mapped_ = o.mapped_;
        o.cells_ = nullptr;
        o.columnsInUse_ = o.capColumns_ = o.blockRows_ = 0;
        o.mapped_ = 0;
    }
    return *this;
}

TextTable::Arena::~Arena() { freeBlock(); }

// mapped_ tells which allocator the block came from. Only the pointer is reset; the counts are
// left for the caller, which overwrites them or is being destroyed.
void TextTable::Arena::freeBlock() noexcept {
    if (!cells_) return;
    if (mapped_)
        ::munmap(cells_, mapped_);
    else
        std::free(cells_);
    cells_ = nullptr;
}

void TextTable::Arena::zero(Cell* p, size_t n) {
    char* a = reinterpret_cast<char*>(p);
    char* e = a + n * sizeof(Cell);
    if (mapped_ && n * sizeof(Cell) >= kMappedFrom) {
        // Whole pages are handed back and read as zeros when next touched.
        const std::uintptr_t s = PageSize();
        // The start is rounded up and the end down, so that no page shared with neighbouring cells
        // is handed back. With pages of 4096 bytes, a run that begins 8 bytes into a page has its
        // first 4088 bytes cleared by memset instead.
        char* a2 = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(a) + s - 1) & ~(s - 1));
        char* e2 = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(e) & ~(s - 1));
        if (::madvise(a2, static_cast<size_t>(e2 - a2), MADV_DONTNEED) == 0) {
            std::memset(a, 0, static_cast<size_t>(a2 - a));
            std::memset(e2, 0, static_cast<size_t>(e - e2));
            return;
        }
    }
    // Reached for small runs, for heap blocks and when madvise refuses; the result is the same
    // zeros.
    std::memset(a, 0, static_cast<size_t>(e - a));
}

// ---- cells

std::string_view TextTable::pooled(const Cell& c) const {
    std::uint32_t idx;
    std::memcpy(&idx, c.bytes, sizeof idx);
    return pool_[idx];
}

// The slot is emptied but stays in pool_, since removing it would shift the indexes held by other
// cells. Listing it in freeSlots_ lets writeCell use it again and keeps the count on which
// noLongTexts() rests.
void TextTable::release(Cell& c) {
    if (c.len == kPooled) {
        std::uint32_t idx;
        std::memcpy(&idx, c.bytes, sizeof idx);
        pool_[idx].clear();
        pool_[idx].shrink_to_fit();
        freeSlots_.push_back(idx);
    }
    c = Cell{};
}

void TextTable::emptyCells(Cell* p, size_t n) {
    if (n == 0) return;
    // Long texts must go back to the pool before the bytes that name their slots are wiped. When
    // the pool holds none, the scan is skipped and the cells need not be read at all.
    if (!noLongTexts())
        for (size_t i = 0; i < n; ++i)
            if (p[i].len == kPooled) release(p[i]);
    arena_.zero(p, n);
}

int TextTable::sourceColumn(int col) const {
    // No map means that nothing has been moved and positions agree with the source's. Once there
    // is a map, positions past its end, such as columns added after the move, have no source cell.
    if (colPerm_.empty()) return col < sourceCols_ ? col : -1;
    return static_cast<size_t>(col) < colPerm_.size() ? colPerm_[col] : -1;
}

int TextTable::sourceRow(int row) const {
    if (rowPerm_.empty()) return row < sourceRows_ ? row : -1;
    return static_cast<size_t>(row) < rowPerm_.size() ? rowPerm_[row] : -1;
}

std::string_view TextTable::cellSlow(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
    if (source_) {
        // Written cells come before the source and are keyed by shown position, so they are looked
        // up before the position is translated.
        if (!overwritten_.empty()) {
            auto it = overwritten_.find(key(col, row));
            if (it != overwritten_.end()) return it->second;
        }
        const int sc = sourceColumn(col), sr = sourceRow(row);
        if (sc < 0 || sr < 0) return {};
        // The text is built in the next of 64 strings used in turn, which is why a view outlives
        // 63 further reads but not the 64th. This changes ring_ and ringPos_ although the method
        // is const.
        std::string& out = ring_[ringPos_++ % ring_.size()];
        out.clear();
        source_->text(sc, sr, out);
        return out;
    }
    if (ownColumns_) {
        if (static_cast<size_t>(col) >= columns_.size()) return {};
        const auto& column = columns_[col];
        if (static_cast<size_t>(row) >= column.size()) return {};
        return view(column[row]);
    }
    return {};  // beyond the block: never written
}

TextTable::ColumnView TextTable::columnCells(int col) const {
    if (col < 0 || col >= cols_) return ColumnView(this, nullptr, 0, col, false);
    if (source_) return ColumnView(this, nullptr, 0, col, true);
    const int rows = std::max(rows_, 0);
    if (ownColumns_) {
        if (static_cast<size_t>(col) >= columns_.size()) return ColumnView(this, nullptr, 0, col, false);
        const auto& column = columns_[col];
        // Rows are cut at the row count, so cells written below it stay hidden, as they do in
        // cell().
        return ColumnView(this, column.data(), static_cast<unsigned>(std::min(column.size(), static_cast<size_t>(rows))),
                      col, false);
    }
    if (col >= arena_.columns()) return ColumnView(this, nullptr, 0, col, false);
    return ColumnView(this, arena_.columnCells(col), static_cast<unsigned>(std::min(arena_.blockRows(), rows)), col, false);
}

void TextTable::setCellSlow(int col, int row, std::string_view text) {
    if (col < 0 || row < 0) return;
    if (source_) {
        // An empty text is kept as an entry too; without it the source's text would show through
        // again.
        overwritten_[key(col, row)].assign(text);
        return;
    }
    // Writing an empty text never makes room: a cell that is not stored already reads as empty.
    if (Cell* c = storedCell(col, row, text.empty())) {
        writeCell(*c, text);
        // Tested after storedCell, which may just have split the block and cleared longTextEnd_. A
        // text of 12 bytes in row 40 raises the bound from 0 to 41, and from row 41 on setCell
        // again writes without reading the old cell.
        if (text.size() > 7 && !ownColumns_ && longTextEnd_[col] <= row) longTextEnd_[col] = row + 1;
    }
}

void TextTable::writeCell(Cell& c, std::string_view text) {
    if (text.size() <= 7) {
        // Gives back the slot of a long text that stood here; for a short one it merely empties
        // the cell.
        release(c);
        c = InlineCell(text.data(), text.size());
        return;
    }
    if (c.len == kPooled) {  // reuse the cell's own pool slot
        std::uint32_t idx;
        std::memcpy(&idx, c.bytes, sizeof idx);
        pool_[idx].assign(text);
        return;
    }
    std::uint32_t idx;
    if (!freeSlots_.empty()) {
        idx = freeSlots_.back();
        freeSlots_.pop_back();
        pool_[idx].assign(text);
    } else {
        // The index is the pool's size before the text is appended, and it fits the first four of
        // the cell's seven text bytes.
        idx = static_cast<std::uint32_t>(pool_.size());
        pool_.emplace_back(text);
    }
    c = Cell{};
    std::memcpy(c.bytes, &idx, sizeof idx);
    c.len = kPooled;
}

// ---- room for cells

TextTable::Cell* TextTable::storedCell(int col, int row, bool onlyIfThere) {
    if (!ownColumns_) {
        if (col < arena_.columns() && row < arena_.blockRows()) return arena_.columnCells(col) + row;
        if (onlyIfThere) return nullptr;
        // On false the block has just been split, and the search goes on in columns_ below. The
        // address is worked out after growing because the cells may have moved.
        if (growBlockFor(col, row)) return arena_.columnCells(col) + row;
    }
    if (static_cast<size_t>(col) >= columns_.size()) {
        if (onlyIfThere) return nullptr;
        columns_.resize(static_cast<size_t>(col) + 1);
    }
    auto& column = columns_[col];
    if (static_cast<size_t>(row) >= column.size()) {
        if (onlyIfThere) return nullptr;
        // New cells are value-initialized, hence all zero and empty, so the rows skipped on the
        // way need no further work.
        column.resize(static_cast<size_t>(row) + 1);
    }
    return &column[row];
}

bool TextTable::growBlockFor(int col, int row) {
    const int sp = arena_.columns(), cap = arena_.capColumns(), z = arena_.blockRows();
    if (col < cap && row < z) {  // a column of the room taken into use: its cells are empty
        arena_.setColumns(std::max(sp, col + 1));
        return true;
    }
    // Grown by half at least; a table whose counts are set before its cells are written
    // gets room for the counts at once. Room for columns beyond those in use is carried
    // into a block with more rows only as far as the column count reaches.
    int newCap = cap, newRows = z;
    // With room for 4 columns and a column count of 100, a write to column 5 gives max(6, 7, 100)
    // = 100 columns at once.
    if (col >= cap) newCap = std::max({col + 1, Grow(cap), col < cols_ ? cols_ : 0});
    if (row >= z) {
        newRows = std::max({row + 1, Grow(z), row < rows_ ? rows_ : 0});
        if (col < cap) newCap = std::max({sp, col + 1, std::min(cap, cols_)});
    }
    auto cells = [](int a, int b) { return static_cast<size_t>(a) * static_cast<size_t>(b); };
    if (cells(newCap, newRows) * sizeof(Cell) > kSparseFrom) {
        // The cells are counted only when the new block would pass 16 MiB, so smaller tables grow
        // without this scan.
        size_t used = 1;  // the cell about to be written
        for (int c = 0; c < sp; ++c) {
            const Cell* p = arena_.columnCells(c);
            for (int r = 0; r < z; ++r) used += p[r].len != 0;
        }
        if (cells(newCap, newRows) > kMinDensity * used) {
            // Second try, without the room for the full counts. The first cell (0, 0) of a table
            // of 20,000 columns and 1,000 rows would ask for 160 MB to hold one text; here it gets
            // a block of 1 by 1. Only if this smaller block is also too large and too thin is the
            // table split.
            newCap = col >= cap ? std::max(col + 1, Grow(cap)) : row >= z ? std::max(sp, col + 1) : cap;
            newRows = row >= z ? std::max(row + 1, Grow(z)) : z;
            if (cells(newCap, newRows) * sizeof(Cell) > kSparseFrom && cells(newCap, newRows) > kMinDensity * used) {
                splitIntoColumns();
                return false;
            }
        }
    }
    // Columns already in use stay so; those between them and col come into use as empty columns.
    resizeBlock(std::max(sp, col + 1), newCap, newRows);
    return true;
}

void TextTable::resizeBlock(int columns, int capColumns, int blockRows) {
    // Allocated before anything is changed, so a failure leaves the table with its old block.
    Arena moved(columns, capColumns, blockRows);
    const int oldRows = std::min(arena_.blockRows(), blockRows), n = std::min(arena_.columns(), columns);
    if (n > 0 && oldRows > 0) {
        // A column starts at c times the rows per column. With the same number of rows these
        // starts agree and one copy moves all columns; otherwise each column has to be copied to
        // its new start.
        if (oldRows == blockRows && oldRows == arena_.blockRows())
            std::memcpy(moved.columnCells(0), arena_.columnCells(0), static_cast<size_t>(n) * oldRows * sizeof(Cell));
        else
            for (int c = 0; c < n; ++c) std::memcpy(moved.columnCells(c), arena_.columnCells(c), static_cast<size_t>(oldRows) * sizeof(Cell));
    }
    // Takes the count from the new block, which is 0 when it has no cells. Columns added to the
    // room start with bound 0, meaning no long text.
    longTextEnd_.resize(static_cast<size_t>(moved.capColumns()), 0);
    arena_ = std::move(moved);
}

// The block would be mostly empty: each column gets a storage of its own, as long as its
// last cell written.
void TextTable::splitIntoColumns() {
    std::vector<std::vector<Cell>> columns(static_cast<size_t>(arena_.columns()));
    for (int c = 0; c < arena_.columns(); ++c) {
        const Cell* p = arena_.columnCells(c);
        // Empty cells at the end are left out: a column of 1,000 rows whose last text is in row 5
        // keeps 6 cells, or 48 bytes. Pool indexes move along unchanged, so nothing is released.
        int n = arena_.blockRows();
        while (n > 0 && p[n - 1].len == 0) --n;
        columns[c].assign(p, p + n);
    }
    columns_ = std::move(columns);
    arena_ = Arena{};
    longTextEnd_.clear();
    ownColumns_ = true;
}

// ---- counts

void TextTable::setColCount(int cols) {
    if (cols < 0) cols = 0;
    if (source_ && cols < cols_) {
        // The source's extent shrinks for good: with 10 source columns, setting the count to 6 and
        // then back to 10 shows columns 6 to 9 empty. Written cells beyond the new count go as
        // well; the column is the upper half of their key.
        sourceCols_ = std::min(sourceCols_, cols);
        if (colPerm_.size() > static_cast<size_t>(cols)) colPerm_.resize(cols);
        std::erase_if(overwritten_, [cols](const auto& kv) { return static_cast<int>(kv.first >> 32) >= cols; });
    }
    if (ownColumns_) {
        for (size_t c = cols; c < columns_.size(); ++c)
            for (auto& cell : columns_[c]) release(cell);
        if (columns_.size() > static_cast<size_t>(cols)) columns_.resize(cols);
    } else if (cols < arena_.columns()) {
        // The columns given up lie next to each other at the end of those in use, so one run
        // covers them. They are emptied before setColumns lets go of them, since growBlockFor
        // later takes such room into use as empty.
        emptyCells(arena_.columnCells(cols), static_cast<size_t>(arena_.columns() - cols) * arena_.blockRows());
        std::fill(longTextEnd_.begin() + cols, longTextEnd_.begin() + arena_.columns(), 0);
        arena_.setColumns(cols);
    }
    cols_ = cols;
}

void TextTable::setRowCount(int rows) {
    if (rows < 0) rows = 0;
    if (source_ && rows < rows_) {
        sourceRows_ = std::min(sourceRows_, rows);
        if (rowPerm_.size() > static_cast<size_t>(rows)) rowPerm_.resize(rows);
        std::erase_if(overwritten_, [rows](const auto& kv) {
            return static_cast<int>(kv.first & 0xFFFFFFFFu) >= rows;
        });
    }
    // Stored cells are dropped only when the count shrinks. Raising it leaves cells written
    // further down in place, and they show once the count reaches them.
    if (rows < rows_) {
        if (ownColumns_) {
            for (auto& column : columns_) {
                if (column.size() <= static_cast<size_t>(rows)) continue;
                for (size_t r = rows; r < column.size(); ++r) release(column[r]);
                column.resize(rows);
            }
        } else if (rows < arena_.blockRows()) {
            for (int c = 0; c < arena_.columns(); ++c) {
                // Empties down to the end of the block's column, not just to the old row count, so
                // cells written below that count go too.
                emptyCells(arena_.columnCells(c) + rows, static_cast<size_t>(arena_.blockRows() - rows));
                longTextEnd_[c] = std::min(longTextEnd_[c], rows);
            }
        }
    }
    rows_ = rows;
}

// Cells and pool go together, so no cell is released singly. The strings of ring_ are swapped with
// empty ones to free their memory, which clear() on a string need not do.
void TextTable::clear() {
    source_.reset();
    sourceCols_ = sourceRows_ = 0;
    colPerm_.clear();
    rowPerm_.clear();
    overwritten_.clear();
    for (auto& t : ring_) std::string().swap(t);
    arena_ = Arena{};
    longTextEnd_.clear();
    longTextEnd_.shrink_to_fit();
    ownColumns_ = false;
    columns_.clear();
    columns_.shrink_to_fit();
    pool_.clear();
    pool_.shrink_to_fit();
    freeSlots_.clear();
}

void TextTable::reserveRows(int rows) {
    if (rows <= 0) return;
    // Takes the widest of the column count, the block and the separate columns, since cells may
    // have been written beyond the count.
    reserve(std::max({cols_, arena_.columns(), static_cast<int>(std::min<size_t>(columns_.size(), std::numeric_limits<int>::max()))}), rows);
}

void TextTable::reserve(int cols, int rows) {
    if (cols <= 0 || rows <= 0 || source_) return;  // a source's cells are not stored
    if (ownColumns_) {
        if (columns_.size() < static_cast<size_t>(cols)) columns_.resize(cols);
        for (int c = 0; c < cols; ++c) columns_[c].reserve(rows);
        return;
    }
    // Exactly the room asked for: columns beyond it are not kept in a new block.
    const int sp = std::max(arena_.columns(), cols), z = std::max(arena_.blockRows(), rows);
    if (z == arena_.blockRows() && sp <= arena_.capColumns())
        arena_.setColumns(sp);
    else
        resizeBlock(sp, sp, z);
}

void TextTable::setSource(std::shared_ptr<const CellSource> source) {
    // Also drops a source set before. The parameter holds its own share, so setting the same
    // source again does not destroy it here.
    clear();
    if (!source) return;
    cols_ = source->colCount();
    rows_ = source->rowCount();
    sourceCols_ = cols_;
    sourceRows_ = rows_;
    source_ = std::move(source);
}

// Moves one entry of a position map (shown position -> source's) and the written cells
// with it, as a drag of a row or column heading does.
void TextTable::moveInSource(std::vector<int>& perm, int extent, int count, int from, int to, bool columns) {
    if (perm.empty()) {
        perm.resize(count);
        // Starts from positions left in place. Moving entry 0 to 2 among four turns 0 1 2 3 into 1
        // 2 0 3: the entries between shift by one towards the gap.
        for (int i = 0; i < count; ++i) perm[i] = i < extent ? i : -1;
    } else if (perm.size() < static_cast<size_t>(count)) {
        perm.resize(count, -1);
    }
    if (from < to)
        std::rotate(perm.begin() + from, perm.begin() + from + 1, perm.begin() + to + 1);
    else
        std::rotate(perm.begin() + to, perm.begin() + from, perm.begin() + from + 1);
    if (overwritten_.empty()) return;
    auto moved = [&](int i) {
        if (i == from) return to;
        if (from < to && i > from && i <= to) return i - 1;
        if (from > to && i >= to && i < from) return i + 1;
        return i;
    };
    // A new map, because a changed key may still belong to an entry that has yet to move. No two
    // positions move to the same place, so no text is lost in emplace.
    std::unordered_map<std::uint64_t, std::string> movedCells;
    for (auto& [k, text] : overwritten_) {
        const int c = static_cast<int>(k >> 32), r = static_cast<int>(k & 0xFFFFFFFFu);
        movedCells.emplace(columns ? key(moved(c), r) : key(c, moved(r)), std::move(text));
    }
    overwritten_ = std::move(movedCells);
}

void TextTable::moveColumn(int from, int to) {
    if (from < 0 || to < 0 || from >= cols_ || to >= cols_ || from == to) return;
    if (source_) {
        moveInSource(colPerm_, sourceCols_, cols_, from, to, true);
        return;
    }
    if (!ownColumns_) {
        if (arena_.columns() == 0 || arena_.blockRows() == 0) return;  // no cell stored
        // The target column may have no storage yet. The result is not needed here: if growing
        // split the block, the next test of ownColumns_ sees it.
        if (std::max(from, to) >= arena_.columns()) growBlockFor(std::max(from, to), 0);
    }
    if (ownColumns_) {
        if (columns_.size() < static_cast<size_t>(cols_)) columns_.resize(cols_);
        if (from < to)
            std::rotate(columns_.begin() + from, columns_.begin() + from + 1, columns_.begin() + to + 1);
        else
            std::rotate(columns_.begin() + to, columns_.begin() + from, columns_.begin() + from + 1);
        return;
    }
    const size_t z = static_cast<size_t>(arena_.blockRows());
    // One column is set aside while the run between the two places shifts by a column in a single
    // memmove, which allows for the overlap. Moving column 1 to 3 shifts columns 2 and 3 to 1 and
    // 2, then puts the copy in 3.
    std::vector<Cell> moving(arena_.columnCells(from), arena_.columnCells(from) + z);
    if (from < to)
        std::memmove(arena_.columnCells(from), arena_.columnCells(from + 1), static_cast<size_t>(to - from) * z * sizeof(Cell));
    else
        std::memmove(arena_.columnCells(to + 1), arena_.columnCells(to), static_cast<size_t>(from - to) * z * sizeof(Cell));
    std::memcpy(arena_.columnCells(to), moving.data(), z * sizeof(Cell));
    // The bounds travel with their columns; otherwise setCell could overwrite a long text unseen
    // and its pool slot would never be given back.
    if (from < to)
        std::rotate(longTextEnd_.begin() + from, longTextEnd_.begin() + from + 1, longTextEnd_.begin() + to + 1);
    else
        std::rotate(longTextEnd_.begin() + to, longTextEnd_.begin() + from, longTextEnd_.begin() + from + 1);
}

void TextTable::moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= rows_ || to >= rows_ || from == to) return;
    if (source_) {
        moveInSource(rowPerm_, sourceRows_, rows_, from, to, false);
        return;
    }
    if (!ownColumns_) {
        if (arena_.columns() == 0 || arena_.blockRows() == 0) return;  // no cell stored
        if (std::max(from, to) >= arena_.blockRows()) growBlockFor(0, std::max(from, to));
    }
    if (ownColumns_) {
        // A column that ends above the moved rows keeps its length.
        const size_t lo = static_cast<size_t>(std::min(from, to)), hi = static_cast<size_t>(std::max(from, to));
        for (auto& column : columns_) {
            // A column ending at or above the first moved row has only empty cells in the range,
            // and moving those changes nothing. A longer one is extended below to cover the whole
            // range before it is rotated.
            if (column.size() <= lo) continue;
            if (column.size() <= hi) column.resize(hi + 1);
            if (from < to)
                std::rotate(column.begin() + from, column.begin() + from + 1, column.begin() + to + 1);
            else
                std::rotate(column.begin() + to, column.begin() + from, column.begin() + from + 1);
        }
        return;
    }
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int c = 0; c < arena_.columns(); ++c) {
        Cell* p = arena_.columnCells(c);
        if (from < to)
            std::rotate(p + from, p + from + 1, p + to + 1);
        else
            std::rotate(p + to, p + from, p + from + 1);
        // A long text within the moved rows may now lie anywhere among them.
        if (longTextEnd_[c] > lo) longTextEnd_[c] = std::max(longTextEnd_[c], hi + 1);
    }
}

}  // namespace dv
