/*
 * Runs queued tasks one at a time on a single thread. The queue and the flags are shared under one
 * mutex, and one condition variable wakes both the worker and the waiting caller.
 */
#include "cli/background_writer.h"

#include <utility>

namespace dv::cli {

BackgroundWriter::BackgroundWriter() : thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void BackgroundWriter::add(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(m_);
        tasks_.push_back(std::move(task));
    }
    cv_.notify_all();
}

void BackgroundWriter::wait() {
    std::unique_lock<std::mutex> lock(m_);
    // An empty queue is not enough: the last task has left it while still running, which busy_
    // shows.
    cv_.wait(lock, [this] { return (tasks_.empty() && !busy_) || failure_; });
    if (failure_) {
        tasks_.clear();
        // Clearing failure_ lets the writer take tasks again.
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

void BackgroundWriter::run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return !tasks_.empty() || stop_; });
        if (tasks_.empty()) return;  // stopped with nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        if (failure_) continue;  // nothing runs after a failure until it is raised
        busy_ = true;
        // The task runs unlocked, so add() does not block meanwhile.
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        busy_ = false;
        if (failure && !failure_) failure_ = failure;
        cv_.notify_all();
    }
}

}  // namespace dv::cli
