#pragma once
// The genotype cells of the sample table in compact form: every distinct cell text once
// (its code, with what the analyses need to know of it, worked out when the text is first
// met), and one code per sample and locus. The reader fills it while reading the file;
// the sample table shows it through a cell source, so the texts are never stored cell by
// cell; the analyses count codes instead of reading and converting texts again.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "genotype_data/fresh_memory.h"
#include "genotype_data/text_table.h"

namespace dv {

// What a cell text means to the analyses.
struct GenotypeInfo {
    std::uint32_t genotype = 0;   // code of the text without its leading blanks (its own code when it has none)
    bool missing = false;        // "xxxx": a missing genotype
    bool heterozygous = false;    // IsHeterozygous of the trimmed text
    bool hasValue = false;    // the trimmed text converts to a number ...
    double value = 0;             // ... this one
    std::int8_t firstBadAllele = 0; // first allele copy (0..3) whose label is no number; -1: none
    std::array<unsigned char, 4> allele{};  // the four labels (valid up to firstBadAllele)
};

// The distinct cell texts. Code 0 is the empty text.
class GenotypeCodes {
public:
    GenotypeCodes();
    // The code of a text, added when it is new.
    std::uint32_t code(std::string_view text);
    // The code of a four-digit text, looked up without hashing. Such texts are kept in
    // this table alone: code() of one comes here too.
    std::uint32_t fourDigits(const char* d) {
        const unsigned i = static_cast<unsigned>(d[0] - '0') * 1000 + static_cast<unsigned>(d[1] - '0') * 100 +
                           static_cast<unsigned>(d[2] - '0') * 10 + static_cast<unsigned>(d[3] - '0');
        std::uint32_t c = direct_[i];
        if (c == 0) c = direct_[i] = addText(std::string_view(d, 4));
        return c;
    }
    // The table behind fourDigits(): entry d0 * 1000 + d1 * 100 + d2 * 10 + d3 is the
    // code of those four digits, 0 while not met. Entries change only by fourDigits().
    const std::uint32_t* direct() const { return direct_.data(); }
    std::uint32_t count() const { return static_cast<std::uint32_t>(info_.size()); }
    std::string_view text(std::uint32_t c) const {
        return {pool_.data() + start_[c], static_cast<size_t>(start_[c + 1] - start_[c])};
    }
    const GenotypeInfo& info(std::uint32_t c) const { return info_[c]; }
    // info(c).genotype, from a compact table of its own: looked up for every code counted.
    std::uint32_t genotype(std::uint32_t c) const { return genotype_[c]; }
    // Some text has leading blanks: then two codes may be one genotype.
    bool hasLeadingBlanks() const { return hasLeadingBlanks_; }

private:
    std::uint32_t addText(std::string_view text);
    void grow();

    std::string pool_;                  // the texts one after the other
    std::vector<std::uint64_t> start_;  // text c is pool_[start_[c], start_[c + 1])
    std::vector<GenotypeInfo> info_;
    std::vector<std::uint32_t> genotype_;
    bool hasLeadingBlanks_ = false;
    // Texts of up to seven bytes packed into one key, in an open-addressing table
    // (at most half full); longer texts in a map of their own; four digits in direct_.
    struct Slot {
        std::uint64_t key;
        std::uint32_t code;
    };
    std::vector<Slot> slots_;
    int shift_ = 64 - 10;
    std::uint32_t filled_ = 0;
    std::unordered_map<std::string, std::uint32_t> longTexts_;
    std::vector<std::uint32_t> direct_;  // four digits -> code, 0: not met yet
};

// Codes of the cells of a block of rows and columns, row after row; a row holds the
// columns up to its last non-empty cell, the columns past it read as the empty text.
class GenotypeCodeMatrix {
public:
    // Row firstRow() is the first row stored, column firstColumn() the first column.
    GenotypeCodeMatrix(int firstRow, int firstColumn);

    // A number no other matrix of this process has had: what was counted from this one can
    // be told from what was counted from another, even one built later at the same address.
    std::uint64_t serial() const { return serial_; }

    int firstRow() const { return firstRow_; }
    int firstColumn() const { return firstColumn_; }
    // Rows stored: firstRow() .. firstRow() + rows() - 1.
    int rows() const { return static_cast<int>(start_.size()) - 1; }

    // The code at stored row i (from 0) and stored column j (from 0).
    std::uint32_t code(int i, int j) const {
        const std::uint64_t a = start_[i] + static_cast<std::uint64_t>(j);
        if (j < 0 || a >= start_[i + 1]) return 0;
        const std::uint16_t z = cells_[a];
        return z != kLarge ? z : large_.at(a);
    }
    // The codes of stored row i: rowCodes(i)[j] for j < length(i).
    const std::uint16_t* rowCodes(int i) const { return cells_.data() + start_[i]; }
    int length(int i) const { return static_cast<int>(start_[i + 1] - start_[i]); }
    // A code of row i that did not fit 16 bits (rowCodes(i)[j] == kLarge).
    std::uint32_t largeCode(int i, int j) const { return large_.at(start_[i] + static_cast<std::uint64_t>(j)); }
    // Some code did not fit 16 bits.
    bool hasLarge() const { return !large_.empty(); }

