#pragma once
// How the tool's process sets itself up for the work on a whole file.

namespace dv::cli {

// Sets the heap up for the large tables of a whole file (a process of the tool works on
// one file and ends):
// - memory it frees is kept for its later tables rather than given back, as pages the
//   system hands out afresh must first be cleared;
// - every thread allocates from the one heap, so that a table freed by one thread is
//   room for the next table of another.
// The tables are left to pages of the usual size: on a virtual machine that gives its
// free memory back to the host, a 2 MB page touched for the first time costs several
// times as much as the same memory in small pages, and the tables are touched once.
// Does nothing where the C library offers none of this. Call it before any thread starts.
void PrepareHeap();

}  // namespace dv::cli
