#pragma once
// The export file: one line per row of the export grid, row 0 (headings) first; a line
// is one 12-byte field per column with nothing between, then CR LF (also after the last
// line). A field is the cell text with "-" alone turned into ".", cut to 10 bytes and
// padded with blanks to 12. Bytes are written as the grid holds them (Windows-1252).
// A grid of R rows and C columns gives exactly R x (12 C + 2) bytes.
#include <iosfwd>
#include <string>
#include <string_view>

#include "genotype_data/text_table.h"

namespace dv {

inline constexpr int kFeldBreite = 12;
inline constexpr int kTextBreite = 10;

// Appends the 12-byte field of one cell text to out.
void ExportFeldAnhaengen(std::string& out, std::string_view text);
// Appends row r of the grid as one line of the export file, CR LF included.
void ExportZeileAnhaengen(std::string& out, const TextTable& grid, int row);

// Writes the whole export file to a stream (e.g. standard output of the CLI). Throws
// dv::Fehler when the stream fails.
void SchreibeExport(const TextTable& grid, std::ostream& out);

// Writes the export file to path. An existing file of that name is replaced without a
// question, but never destroyed by a failed save: the lines go to a new temporary file
// in the same directory, which is then renamed over the target. On any failure the
// temporary file is removed, the target keeps its old content (or stays absent), and
// dv::Fehler is thrown with the system's text for the failure. A target that exists but
// may not be written (or is a directory) is refused as opening it for writing would be.
// A symbolic link as target is followed: the file it points to is replaced, the link
// stays.
void SchreibeExportDatei(const TextTable& grid, const std::string& path);

// Any other file the program writes whole (a converted genotype file), replaced by the
// same rules as the export file: a failure leaves the old file as it was.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace dv
