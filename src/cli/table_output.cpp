#include "cli/table_output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace dv::cli {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; the undefined ones keep their
// own number (C1 controls). 0xA0..0xFF are Latin-1 and map to themselves.
constexpr std::array<char32_t, 32> kC1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

struct Utf8Seq {
    unsigned char len = 0;
    char b[3] = {};
};

// UTF-8 bytes of every byte 0x80..0xFF, built once.
const std::array<Utf8Seq, 128>& HighTable() {
    static const std::array<Utf8Seq, 128> table = [] {
        std::array<Utf8Seq, 128> t{};
        for (int i = 0; i < 128; ++i) {
            const int byte = 0x80 + i;
            const char32_t cp = byte < 0xA0 ? kC1[byte - 0x80] : static_cast<char32_t>(byte);
            Utf8Seq s;
            if (cp < 0x800) {
                s.len = 2;
                s.b[0] = static_cast<char>(0xC0 | (cp >> 6));
                s.b[1] = static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                s.len = 3;
                s.b[0] = static_cast<char>(0xE0 | (cp >> 12));
                s.b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                s.b[2] = static_cast<char>(0x80 | (cp & 0x3F));
            }
            t[i] = s;
        }
        return t;
    }();
    return table;
}

inline void AppendHigh(std::string& out, unsigned char byte) {
    const Utf8Seq& s = HighTable()[byte - 0x80];
    out.append(s.b, s.len);
}

// Which ASCII bytes a format writes differently: 1 = escaped with a backslash (TSV,
// text), 2 = a quote to be doubled (CSV).
struct Specials {
    std::array<unsigned char, 128> kind{};
};

Specials MakeSpecials(Format f) {
    Specials s;
    if (f == Format::Tsv || f == Format::Text) {
        s.kind['\t'] = s.kind['\r'] = s.kind['\n'] = 1;
        if (f == Format::Tsv) s.kind['\\'] = 1;
    } else {
        s.kind['"'] = 2;
    }
    return s;
}

const Specials& SpecialsFor(Format f) {
    static const Specials text = MakeSpecials(Format::Text);
    static const Specials tsv = MakeSpecials(Format::Tsv);
    static const Specials csv = MakeSpecials(Format::Csv);
    return f == Format::Text ? text : f == Format::Tsv ? tsv : csv;
}

// Appends one cell in UTF-8 with the format's escapes, copying runs of plain ASCII whole.
void AppendEscaped(std::string& out, std::string_view cell, const Specials& sp) {
    const auto* p = reinterpret_cast<const unsigned char*>(cell.data());
    const auto* end = p + cell.size();
    while (p < end) {
        const auto* run = p;
        while (p < end && *p < 0x80 && sp.kind[*p] == 0) ++p;
        if (p > run) out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end) break;
        const unsigned char b = *p++;
        if (b >= 0x80) {
            AppendHigh(out, b);
        } else if (sp.kind[b] == 2) {
            out += "\"\"";
        } else {
            out += '\\';
            out += b == '\t' ? 't' : b == '\r' ? 'r' : b == '\n' ? 'n' : '\\';
        }
    }
}

bool CsvNeedsQuotes(std::string_view cell) {
    return cell.find_first_of(",\"\r\n") != std::string_view::npos;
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
    const Specials& sp = SpecialsFor(format);
    const bool csv = format == Format::Csv;
    const char sep = csv ? ',' : '\t';
    const bool oneColumn = grid.colCount() == 1;
    WriteRows(sink, grid, csv ? "\r\n" : "\n", [&](std::string& line, size_t&, int c, std::string_view cell) {
        if (c > 0) line += sep;
        if (csv && (CsvNeedsQuotes(cell) || (oneColumn && cell.empty()))) {
            line += '"';
            AppendEscaped(line, cell, sp);
            line += '"';
        } else {
            AppendEscaped(line, cell, sp);
        }
    });
}

void WriteText(Sink& sink, const TextTable& grid) {
    const Specials& sp = SpecialsFor(Format::Text);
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
        AppendEscaped(line, cell, sp);
        written = start[c] + TextWidth(cell);
    });
}

}  // namespace

void AppendUtf8(std::string& out, std::string_view cp1252) {
    const auto* p = reinterpret_cast<const unsigned char*>(cp1252.data());
    const auto* end = p + cp1252.size();
    while (p < end) {
        const auto* run = p;
        while (p < end && *p < 0x80) ++p;
        if (p > run) out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p < end) AppendHigh(out, *p++);
    }
}

std::string ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    AppendUtf8(out, cp1252);
    return out;
}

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
