#pragma once
// A thread of its own, kept for a whole piece of work that comes in steps, running the
// tasks it is given one after the other in the order given: the read-ahead of a file's
// blocks, the second half of each batch of a reading, the rounds of a grid written on two
// threads, the grids the command-line tool writes while the next analysis runs. Starting
// a thread for every step would cost tens of microseconds each time.
//
// The thread starts with the first task (a worker never given one costs nothing). Waiting
// sees everything the tasks before it wrote. A task that fails hands its exception to the
// next wait(), which raises it; the tasks given before that wait and after the failure do
// not run.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace dv {

class BackgroundWorker {
public:
    BackgroundWorker() = default;
    // Runs every task given, then ends the thread; a failure not yet raised is dropped.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    void add(std::function<void()> task);
    // Returns once every task given so far has run (at once when none was given). The
    // first failure of a task is raised here.
    void wait();

private:
    void run();

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: started once everything it uses is there
};

}  // namespace dv
