// Headless command-line tool over the core.
#include <cstdio>
int main() { std::puts("dornaveltis-cli"); return 0; }
