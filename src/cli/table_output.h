#pragma once
// Output of the tool: the grids of the workspace as aligned text, TSV or CSV, always in
// UTF-8 (the grids hold Windows-1252 bytes as the data file had them).
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "export/text_encoding.h"
#include "genotype_data/text_table.h"

namespace dv::cli {

enum class Format { Text, Tsv, Csv };

// The UTF-8 form of the grids' Windows-1252 texts (core/export/text_encoding.h).
using dv::AppendUtf8;
using dv::ToUtf8;

// File extension of a format: "txt", "tsv" or "csv".
const char* Extension(Format f);

// A buffered byte sink over a C stream; writes in large blocks, so that a table of
// millions of cells costs few system calls.
class Sink {
public:
    explicit Sink(std::FILE* f) : f_(f) {}
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    ~Sink() { flush(); }

    std::string& buffer() { return buf_; }
    // Writes the buffer out once it has grown large.
    void maybeFlush() {
        if (buf_.size() >= kBlock) flush();
    }
    void flush();
    // Writes text after the buffer: a long one straight out, without a copy.
    void write(std::string_view text);
    // Flushes everything; false when any write failed.
    bool finish();
    // The system's error number of the first failed write (0: none yet).
    int error() const { return error_; }

    // Number of blocks written so far (the text format separates blocks by a blank line).
    int blocks = 0;
    // The grid written now is the last of the run: nothing is computed beside it any
    // more, so it is built on two threads from a smaller size on (WrittenOnTwoThreads).
    bool last = false;

private:
    static constexpr size_t kBlock = 1 << 18;
    std::FILE* f_;
    std::string buf_;
    bool failed_ = false;
    int error_ = 0;
    void fail() {
        if (!failed_) error_ = errno ? errno : EIO;
        failed_ = true;
    }
};

// Writes all cells of a grid within its counts. With a heading, a TSV or CSV block starts
// with the line "## NAME C R" and a text block with the title line "NAME (C columns, R
// rows)" (text blocks after the first are preceded by a blank line); without it the
// grid's rows alone are written, as in a file of its own.
//
// TSV: R lines of C cells separated by tabs, LF line ends; a backslash, tab, CR or LF
//      inside a cell is written as \\, \t, \r or \n.
// CSV: R records of C fields (RFC 4180), CRLF line ends; a field holding a comma, a
//      quote, CR or LF is quoted and its quotes doubled. A record of one empty field is
//      written as "" so that no record is an empty line.
// Text: columns left-aligned, two blanks apart, LF line ends; a tab, CR or LF inside a
//      cell is shown as \t, \r or \n, any other control byte as \xNN.
void WriteGrid(Sink& sink, const TextTable& grid, Format format, std::string_view name, bool heading);

// The grid is large enough for WriteGrid to build its rows on two threads (last: as
// the last grid of a run, see Sink::last).
bool WrittenOnTwoThreads(const TextTable& grid, bool last = false);

}  // namespace dv::cli
