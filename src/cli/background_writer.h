#pragma once
// Output written on a thread of its own while the next analysis is computed: the tasks
// run one after the other, in the order they are given, so the output keeps its order.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace dv::cli {

class BackgroundWriter {
public:
    BackgroundWriter();
    // Runs every task given, then ends the thread; a failure not yet raised is dropped.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void add(std::function<void()> task);
    // Returns once every task given so far has run. The first failure of a task is raised
    // here; the tasks after it do not run.
    void wait();

private:
    void run();

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace dv::cli
