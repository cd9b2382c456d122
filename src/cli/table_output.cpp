#include "cli/table_output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <thread>
#include <vector>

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

// Builds the rows r0 .. r1 - 1 of a grid onto out, a block of rows at a time and, within
// a block, column by column: the table keeps each column's cells together, so reading a
// wide table row by row would jump between columns at every cell. addCell(line, state,
// c, cell) appends one cell to the line of its row; state is a per-line scratch value.
// after(out) runs after each block.
template <class AddCell, class After>
void BuildRows(const TextTable& grid, int r0, int r1, const char* eol, AddCell& addCell, std::string& out,
               After after) {
    const int C = grid.colCount();
    // About a megabyte of cells per block, at most 256 rows.
    const int block = std::clamp((1 << 17) / std::max(C, 1), 1, 256);
    std::vector<std::string> lines(static_cast<size_t>(block));
    std::vector<size_t> state(static_cast<size_t>(block));
    for (int b0 = r0; b0 < r1; b0 += block) {
        const int n = std::min(block, r1 - b0);
        for (int i = 0; i < n; ++i) {
            lines[i].clear();
            state[i] = 0;
        }
        for (int c = 0; c < C; ++c)
            for (int i = 0; i < n; ++i) addCell(lines[i], state[i], c, grid.cell(c, b0 + i));
        for (int i = 0; i < n; ++i) {
            out += lines[i];
            out += eol;
        }
        after(out);
    }
}

// Writes the rows of a grid in order. A large grid that holds its texts is built on two
// threads, each a run of rows at a time, and the runs are written in order; a grid that
// computes its texts when they are read is read on one thread.
template <class AddCell>
void WriteRows(Sink& sink, const TextTable& grid, const char* eol, AddCell addCell) {
    const int C = std::max(grid.colCount(), 1);
    const int R = grid.rowCount();
    const auto keinNachher = [](std::string&) {};
    constexpr std::int64_t kLauf = std::int64_t{1} << 20;  // cells of one run
    if (grid.hatQuelle() || static_cast<std::int64_t>(C) * R < 2 * kLauf || std::thread::hardware_concurrency() < 2) {
        BuildRows(grid, 0, R, eol, addCell, sink.buffer(), [&](std::string&) { sink.maybeFlush(); });
        return;
    }
    const int lauf = static_cast<int>(std::max<std::int64_t>(kLauf / C, 1));
    std::string zweiter;
    for (int r0 = 0; r0 < R; r0 += 2 * lauf) {
        const int r1 = std::min(R, r0 + lauf), r2 = std::min(R, r0 + 2 * lauf);
        zweiter.clear();
        std::thread t([&] {
            AddCell eigene = addCell;
            BuildRows(grid, r1, r2, eol, eigene, zweiter, keinNachher);
        });
        BuildRows(grid, r0, r1, eol, addCell, sink.buffer(), [&](std::string&) { sink.maybeFlush(); });
        t.join();
        sink.buffer() += zweiter;
        sink.maybeFlush();
    }
}

void WriteTsvOrCsv(Sink& sink, const TextTable& grid, Format format) {
    const CellEscape sp = EscapeOf(format);
    const bool csv = format == Format::Csv;
    const char sep = csv ? ',' : '\t';
    const bool oneColumn = grid.colCount() == 1;
    WriteRows(sink, grid, csv ? "\r\n" : "\n", [&](std::string& line, size_t&, int c, std::string_view cell) {
        if (c > 0) line += sep;
        if (KurzUndSchlicht(cell, csv) && !(csv && oneColumn && cell.empty())) {
            line.append(cell);
        } else if (csv && (CsvNeedsQuotes(cell) || (oneColumn && cell.empty()))) {
            line += '"';
            AppendEscapedCell(line, cell, sp);
            line += '"';
        } else {
            AppendEscapedCell(line, cell, sp);
        }
    });
}

void WriteText(Sink& sink, const TextTable& grid) {
    const CellEscape sp = CellEscape::Text;
    const int C = grid.colCount();
    const int R = grid.rowCount();
    // Start column of every grid column: the widest cell before it plus two blanks.
    std::vector<size_t> start(static_cast<size_t>(C > 0 ? C : 0), 0);
    size_t pos = 0;
    for (int c = 0; c < C; ++c) {
        start[c] = pos;
        size_t w = 0;
        for (int r = 0; r < R; ++r) w = std::max(w, TextWidth(grid.cell(c, r)));
        pos += w + 2;
    }
    // state: display columns written on the line so far. An empty cell writes nothing, so
    // the padding before it is written only when a later cell follows: no trailing blanks.
    WriteRows(sink, grid, "\n", [&](std::string& line, size_t& written, int c, std::string_view cell) {
        if (cell.empty()) return;
        line.append(start[c] - written, ' ');
        AppendEscapedCell(line, cell, sp);
        written = start[c] + TextWidth(cell);
    });
}

}  // namespace

const char* Extension(Format f) {
    switch (f) {
        case Format::Tsv: return "tsv";
        case Format::Csv: return "csv";
        case Format::Text: break;
    }
    return "txt";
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
