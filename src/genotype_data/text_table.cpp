#include "genotype_data/text_table.h"

#include <algorithm>
#include <cstring>

namespace dv {

std::string_view TextTable::view(const Cell& c) const {
    if (c.len == kPooled) {
        std::uint32_t idx;
        std::memcpy(&idx, c.bytes, sizeof idx);
        return pool_[idx];
    }
    return {c.bytes, c.len};
}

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

std::string_view TextTable::cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
    if (static_cast<size_t>(col) >= columns_.size()) return {};
    const auto& column = columns_[col];
    if (static_cast<size_t>(row) >= column.size()) return {};
    return view(column[row]);
}

void TextTable::setCell(int col, int row, std::string_view text) {
    if (col < 0 || row < 0) return;
    if (static_cast<size_t>(col) >= columns_.size()) {
        if (text.empty()) return;
        columns_.resize(col + 1);
    }
    auto& column = columns_[col];
    if (static_cast<size_t>(row) >= column.size()) {
        if (text.empty()) return;
        column.resize(row + 1);
    }
    Cell& c = column[row];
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

void TextTable::setColCount(int cols) {
    if (cols < 0) cols = 0;
    if (cols < cols_ || static_cast<size_t>(cols) < columns_.size()) {
        for (size_t c = cols; c < columns_.size(); ++c)
            for (auto& cell : columns_[c]) release(cell);
        if (columns_.size() > static_cast<size_t>(cols)) columns_.resize(cols);
    }
    cols_ = cols;
}

void TextTable::setRowCount(int rows) {
    if (rows < 0) rows = 0;
    if (rows < rows_) {
        for (auto& column : columns_) {
            if (column.size() <= static_cast<size_t>(rows)) continue;
            for (size_t r = rows; r < column.size(); ++r) release(column[r]);
            column.resize(rows);
        }
    }
    rows_ = rows;
}

void TextTable::clear() {
    columns_.clear();
    columns_.shrink_to_fit();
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

void TextTable::moveColumn(int from, int to) {
    if (from < 0 || to < 0 || from >= cols_ || to >= cols_ || from == to) return;
    if (columns_.size() < static_cast<size_t>(cols_)) columns_.resize(cols_);
    if (from < to)
        std::rotate(columns_.begin() + from, columns_.begin() + from + 1, columns_.begin() + to + 1);
    else
        std::rotate(columns_.begin() + to, columns_.begin() + from, columns_.begin() + from + 1);
}

void TextTable::moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= rows_ || to >= rows_ || from == to) return;
    for (auto& column : columns_) {
        if (column.size() < static_cast<size_t>(rows_)) column.resize(rows_);
        if (from < to)
            std::rotate(column.begin() + from, column.begin() + from + 1, column.begin() + to + 1);
        else
            std::rotate(column.begin() + to, column.begin() + from, column.begin() + from + 1);
    }
}

}  // namespace dv
