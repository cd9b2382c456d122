// Must not compile: the core's include path reaches no header of the desktop program.
#include "gui/tform1.h"
int main() { return 0; }
