/*
 * Stores the texts of a table in one of three ways: a block of fixed-size cells laid out column
 * after column, a vector per column once that block would be mostly empty, or a read-only source
 * whose cells are fetched on demand with written cells laid over them. Texts of up to seven bytes
 * sit in the cell itself; longer ones go to a shared pool and the cell keeps their index. Writes
 * ask for room first, which may enlarge the block or switch to separate columns, so pointers to
 * cells do not outlast a write that needs room. Unused room must stay zeroed, because zero means
 * empty.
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

// Built on text(), one call per column of the row. A text over eight bytes gets passt = false and
// bytes = 0 but still its true length, so the caller has to fetch it through text(). Words alone
// do not settle equality: "A" and "Aa" both become 'A' followed by seven 'a', and only laenge
// tells them apart.
void ZellQuelle::Leser::woerter(int row, int c0, int n, Wort* out) {
    for (int i = 0; i < n; ++i) {
        const std::string_view t = text(c0 + i, row);
        out[i].passt = t.size() <= 8;
        out[i].laenge = static_cast<std::uint32_t>(t.size());
        out[i].bytes = out[i].passt ? KurzesWort(t.data(), t.size()) : 0;
    }
}

namespace {

// Blocks from this size on are mapped on their own.
constexpr size_t kAbgebildetAb = size_t{2} << 20;
// No block holds more cells than this (16 TB).
constexpr size_t kMaxZellen = size_t{1} << 41;
// A block larger than this must be at least one eighth full of cells, else the table
// keeps its columns apart.
constexpr size_t kDuennAb = size_t{16} << 20;
// A block of 4,000,000 cells, for example, needs at least 500,000 filled ones to be kept.
constexpr size_t kMindestDichte = 8;

// Asked once and then kept. The rounding in nullen masks with this value minus one, so it has to
// be a power of two.
size_t SeitenGroesse() {
    static const size_t s = [] {
        const long v = ::sysconf(_SC_PAGESIZE);
        return v > 0 ? static_cast<size_t>(v) : size_t{4096};
    }();
    return s;
}

// One and a half times n, at least n + 1, within the int range.
int Mehr(int n) {
    // Computed in 64 bits so that a large n cannot overflow before it is capped: 0 gives 1, 4
    // gives 7, and the largest int stays as it is.
    const std::int64_t m = static_cast<std::int64_t>(n) + n / 2 + 1;
    return static_cast<int>(std::min<std::int64_t>(m, std::numeric_limits<int>::max()));
}

}  // namespace

// ---- the block of cells

TextTable::Arena::Arena(int spalten, int kapSpalten, int zeilen) {
    // Negative counts are taken as zero and give an arena without memory. The product of two ints
    // fits in size_t, and the limit below keeps the size in bytes from overflowing as well.
    const size_t n = static_cast<size_t>(std::max(kapSpalten, 0)) * static_cast<size_t>(std::max(zeilen, 0));
    if (n == 0) return;
    if (n > kMaxZellen) throw std::bad_alloc();
    const size_t bytes = n * sizeof(Cell);
    if (bytes >= kAbgebildetAb) {
        // Mapped memory comes zeroed, and whole pages of it can be handed back when the
        // table is cleared (nullen).
        const size_t s = SeitenGroesse();
        // Rounded up to whole pages, since freigeben must unmap the same length: with pages of
        // 4096 bytes, 2,400,000 bytes become 2,400,256.
        const size_t laenge = (bytes + s - 1) / s * s;
        void* roh = ::mmap(nullptr, laenge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (roh == MAP_FAILED) throw std::bad_alloc();
        zellen_ = static_cast<Cell*>(roh);
        gemappt_ = laenge;
    } else {
        // The zeroing is needed, not a convenience: a cell with len 0 counts as empty, and columns
        // of spare room are later taken into use without being cleared.
        zellen_ = static_cast<Cell*>(std::calloc(n, sizeof(Cell)));
        if (!zellen_) throw std::bad_alloc();
    }
    spalten_ = std::clamp(spalten, 0, kapSpalten);
    kapSpalten_ = kapSpalten;
    zeilen_ = zeilen;
}

// Only the columns in use are copied, so the copy has no spare columns. Pooled cells are copied as
// bare indices and mean something only together with the pool of the table they belong to.
TextTable::Arena::Arena(const Arena& o) : Arena(o.spalten_, o.spalten_, o.zeilen_) {
    if (zellen_) std::memcpy(zellen_, o.zellen_, static_cast<size_t>(o.spalten_) * o.zeilen_ * sizeof(Cell));
}

TextTable::Arena& TextTable::Arena::operator=(const Arena& o) {
    if (this != &o) {
        // The copy is made before the old block is given up, so a failed allocation leaves this
        // arena as it was.
        Arena kopie(o);
        *this = std::move(kopie);
    }
    return *this;
}

TextTable::Arena::Arena(Arena&& o) noexcept
    : zellen_(o.zellen_), spalten_(o.spalten_), kapSpalten_(o.kapSpalten_), zeilen_(o.zeilen_), gemappt_(o.gemappt_) {
    // The arena moved from is left without memory and with zero counts: its destructor then frees
    // nothing, and a lookup finds no column in it.
    o.zellen_ = nullptr;
    o.spalten_ = o.kapSpalten_ = o.zeilen_ = 0;
    o.gemappt_ = 0;
}

TextTable::Arena& TextTable::Arena::operator=(Arena&& o) noexcept {
    if (this != &o) {
        freigeben();
        zellen_ = o.zellen_;
        spalten_ = o.spalten_;
        kapSpalten_ = o.kapSpalten_;
        zeilen_ = o.zeilen_;
        gemappt_ = o.gemappt_;
        o.zellen_ = nullptr;
        o.spalten_ = o.kapSpalten_ = o.zeilen_ = 0;
        o.gemappt_ = 0;
    }
    return *this;
}

TextTable::Arena::~Arena() { freigeben(); }

// gemappt_ holds the mapped length and is zero for memory from calloc, so it also decides how the
// block is given back. The counts are left alone; an assignment sets them right after.
void TextTable::Arena::freigeben() noexcept {
    if (!zellen_) return;
    if (gemappt_)
        ::munmap(zellen_, gemappt_);
    else
        std::free(zellen_);
    zellen_ = nullptr;
}

// Only zeroes the bytes. Pool slots named by these cells must have been released before, which
// leeren does.
void TextTable::Arena::nullen(Cell* p, size_t n) {
    char* a = reinterpret_cast<char*>(p);
    char* e = a + n * sizeof(Cell);
    if (gemappt_ && n * sizeof(Cell) >= kAbgebildetAb) {
        // Whole pages are handed back and read as zeros when next touched.
        const std::uintptr_t s = SeitenGroesse();
        // The start is rounded up and the end down, so that no page shared with neighbouring cells
        // is dropped. The two partial pages at the edges are zeroed by hand below, and if madvise
        // fails the whole range is.
        char* a2 = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(a) + s - 1) & ~(s - 1));
        char* e2 = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(e) & ~(s - 1));
        if (::madvise(a2, static_cast<size_t>(e2 - a2), MADV_DONTNEED) == 0) {
            std::memset(a, 0, static_cast<size_t>(a2 - a));
            std::memset(e2, 0, static_cast<size_t>(e - e2));
            return;
        }
    }
    std::memset(a, 0, static_cast<size_t>(e - a));
}

// ---- cells

std::string_view TextTable::gepoolt(const Cell& c) const {
    // The index lies in the first four bytes of the cell and is copied out, as those bytes need
    // not be aligned for a 32-bit read.
    std::uint32_t idx;
    std::memcpy(&idx, c.bytes, sizeof idx);
    return pool_[idx];
}

// The slot is emptied and put on the free list but not removed from the pool, because other cells
// refer to their slots by position.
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

// Long texts have to be released first: once a cell is zeroed its slot index is gone and the slot
// could never be used again.
void TextTable::leeren(Cell* p, size_t n) {
    if (n == 0) return;
    if (!keineLangenTexte())
        for (size_t i = 0; i < n; ++i)
            if (p[i].len == kPooled) release(p[i]);
    arena_.nullen(p, n);
}

// Without a map, shown and source columns are the same. With one, a column past its end or mapped
// to -1 has no source and reads as empty. Negative columns must be ruled out by the caller.
int TextTable::quellSpalte(int col) const {
    if (colPerm_.empty()) return col < quelleCols_ ? col : -1;
    return static_cast<size_t>(col) < colPerm_.size() ? colPerm_[col] : -1;
}

int TextTable::quellZeile(int row) const {
    if (rowPerm_.empty()) return row < quelleRows_ ? row : -1;
    return static_cast<size_t>(row) < rowPerm_.size() ? rowPerm_[row] : -1;
}

// Cells inside the block are not looked up here, so the caller must have tried the block already.
// What is left are source cells, separate columns and positions without storage.
std::string_view TextTable::cellSonst(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
    if (quelle_) {
        if (!geschrieben_.empty()) {
            // A written cell hides the source's text even when the written text is empty; that is
            // how a source cell gets cleared.
            auto it = geschrieben_.find(key(col, row));
            if (it != geschrieben_.end()) return it->second;
        }
        const int sc = quellSpalte(col), sr = quellZeile(row);
        if (sc < 0 || sr < 0) return {};
        // The source writes into the next string of a small ring, so the returned view holds only
        // until the ring has come round to that string again. Copy the text to keep it longer.
        std::string& out = ring_[ringPos_++ % ring_.size()];
        out.clear();
        quelle_->text(sc, sr, out);
        return out;
    }
    if (eigeneSpalten_) {
        if (static_cast<size_t>(col) >= columns_.size()) return {};
        const auto& column = columns_[col];
        if (static_cast<size_t>(row) >= column.size()) return {};
        return view(column[row]);
    }
    return {};  // beyond the block: never written
}

// Gives direct access to a column's stored cells, cut to the row count so that spare rows stay out
// of sight. For a source there is no pointer, only the flag. The pointer becomes stale when the
// block or the column is reallocated.
TextTable::Spalte TextTable::spalte(int col) const {
    if (col < 0 || col >= cols_) return Spalte(this, nullptr, 0, col, false);
    if (quelle_) return Spalte(this, nullptr, 0, col, true);
    const int rows = std::max(rows_, 0);
    if (eigeneSpalten_) {
        if (static_cast<size_t>(col) >= columns_.size()) return Spalte(this, nullptr, 0, col, false);
        const auto& column = columns_[col];
        return Spalte(this, column.data(), static_cast<unsigned>(std::min(column.size(), static_cast<size_t>(rows))),
                      col, false);
    }
    if (col >= arena_.spalten()) return Spalte(this, nullptr, 0, col, false);
    return Spalte(this, arena_.spalte(col), static_cast<unsigned>(std::min(arena_.zeilen(), rows)), col, false);
}

void TextTable::setCellSonst(int col, int row, std::string_view text) {
    if (col < 0 || row < 0) return;
    if (quelle_) {
        geschrieben_[key(col, row)].assign(text);
        return;
    }
    // An empty text asks only for a cell that already exists: clearing a cell without storage then
    // allocates nothing. The position may lie beyond the counts, which are not changed here.
    if (Cell* c = platz(col, row, text.empty())) {
        schreiben(*c, text);
        // langBis_ is an upper bound, one past the lowest row where a long text was written: a
        // text of eight bytes in row 9 makes it 10. Overwriting that text with a short one does
        // not lower it.
        if (text.size() > 7 && !eigeneSpalten_ && langBis_[col] <= row) langBis_[col] = row + 1;
    }
}

void TextTable::schreiben(Cell& c, std::string_view text) {
    if (text.size() <= 7) {
        // Must come before the cell is overwritten, or a pool slot held by the old text would be
        // lost.
        release(c);
        c = Kurz(text.data(), text.size());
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
        idx = static_cast<std::uint32_t>(pool_.size());
        pool_.emplace_back(text);
    }
    c = Cell{};
    std::memcpy(c.bytes, &idx, sizeof idx);
    c.len = kPooled;
}

// ---- room for cells

TextTable::Cell* TextTable::platz(int col, int row, bool nurWennDa) {
    if (!eigeneSpalten_) {
        if (col < arena_.spalten() && row < arena_.zeilen()) return arena_.spalte(col) + row;
        if (nurWennDa) return nullptr;
        if (blockFuer(col, row)) return arena_.spalte(col) + row;
    }
    if (static_cast<size_t>(col) >= columns_.size()) {
        if (nurWennDa) return nullptr;
        columns_.resize(static_cast<size_t>(col) + 1);
    }
    auto& column = columns_[col];
    if (static_cast<size_t>(row) >= column.size()) {
        if (nurWennDa) return nullptr;
        column.resize(static_cast<size_t>(row) + 1);
    }
    return &column[row];
}

// Makes room so that the cell lies within the block, or returns false after switching to separate
// columns. Callers must look at the result or at eigeneSpalten_ before touching the block again.
bool TextTable::blockFuer(int col, int row) {
    const int sp = arena_.spalten(), kap = arena_.kapSpalten(), z = arena_.zeilen();
    if (col < kap && row < z) {  // a column of the room taken into use: its cells are empty
        arena_.setSpalten(std::max(sp, col + 1));
        return true;
    }
    // Grown by half at least; a table whose counts are set before its cells are written
    // gets room for the counts at once. Room for columns beyond those in use is carried
    // into a block with more rows only as far as the column count reaches.
    int neuKap = kap, neuZ = z;
    // With room for 4 columns and a write to column 4, the new room is 7 columns, or 20 if the
    // column count is already 20.
    if (col >= kap) neuKap = std::max({col + 1, Mehr(kap), col < cols_ ? cols_ : 0});
    if (row >= z) {
        neuZ = std::max({row + 1, Mehr(z), row < rows_ ? rows_ : 0});
        if (col < kap) neuKap = std::max({sp, col + 1, std::min(kap, cols_)});
    }
    auto zellen = [](int a, int b) { return static_cast<size_t>(a) * static_cast<size_t>(b); };
    if (zellen(neuKap, neuZ) * sizeof(Cell) > kDuennAb) {
        // The filled cells are counted only for blocks above the size limit, so small tables never
        // pay for this pass.
        size_t belegt = 1;  // the cell about to be written
        for (int c = 0; c < sp; ++c) {
            const Cell* p = arena_.spalte(c);
            for (int r = 0; r < z; ++r) belegt += p[r].len != 0;
        }
        if (zellen(neuKap, neuZ) > kMindestDichte * belegt) {
            // Second try without the room for the counts. In an empty table of 1000 columns and
            // 100,000 rows, writing cell (0, 0) would first ask for 100 million cells; this cuts
            // it to a block of one. Writing (999, 99999) instead still needs all of them for one
            // text, so the table goes to separate columns.
            neuKap = col >= kap ? std::max(col + 1, Mehr(kap)) : row >= z ? std::max(sp, col + 1) : kap;
            neuZ = row >= z ? std::max(row + 1, Mehr(z)) : z;
            if (zellen(neuKap, neuZ) * sizeof(Cell) > kDuennAb && zellen(neuKap, neuZ) > kMindestDichte * belegt) {
                zuSpalten();
                return false;
            }
        }
    }
    blockAuf(std::max(sp, col + 1), neuKap, neuZ);
    return true;
}

// The new block is filled before it replaces the old one. Pool indices stay valid, since the pool
// belongs to the table and not to the block.
void TextTable::blockAuf(int spalten, int kapSpalten, int zeilen) {
    Arena neu(spalten, kapSpalten, zeilen);
    const int altZ = std::min(arena_.zeilen(), zeilen), n = std::min(arena_.spalten(), spalten);
    if (n > 0 && altZ > 0) {
        // With an unchanged row count every column keeps its offset, so one copy is enough. Going
        // from 4 to 6 rows moves column 1 from offset 4 to 6, and each column has to be copied by
        // itself.
        if (altZ == zeilen && altZ == arena_.zeilen())
            std::memcpy(neu.spalte(0), arena_.spalte(0), static_cast<size_t>(n) * altZ * sizeof(Cell));
        else
            for (int c = 0; c < n; ++c) std::memcpy(neu.spalte(c), arena_.spalte(c), static_cast<size_t>(altZ) * sizeof(Cell));
    }
    langBis_.resize(static_cast<size_t>(neu.kapSpalten()), 0);
    arena_ = std::move(neu);
}

// The block would be mostly empty: each column gets a storage of its own, as long as its
// last cell written.
void TextTable::zuSpalten() {
    std::vector<std::vector<Cell>> spalten(static_cast<size_t>(arena_.spalten()));
    for (int c = 0; c < arena_.spalten(); ++c) {
        const Cell* p = arena_.spalte(c);
        int n = arena_.zeilen();
        while (n > 0 && p[n - 1].len == 0) --n;
        spalten[c].assign(p, p + n);
    }
    columns_ = std::move(spalten);
    arena_ = Arena{};
    // From here on langBis_ has no entries, so code using it must check eigeneSpalten_ first. Only
    // clear() leads back to a block.
    langBis_.clear();
    eigeneSpalten_ = true;
}

// ---- counts

void TextTable::setColCount(int cols) {
    if (cols < 0) cols = 0;
    if (quelle_ && cols < cols_) {
        // The source's extent shrinks too, so that raising the count later shows empty columns and
        // not the old ones again.
        quelleCols_ = std::min(quelleCols_, cols);
        if (colPerm_.size() > static_cast<size_t>(cols)) colPerm_.resize(cols);
        std::erase_if(geschrieben_, [cols](const auto& kv) { return static_cast<int>(kv.first >> 32) >= cols; });
    }
    if (eigeneSpalten_) {
        for (size_t c = cols; c < columns_.size(); ++c)
            for (auto& cell : columns_[c]) release(cell);
        if (columns_.size() > static_cast<size_t>(cols)) columns_.resize(cols);
    } else if (cols < arena_.spalten()) {
        // Columns lie one after another, so a single call covers them all: going from 10 to 7
        // columns of 100 rows clears 300 cells. They must be empty because blockFuer may take them
        // into use again as they are.
        leeren(arena_.spalte(cols), static_cast<size_t>(arena_.spalten() - cols) * arena_.zeilen());
        std::fill(langBis_.begin() + cols, langBis_.begin() + arena_.spalten(), 0);
        arena_.setSpalten(cols);
    }
    cols_ = cols;
}

void TextTable::setRowCount(int rows) {
    if (rows < 0) rows = 0;
    if (quelle_ && rows < rows_) {
        quelleRows_ = std::min(quelleRows_, rows);
        if (rowPerm_.size() > static_cast<size_t>(rows)) rowPerm_.resize(rows);
        std::erase_if(geschrieben_, [rows](const auto& kv) {
            return static_cast<int>(kv.first & 0xFFFFFFFFu) >= rows;
        });
    }
    // The block keeps its height when rows are dropped; they are only emptied and remain as room.
    // Raising the count leaves storage alone, so cells written ahead of it come into view.
    if (rows < rows_) {
        if (eigeneSpalten_) {
            for (auto& column : columns_) {
                if (column.size() <= static_cast<size_t>(rows)) continue;
                for (size_t r = rows; r < column.size(); ++r) release(column[r]);
                column.resize(rows);
            }
        } else if (rows < arena_.zeilen()) {
            for (int c = 0; c < arena_.spalten(); ++c) {
                leeren(arena_.spalte(c) + rows, static_cast<size_t>(arena_.zeilen() - rows));
                langBis_[c] = std::min(langBis_[c], rows);
            }
        }
    }
    rows_ = rows;
}

// Drops contents and storage but leaves cols_ and rows_ as they are. The pool can go as a whole
// because no cell is left to refer to it.
void TextTable::clear() {
    quelle_.reset();
    quelleCols_ = quelleRows_ = 0;
    colPerm_.clear();
    rowPerm_.clear();
    geschrieben_.clear();
    for (auto& t : ring_) std::string().swap(t);
    arena_ = Arena{};
    langBis_.clear();
    langBis_.shrink_to_fit();
    eigeneSpalten_ = false;
    columns_.clear();
    columns_.shrink_to_fit();
    pool_.clear();
    pool_.shrink_to_fit();
    freeSlots_.clear();
}

void TextTable::reserveRows(int rows) {
    if (rows <= 0) return;
    reserve(std::max({cols_, arena_.spalten(), static_cast<int>(std::min<size_t>(columns_.size(), std::numeric_limits<int>::max()))}), rows);
}

void TextTable::reserve(int cols, int rows) {
    if (cols <= 0 || rows <= 0 || quelle_) return;  // a source's cells are not stored
    if (eigeneSpalten_) {
        if (columns_.size() < static_cast<size_t>(cols)) columns_.resize(cols);
        for (int c = 0; c < cols; ++c) columns_[c].reserve(rows);
        return;
    }
    // Exactly the room asked for: columns beyond it are not kept in a new block.
    const int sp = std::max(arena_.spalten(), cols), z = std::max(arena_.zeilen(), rows);
    // If the room is already there, the columns are only marked as in use; they are zeroed and so
    // read as empty.
    if (z == arena_.zeilen() && sp <= arena_.kapSpalten())
        arena_.setSpalten(sp);
    else
        blockAuf(sp, sp, z);
}

void TextTable::setQuelle(std::shared_ptr<const ZellQuelle> quelle) {
    // The old contents go even if the new source is null; in that case the counts stay.
    clear();
    if (!quelle) return;
    cols_ = quelle->colCount();
    rows_ = quelle->rowCount();
    quelleCols_ = cols_;
    quelleRows_ = rows_;
    quelle_ = std::move(quelle);
}

// Moves one entry of a position map (shown position -> source's) and the written cells
// with it, as a drag of a row or column heading does.
void TextTable::moveInQuelle(std::vector<int>& perm, int extent, int count, int from, int to, bool spalten) {
    if (perm.empty()) {
        perm.resize(count);
        // Positions beyond the source's extent get -1, so they stay empty wherever they are moved.
        for (int i = 0; i < count; ++i) perm[i] = i < extent ? i : -1;
    } else if (perm.size() < static_cast<size_t>(count)) {
        perm.resize(count, -1);
    }
    if (from < to)
        std::rotate(perm.begin() + from, perm.begin() + from + 1, perm.begin() + to + 1);
    else
        std::rotate(perm.begin() + to, perm.begin() + from, perm.begin() + from + 1);
    if (geschrieben_.empty()) return;
    // Must match the rotation above. Moving 1 to 3 turns 0 1 2 3 4 into 0 2 3 1 4: a written cell
    // at 1 goes to 3, those at 2 and 3 go to 1 and 2.
    auto neu = [&](int i) {
        if (i == from) return to;
        if (from < to && i > from && i <= to) return i - 1;
        if (from > to && i >= to && i < from) return i + 1;
        return i;
    };
    // A fresh map is filled because a shifted key may equal one that has not been moved yet.
    std::unordered_map<std::uint64_t, std::string> verschoben;
    for (auto& [k, text] : geschrieben_) {
        const int c = static_cast<int>(k >> 32), r = static_cast<int>(k & 0xFFFFFFFFu);
        verschoben.emplace(spalten ? key(neu(c), r) : key(c, neu(r)), std::move(text));
    }
    geschrieben_ = std::move(verschoben);
}

void TextTable::moveColumn(int from, int to) {
    if (from < 0 || to < 0 || from >= cols_ || to >= cols_ || from == to) return;
    if (quelle_) {
        moveInQuelle(colPerm_, quelleCols_, cols_, from, to, true);
        return;
    }
    if (!eigeneSpalten_) {
        if (arena_.spalten() == 0 || arena_.zeilen() == 0) return;  // no cell stored
        // Both positions must lie in the block for the move. Making that room may switch to
        // separate columns, which is why eigeneSpalten_ is tested again below.
        if (std::max(from, to) >= arena_.spalten()) blockFuer(std::max(from, to), 0);
    }
    if (eigeneSpalten_) {
        if (columns_.size() < static_cast<size_t>(cols_)) columns_.resize(cols_);
        if (from < to)
            std::rotate(columns_.begin() + from, columns_.begin() + from + 1, columns_.begin() + to + 1);
        else
            std::rotate(columns_.begin() + to, columns_.begin() + from, columns_.begin() + from + 1);
        return;
    }
    const size_t z = static_cast<size_t>(arena_.zeilen());
    // The moved column is set aside before its neighbours slide over it: from 1 to 3, columns 2
    // and 3 go to 1 and 2, then the saved one is written to 3.
    std::vector<Cell> wandert(arena_.spalte(from), arena_.spalte(from) + z);
    if (from < to)
        std::memmove(arena_.spalte(from), arena_.spalte(from + 1), static_cast<size_t>(to - from) * z * sizeof(Cell));
    else
        std::memmove(arena_.spalte(to + 1), arena_.spalte(to), static_cast<size_t>(from - to) * z * sizeof(Cell));
    std::memcpy(arena_.spalte(to), wandert.data(), z * sizeof(Cell));
    // langBis_ is kept per column and has to move along with the cells.
    if (from < to)
        std::rotate(langBis_.begin() + from, langBis_.begin() + from + 1, langBis_.begin() + to + 1);
    else
        std::rotate(langBis_.begin() + to, langBis_.begin() + from, langBis_.begin() + from + 1);
}

void TextTable::moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= rows_ || to >= rows_ || from == to) return;
    if (quelle_) {
        moveInQuelle(rowPerm_, quelleRows_, rows_, from, to, false);
        return;
    }
    if (!eigeneSpalten_) {
        if (arena_.spalten() == 0 || arena_.zeilen() == 0) return;  // no cell stored
        if (std::max(from, to) >= arena_.zeilen()) blockFuer(0, std::max(from, to));
    }
    if (eigeneSpalten_) {
        // A column that ends above the moved rows keeps its length.
        const size_t lo = static_cast<size_t>(std::min(from, to)), hi = static_cast<size_t>(std::max(from, to));
        for (auto& column : columns_) {
            if (column.size() <= lo) continue;
            // Lengthened with empty cells so that the rotation stays within the vector.
            if (column.size() <= hi) column.resize(hi + 1);
            if (from < to)
                std::rotate(column.begin() + from, column.begin() + from + 1, column.begin() + to + 1);
            else
                std::rotate(column.begin() + to, column.begin() + from, column.begin() + from + 1);
        }
        return;
    }
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int c = 0; c < arena_.spalten(); ++c) {
        Cell* p = arena_.spalte(c);
        if (from < to)
            std::rotate(p + from, p + from + 1, p + to + 1);
        else
            std::rotate(p + to, p + from, p + from + 1);
        // A long text within the moved rows may now lie anywhere among them.
        if (langBis_[c] > lo) langBis_[c] = std::max(langBis_[c], hi + 1);
    }
}

}  // namespace dv
