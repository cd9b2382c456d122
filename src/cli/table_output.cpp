#include "cli/table_output.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "concurrency/background_worker.h"
#include "concurrency/processor_cores.h"

namespace dv::cli {

namespace {

CellEscape EscapeOf(Format f) {
    return f == Format::Text ? CellEscape::Text : f == Format::Tsv ? CellEscape::Tsv : CellEscape::Csv;
}

// Columns a cell takes in the text format: one per byte (each Windows-1252 byte is one
// character), one more for each tab, CR or LF written \t, \r or \n, three more for any
// other control byte written \xNN.
size_t TextWidth(std::string_view cell) {
    size_t w = cell.size();
    for (char ch : cell) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b < 32 || b == 127) w += ch == '\t' || ch == '\r' || ch == '\n' ? 1 : 3;
    }
    return w;
}

// One line being built: a buffer that grows by doubling and is written through a pointer,
// so that a short cell costs one check of the room and one copy.
class LineBuilder {
public:
    void clear() { n_ = 0; }
    // Room for k more bytes at the end; advanceTo(p) then marks the bytes up to p as written.
    char* room(size_t k) {
        if (n_ + k > b_.size()) b_.resize(std::max(2 * b_.size(), n_ + k + 256));
        return b_.data() + n_;
    }
    void advanceTo(const char* end) { n_ = static_cast<size_t>(end - b_.data()); }
    void append(std::string_view s) {
        if (s.empty()) return;
        std::memcpy(room(s.size()), s.data(), s.size());
        n_ += s.size();
    }
    void push(char c) {
        *room(1) = c;
        ++n_;
    }
    void fill(size_t k, char c) {
        if (k == 0) return;
        std::memset(room(k), c, k);
        n_ += k;
    }
    std::string_view text() const { return {b_.data(), n_}; }

private:
    std::vector<char> b_;
    size_t n_ = 0;
};

constexpr int kWords = 1024;  // cells of a row asked of a source at a time

// What BuildRows works in, kept by a thread from one call to the next: the lines grown to
// the grid's width and the words of a row.
struct Workbench {
    std::vector<LineBuilder> lines;
    std::vector<size_t> state;
    std::vector<CellSource::Reader::Word> words;

    // Room for a block of that many lines, and for the words of a row when a source is read.
    void prepare(int block, bool fromSource) {
        if (lines.size() < static_cast<size_t>(block)) {
            lines.resize(static_cast<size_t>(block));
            state.resize(static_cast<size_t>(block));
        }
        if (fromSource && words.size() < static_cast<size_t>(kWords)) words.resize(kWords);
    }
};

// Appends the C cells of row r of a grid that computes its texts to line, asking reader
// for the words of kWords cells at a time: a source computes the cells of a row from a run
// of its numbers.
template <class AddCell>
void AddSourceRow(CellSource::Reader& reader, int r, int C, AddCell& addCell, LineBuilder& line, size_t& state,
                  CellSource::Reader::Word* words) {
    for (int c0 = 0; c0 < C; c0 += kWords) {
        const int k = std::min(kWords, C - c0);
        reader.words(r, c0, k, words);
        for (int j = 0; j < k; ++j) {
            if constexpr (requires { addCell.plainRun(line, c0, words, j, k); }) {
                j = addCell.plainRun(line, c0, words, j, k);
                if (j == k) break;
            }
            const CellSource::Reader::Word& w = words[j];
            if (w.fits && addCell.plain(line, c0 + j, w.bytes, w.length)) continue;
            addCell(line, state, c0 + j, reader.text(c0 + j, r));
        }
    }
}

// Appends the cells of rows b0 .. b0 + n - 1 of a grid that holds its texts to their lines
// of the workbench, column by column.
template <class AddCell>
void AddHeldRows(const TextTable& grid, int b0, int n, AddCell& addCell, Workbench& workbench) {
    const int C = grid.colCount();
    for (int c = 0; c < C; ++c) {
        const TextTable::ColumnView columnCells = grid.columnCells(c);
        for (int i = 0; i < n; ++i) {
            std::array<char, 8> bytes;
            unsigned length;
            if (columnCells.inlineBytes(b0 + i, bytes, length) &&
                addCell.inlineBytes(workbench.lines[i], c, bytes, length))
                continue;
            addCell(workbench.lines[i], workbench.state[i], c, columnCells[b0 + i]);
        }
    }
}

