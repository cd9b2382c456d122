// The second thread that is handed one task after another: each task runs on that one
// thread, waiting for it sees everything the task wrote, and a task handed over just
// before the helper goes still runs to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "genotype_data/second_thread.h"

namespace dv {
namespace {

TEST(SecondThread, TasksRunOneAfterAnotherOnOneOtherThread) {
    std::vector<int> werte;  // written by the tasks without a lock: waiting orders it
    std::set<std::thread::id> faeden;
    {
        Gehilfe g;
        for (int i = 0; i < 500; ++i) {
            g.starten([&, i] {
                werte.push_back(i);
                faeden.insert(std::this_thread::get_id());
            });
            g.warten();
            ASSERT_EQ(werte.size(), static_cast<size_t>(i) + 1);
        }
    }
    for (int i = 0; i < 500; ++i) ASSERT_EQ(werte[i], i);
    ASSERT_EQ(faeden.size(), 1u);
    EXPECT_NE(*faeden.begin(), std::this_thread::get_id());
}

TEST(SecondThread, ATaskLeftWhenTheHelperGoesRunsToItsEnd) {
    int geschrieben = 0;
    {
        Gehilfe g;
        g.starten([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            geschrieben = 1;
        });
    }
    EXPECT_EQ(geschrieben, 1);
    Gehilfe nieGestartet;  // no task, no thread: goes at once
    nieGestartet.warten();
}

}  // namespace
}  // namespace dv
