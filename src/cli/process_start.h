#pragma once
// How the tool's process starts.

namespace dv::cli {

// Starts the tool afresh, with the same arguments, with its heap asked for 2 MB pages
// (the C library's tunable glibc.malloc.hugetlb=1): filling large tables then costs far
// fewer page faults. The tunable is read only when a process starts, hence the restart.
// Returns, and the tool goes on as started, where the environment already names that
// tunable (the restarted process, or a user's own choice) or the restart fails.
void StartWithHugePages(char** argv);

}  // namespace dv::cli