// Builds the rows r0 .. r1 - 1 of a grid onto out, a block of rows at a time and, within
// a block, column by column: the table keeps each column's cells together, so reading a
// wide table row by row would jump between columns at every cell. addCell(line, state,
// c, cell) appends one cell to the line of its row; state is a per-line scratch value.
// after(out) runs after each block.
// A grid that computes its texts is read through reader, the calling thread's own reader
// of its source; a grid that holds its texts, with reader null.
template <class AddCell, class After>
void BuildRows(const TextTable& grid, CellSource::Reader* reader, int r0, int r1, const char* eol, AddCell& addCell,
               std::string& out, After after, Workbench& workbench) {
    const int C = grid.colCount();
    // A grid that holds its texts is read column by column over a block of about a
    // megabyte of cells, at most 256 rows; one that computes them, row by row (a block of
    // one row keeps the lines small).
    const int block = reader ? 1 : std::clamp((1 << 17) / std::max(C, 1), 1, 256);
    workbench.prepare(block, reader != nullptr);
    std::vector<LineBuilder>& lines = workbench.lines;
    for (int b0 = r0; b0 < r1; b0 += block) {
        const int n = std::min(block, r1 - b0);
        for (int i = 0; i < n; ++i) {
            lines[i].clear();
            workbench.state[i] = 0;
        }
        if (reader) {
            for (int i = 0; i < n; ++i)
                AddSourceRow(*reader, b0 + i, C, addCell, lines[i], workbench.state[i], workbench.words.data());
        } else {
            AddHeldRows(grid, b0, n, addCell, workbench);
        }
        for (int i = 0; i < n; ++i) {
            out += lines[i].text();
            out += eol;
        }
        after(out);
    }
}

// Grids of at least two runs of this many cells are built on two threads.
constexpr std::int64_t kRun = std::int64_t{1} << 18;
// Cells the two threads build at a time, in pieces, before the texts go out: about a
// megabyte of text, which the memory of the grids written before holds; more would be
// fresh pages, each costing more than its texts take to build.
constexpr std::int64_t kTwoRuns = std::int64_t{1} << 17;
constexpr int kPiecesPerRun = 8;  // pieces a run is cut into (see WriteRows)
// The last grid of a run is built on two threads from this many cells on: about a
// millisecond of texts for each.
constexpr std::int64_t kLastOnTwoThreadsFrom = std::int64_t{1} << 16;

// Writes the rows of a grid in order. A large grid (WrittenOnTwoThreads) is built on two
// threads, each a run of rows at a time, and the runs are written in order: a grid that
// holds its texts, or one whose source gives every thread a reader of its own. Any other
// grid that computes its texts is read on one thread.
template <class AddCell>
void WriteRows(Sink& sink, const TextTable& grid, const char* eol, AddCell addCell) {
    const int C = std::max(grid.colCount(), 1);
    const int R = grid.rowCount();
    const auto noAfter = [](std::string&) {};
    const auto flush = [&](std::string&) { sink.maybeFlush(); };
    const CellSource* source = grid.unchangedSource();
    std::unique_ptr<CellSource::Reader> reader = source ? source->reader() : nullptr;
    if (!WrittenOnTwoThreads(grid, sink.last)) {
        Workbench workbench;
        BuildRows(grid, reader.get(), 0, R, eol, addCell, sink.buffer(), flush, workbench);
        return;
    }
    std::unique_ptr<CellSource::Reader> secondReader = source ? source->reader() : nullptr;
    // Runs of at most half of kTwoRuns cells; a grid of fewer than two such runs is
    // cut in halves.
    const int run =
        static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(kTwoRuns / 2 / C, (R + 1) / 2), 1));
    // Two runs at a time, cut into pieces that the two threads take in turn, whichever is
    // free: a thread held up (by its start, or by other work on its core) then leaves the
    // other less to wait for than a run of its own would. Each piece is built into a text
    // of its own, and the texts go out in order once both runs are built.
    const int piece = std::max(1, run / kPiecesPerRun);
    std::vector<std::string> pieces;
    Workbench first, second;
    BackgroundWorker secondThread;  // the second thread of every round; ends before what it works on
    for (int r0 = 0; r0 < R; r0 += 2 * run) {
        const int end = std::min(R, r0 + 2 * run);
        const int n = (end - r0 + piece - 1) / piece;
        if (pieces.size() < static_cast<size_t>(n)) pieces.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) pieces[i].clear();
        std::atomic<int> next{0};
        auto build = [&](CellSource::Reader* l, AddCell& cellWriter, Workbench& workbench) {
            for (int i = next++; i < n; i = next++) {
                const int a = r0 + i * piece;
                BuildRows(grid, l, a, std::min(end, a + piece), eol, cellWriter, pieces[i], noAfter, workbench);
            }
        };
        secondThread.add([&] {
            AddCell own = addCell;
            build(secondReader.get(), own, second);
        });
        build(reader.get(), addCell, first);
        secondThread.wait();
        for (int i = 0; i < n; ++i) sink.write(pieces[i]);
    }
}

