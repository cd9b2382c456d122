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
// character) and one more for each escaped tab, CR or LF.
size_t TextWidth(std::string_view cell) {
    size_t w = cell.size();
    for (char ch : cell)
        if (ch == '\t' || ch == '\r' || ch == '\n') ++w;
    return w;
}

// One line being built: a buffer that grows by doubling and is written through a pointer,
// so that a short cell costs one check of the room and one copy.
class Zeile {
public:
    void clear() { n_ = 0; }
    // Room for k more bytes at the end; gesetzt(p) then marks the bytes up to p as written.
    char* platz(size_t k) {
        if (n_ + k > b_.size()) b_.resize(std::max(2 * b_.size(), n_ + k + 256));
        return b_.data() + n_;
    }
    void gesetzt(const char* ende) { n_ = static_cast<size_t>(ende - b_.data()); }
    void append(std::string_view s) {
        if (s.empty()) return;
        std::memcpy(platz(s.size()), s.data(), s.size());
        n_ += s.size();
    }
    void push(char c) {
        *platz(1) = c;
        ++n_;
    }
    void fill(size_t k, char c) {
        if (k == 0) return;
        std::memset(platz(k), c, k);
        n_ += k;
    }
    std::string_view text() const { return {b_.data(), n_}; }

private:
    std::vector<char> b_;
    size_t n_ = 0;
};

// Builds the rows r0 .. r1 - 1 of a grid onto out, a block of rows at a time and, within
// a block, column by column: the table keeps each column's cells together, so reading a
// wide table row by row would jump between columns at every cell. addCell(line, state,
// c, cell) appends one cell to the line of its row; state is a per-line scratch value.
// after(out) runs after each block.
// A grid that computes its texts is read through leser, the calling thread's own reader
// of its source; a grid that holds its texts, with leser null.
// What BuildRows works in, kept by a thread from one call to the next: the lines grown to
// the grid's width and the words of a row.
struct Werkbank {
    std::vector<Zeile> lines;
    std::vector<size_t> state;
    std::vector<ZellQuelle::Leser::Wort> woerter;
};

template <class AddCell, class After>
void BuildRows(const TextTable& grid, ZellQuelle::Leser* leser, int r0, int r1, const char* eol, AddCell& addCell,
               std::string& out, After after, Werkbank& bank) {
    const int C = grid.colCount();
    // A grid that holds its texts is read column by column over a block of about a
    // megabyte of cells, at most 256 rows; one that computes them, row by row (a block of
    // one row keeps the lines small).
    const int block = leser ? 1 : std::clamp((1 << 17) / std::max(C, 1), 1, 256);
    constexpr int kWoerter = 1024;  // cells of a row asked of a source at a time
    if (bank.lines.size() < static_cast<size_t>(block)) {
        bank.lines.resize(static_cast<size_t>(block));
        bank.state.resize(static_cast<size_t>(block));
    }
    if (leser && bank.woerter.size() < static_cast<size_t>(kWoerter)) bank.woerter.resize(kWoerter);
    std::vector<Zeile>& lines = bank.lines;
    std::vector<size_t>& state = bank.state;
    std::vector<ZellQuelle::Leser::Wort>& woerter = bank.woerter;
    for (int b0 = r0; b0 < r1; b0 += block) {
        const int n = std::min(block, r1 - b0);
        for (int i = 0; i < n; ++i) {
            lines[i].clear();
            state[i] = 0;
        }
        for (int i = 0; i < n && leser; ++i) {
            // Row by row: a source computes the cells of a row from a run of its numbers.
            for (int c0 = 0; c0 < C; c0 += kWoerter) {
                const int k = std::min(kWoerter, C - c0);
                leser->woerter(b0 + i, c0, k, woerter.data());
                for (int j = 0; j < k; ++j) {
                    if constexpr (requires { addCell.schlichtLauf(lines[i], c0, woerter.data(), j, k); }) {
                        j = addCell.schlichtLauf(lines[i], c0, woerter.data(), j, k);
                        if (j == k) break;
                    }
                    const ZellQuelle::Leser::Wort& w = woerter[j];
                    if (w.passt && addCell.schlicht(lines[i], c0 + j, w.bytes, w.laenge)) continue;
                    addCell(lines[i], state[i], c0 + j, leser->text(c0 + j, b0 + i));
                }
            }
        }
        for (int c = 0; c < C && !leser; ++c) {
            const TextTable::Spalte spalte = grid.spalte(c);
            for (int i = 0; i < n; ++i) {
                std::array<char, 8> bytes;
                unsigned laenge;
                if (spalte.kurz(b0 + i, bytes, laenge) && addCell.kurz(lines[i], c, bytes, laenge)) continue;
                addCell(lines[i], state[i], c, spalte[b0 + i]);
            }
        }
        for (int i = 0; i < n; ++i) {
            out += lines[i].text();
            out += eol;
        }
        after(out);
    }
}

