#pragma once
// Work shared out over the processor's cores.
//
// What every use keeps: the indices are cut into contiguous runs, every index lies in
// exactly one run, and a run writes only the results of its own indices (its loci, its
// replicates). Whatever is formed from several indices (a sum over loci, a mean) is
// formed afterwards, by the caller, in index order. So every number keeps its bits,
// however many threads ran and whichever thread took which run.
//
// The runs are taken in turn by whichever thread is free (the calling thread is one of
// them): a core busy with other work (the command-line tool writes the last grid while
// the next analysis runs) then holds up only the run it is on, not a share of the
// indices fixed in advance.
#include <atomic>
#include <functional>

namespace dv {

// Threads that shared-out work uses: the processor's cores unless set (0: back to that).
// Tests set it to compare the results of one thread and of several.
int ThreadCount();
void SetThreadCount(int threads);

struct ParallelRuns {
    int threads = 0;        // at most this many threads; 0: ThreadCount()
    int runsPerThread = 8;  // runs of about equal length, this many per thread (one run on one thread)
    int runLength = 0;      // > 0: runs of this many indices instead (the last one shorter)
    // Looked at before each run is taken: once it is true no further run starts.
    const std::atomic<bool>* cancel = nullptr;
};

// Calls body(first, last, worker) for contiguous runs [first, last) covering begin .. end - 1
// and waits for all; worker (0 .. threads - 1, 0 the calling thread) tells the thread,
// for scratch memory of its own. A failure in a run is raised afterwards, the one of the
// lowest run first; the other runs still run. False when cancelled before every run ran.
bool ParallelFor(int begin, int end, const std::function<void(int first, int last, int worker)>& body,
                 const ParallelRuns& how = {});
bool ParallelFor(int begin, int end, const std::function<void(int first, int last)>& body,
                 const ParallelRuns& how = {});

}  // namespace dv