// A cell of a TSV or CSV line; each thread works on a copy of its own.
struct TsvCsvCellWriter {
    char sep;
    bool csv, oneColumn;
    CellEscape sp;
    std::string scratch;  // the escaped form of a cell that needs one

    // A plain cell (see ShortAndPlain) of n bytes, given as the word of its bytes
    // (ShortWord), goes to the line as it is, after its separator. False, writing
    // nothing, for any other cell.
    bool plain(LineBuilder& line, int c, std::uint64_t word, size_t n) const {
        if (!PlainWord(word, csv) || (csv && oneColumn && n == 0)) return false;
        char* p = line.room(9);
        if (c > 0) *p++ = sep;
        std::memcpy(p, &word, 8);
        line.advanceTo(p + n);
        return true;
    }
    // The plain cells of w[j .. k) (columns c0 + j on) one after the other, as plain
    // writes them; returns the index of the first other cell, or k. The line's end is
    // kept in a local pointer meanwhile: written through the line itself, it would be
    // read back from memory after every cell's bytes.
    int plainRun(LineBuilder& line, int c0, const CellSource::Reader::Word* w, int j, int k) const {
        const char separator = sep;
        const bool csvEmpty = csv && oneColumn, asCsv = csv;
        char* p = line.room(9 * static_cast<size_t>(k - j));
        for (; j < k; ++j) {
            const std::uint64_t word = w[j].bytes;
            const std::uint32_t n = w[j].length;
            if (!w[j].fits || !PlainWord(word, asCsv) || (csvEmpty && n == 0)) break;
            if (c0 + j > 0) *p++ = separator;
            std::memcpy(p, &word, 8);
            p += n;
        }
        line.advanceTo(p);
        return j;
    }
    // A cell that holds its text itself (see TextTable::ColumnView::inlineBytes).
    bool inlineBytes(LineBuilder& line, int c, const std::array<char, 8>& bytes, unsigned length) const {
        return plain(line, c, ShortWord(bytes.data(), length), length);
    }
    void operator()(LineBuilder& line, size_t&, int c, std::string_view cell) {
        if (cell.size() <= 8 && plain(line, c, ShortWord(cell.data(), cell.size()), cell.size())) return;
        if (c > 0) line.push(sep);
        scratch.clear();
        if (csv && (CsvNeedsQuotes(cell) || (oneColumn && cell.empty()))) {
            scratch += '"';
            AppendEscapedCell(scratch, cell, sp);
            scratch += '"';
        } else {
            AppendEscapedCell(scratch, cell, sp);
        }
        line.append(scratch);
    }
};

