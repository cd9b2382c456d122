#pragma once
// The export file: one line per row of the export grid, row 0 (headings) first; a line
// is one 12-byte field per column with nothing between, then CR LF (also after the last
// line). A field is the cell text with "-" alone turned into ".", cut to 10 bytes and
// padded with blanks to 12. Bytes are written as the grid holds them (Windows-1252).
// A grid of R rows and C columns gives exactly R x (12 C + 2) bytes.
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "genotype_data/text_table.h"

namespace dv {

inline constexpr int kFieldWidth = 12;
inline constexpr int kTextWidth = 10;

// Appends the 12-byte field of one cell text to out.
void AppendExportField(std::string& out, std::string_view text);
// Appends row r of the grid as one line of the export file, CR LF included.
void AppendExportLine(std::string& out, const TextTable& grid, int row);

// Writes the whole export file to a stream (e.g. standard output of the CLI). Throws
// dv::Error when the stream fails.
void WriteExport(const TextTable& grid, std::ostream& out);

// Writes the export file to path. An existing file of that name is replaced without a
// question, but never destroyed by a failed save: the lines go to a new temporary file
// in the same directory, which is then renamed over the target. On any failure the
// temporary file is removed, the target keeps its old content (or stays absent), and
// dv::Error is thrown: "Speichern fehlgeschlagen: " and the reason (German words for
// the common causes, the system's text for the rest), with "Datei: " and the path as
// the place. A target that exists but
// may not be written (or is a directory) is refused as opening it for writing would be.
// A symbolic link as target is followed, link after link: the file it points to is
// replaced, or created when it does not exist yet, and the link stays; a loop of links
// is refused. An existing file in a directory that takes no new file is written in
// place, which is not atomic: a failure half way leaves it cut short. A write past the
// file size limit fails with the system's text (the signal that would end the program
// is ignored).
void WriteExportFile(const TextTable& grid, const std::string& path);

// Files written whole and together, by the rules of the export file: each is opened as
// a new temporary file beside its target (open), written and closed (close), and only
// when every one of them is complete are they renamed over their targets (replace), so
// that a failure of any leaves all targets as they were. What is not renamed when the
// set ends is removed. A target that is not a regular file (a device, a named pipe) is
// opened once and written in place; so is an existing file in a directory that takes no
// new file, where inPlaceInLockedFolder allows it (the export file). The rename of one
// file after another is the one step that is not whole: a rename that fails (the
// directory changed meanwhile) leaves the files renamed before it replaced.
// Every failure throws dv::Error as WriteExportFile does, naming the file.
class WholeFiles {
public:
    WholeFiles();
    WholeFiles(const WholeFiles&) = delete;
    WholeFiles& operator=(const WholeFiles&) = delete;
    ~WholeFiles();

    // Opens the next file of the set (number 0, 1, ... in the order of opening); the
    // set owns it.
    std::FILE* open(const std::string& path, bool inPlaceInLockedFolder = false);
    // Closes file i after it was written; err is 0 or the error number of the writing,
    // which fails it as a failed closing does.
    void close(size_t i, int err);
    // Renames file i over its target; called for each file once all are closed.
    void replace(size_t i);

private:
    struct File;
    std::vector<File> files_;
};

// Any other file the program writes: whole or not at all, through a temporary file
// renamed over the target, with the links, permissions and failures of the export file
// but never written in place. writer writes the content to the open file and returns
// 0 or the error number of its failure.
void WriteWholeFile(const std::string& path, const std::function<int(std::FILE*)>& writer);

// Any other file the program writes whole (a converted genotype file), replaced by the
// same rules (WriteWholeFile): a failure leaves the old file as it was.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace dv
