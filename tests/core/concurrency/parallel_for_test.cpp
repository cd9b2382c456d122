// Work shared out over threads: every index in exactly one run, runs contiguous and in
// bounds, a failure carried back to the caller (the lowest run's), cancelling stops the
// runs not yet taken, and a sum formed in index order from the runs' own cells has the
// same bits on one thread as on many.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/parallel_for.h"

namespace dv {
namespace {

// Sets the thread count for one test and puts it back.
struct Threads {
    explicit Threads(int n) { SetThreadCount(n); }
    ~Threads() { SetThreadCount(0); }
};

struct Shape {
    int begin, end;
    ParallelRuns how;
};

std::vector<Shape> Shapes() {
    std::vector<Shape> s;
    for (int threads : {1, 2, 3, 8, 64})
        for (auto [b, e] : {std::pair{0, 1}, {1, 2}, {1, 6}, {0, 17}, {1, 1001}, {5, 5}, {-3, 40}}) {
            ParallelRuns even;
            even.threads = threads;
            s.push_back({b, e, even});
            ParallelRuns fixed;
            fixed.threads = threads;
            fixed.runLength = 8;
            s.push_back({b, e, fixed});
        }
    return s;
}

TEST(ParallelFor, EveryIndexExactlyOnceInContiguousRunsAndWorkersInRange) {
    for (const Shape& c : Shapes()) {
        const std::string what = std::to_string(c.how.threads) + " threads, [" + std::to_string(c.begin) + ", " +
                                 std::to_string(c.end) + "), run length " + std::to_string(c.how.runLength);
        std::vector<std::atomic<int>> times(static_cast<size_t>(std::max(c.end - c.begin, 0)) + 2);
        std::mutex m;
        std::set<int> workers;
        std::vector<std::pair<int, int>> runs;
        const bool all = ParallelFor(c.begin, c.end, [&](int first, int last, int worker) {
            {
                std::lock_guard<std::mutex> l(m);
                workers.insert(worker);
                runs.emplace_back(first, last);
            }
            for (int i = first; i < last; ++i) ++times[static_cast<size_t>(i - c.begin + 1)];
        }, c.how);
        EXPECT_TRUE(all) << what;
        EXPECT_EQ(times.front().load(), 0) << what;
        EXPECT_EQ(times.back().load(), 0) << what;
        for (size_t i = 1; i + 1 < times.size(); ++i) ASSERT_EQ(times[i].load(), 1) << what << ", index " << i;
        // The runs, sorted, follow each other without a gap; none is empty.
        std::sort(runs.begin(), runs.end());
        int at = c.begin;
        for (const auto& [first, last] : runs) {
            EXPECT_EQ(first, at) << what;
            EXPECT_LT(first, last) << what;
            if (c.how.runLength > 0) EXPECT_LE(last - first, c.how.runLength) << what;
            at = last;
        }
        if (c.end > c.begin) EXPECT_EQ(at, c.end) << what;
        for (int w : workers) {
            EXPECT_GE(w, 0) << what;
            EXPECT_LT(w, c.how.threads) << what;
        }
        // One thread: the whole range as one run, unless runs of a fixed length are asked.
        if (c.how.threads == 1 && c.how.runLength == 0 && c.end > c.begin) EXPECT_EQ(runs.size(), 1u) << what;
    }
}

TEST(ParallelFor, AFailureIsRaisedToTheCallerAfterAllRunsTheLowestRunsFirst) {
    for (int threads : {1, 2, 3, 16}) {
        Threads t(threads);
        const int L = 1000;
        std::vector<std::atomic<int>> ran(L + 1);
        try {
            ParallelFor(1, L + 1, [&](int first, int last) {
                for (int i = first; i < last; ++i) ++ran[static_cast<size_t>(i)];
                if (first <= L / 2 && L / 2 < last) throw std::runtime_error("middle " + std::to_string(first));
                if (last == L + 1 && first > L / 2) throw std::invalid_argument("end");
            });
            ADD_FAILURE() << "no failure raised, " << threads << " threads";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("middle ", 0), 0u) << e.what();
        } catch (const std::invalid_argument&) {
            if (threads > 1) ADD_FAILURE() << "the failure of a later run came first, " << threads << " threads";
        }
        for (int i = 1; i <= L; ++i) ASSERT_EQ(ran[static_cast<size_t>(i)].load(), 1) << threads << " threads";
    }
}

TEST(ParallelFor, CancellingStopsTheRunsNotYetTaken) {
    std::atomic<bool> cancel{false};
    ParallelRuns how;
    how.threads = 2;
    how.runLength = 1;
    how.cancel = &cancel;
    std::atomic<int> ran{0};
    const bool all = ParallelFor(0, 1000, [&](int, int) {
        if (++ran == 10) cancel = true;
    }, how);
    EXPECT_FALSE(all);
    EXPECT_GE(ran.load(), 10);
    EXPECT_LE(ran.load(), 11);  // each thread finishes the run it is on
    cancel = false;
    EXPECT_TRUE(ParallelFor(0, 3, [](int, int) {}, how));
}

// Each run writes its own cells; the sum is formed afterwards in index order, and its bits
// do not depend on the thread count. Values of very different sizes make a sum in another
// order come out different.
TEST(ParallelFor, ResultsMergedInIndexOrderHaveTheSameBitsOnAnyNumberOfThreads) {
    const int n = 5000;
    auto run = [&](int threads) {
        Threads t(threads);
        std::vector<double> cell(static_cast<size_t>(n));
        ParallelFor(0, n, [&](int first, int last) {
            for (int i = first; i < last; ++i) cell[static_cast<size_t>(i)] = std::pow(1.37, i % 97) / (1 + i % 13);
        });
        double sum = 0.0;
        for (double v : cell) sum += v;
        return std::pair{cell, sum};
    };
    const auto one = run(1);
    for (int threads : {2, 3, 7, 32}) {
        const auto many = run(threads);
        EXPECT_EQ(std::memcmp(one.first.data(), many.first.data(), n * sizeof(double)), 0) << threads << " threads";
        EXPECT_EQ(std::memcmp(&one.second, &many.second, sizeof(double)), 0) << threads << " threads";
    }
}

TEST(ParallelFor, TheThreadCountSetIsUsedAndZeroGoesBackToTheCores) {
    SetThreadCount(3);
    EXPECT_EQ(ThreadCount(), 3);
    std::mutex m;
    std::set<int> workers;
    ParallelFor(0, 3000, [&](int, int, int w) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        std::lock_guard<std::mutex> l(m);
        workers.insert(w);
    });
    EXPECT_LE(workers.size(), 3u);
    EXPECT_LE(*workers.rbegin(), 2);
    SetThreadCount(0);
    EXPECT_GE(ThreadCount(), 1);
    EXPECT_EQ(ThreadCount(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace
}  // namespace dv
