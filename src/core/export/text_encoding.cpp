/*
 * Turns Windows-1252 text into UTF-8 and escapes table cells for plain text, TSV or CSV output.
 * Both conversions copy runs of unchanged ASCII in one piece and stop only at bytes that need
 * work. Bytes from 0x80 up go through one table of ready UTF-8 sequences, and the escapes through
 * one table per kind; each table is built on first use and only read afterwards.
 */
#include "export/text_encoding.h"

#include <array>

namespace dv {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; the undefined ones keep their
// own number (C1 controls). 0xA0..0xFF are Latin-1 and map to themselves.
constexpr std::array<char32_t, 32> kC1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Three bytes are enough because every code point in use lies below 0x10000. The bytes have no
// terminating zero; len says how many count.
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
            // Byte 0x80 becomes 0x20AC and takes three bytes, E2 82 AC; byte 0xFC stays 0xFC and
            // takes two, C3 BC.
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

// The byte must be 0x80 or higher, or the index turns negative; both callers test this first.
inline void AppendHigh(std::string& out, unsigned char byte) {
    const Utf8Seq& s = HighTable()[byte - 0x80];
    out.append(s.b, s.len);
}

// Which ASCII bytes an escape kind writes differently: 1 = escaped with a backslash
// (TSV, text), 2 = a quote to be doubled (CSV), 3 = written \xNN (text: the other
// control bytes, which a terminal would act on).
using Specials = std::array<unsigned char, 128>;

Specials MakeSpecials(CellEscape kind) {
    Specials s{};
    if (kind == CellEscape::Csv) {
        // CSV changes nothing but the quote. Line breaks and commas stay as they are and call for
        // quotes around the cell, which CsvNeedsQuotes reports.
        s['"'] = 2;
        return s;
    }
    if (kind == CellEscape::Text) {
        for (int b = 0; b < 32; ++b) s[b] = 3;
        s[127] = 3;
    }
    // Must come after the loop for Text, which marks all control bytes with 3: tab, CR and LF are
    // set back to 1 and get their short forms.
    s['\t'] = s['\r'] = s['\n'] = 1;
    // In TSV the backslash is escaped too, so that a cell holding a backslash and a t stays
    // distinct from one holding a tab.
    if (kind == CellEscape::Tsv) s['\\'] = 1;
    return s;
}

const Specials& SpecialsFor(CellEscape kind) {
    static const Specials text = MakeSpecials(CellEscape::Text);
    static const Specials tsv = MakeSpecials(CellEscape::Tsv);
    static const Specials csv = MakeSpecials(CellEscape::Csv);
    return kind == CellEscape::Text ? text : kind == CellEscape::Tsv ? tsv : csv;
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
    // A lower bound only: each byte from 0x80 up grows to two or three.
    out.reserve(cp1252.size());
    AppendUtf8(out, cp1252);
    return out;
}

// Copies runs of plain ASCII whole.
void AppendEscapedCell(std::string& out, std::string_view cell, CellEscape kind) {
    const Specials& sp = SpecialsFor(kind);
    const auto* p = reinterpret_cast<const unsigned char*>(cell.data());
    const auto* end = p + cell.size();
    while (p < end) {
        const auto* run = p;
        while (p < end && *p < 0x80 && sp[*p] == 0) ++p;
        if (p > run) out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        // The run may have reached the end of the cell, where there is no special byte to read.
        if (p == end) break;
        const unsigned char b = *p++;
        // Tested before any look into sp, which has entries for ASCII only.
        if (b >= 0x80) {
            AppendHigh(out, b);
        } else if (sp[b] == 2) {
            out += "\"\"";
        } else if (sp[b] == 3) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            // The two halves of the byte give two digits: 0x1B has 1 and 11, written \x1B.
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += '\\';
            // Only tab, CR, LF and the backslash carry mark 1, so the last case is the backslash
            // itself.
            out += b == '\t' ? 't' : b == '\r' ? 'r' : b == '\n' ? 'n' : '\\';
        }
    }
}

// AppendEscapedCell doubles inner quotes but does not add the enclosing ones, so this test is
// needed beside it. An empty cell needs none.
bool CsvNeedsQuotes(std::string_view cell) {
    return cell.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace dv
