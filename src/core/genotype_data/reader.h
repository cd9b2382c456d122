#pragma once
// The genotype data file reader: "Datei > Oeffnen" after the file dialog.
#include <cstddef>
#include <string>
#include <string_view>

namespace dv {

struct Workspace;

enum class ReadResult {
    Read,    // the file was read (the tables describe it)
    Invalid,  // first line is not the magic word: beep, "Datei nicht gültig", nothing changed
};

// Reads the file at path into the workspace. Throws Error with the run time's message
// when the file cannot be opened (before anything changes) or when reading stops on bad
// content (the tables keep what was written up to there).
ReadResult ReadGenotypeFile(Workspace& ws, const std::string& path);
// The same, reading the file in blocks of the given size instead of 1 MiB: every size
// must give what the contents in memory give (tests and fuzzing compare the two).
ReadResult ReadGenotypeFile(Workspace& ws, const std::string& path, size_t blockSize);

// The same for file contents already in memory; statusPath is what the status bar shows.
ReadResult ReadGenotypeText(Workspace& ws, std::string_view bytes, const std::string& statusPath);

// The open dialog was cancelled: the allelic structure counts as no longer current.
void OpenCancelled(Workspace& ws);

}  // namespace dv
