#pragma once
// A result grid saved as a file of its own: its tidy table (TSV or CSV), or for the
// distance grid the matrix of the mean do in one of the matrix forms. The desktop
// program's "Ergebnis speichern..." and the grids' context menus save through this.
#include <string>
#include <utility>
#include <vector>

#include "export/distance_matrix_formats.h"

namespace dv {

struct Workspace;

enum class ResultFile { TidyTsv, TidyCsv, MatrixTsv, Phylip, PhylipStrict, Mega, Nexus };

// The tidy form a file name asks for by its ending: ".csv" (any case) CSV, else TSV.
ResultFile TidyFileFor(const std::string& path);

// Writes result k (1..7, as numbered in export_lists.h) to path; the matrix forms only
// for the distance (k = 6). Tidy numbers in the shortest round-trip form, matrix numbers
// with kMatrixDecimals places. Returns the names the matrix had to change to make them
// unique. Throws MatrixRefused when the form cannot hold the matrix (nothing is
// written), Error when the file cannot be written.
std::vector<std::pair<std::string, std::string>> SaveResultFile(const Workspace& ws, int k, ResultFile kind,
                                                                const std::string& path);

}  // namespace dv
