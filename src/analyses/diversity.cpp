// Placeholder until the real implementation lands; every operation reports that it is missing.
#include "analyses/diversity.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"
namespace dv {
void Diversitt1Click(Workspace&) { throw Fehler("nicht gebaut"); }
void ZeigenDiv(Workspace&) { throw Fehler("nicht gebaut"); }
}
