#include "genotype_data/sample_batch.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "concurrency/processor_cores.h"
#include "genotype_data/errors.h"
#include "genotype_data/four_digit_cells.h"
#include "genotype_data/genotype_code.h"

namespace dv {
namespace {

// Sample lines are stored in batches of this many bytes or lines; from this many bytes on
// the codes of a batch are found ahead on two threads.
constexpr size_t kBatchBytes = size_t{8} << 20;
constexpr size_t kBatchLines = 4096;
constexpr size_t kTwoThreadsFrom = size_t{256} << 10;

constexpr std::uint64_t kExtraBase = std::uint64_t{64} << 20;
constexpr std::uint64_t kExtraPerByte = 8;

constexpr std::uint16_t kOpen = GenotypeCodeMatrix::kLarge;  // not found ahead
static_assert(kOpen == kCellNotFound);

}  // namespace

void ExtraMemoryBudget::Add(std::uint64_t bytes, std::uint64_t bytesRead, std::int64_t line) {
    extra_ += bytes;
    if (extra_ > kExtraBase + kExtraPerByte * bytesRead)
        throw Error("Zu viele leere Genotypfelder oder zu lange Populationsnamen (Zeile " + IntToStr(line) + ")");
}

void TooManyLines() { throw Error("Zu viele Zeilen in der Datei"); }

void SampleBatch::add(std::string_view line, bool inReaderBuffer, std::int64_t lineNumber, std::int32_t sample,
                      std::uint64_t consumed) {
    const char* text = inReaderBuffer ? line.data() : copies_.emplace_back(line).data();
    waiting_.push_back(Waiting{text, line.size(), bytes_, lineNumber, sample, consumed});
    bytes_ += line.size();
}

bool SampleBatch::full() const { return bytes_ >= kBatchBytes || waiting_.size() >= kBatchLines; }

// The cells of a sample line (the number field first) the file gives it.
int SampleBatch::cellsOf(size_t length) const {
    return length > 7 ? static_cast<int>(std::min<size_t>(static_cast<size_t>(rows_.loci), (length - 7 + 4) / 5)) : 0;
}

void SampleBatch::store() {
    if (waiting_.empty()) return;
    while (nextRoom_.takePiece()) {
    }
    second_.wait();  // returns at once when no task was started
    secondFailure_ = nullptr;
    secondDone_.store(false, std::memory_order_relaxed);
    try {
        layOutCodes();
        const std::uint32_t xxxx = rows_.missingCode;
        if (waiting_.size() >= 2 && bytes_ >= kTwoThreadsFrom && ProcessorCores() >= 2)
            findCodesOnTwoThreads(xxxx);
        else
            findCodes(0, waiting_.size(), xxxx);
        std::vector<Waiting> lines;
        lines.swap(waiting_);  // a failure below leaves nothing waiting
        for (size_t i = 0; i < lines.size(); ++i) storeRow(lines[i], i);
    } catch (...) {
        // Nothing of the batch is left to the second thread: its task is waited for
        // before the lines it looks at go.
        nextRoom_.cancel();
        second_.wait();
        throw;
    }
    bytes_ = 0;
    copies_.clear();
}

// Where the codes found ahead go: into the room of the matrix where the batch's rows will
// stand when the room holds them all, else into a buffer of their own.
void SampleBatch::layOutCodes() {
    codeStart_.resize(waiting_.size() + 1);
    codeStart_[0] = 0;
    for (size_t i = 0; i < waiting_.size(); ++i)
        codeStart_[i + 1] = codeStart_[i] + static_cast<size_t>(cellsOf(waiting_[i].length));
    GenotypeCodeMatrix& matrix = rows_.matrix;
    firstCell_ = matrix.cellCount();
    inRoom_ = firstCell_ + codeStart_.back() <= matrix.roomCells();
    if (!inRoom_) ahead_.resize(codeStart_.back());
    codes_ = inRoom_ ? matrix.room() + firstCell_ : ahead_.data();
    allFound_.resize(waiting_.size());
}

// Finds the codes of waiting lines i0 .. i1 - 1 ahead, looking at the codes known so far
// and changing nothing else: every cell of four digits or "xxxx" with a byte of code up
// to 32 after it whose code is known and fits 16 bits. Any other cell stays open.
void SampleBatch::findCodes(size_t i0, size_t i1, std::uint32_t xxxx) {
    const std::uint32_t* direct = rows_.codes.direct();
    for (size_t i = i0; i < i1; ++i) {
        const Waiting& w = waiting_[i];
        const int cells = cellsOf(w.length);
        const int full = w.length > 7 ? std::min(cells, static_cast<int>((w.length - 7) / 5)) : 0;
        std::uint16_t* to = codes_ + codeStart_[i];
        // The full cells (the byte after the last lies in the line or is its line end,
        // which the reader's buffer holds; a copied line has a closing zero).
        bool all = FindFullCells(w.text + 7, full, direct, xxxx, to);
        all &= full == cells;
        for (int k = full + 1; k <= cells; ++k) to[k - 1] = kOpen;
        allFound_[i] = all;
    }
}

// Half of the text each; the second thread then backs the room of a batch like this one
// after it, piece by piece, and this thread takes pieces while it waits for that half.
void SampleBatch::findCodesOnTwoThreads(std::uint32_t xxxx) {
    size_t middle = 0;
    while (middle + 1 < waiting_.size() && waiting_[middle].before < bytes_ / 2) ++middle;
    GenotypeCodeMatrix& matrix = rows_.matrix;
    const std::uint64_t cells = codeStart_.back();
    const std::uint64_t from = std::min(matrix.roomCells(), firstCell_ + cells);
    const std::uint64_t to = std::min(matrix.roomCells(), from + cells);
    nextRoom_.setRoom(matrix.room() + from, static_cast<size_t>(to - from) * sizeof(std::uint16_t));
    second_.add([this, middle, xxxx] {
        try {
            findCodes(middle, waiting_.size(), xxxx);
        } catch (...) {
            secondFailure_ = std::current_exception();
        }
        secondDone_.store(true, std::memory_order_release);
        secondDone_.notify_one();
        while (nextRoom_.takePiece()) {
        }
    });
    findCodes(0, middle, xxxx);
    while (!secondDone_.load(std::memory_order_acquire) && nextRoom_.takePiece()) {
    }
    secondDone_.wait(false, std::memory_order_acquire);
    if (secondFailure_) std::rethrow_exception(secondFailure_);
}

// Stores waiting line i as the next row. Every cell found ahead and no column with a gap
// above this row: the row is its codes as found.
void SampleBatch::storeRow(const Waiting& w, size_t i) {
    SampleRows& s = rows_;
    const int r = s.rowCount - 1;
    if (r >= std::numeric_limits<int>::max() - 2) TooManyLines();
    s.budget.Add(ExtraMemoryBudget::NameCopyCost(s.population), w.consumed, w.lineNumber);
    const int cells = cellsOf(w.length);
    const std::uint16_t* found = codes_ + codeStart_[i];
    std::int32_t* stored = s.columnLength.data();
    int noGap = 1;  // every column, without stopping early: one pass in wide steps
    for (int j = 0; j < cells; ++j) noGap &= stored[j] == r;
    const bool whole = allFound_[i] && noGap;
    int filled = 0;
    if (whole && cells > 0) {
        std::fill(stored, stored + cells, r + 1);
        if (inRoom_)
            s.matrix.rowInRoom(firstCell_ + codeStart_[i], cells);
        else
            s.matrix.beginRow(found, cells);
    } else {
        // The row's cells start empty, and in the room they may lie over its codes.
        if (inRoom_) {
            rowCopy_.assign(found, found + cells);
            found = rowCopy_.data();
        }
        s.matrix.beginRow(cells);
        if (!whole)
            filled = noGap ? storeOpenCellsWithoutGap(w, r, found, cells) : storeCellsAcrossGaps(w, r, found, cells);
    }
    s.matrix.markUsed(filled);
    s.table.finishSampleRow(w.sample);
    s.rowCount = r + 2;
    s.lastRow = r;
}

// No gap above the row: the cells found ahead go in at once, the others the general way,
// in their order, each with its column where it was before. Gives the cells filled.
int SampleBatch::storeOpenCellsWithoutGap(const Waiting& w, int r, const std::uint16_t* found, int cells) {
    std::uint16_t* to = rows_.matrix.openRow();
    std::int32_t* stored = rows_.columnLength.data();
    int filled = 0;
    for (int j = 0; j < cells; ++j) {
        const std::uint16_t code = found[j];
        to[j] = code == kOpen ? 0 : code;
        filled = code == kOpen ? filled : j + 1;
    }
    std::fill(stored, stored + cells, r + 1);
    for (int k = 1; k <= cells; ++k)
        if (found[k - 1] == kOpen) {
            stored[k - 1] = r;
            storeCellTheGeneralWay(w, r, k);
        }
    return filled;
}

// A gap above the row in some column: each cell found ahead goes in where its column has
// no gap, every other one the general way.
int SampleBatch::storeCellsAcrossGaps(const Waiting& w, int r, const std::uint16_t* found, int cells) {
    std::uint16_t* to = rows_.matrix.openRow();
    std::int32_t* stored = rows_.columnLength.data();
    int filled = 0;
    for (int k = 1; k <= cells; ++k) {
        const std::uint16_t code = found[k - 1];
        if (code != kOpen && stored[k - 1] == r) {
            stored[k - 1] = r + 1;
            to[k - 1] = code;
            filled = k;
            continue;
        }
        storeCellTheGeneralWay(w, r, k);
    }
    return filled;
}

// The general way for cell k of row r: any text, a gap in its column above it (which
// counts against the memory budget), a code not known yet or beyond 16 bits.
void SampleBatch::storeCellTheGeneralWay(const Waiting& w, int r, int k) {
    SampleRows& s = rows_;
    const size_t start = 7 + 5 * static_cast<size_t>(k - 1);
    const char* f = w.text + start;
    const size_t rest = w.length - start;
    std::uint32_t c;
    if (rest >= 4 && FourDigits(f) && (rest == 4 || static_cast<unsigned char>(f[4]) <= 32)) {
        c = s.codes.fourDigits(f);
    } else {
        size_t m = std::min<size_t>(5, rest);
        while (m > 0 && static_cast<unsigned char>(f[m - 1]) <= 32) --m;
        if (m == 0) return;  // the cell stays empty
        c = s.codes.code(std::string_view(f, m));
        if (s.missingCode == 0 && m == 4 && std::memcmp(f, "xxxx", 4) == 0) s.missingCode = c;
    }
    std::int32_t& stored = s.columnLength[static_cast<size_t>(k) - 1];
    if (stored != r) {
        try {
            s.budget.Add(8 * static_cast<std::uint64_t>(r - stored), w.consumed, w.lineNumber);
        } catch (...) {
            s.matrix.dropRow();  // leave no half-written row behind
            throw;
        }
    }
    stored = r + 1;
    s.matrix.set(k - 1, c);
}

}  // namespace dv
