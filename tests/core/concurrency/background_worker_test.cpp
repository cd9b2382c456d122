// The background worker: its tasks run one after the other on one other thread in the
// order given, waiting sees everything they wrote, a failure is raised to the one who
// waits with nothing after it run, and tasks left when the worker goes still run.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/background_worker.h"

namespace dv {
namespace {

TEST(BackgroundWorker, TasksRunOneAfterAnotherOnOneOtherThread) {
    std::vector<int> values;  // written by the tasks without a lock: waiting orders it
    std::set<std::thread::id> threads;
    {
        BackgroundWorker w;
        for (int i = 0; i < 500; ++i) {
            w.add([&, i] {
                values.push_back(i);
                threads.insert(std::this_thread::get_id());
            });
            w.wait();
            ASSERT_EQ(values.size(), static_cast<size_t>(i) + 1);
        }
    }
    for (int i = 0; i < 500; ++i) ASSERT_EQ(values[i], i);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(BackgroundWorker, RunsTasksInOrderOffTheCallingThread) {
    std::string out;
    std::thread::id thread;
    {
        BackgroundWorker w;
        for (char c : std::string("abcdefgh")) w.add([&out, c] { out += c; });
        w.add([&thread] { thread = std::this_thread::get_id(); });
        w.wait();
        EXPECT_EQ(out, "abcdefgh");
        EXPECT_NE(thread, std::this_thread::get_id());
        w.add([&out] { out += 'i'; });
    }  // the last task runs before the worker ends
    EXPECT_EQ(out, "abcdefghi");
}

TEST(BackgroundWorker, ATaskLeftWhenTheWorkerGoesRunsToItsEnd) {
    int written = 0;
    {
        BackgroundWorker w;
        w.add([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            written = 1;
        });
    }
    EXPECT_EQ(written, 1);
    BackgroundWorker neverStarted;  // no task, no thread: goes at once
    neverStarted.wait();
}

TEST(BackgroundWorker, AFailureIsRaisedByWaitAndStopsTheTasksAfterIt) {
    std::string out;
    BackgroundWorker w;
    w.add([&out] { out += 'a'; });
    w.add([] { throw std::runtime_error("disk full"); });
    w.add([&out] { out += 'b'; });
    try {
        w.wait();
        ADD_FAILURE() << "wait() raised nothing";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
    EXPECT_EQ(out, "a");
    // Raised once: the worker goes on with tasks given after it.
    w.add([&out] { out += 'c'; });
    w.wait();
    EXPECT_EQ(out, "ac");
}

}  // namespace
}  // namespace dv
