// Output handed to a thread of its own: written in the order given, and a failure of
// one piece raised to the one who waits, with nothing after it written.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "cli/background_writer.h"

namespace {

TEST(BackgroundWriter, RunsTasksInOrderOffTheCallingThread) {
    std::string out;
    std::thread::id thread;
    {
        dv::cli::BackgroundWriter w;
        for (char c : std::string("abcdefgh")) w.add([&out, c] { out += c; });
        w.add([&thread] { thread = std::this_thread::get_id(); });
        w.wait();
        EXPECT_EQ(out, "abcdefgh");
        EXPECT_NE(thread, std::this_thread::get_id());
        w.add([&out] { out += 'i'; });
    }  // the last task runs before the writer ends
    EXPECT_EQ(out, "abcdefghi");
}

TEST(BackgroundWriter, AFailureIsRaisedByWaitAndStopsTheTasksAfterIt) {
    std::string out;
    dv::cli::BackgroundWriter w;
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
    // Raised once: the writer goes on with tasks given after it.
    w.add([&out] { out += 'c'; });
    w.wait();
    EXPECT_EQ(out, "ac");
}

}  // namespace
