// Placeholder until the real implementation lands; every operation reports that it is missing.
#include "analyses/differentiation.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"
namespace dv {
void GenDifferenzierungDj1Click(Workspace&) { throw Fehler("nicht gebaut"); }
void ZeigenDj(Workspace&) { throw Fehler("nicht gebaut"); }
}
