/*
 * Cuts the range into runs, whose numbers the calling thread and its helpers draw from a shared
 * atomic counter. Exceptions are kept until every thread has been joined, since the threads work
 * on this call's local variables.
 */
#include "concurrency/parallel_for.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

#include "concurrency/processor_cores.h"

namespace dv {
namespace {

std::atomic<int> threadsSet{0};

}  // namespace

int ThreadCount() {
    const int set = threadsSet.load();
    if (set > 0) return set;
    const unsigned cores = ProcessorCores();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void SetThreadCount(int threads) { threadsSet.store(threads > 0 ? threads : 0); }

bool ParallelFor(int begin, int end, const std::function<void(int, int, int)>& body, const ParallelRuns& how) {
    if (end <= begin) return true;
    const std::int64_t n = static_cast<std::int64_t>(end) - begin;
    const int wanted = how.threads > 0 ? how.threads : ThreadCount();
    int runs;
    // Rounded up: 10 indices with runLength 4 give (10 + 3) / 4 = 3 runs, of 4, 4 and 2.
    if (how.runLength > 0)
        runs = static_cast<int>((n + how.runLength - 1) / how.runLength);
    else
        runs = wanted <= 1 ? 1 : static_cast<int>(std::min<std::int64_t>(n, std::int64_t{how.runsPerThread} * wanted));
    runs = std::max(runs, 1);
    const int threads = std::min(wanted, runs);
    // Start of run i and also the end of run i - 1, so runs leave no gap or overlap: n = 10 in 4
    // runs cuts at 0, 2, 5, 7, 10 from begin.
    auto first = [&](int i) -> int {
        if (how.runLength > 0) return static_cast<int>(begin + std::min<std::int64_t>(n, std::int64_t{how.runLength} * i));
        return static_cast<int>(begin + n * i / runs);
    };

    // One slot per run, so threads store failures without a lock.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(runs));
    std::atomic<int> next{0};
    std::atomic<int> ran{0};
    auto work = [&](int worker) {
        for (;;) {
            if (how.cancel && how.cancel->load()) return;
            const int i = next++;
            if (i >= runs) return;
            try {
                body(first(i), first(i + 1), worker);
            } catch (...) {
                failures[static_cast<size_t>(i)] = std::current_exception();
            }
            ++ran;
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads) - 1);
    for (int w = 1; w < threads; ++w) pool.emplace_back(work, w);
    work(0);
    for (std::thread& t : pool) t.join();
    for (const std::exception_ptr& e : failures)
        if (e) std::rethrow_exception(e);
    // A cancel that comes after the last run was taken still gives true.
    return ran.load() == runs;
}

bool ParallelFor(int begin, int end, const std::function<void(int, int)>& body, const ParallelRuns& how) {
    return ParallelFor(begin, end, [&body](int first, int last, int) { body(first, last); }, how);
}

}  // namespace dv
