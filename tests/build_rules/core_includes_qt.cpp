// Must not compile: the core's include path reaches no Qt header.
#include <QString>
int main() { return QString().size(); }
