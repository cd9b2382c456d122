// Placeholder until the real implementation lands; every operation reports that it is missing.
#include "analyses/distance.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"
namespace dv {
void GenAbstanddo1Click(Workspace&) { throw Fehler("nicht gebaut"); }
void Zeigendo(Workspace&) { throw Fehler("nicht gebaut"); }
}
