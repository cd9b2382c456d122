/*
 * Stores each distinct cell text once under a running code and keeps the genotype cells as rows of
 * those codes. GenotypeCodes looks a text up by index (four digits), by packed key (up to seven
 * bytes) or in a map (longer), and adds an unknown one through addText(), which interprets it
 * once. GenotypeCodeMatrix builds one row at a time: a begin call, the cells, then finishRow() or
 * dropRow(), with rowStart_ and used_ describing the open row. SampleTable turns the codes back
 * into text on request.
 */
#include "genotype_data/genotype_matrix.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "genotype_data/errors.h"
#include "genotype_data/four_digit_cells.h"
#include "genotype_data/genotype_code.h"

namespace dv {
namespace {

constexpr std::uint64_t kEmptySlot = ~std::uint64_t{0};  // length byte 0xFF: no text

// A text of up to seven bytes as one key: its bytes and its length.
std::uint64_t Pack(std::string_view t) {
    std::uint64_t key = 0;
    if (!t.empty()) std::memcpy(&key, t.data(), t.size());
    if constexpr (std::endian::native == std::endian::big) key >>= 8 * (8 - t.size());
    // The length keeps a text apart from the same text followed by NUL bytes; being at most 7, it
    // cannot match the 0xFF of kEmptySlot.
    return key | (static_cast<std::uint64_t>(t.size()) << 56);
}

// What the analyses make of a cell text: they look at it without its leading blanks.
GenotypeInfo Interpret(std::string_view text) {
    const std::string_view t = TrimLeadingBlanks(text);
    GenotypeInfo g;
    g.missing = IsMissing(t);
    g.heterozygous = IsHeterozygous(t);
    try {
        g.value = StrToFloat(t);
        g.hasValue = true;
    } catch (const Error&) {
        // The genotypic structure converts the text again where it meets it, and fails there.
    }
    // "1203" leaves -1 here with all four labels set; "12" gives 2, with only allele[0] and
    // allele[1] set.
    g.firstBadAllele = -1;
    for (int i = 0; i < 4; ++i) {
        if (static_cast<size_t>(i) >= t.size() || t[i] < '0' || t[i] > '9') {
            g.firstBadAllele = static_cast<std::int8_t>(i);
            break;
        }
        g.allele[i] = static_cast<unsigned char>(t[i]);
    }
    return g;
}

// Atomic, so that matrices built on different threads still get different numbers.
std::atomic<std::uint64_t> lastSerial{0};

}  // namespace

GenotypeCodeMatrix::GenotypeCodeMatrix(int firstRow, int firstColumn)
    : firstRow_(firstRow), firstColumn_(firstColumn), serial_(++lastSerial) {}

// The empty text has to be added first: it must get code 0, which direct_ reads as "not met yet"
// and a cell as "empty". The 0 put into start_ beforehand lets text c end at start_[c + 1].
GenotypeCodes::GenotypeCodes() : slots_(1024, Slot{kEmptySlot, 0}), direct_(10000, 0) {
    start_.push_back(0);
    code(std::string_view{});
}

std::uint32_t GenotypeCodes::code(std::string_view text) {
    if (text.size() == 4 && FourDigits(text.data())) return fourDigits(text.data());
    if (text.size() > 7) {
        auto it = longTexts_.find(std::string(text));
        if (it != longTexts_.end()) return it->second;
        const std::uint32_t c = addText(text);
        longTexts_.emplace(std::string(text), c);
        return c;
    }
    const std::uint64_t key = Pack(text);
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    for (;; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].key == key) return slots_[i].code;
        if (slots_[i].key == kEmptySlot) break;
    }
    const std::uint32_t c = addText(text);
    // Keeps half the slots free, so that probing always ends at an empty one: with 1024 slots, the
    // 513th key doubles the table.
    if (2 * (filled_ + 1) > slots_.size()) grow();
    // The search starts again because addText() may have put the trimmed text into the free slot
    // found above, and growing moves the keys.
    i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    while (slots_[i].key != kEmptySlot) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = Slot{key, c};
    ++filled_;
    return c;
}

std::uint32_t GenotypeCodes::addText(std::string_view text) {
    const auto c = static_cast<std::uint32_t>(info_.size());
    pool_.append(text);
    start_.push_back(pool_.size());
    info_.push_back(Interpret(text));
    info_[c].genotype = c;
    genotype_.push_back(c);
    const std::string_view t = TrimLeadingBlanks(text);
    if (t.size() != text.size()) {
        // Goes one level deep only, as t has no leading blanks. If " 12" becomes code 5 and "12"
        // is new, "12" becomes 6 and both have genotype 6.
        const std::uint32_t g = code(std::string(t));  // the pool may move while t is added
        info_[c].genotype = g;
        genotype_[c] = g;
        hasLeadingBlanks_ = true;
    }
    return c;
}

