// Placeholder until the real implementation lands; every operation reports that it is missing.
#include "analyses/heterozygosity.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"
namespace dv {
void Heterozygotie1Click(Workspace&) { throw Fehler("nicht gebaut"); }
void HeterozygotieHa(Workspace&) { throw Fehler("nicht gebaut"); }
void ZeigenHa(Workspace&) { throw Fehler("nicht gebaut"); }
void HeterozygotieHe(Workspace&) { throw Fehler("nicht gebaut"); }
void ZeigenHe(Workspace&) { throw Fehler("nicht gebaut"); }
}