// Grids of at least two runs of this many cells are built on two threads.
constexpr std::int64_t kLauf = std::int64_t{1} << 18;
// Cells the two threads build at a time, in pieces, before the texts go out: about a
// megabyte of text, which the memory of the grids written before holds; more would be
// fresh pages, each costing more than its texts take to build.
constexpr std::int64_t kZweiLaeufe = std::int64_t{1} << 17;
constexpr int kStueckeJeLauf = 8;  // pieces a run is cut into (see WriteRows)
// The last grid of a run is built on two threads from this many cells on: about a
// millisecond of texts for each.
constexpr std::int64_t kZuletztZweiAb = std::int64_t{1} << 16;

// Writes the rows of a grid in order. A large grid (WrittenOnTwoThreads) is built on two
// threads, each a run of rows at a time, and the runs are written in order: a grid that
// holds its texts, or one whose source gives every thread a reader of its own. Any other
// grid that computes its texts is read on one thread.
template <class AddCell>
void WriteRows(Sink& sink, const TextTable& grid, const char* eol, AddCell addCell) {
    const int C = std::max(grid.colCount(), 1);
    const int R = grid.rowCount();
    const auto keinNachher = [](std::string&) {};
    const auto flush = [&](std::string&) { sink.maybeFlush(); };
    const ZellQuelle* quelle = grid.unveraenderteQuelle();
    std::unique_ptr<ZellQuelle::Leser> leser = quelle ? quelle->leser() : nullptr;
    if (!WrittenOnTwoThreads(grid, sink.zuletzt)) {
        Werkbank bank;
        BuildRows(grid, leser.get(), 0, R, eol, addCell, sink.buffer(), flush, bank);
        return;
    }
    std::unique_ptr<ZellQuelle::Leser> zweiterLeser = quelle ? quelle->leser() : nullptr;
    // Runs of at most half of kZweiLaeufe cells; a grid of fewer than two such runs is
    // cut in halves.
    const int lauf =
        static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(kZweiLaeufe / 2 / C, (R + 1) / 2), 1));
    // Two runs at a time, cut into pieces that the two threads take in turn, whichever is
    // free: a thread held up (by its start, or by other work on its core) then leaves the
    // other less to wait for than a run of its own would. Each piece is built into a text
    // of its own, and the texts go out in order once both runs are built.
    const int stueck = std::max(1, lauf / kStueckeJeLauf);
    std::vector<std::string> teile;
    Werkbank erste, zweite;
    BackgroundWorker gehilfe;  // the second thread of every round; ends before what it works on
    for (int r0 = 0; r0 < R; r0 += 2 * lauf) {
        const int ende = std::min(R, r0 + 2 * lauf);
        const int n = (ende - r0 + stueck - 1) / stueck;
        if (teile.size() < static_cast<size_t>(n)) teile.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) teile[i].clear();
        std::atomic<int> naechstes{0};
        auto bauen = [&](ZellQuelle::Leser* l, AddCell& zelle, Werkbank& bank) {
            for (int i = naechstes++; i < n; i = naechstes++) {
                const int a = r0 + i * stueck;
                BuildRows(grid, l, a, std::min(ende, a + stueck), eol, zelle, teile[i], keinNachher, bank);
            }
        };
        gehilfe.add([&] {
            AddCell eigene = addCell;
            bauen(zweiterLeser.get(), eigene, zweite);
        });
        bauen(leser.get(), addCell, erste);
        gehilfe.wait();
        for (int i = 0; i < n; ++i) sink.write(teile[i]);
    }
}

