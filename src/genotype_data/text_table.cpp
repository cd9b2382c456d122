/*
 * Stores and serves the texts of a grid in one of two modes. Without a source, columns_ holds
 * small cells, and texts too long for a cell sit in pool_, whose emptied slots are listed in
 * freeSlots_. With a source, texts are computed on reading, while geschrieben_ holds the cells
 * written since and colPerm_ and rowPerm_ record moves. Both modes share the counts cols_ and
 * rows_, which limit what can be read but not what can be stored. A pool slot belongs to exactly
 * one cell, so code that drops cells must release them first or drop the whole pool.
 */
#include "genotype_data/text_table.h"

#include <algorithm>
#include <cstring>

namespace dv {

std::string_view TextTable::view(const Cell& c) const {
    if (c.len == kPooled) {
        // The index is copied out bytewise because bytes has no alignment suitable for a 32-bit
        // integer.
        std::uint32_t idx;
        std::memcpy(&idx, c.bytes, sizeof idx);
        return pool_[idx];
    }
    return {c.bytes, c.len};
}

// Empties a cell and hands its pool slot back. The slot itself stays in pool_, since removing it
// would shift the indices held by other cells; only its text memory is freed.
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

int TextTable::quellSpalte(int col) const {
    // An empty map means nothing has been moved, so positions match the source's up to its extent.
    // Columns added beyond that extent have no source cell and give -1.
    if (colPerm_.empty()) return col < quelleCols_ ? col : -1;
    return static_cast<size_t>(col) < colPerm_.size() ? colPerm_[col] : -1;
}

int TextTable::quellZeile(int row) const {
    if (rowPerm_.empty()) return row < quelleRows_ ? row : -1;
    return static_cast<size_t>(row) < rowPerm_.size() ? rowPerm_[row] : -1;
}

std::string_view TextTable::cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
    if (quelle_) {
        // Written cells are keyed by shown position, so they are looked up before the position is
        // mapped to the source. A cell overwritten with the empty text is found here too and hides
        // the source's text.
        if (!geschrieben_.empty()) {
            auto it = geschrieben_.find(key(col, row));
            if (it != geschrieben_.end()) return it->second;
        }
        const int sc = quellSpalte(col), sr = quellZeile(row);
        if (sc < 0 || sr < 0) return {};
        // The returned view points into this buffer, so reads take turns through the ring.
        // Although the method is const, it changes ring_ and ringPos_, so threads must not read a
        // table with a source at the same time.
        std::string& out = ring_[ringPos_++ % ring_.size()];
        out.clear();
        quelle_->text(sc, sr, out);
        return out;
    }
    // Storage may be smaller than the counts; a cell that was never stored reads as empty.
    if (static_cast<size_t>(col) >= columns_.size()) return {};
    const auto& column = columns_[col];
    if (static_cast<size_t>(row) >= column.size()) return {};
    return view(column[row]);
}

void TextTable::setCell(int col, int row, std::string_view text) {
    if (col < 0 || row < 0) return;
    if (quelle_) {
        geschrieben_[key(col, row)].assign(text);
        return;
    }
    if (static_cast<size_t>(col) >= columns_.size()) {
        // An absent cell already reads as empty, so writing an empty text must not enlarge the
        // storage.
        if (text.empty()) return;
        columns_.resize(col + 1);
    }
    auto& column = columns_[col];
    if (static_cast<size_t>(row) >= column.size()) {
        if (text.empty()) return;
        column.resize(row + 1);
    }
    Cell& c = column[row];
    // Seven bytes is the inline capacity. The cell is released first because it may still own a
    // pool slot from a longer text.
    if (text.size() <= 7) {
        release(c);
        // An empty view may carry a null pointer, which memcpy must not get.
        if (!text.empty()) std::memcpy(c.bytes, text.data(), text.size());
        c.len = static_cast<std::uint8_t>(text.size());
        return;
    }
    if (c.len == kPooled) {  // reuse the cell's own pool slot
        std::uint32_t idx;
        std::memcpy(&idx, c.bytes, sizeof idx);
        pool_[idx].assign(text);
        return;
    }
    std::uint32_t idx;
    // The slot freed last is reused first; the pool grows only when no slot is free.
    if (!freeSlots_.empty()) {
        idx = freeSlots_.back();
        freeSlots_.pop_back();
        pool_[idx].assign(text);
    } else {
        idx = static_cast<std::uint32_t>(pool_.size());
        pool_.emplace_back(text);
    }
    // The cell is inline at this point, so overwriting it loses no pool slot.
    c = Cell{};
    std::memcpy(c.bytes, &idx, sizeof idx);
    c.len = kPooled;
}

