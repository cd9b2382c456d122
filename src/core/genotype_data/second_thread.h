#pragma once
// A second thread that is handed one task after another.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace dv {

// A second thread kept for a whole piece of work that comes in steps (the batches of a
// reading, the rounds of a grid written on two threads), running one task at a time:
// starting a thread for every step would cost tens of microseconds each time. Started
// with the first task. A task must not throw.
class Gehilfe {
public:
    Gehilfe() = default;
    Gehilfe(const Gehilfe&) = delete;
    Gehilfe& operator=(const Gehilfe&) = delete;
    ~Gehilfe() {
        {
            std::lock_guard<std::mutex> l(m_);
            ende_ = true;
        }
        cv_.notify_all();
        if (faden_.joinable()) faden_.join();
    }
    // Runs f on the second thread; the task before it has been waited for.
    void starten(std::function<void()> f) {
        if (!faden_.joinable()) faden_ = std::thread([this] { Laufen(); });
        {
            std::lock_guard<std::mutex> l(m_);
            aufgabe_ = std::move(f);
            offen_ = true;
        }
        cv_.notify_all();
    }
    // Waits until the task started last is done.
    void warten() {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return !offen_; });
    }

private:
    void Laufen() {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            cv_.wait(l, [this] { return ende_ || aufgabe_; });
            if (!aufgabe_) return;  // ended with nothing left to do
            std::function<void()> f = std::move(aufgabe_);
            aufgabe_ = nullptr;
            l.unlock();
            f();
            l.lock();
            offen_ = false;
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::function<void()> aufgabe_;
    bool offen_ = false, ende_ = false;
    std::thread faden_;  // last: started once everything it uses is there
};

}  // namespace dv