void GenotypeCodes::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Slot{kEmptySlot, 0});
    // The index is the top 64 - shift_ bits of the product, so twice the slots need one bit more.
    --shift_;
    for (const Slot& s : old) {
        if (s.key == kEmptySlot) continue;
        size_t i = static_cast<size_t>((s.key * 0x9E3779B97F4A7C15ull) >> shift_);
        while (slots_[i].key != kEmptySlot) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = s;
    }
}

void GenotypeCodeMatrix::reserve(std::uint64_t cells) { cells_.reserve(cells); }

void GenotypeCodeMatrix::beginRow(int columns) {
    rowStart_ = cells_.size();
    used_ = 0;
    // The explicit 0 is needed: without it the allocator would leave old memory contents in cells
    // that are never set.
    cells_.resize(rowStart_ + static_cast<std::uint64_t>(columns > 0 ? columns : 0), 0);
}

void GenotypeCodeMatrix::beginRow(const std::uint16_t* codes, int columns) {
    rowStart_ = cells_.size();
    used_ = columns > 0 ? columns : 0;
    cells_.insert(cells_.end(), codes, codes + used_);
}

void GenotypeCodeMatrix::rowInRoom(std::uint64_t from, int columns) {
    rowStart_ = cells_.size();
    used_ = columns > 0 ? columns : 0;
    // Staying within the capacity also keeps the resize below from reallocating, which would lose
    // codes written beyond the stored cells.
    if (from < rowStart_ || from + static_cast<std::uint64_t>(used_) > cells_.capacity())
        throw std::logic_error("a row's codes outside the room of the genotype cells");
    cells_.resize(rowStart_ + static_cast<std::uint64_t>(used_));  // cells kept as they are
    // The two ranges may overlap, for example 10 codes moved from cell 103 to cell 100, hence
    // memmove.
    if (from != rowStart_)
        std::memmove(cells_.data() + rowStart_, cells_.data() + from, static_cast<size_t>(used_) * sizeof(std::uint16_t));
}

void GenotypeCodeMatrix::releaseCells() {
    decltype(cells_)().swap(cells_);
    // One entry has to remain, since rows() is the size of start_ less one.
    std::vector<std::uint64_t>{0}.swap(start_);
    std::unordered_map<std::uint64_t, std::uint32_t>().swap(large_);
    rowStart_ = 0;
    used_ = 0;
    released_ = true;
}

void GenotypeCodeMatrix::finishRow() {
    // Cuts the row after its last set cell: of 10 columns with only 2 and 5 set, six cells stay.
    cells_.resize(rowStart_ + static_cast<std::uint64_t>(used_));
    start_.push_back(cells_.size());
}

void GenotypeCodeMatrix::dropRow() {
    // Large codes are keyed by cell position, so leftovers would keep hasLarge() true for a row
    // that is gone.
    for (auto it = large_.begin(); it != large_.end();) it = it->first >= rowStart_ ? large_.erase(it) : std::next(it);
    cells_.resize(rowStart_);
    used_ = 0;
}

std::unique_ptr<GenotypeCodeMatrix> GenotypeCodeMatrix::fromTable(const TextTable& t, const std::vector<int>& columns) {
    auto m = std::make_unique<GenotypeCodeMatrix>(0, 0);
    std::vector<TextTable::ColumnView> columnViews;
    columnViews.reserve(columns.size());
    for (int c : columns) columnViews.push_back(t.columnCells(c));
    const int n = static_cast<int>(columns.size());
    for (int r = 0; r < t.rowCount(); ++r) {
        m->beginRow(n);
        for (int j = 0; j < n; ++j) {
            const std::string_view text = columnViews[j][r];
            if (!text.empty()) m->set(j, m->codes_.code(text));
        }
        m->finishRow();
    }
    return m;
}

void SampleTable::text(int col, int row, std::string& out) const {
    if (col < 0 || row < 0) return;
    if (row == 0) {
        if (static_cast<size_t>(col) < headings_.size()) out += headings_[col];
        return;
    }
    const int i = row - 1;
    // Rows the table counts but the matrix does not hold, such as a spare row while reading, add
    // no text.
    if (i >= matrix_.rows()) return;
    switch (col) {
        case 0: out += IntToStr(row); return;
        case 1: out += names_[pop_[i]]; return;
        case 2: out += IntToStr(sampleNumbers_[i]); return;
        default: out += matrix_.codes().text(matrix_.code(i, col - 3));
    }
}

}  // namespace dv