void TextTable::setColCount(int cols) {
    if (cols < 0) cols = 0;
    if (quelle_ && cols < cols_) {
        // The extent is cut along with the count so that growing again does not bring source
        // columns back: a source of 10 columns shrunk to 4 and widened to 6 shows columns 4 and 5
        // empty.
        quelleCols_ = std::min(quelleCols_, cols);
        if (colPerm_.size() > static_cast<size_t>(cols)) colPerm_.resize(cols);
        std::erase_if(geschrieben_, [cols](const auto& kv) { return static_cast<int>(kv.first >> 32) >= cols; });
    }
    // The second condition catches columns written beyond the count before it was set: with cells
    // stored up to column 5, setting the count to 3 drops columns 3 to 5.
    if (cols < cols_ || static_cast<size_t>(cols) < columns_.size()) {
        for (size_t c = cols; c < columns_.size(); ++c)
            for (auto& cell : columns_[c]) release(cell);
        if (columns_.size() > static_cast<size_t>(cols)) columns_.resize(cols);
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
    if (rows < rows_) {
        for (auto& column : columns_) {
            if (column.size() <= static_cast<size_t>(rows)) continue;
            // Releasing before the resize returns the pool slots, which would otherwise stay
            // occupied until clear().
            for (size_t r = rows; r < column.size(); ++r) release(column[r]);
            column.resize(rows);
        }
    }
    rows_ = rows;
}

void TextTable::clear() {
    quelle_.reset();
    quelleCols_ = quelleRows_ = 0;
    colPerm_.clear();
    rowPerm_.clear();
    geschrieben_.clear();
    // Swapping with a fresh string gives up the buffer's memory, which clear() on the string need
    // not do.
    for (auto& t : ring_) std::string().swap(t);
    columns_.clear();
    columns_.shrink_to_fit();
    // The pool and its free list go together with the cells, as their indices mean nothing without
    // each other.
    pool_.clear();
    pool_.shrink_to_fit();
    freeSlots_.clear();
}

void TextTable::reserveRows(int rows) {
    if (rows <= 0) return;
    if (columns_.size() < static_cast<size_t>(cols_)) columns_.resize(cols_);
    for (auto& column : columns_) column.reserve(rows);
}

void TextTable::reserve(int cols, int rows) {
    if (cols <= 0 || rows <= 0) return;
    if (columns_.size() < static_cast<size_t>(cols)) columns_.resize(cols);
    for (int c = 0; c < cols; ++c) columns_[c].reserve(rows);
}

void TextTable::setQuelle(std::shared_ptr<const ZellQuelle> quelle) {
    // Also removes an earlier source with its moves and written cells. A null source therefore
    // leaves an empty table with its counts unchanged.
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
    // The map is built at the first move: an extent of 3 with a count of 4 starts as 0, 1, 2, -1,
    // and moving 0 to 2 turns it into 1, 2, 0, -1.
    if (perm.empty()) {
        perm.resize(count);
        for (int i = 0; i < count; ++i) perm[i] = i < extent ? i : -1;
    } else if (perm.size() < static_cast<size_t>(count)) {
        // The count has grown since the last move; the added positions have no source cell.
        perm.resize(count, -1);
    }
    if (from < to)
        std::rotate(perm.begin() + from, perm.begin() + from + 1, perm.begin() + to + 1);
    else
        std::rotate(perm.begin() + to, perm.begin() + from, perm.begin() + from + 1);
    if (geschrieben_.empty()) return;
    // Gives the new place of an old position, matching the rotation above: for a move from 0 to 2,
    // 0 becomes 2, 1 becomes 0 and 2 becomes 1.
    auto neu = [&](int i) {
        if (i == from) return to;
        if (from < to && i > from && i <= to) return i - 1;
        if (from > to && i >= to && i < from) return i + 1;
        return i;
    };
    // A second map is filled because changing keys in place could overwrite entries not yet moved.
    // The mapping is one-to-one, so no two entries collide.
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
    // The rotation needs an element at both positions, and trailing columns may not be stored yet.
    if (columns_.size() < static_cast<size_t>(cols_)) columns_.resize(cols_);
    if (from < to)
        std::rotate(columns_.begin() + from, columns_.begin() + from + 1, columns_.begin() + to + 1);
    else
        std::rotate(columns_.begin() + to, columns_.begin() + from, columns_.begin() + from + 1);
}

void TextTable::moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= rows_ || to >= rows_ || from == to) return;
    if (quelle_) {
        moveInQuelle(rowPerm_, quelleRows_, rows_, from, to, false);
        return;
    }
    for (auto& column : columns_) {
        // Each stored column is padded to the full row count so that both positions exist; columns
        // not stored are empty throughout and need no move.
        if (column.size() < static_cast<size_t>(rows_)) column.resize(rows_);
        if (from < to)
            std::rotate(column.begin() + from, column.begin() + from + 1, column.begin() + to + 1);
        else
            std::rotate(column.begin() + to, column.begin() + from, column.begin() + from + 1);
    }
}

}  // namespace dv