void WriteTsvOrCsv(Sink& sink, const TextTable& grid, Format format) {
    const CellEscape sp = EscapeOf(format);
    const bool csv = format == Format::Csv;
    const char sep = csv ? ',' : '\t';
    const bool oneColumn = grid.colCount() == 1;
    // A cell of a TSV or CSV line; each thread works on a copy of its own.
    struct Zelle {
        char sep;
        bool csv, oneColumn;
        CellEscape sp;
        std::string scratch;  // the escaped form of a cell that needs one

        // A plain cell (see KurzUndSchlicht) of n bytes, given as the word of its bytes
        // (KurzesWort), goes to the line as it is, after its separator. False, writing
        // nothing, for any other cell.
        bool schlicht(Zeile& line, int c, std::uint64_t wort, size_t n) const {
            if (!WortSchlicht(wort, csv) || (csv && oneColumn && n == 0)) return false;
            char* p = line.platz(9);
            if (c > 0) *p++ = sep;
            std::memcpy(p, &wort, 8);
            line.gesetzt(p + n);
            return true;
        }
        // The plain cells of w[j .. k) (columns c0 + j on) one after the other, as schlicht
        // writes them; returns the index of the first other cell, or k. The line's end is
        // kept in a local pointer meanwhile: written through the line itself, it would be
        // read back from memory after every cell's bytes.
        int schlichtLauf(Zeile& line, int c0, const ZellQuelle::Leser::Wort* w, int j, int k) const {
            const char trenner = sep;
            const bool csvLeer = csv && oneColumn, alsCsv = csv;
            char* p = line.platz(9 * static_cast<size_t>(k - j));
            for (; j < k; ++j) {
                const std::uint64_t wort = w[j].bytes;
                const std::uint32_t n = w[j].laenge;
                if (!w[j].passt || !WortSchlicht(wort, alsCsv) || (csvLeer && n == 0)) break;
                if (c0 + j > 0) *p++ = trenner;
                std::memcpy(p, &wort, 8);
                p += n;
            }
            line.gesetzt(p);
            return j;
        }
        // A cell that holds its text itself (see TextTable::Spalte::kurz).
        bool kurz(Zeile& line, int c, const std::array<char, 8>& bytes, unsigned laenge) const {
            return schlicht(line, c, KurzesWort(bytes.data(), laenge), laenge);
        }
        void operator()(Zeile& line, size_t&, int c, std::string_view cell) {
            if (cell.size() <= 8 && schlicht(line, c, KurzesWort(cell.data(), cell.size()), cell.size())) return;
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
    WriteRows(sink, grid, csv ? "\r\n" : "\n", Zelle{sep, csv, oneColumn, sp, {}});
}

void WriteText(Sink& sink, const TextTable& grid) {
    const CellEscape sp = CellEscape::Text;
    const int C = grid.colCount();
    const int R = grid.rowCount();
    // Start column of every grid column: the widest cell before it plus two blanks.
    std::vector<size_t> start(static_cast<size_t>(C > 0 ? C : 0), 0);
    const ZellQuelle* quelle = grid.unveraenderteQuelle();
    const std::unique_ptr<ZellQuelle::Leser> leser = quelle ? quelle->leser() : nullptr;
    size_t pos = 0;
    for (int c = 0; c < C; ++c) {
        start[c] = pos;
        size_t w = 0;
        for (int r = 0; r < R; ++r) w = std::max(w, TextWidth(leser ? leser->text(c, r) : grid.cell(c, r)));
        pos += w + 2;
    }
    // state: display columns written on the line so far. An empty cell writes nothing, so
    // the padding before it is written only when a later cell follows: no trailing blanks.
    // A cell of a text line, padded to its column's start; each thread has its own copy.
    struct Zelle {
        const std::vector<size_t>& start;
        CellEscape sp;
        std::string scratch;

        // Every cell the full way.
        bool kurz(Zeile&, int, const std::array<char, 8>&, unsigned) const { return false; }
        bool schlicht(Zeile&, int, std::uint64_t, size_t) const { return false; }
        void operator()(Zeile& line, size_t& written, int c, std::string_view cell) {
            if (cell.empty()) return;
            line.fill(start[c] - written, ' ');
            scratch.clear();
            AppendEscapedCell(scratch, cell, sp);
            line.append(scratch);
            written = start[c] + TextWidth(cell);
        }
    };
    WriteRows(sink, grid, "\n", Zelle{start, sp, {}});
}

}  // namespace

bool WrittenOnTwoThreads(const TextTable& grid, bool zuletzt) {
    const ZellQuelle* quelle = grid.unveraenderteQuelle();
    if (grid.hatQuelle() && !(quelle && quelle->leser())) return false;  // read on one thread
    const std::int64_t zellen = static_cast<std::int64_t>(std::max(grid.colCount(), 1)) * grid.rowCount();
    return zellen >= (zuletzt ? kZuletztZweiAb : 2 * kLauf) && ProcessorCores() >= 2;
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
    if (std::fwrite(text.data(), 1, text.size(), f_) != text.size()) failed_ = true;
}

void Sink::flush() {
    if (buf_.empty()) return;
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) failed_ = true;
    buf_.clear();
}

bool Sink::finish() {
    flush();
    if (std::fflush(f_) != 0) failed_ = true;
    if (std::ferror(f_)) failed_ = true;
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
