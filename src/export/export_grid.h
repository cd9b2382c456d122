#pragma once
// Export: which results are present, the assembly of the export grid from ticked
// columns of the result grids, and (export_file.h) the writer of the export file.
#include <array>

namespace dv {

struct Workspace;

// ErgebnisVorhanden: entry k (1..7) is 1 when cell (1, 1) of the result grid of result k
// (StringGrid4, 3, 7, 5, 6, 8, 9) is not empty; entry 0 is unused.
std::array<int, 8> ErgebnisVorhandenPruefen(const Workspace& ws);

}  // namespace dv
