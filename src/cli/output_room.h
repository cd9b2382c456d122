#pragma once
// How much of the grids' text fits where the grid layout writes it, for the size check
// before each analysis (genotype_data/memory_budget.h).
#include <functional>
#include <string>

#include "genotype_data/memory_budget.h"

namespace dv::cli {

// With an output folder: the free space of its disk, and the file size limit for each
// grid's file. To standard output: for a regular file, the free space of its disk and the
// file size limit less what the file holds; a pipe, a terminal or a device takes the text
// row by row as it is written and is not bounded. finishWriting() writes out what is
// still on its way to standard output, so that the file holds it; it is called only where
// that counts (a file size limit on a regular file).
OutputRoom GridOutputRoom(const std::string& outputDir, const std::function<void()>& finishWriting);

}  // namespace dv::cli
