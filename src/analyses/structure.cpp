// Placeholder until the real implementation lands; every operation reports that it is missing.
#include "analyses/structure.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"
namespace dv {
void allelischeStruktur1Click(Workspace&) { throw Fehler("nicht gebaut"); }
void ZeigenFreqAS(Workspace&) { throw Fehler("nicht gebaut"); }
void genotypischeStruktur1Click(Workspace&) { throw Fehler("nicht gebaut"); }
void ZeigenFreqGS(Workspace&) { throw Fehler("nicht gebaut"); }
}