void WriteTsvOrCsv(Sink& sink, const TextTable& grid, Format format) {
    const bool csv = format == Format::Csv;
    WriteRows(sink, grid, csv ? "\r\n" : "\n",
              TsvCsvCellWriter{csv ? ',' : '\t', csv, grid.colCount() == 1, EscapeOf(format), {}});
}

void WriteText(Sink& sink, const TextTable& grid) {
    const CellEscape sp = CellEscape::Text;
    const int C = grid.colCount();
    const int R = grid.rowCount();
    // Start column of every grid column: the widest cell before it plus two blanks.
    std::vector<size_t> start(static_cast<size_t>(C > 0 ? C : 0), 0);
    const CellSource* source = grid.unchangedSource();
    const std::unique_ptr<CellSource::Reader> reader = source ? source->reader() : nullptr;
    size_t pos = 0;
    for (int c = 0; c < C; ++c) {
        start[c] = pos;
        size_t w = 0;
        for (int r = 0; r < R; ++r) w = std::max(w, TextWidth(reader ? reader->text(c, r) : grid.cell(c, r)));
        pos += w + 2;
    }
    // state: display columns written on the line so far. An empty cell writes nothing, so
    // the padding before it is written only when a later cell follows: no trailing blanks.
    // A cell of a text line, padded to its column's start; each thread has its own copy.
    struct CellWriter {
        const std::vector<size_t>& start;
        CellEscape sp;
        std::string scratch;

        // Every cell the full way.
        bool inlineBytes(LineBuilder&, int, const std::array<char, 8>&, unsigned) const { return false; }
        bool plain(LineBuilder&, int, std::uint64_t, size_t) const { return false; }
        void operator()(LineBuilder& line, size_t& written, int c, std::string_view cell) {
            if (cell.empty()) return;
            line.fill(start[c] - written, ' ');
            scratch.clear();
            AppendEscapedCell(scratch, cell, sp);
            line.append(scratch);
            written = start[c] + TextWidth(cell);
        }
    };
    WriteRows(sink, grid, "\n", CellWriter{start, sp, {}});
}

}  // namespace

bool WrittenOnTwoThreads(const TextTable& grid, bool last) {
    const CellSource* source = grid.unchangedSource();
    if (grid.hasSource() && !(source && source->reader())) return false;  // read on one thread
    const std::int64_t cells = static_cast<std::int64_t>(std::max(grid.colCount(), 1)) * grid.rowCount();
    return cells >= (last ? kLastOnTwoThreadsFrom : 2 * kRun) && ProcessorCores() >= 2;
}

const char* Extension(Format f) {
    switch (f) {
        case Format::Tsv: return "tsv";
        case Format::Csv: return "csv";
        case Format::Text: break;
    }
    return "txt";
}

void Sink::write(std::string_view text) {
    if (text.size() < kBlock) {
        buf_ += text;
        maybeFlush();
        return;
    }
    flush();
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), f_) != text.size()) fail();
}

void Sink::flush() {
    if (buf_.empty()) return;
    errno = 0;
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) fail();
    buf_.clear();
}

bool Sink::finish() {
    flush();
    errno = 0;
    if (std::fflush(f_) != 0) fail();
    if (std::ferror(f_)) fail();
    return !failed_;
}

void WriteGrid(Sink& sink, const TextTable& grid, Format format, std::string_view name, bool heading) {
    std::string& out = sink.buffer();
    const std::string C = std::to_string(grid.colCount());
    const std::string R = std::to_string(grid.rowCount());
    if (heading) {
        if (format == Format::Text) {
            if (sink.blocks > 0) out += '\n';
            out.append(name).append(" (").append(C).append(grid.colCount() == 1 ? " column, " : " columns, ");
            out.append(R).append(grid.rowCount() == 1 ? " row)\n" : " rows)\n");
        } else {
            out.append("## ").append(name).append(" ").append(C).append(" ").append(R);
            out += format == Format::Csv ? "\r\n" : "\n";
        }
    }
    if (format == Format::Text)
        WriteText(sink, grid);
    else
        WriteTsvOrCsv(sink, grid, format);
    ++sink.blocks;
    sink.maybeFlush();
}

}  // namespace dv::cli
