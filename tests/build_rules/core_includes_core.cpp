// Must compile: the control case of the two probes beside it, a core header through the
// core's include path, built the same way.
#include "genotype_data/workspace.h"
int main() { return 0; }
