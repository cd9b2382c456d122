/*
 * Passes tasks through a mutex-guarded queue to a single thread, which runs each with the lock
 * released. One condition variable serves both directions, new work or stop for the thread and
 * completion or failure for the waiter.
 */
#include "concurrency/background_worker.h"

#include <utility>

namespace dv {

BackgroundWorker::~BackgroundWorker() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundWorker::add(std::function<void()> task) {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    {
        std::lock_guard<std::mutex> lock(m_);
        tasks_.push_back(std::move(task));
    }
    cv_.notify_all();
}

void BackgroundWorker::wait() {
    std::unique_lock<std::mutex> lock(m_);
    // busy_ stands for the task already taken off the queue; an empty queue alone would let this
    // return while that task still runs.
    cv_.wait(lock, [this] { return (tasks_.empty() && !busy_) || failure_; });
    if (failure_) {
        tasks_.clear();
        // The exchange clears failure_, so tasks added after this wait run again.
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

void BackgroundWorker::run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return !tasks_.empty() || stop_; });
        if (tasks_.empty()) return;  // stopped with nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        if (failure_) continue;  // nothing runs after a failure until it is raised
        busy_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        task = nullptr;  // what the task holds goes before the waiting one learns it is done
        lock.lock();
        busy_ = false;
        if (failure && !failure_) failure_ = failure;
        cv_.notify_all();
    }
}

}  // namespace dv
