#pragma once
// How the tool's process sets itself up for the work on a whole file.
#include <cstdint>

namespace dv::cli {

// Sets the heap up for the large tables of a whole file (a process of the tool works on
// one file and ends):
// - memory it frees is kept for its later tables rather than given back, as pages the
//   system hands out afresh must first be cleared;
// - every thread allocates from the one heap, so that what the threads build lies in the
//   same large pages as the rest;
// - the heap is grown ahead, by about what the work on inputBytes of input needs, with
//   2 MB pages asked for: filling large tables then costs far fewer page faults. Growing
//   ahead takes address space only; memory is used where it is written.
// Does nothing where the C library offers none of this. Call it before any thread starts.
void PrepareHeap(std::uint64_t inputBytes);

}  // namespace dv::cli
