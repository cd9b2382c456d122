#pragma once
// Text of the tables the programs write: the workspace holds Windows-1252 bytes as the
// data file had them, every table written is UTF-8, with the escapes of its format.
#include <string>
#include <string_view>

namespace dv {

// Appends the UTF-8 form of Windows-1252 bytes. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same
// number, so every byte has a character and no byte is lost.
void AppendUtf8(std::string& out, std::string_view cp1252);
std::string ToUtf8(std::string_view cp1252);

// How a cell is escaped inside a line of its table.
enum class CellEscape {
    Text,  // a tab, CR or LF is written \t, \r or \n
    Tsv,   // a backslash, tab, CR or LF is written \\, \t, \r or \n
    Csv,   // a quote is doubled (the caller puts the quotes around the field)
};

// Appends one Windows-1252 cell in UTF-8 with the escapes of its kind.
void AppendEscapedCell(std::string& out, std::string_view cp1252, CellEscape kind);

// True when an RFC 4180 field must be quoted: it holds a comma, a quote, CR or LF.
bool CsvNeedsQuotes(std::string_view cell);

}  // namespace dv
