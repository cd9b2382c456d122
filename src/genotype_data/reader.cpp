// Placeholder until the real implementation lands; every operation reports that it is missing.
#include "genotype_data/reader.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"
namespace dv {
LeseErgebnis LeseGenotypDatei(Workspace&, const std::string&) { throw Fehler("nicht gebaut"); }
LeseErgebnis LeseGenotypText(Workspace&, std::string_view, const std::string&) { throw Fehler("nicht gebaut"); }
void OeffnenAbgebrochen(Workspace& ws) { throw Fehler("nicht gebaut"); }
}
