#pragma once
// Text of the tables the programs write: the workspace holds Windows-1252 bytes as the
// data file had them, every table written is UTF-8, with the escapes of its format.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "genotype_data/short_text.h"

namespace dv {

// Appends the UTF-8 form of Windows-1252 bytes. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same
// number, so every byte has a character and no byte is lost.
void AppendUtf8(std::string& out, std::string_view cp1252);
std::string ToUtf8(std::string_view cp1252);

// How a cell is escaped inside a line of its table.
enum class CellEscape {
    Text,  // a tab, CR or LF is written \t, \r or \n, any other control byte (ESC, NUL,
           // DEL ...) \xNN: a name of the file cannot act on the terminal
    Tsv,   // a backslash, tab, CR or LF is written \\, \t, \r or \n
    Csv,   // a quote is doubled (the caller puts the quotes around the field)
};

// Appends one Windows-1252 cell in UTF-8 with the escapes of its kind.
void AppendEscapedCell(std::string& out, std::string_view cp1252, CellEscape kind);

// True when a cell of at most eight bytes is printable ASCII that a TSV line (csv false)
// or a CSV line (csv true) takes as it is: no escape, no UTF-8 conversion, no quotes. Most
// cells of a result grid are such short numbers; this tells them apart at one look.
// PlainWord: the same test on eight bytes at once.
inline bool PlainWord(std::uint64_t v, bool csv) {
    constexpr std::uint64_t k1 = 0x0101010101010101ull, k80 = 0x8080808080808080ull;
    auto hasByte = [&](unsigned char c) {
        const std::uint64_t x = v ^ (k1 * c);
        return ((x - k1) & ~x & k80) != 0;
    };
    if (((v - k1 * 0x20) & ~v & k80) != 0) return false;  // a control byte
    if (((v + k1 * 0x01) | v) & k80) return false;       // DEL or a byte above 0x7F
    return csv ? !hasByte('"') && !hasByte(',') : !hasByte('\\');
}

inline bool ShortAndPlain(std::string_view cell, bool csv) {
    return cell.size() <= 8 && PlainWord(ShortWord(cell.data(), cell.size()), csv);
}

// True when an RFC 4180 field must be quoted: it holds a comma, a quote, CR or LF.
bool CsvNeedsQuotes(std::string_view cell);

}  // namespace dv