    GenotypeCodes& codes() { return codes_; }
    const GenotypeCodes& codes() const { return codes_; }

    // Gives the memory of the cells back for the tables computed later, once nothing is
    // to read them any more (a run of the tool whose analyses left need no genotypes).
    // The matrix then holds no rows; what counts genotypes refuses a matrix let go of.
    void releaseCells();
    bool released() const { return released_; }

    // Building row by row: a row of up to `columns` cells, all empty at first; set() the
    // non-empty ones, then finishRow() keeps it, or dropRow() drops it.
    void beginRow(int columns);
    // A row of exactly these codes, all below kLarge: copied as it is, none left empty.
    void beginRow(const std::uint16_t* codes, int columns);
    // The same for codes a reader wrote into the room itself, at cells [from, from + columns)
    // with from at or after cellCount(): moved to where the row begins.
    void rowInRoom(std::uint64_t from, int columns);
    void set(int j, std::uint32_t c) {
        if (c < kLarge) {
            cells_[rowStart_ + static_cast<std::uint64_t>(j)] = static_cast<std::uint16_t>(c);
        } else {
            cells_[rowStart_ + static_cast<std::uint64_t>(j)] = kLarge;
            large_[rowStart_ + static_cast<std::uint64_t>(j)] = c;
        }
        if (j + 1 > used_) used_ = j + 1;
    }
    // The cells of the row being built, for a reader that stores 16-bit codes (below kLarge)
    // itself; it then reports the columns it filled with markUsed().
    std::uint16_t* openRow() { return cells_.data() + rowStart_; }
    void markUsed(int columns) {
        if (columns > used_) used_ = columns;
    }
    void finishRow();
    void dropRow();
    void reserve(std::uint64_t cells);
    // The room that reserve made: cells [0, roomCells()) from room() on, of which the
    // first cellCount() are stored. A thread may back the part not stored yet with
    // memory ahead of the rows (see the reader); the room moves only when a row goes
    // beyond it.
    std::uint16_t* room() { return cells_.data(); }
    std::uint64_t roomCells() const { return cells_.capacity(); }
    std::uint64_t cellCount() const { return cells_.size(); }

    // The cells of some columns of a table as it is now (an edited sample table): all rows
    // from 0, stored column j being table column columns[j].
    static std::unique_ptr<GenotypeCodeMatrix> fromTable(const TextTable& t, const std::vector<int>& columns);

    static constexpr std::uint16_t kLarge = 0xFFFF;

private:
    int firstRow_, firstColumn_;
    std::uint64_t serial_;
    GenotypeCodes codes_;
    std::vector<std::uint64_t> start_{0};
    // Cells past the rows stored are left as they are: a reader may have written codes
    // there ahead (rowInRoom).
    std::vector<std::uint16_t, DefaultInitAllocator<std::uint16_t>> cells_;
    std::unordered_map<std::uint64_t, std::uint32_t> large_;  // codes of 0xFFFF and above, by cell
    std::uint64_t rowStart_ = 0;  // start of the row being built
    int used_ = 0;
    bool released_ = false;
};

// The sample table as the reader fills it: row 0 (headings and locus names) as texts,
// then per sample row its number, its population's name, its sample number and its
// genotype cells from the matrix (sample-table column 3 on).
class SampleTable final : public CellSource {
public:
    SampleTable(std::vector<std::string> headings, int columns)
        : headings_(std::move(headings)), columns_(columns), matrix_(1, 3) {}

    int colCount() const override { return columns_; }
    int rowCount() const override { return rows_; }
    void text(int col, int row, std::string& out) const override;

    // Reading: a population name for the rows that follow, then the rows.
    void population(std::string name) { names_.push_back(std::move(name)); }
    GenotypeCodeMatrix& matrix() { return matrix_; }
    const GenotypeCodeMatrix& matrix() const { return matrix_; }
    // Keeps the row built in the matrix as the next sample row, with its sample number.
    void finishSampleRow(std::int32_t sample) {
        matrix_.finishRow();
        sampleNumbers_.push_back(sample);
        pop_.push_back(static_cast<std::uint32_t>(names_.size() - 1));
    }
    // The row count the table shows (the reader's count, a spare row included while reading).
    void setRows(int rows) { rows_ = rows; }

private:
    std::vector<std::string> headings_;
    int columns_;
    int rows_ = 1;
    GenotypeCodeMatrix matrix_;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> pop_;    // per sample row: index into names_
    std::vector<std::int32_t> sampleNumbers_;   // per sample row: the sample number
};

}  // namespace dv
