// Placeholder until the real implementation lands; every operation reports that it is missing.
#include "genotype_data/locus_selection.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"
namespace dv {
void CheckListBox1Click(Workspace&) { throw Fehler("nicht gebaut"); }
void LociPos(Workspace&) { throw Fehler("nicht gebaut"); }
}
