#pragma once
// The sample lines of a genotype file, stored in batches. A batch holds the lines read
// since the last one was stored, where the line reader holds them (until it next fills
// its buffer, and the batch is stored before that) or as a copy. Storing a batch goes in
// two steps: first the codes of the common cells (four digits or "xxxx", code already
// known) are found ahead, on two threads in a large batch, straight into the room of the
// matrix where the rows will stand; then each line is stored in file order on the
// reading thread, as it would have been on its own: new texts get their codes, gaps
// count against the memory budget and every failure is met where that line meets it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "concurrency/background_worker.h"
#include "genotype_data/fresh_memory.h"
#include "genotype_data/genotype_matrix.h"

namespace dv {

// Keeps the memory of the tables proportional to the file. A well-formed file costs 8
// bytes per genotype cell that it brings, but two things could make a small file fill
// the tables far beyond that: a genotype column left empty for many rows and then
// written (a column stores its cells densely, so the gap is stored too), and a long
// population name copied into every sample row and every population row. These extras
// may reach 8 bytes per byte read plus 64 MiB; past that the reading stops with a
// message. Real data stay far below: a population typed at only half of the loci (its
// sample lines end early) before one typed at all of them costs under 2 bytes per byte,
// and a 60-character population name over samples of two loci under 5. The limit
// depends on the file alone, never on the memory at hand.
class ExtraMemoryBudget {
public:
    // Adds the extra bytes that line line of the file asks for.
    // bytesRead: the bytes of the file read up to the end of that line.
    void Add(std::uint64_t bytes, std::uint64_t bytesRead, std::int64_t line);
    // What one more copy of a name costs beyond its 8-byte cell.
    static std::uint64_t NameCopyCost(const std::string& name) { return name.size() > 7 ? 32 + name.size() : 0; }

private:
    std::uint64_t extra_ = 0;
};

[[noreturn]] void TooManyLines();

// What the batches store into and carry from one batch to the next.
struct SampleRows {
    SampleRows(SampleTable& t, int lociCount, std::vector<std::int32_t> lengths)
        : table(t), matrix(t.matrix()), codes(t.matrix().codes()), loci(lociCount), columnLength(std::move(lengths)) {}

    SampleTable& table;
    GenotypeCodeMatrix& matrix;
    GenotypeCodes& codes;
    int loci;
    // columnLength[k - 1]: how many cells of locus k's column the table stores (the
    // heading, then the rows up to the last genotype written).
    std::vector<std::int32_t> columnLength;
    int rowCount = 2;        // the table's row count: the heading row, the samples, a spare row
    int lastRow = 0;         // sample-table row of the last sample stored
    std::string population;  // name of the current population
    ExtraMemoryBudget budget;
    std::uint32_t missingCode = 0;  // the code of "xxxx", once met
};

class SampleBatch {
public:
    explicit SampleBatch(SampleRows& rows) : rows_(rows) {}

    // A sample line read (its number S, its line number, the bytes of the file read up to
    // its end); copied unless it lies in the line reader's buffer.
    void add(std::string_view line, bool inReaderBuffer, std::int64_t lineNumber, std::int32_t sample,
             std::uint64_t consumed);
    // Enough bytes or lines to store them now.
    bool full() const;
    // Stores the lines waiting, in order; a failure leaves none of them waiting.
    void store();

private:
    // A line waiting: its bytes, the bytes of the batch before it, its line number, its
    // sample number and the bytes of the file read up to its end (for the memory budget).
    struct Waiting {
        const char* text;
        size_t length, before;
        std::int64_t lineNumber;
        std::int32_t sample;
        std::uint64_t consumed;
    };
    int cellsOf(size_t length) const;
    void layOutCodes();
    void findCodes(size_t i0, size_t i1, std::uint32_t xxxx);
    void findCodesOnTwoThreads(std::uint32_t xxxx);
    void storeRow(const Waiting& w, size_t i);
    int storeOpenCellsWithoutGap(const Waiting& w, int r, const std::uint16_t* found, int cells);
    int storeCellsAcrossGaps(const Waiting& w, int r, const std::uint16_t* found, int cells);
    void storeCellTheGeneralWay(const Waiting& w, int r, int k);

    SampleRows& rows_;
    size_t bytes_ = 0;                 // bytes of the waiting lines
    std::deque<std::string> copies_;   // lines the reader does not hold, with a closing zero
    std::vector<Waiting> waiting_;
    // Per waiting line and cell: its code, found ahead. They are written into the room of
    // the matrix where the rows will stand (inRoom_), or, where the room is too small for
    // the batch, into ahead_; waiting line i has its cells from codeStart_[i] on.
    std::vector<std::uint16_t> ahead_;
    std::vector<size_t> codeStart_;
    std::uint16_t* codes_ = nullptr;
    std::uint64_t firstCell_ = 0;      // the matrix cell of the batch's first code
    bool inRoom_ = false;
    std::vector<std::uint16_t> rowCopy_;    // a line's codes found ahead, for the general way
    std::vector<unsigned char> allFound_;   // waiting line i: every cell found ahead
    // The second thread finds half of a batch's codes, then backs the room of the next
    // batch with memory while this thread stores the batch and reads the next lines. The
    // room goes in pieces to whichever thread has nothing else to do: this one takes
    // pieces while it would wait for the second one's half, and the next batch begins by
    // taking the pieces left, then waiting for the second thread. What the second thread
    // reports through:
    std::exception_ptr secondFailure_;
    std::atomic<bool> secondDone_{false};  // the second thread has found its half
    PiecewisePrefault nextRoom_;
    BackgroundWorker second_;  // last: ends before what its task works on
};

}  // namespace dv
