#pragma once
// A genotype file of the own format read in blocks of loci, for files larger than memory.
//
// One pass over the file notes every line: the locus names, the population lines (kept
// whole) and, for each sample line, where it lies in the file. A block of loci is then cut
// from the file as the own-format text of just those loci: the block's locus names, the
// same population lines, and every sample line cut to its sample number and the block's
// genotype fields. The reader reads that text as it reads any file, so the sample and
// population tables of a block are those of the whole file restricted to the block's
// loci: the same populations, rows, sample numbers and genotype cells.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "genotype_data/reader.h"

namespace dv {

struct Workspace;
class LineReader;

class LocusBlockFile {
public:
    LocusBlockFile() = default;
    ~LocusBlockFile();
    LocusBlockFile(const LocusBlockFile&) = delete;
    LocusBlockFile& operator=(const LocusBlockFile&) = delete;

    // Opens the file at path, reads its head (from the first line to the name of the
    // first population) with the reader into `head`, so that loci can be ticked there, and
    // notes the lines after it. Fails as reading the whole file fails: Invalid when the
    // first line is not the magic word; Error with the reader's message and place
    // ("Zeile N", else "Datei: path") when the file cannot be opened or read, when the
    // count of loci is bad and when a sample number is no integer.
    ReadResult open(const std::string& path, Workspace& head);

    int lociCount() const { return loci_; }
    std::int64_t sampleLines() const { return sampleLines_; }
    // Population lines after the first population's name (each may open a population).
    std::int64_t populationLines() const { return static_cast<std::int64_t>(body_.size()) - sampleLines_; }

    // Appends to out the own-format text of the given sample-table columns (column c holds
    // locus c - 2; 3 <= c <= lociCount() + 2), in the given order. Throws Error
    // ("E/A-Fehler N") when the file cannot be read.
    void blockText(const std::vector<int>& columns, std::string& out) const;

private:
    struct Line {
        std::uint64_t offset = 0;  // of the line's first byte in the file
        std::uint64_t length = 0;  // without the line end
        std::int64_t text = -1;    // a population line: its start in populationText_; -1 for a sample line
        std::uint32_t textLength = 0;
        char head[7] = {};         // a sample line: its first bytes (the sample number field)
        std::uint8_t headLength = 0;
    };
    bool noteHead(LineReader& in, std::uint64_t size, std::uint64_t& headEnd, std::int32_t& n);
    void noteBody(LineReader& in);
    std::string_view name(int locus) const;  // locus 1..lociCount()
    void read(std::uint64_t offset, char* to, size_t n) const;
    // The pieces of blockText: the head (the magic word, the block's locus names, the first
    // population's name), and one sample line cut to its number and the block's fields.
    struct Fields;
    void appendHead(const std::vector<int>& columns, std::string& out) const;
    void appendSampleLine(const Line& l, Fields& f, std::string& out) const;

    int fd_ = -1;
    int loci_ = 0;
    std::int64_t sampleLines_ = 0;
    std::string names_;                   // the locus names one after the other
    std::vector<std::uint64_t> nameEnd_;  // [k - 1]: end of locus k's name in names_
    std::string firstPopulation_;         // the line after the locus names
    std::vector<Line> body_;              // the lines after it
    std::string populationText_;
};

}  // namespace dv
