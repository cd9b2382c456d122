// Placeholder until the real implementation lands; every operation reports that it is missing.
#include "export/export_grid.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"
namespace dv {
std::array<int, 8> ErgebnisVorhandenPruefen(const Workspace&) { throw Fehler("nicht gebaut"); }
}
