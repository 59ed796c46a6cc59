#pragma once

// Threads that wait for work and are used again: made when their number
// changes, not for every search. Where they and the thread that starts their
// work outnumber the processors, they run at a lower priority than it: that one
// keeps the clock and reads the input while they work.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
  public:
    ThreadPool() = default;
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;
    ~ThreadPool() { resize(0); }

    // Ends the threads (after their work) and makes this many anew.
    void resize(size_t count);
    size_t size() const { return threads_.size(); }
    // Runs job(i) on every thread i (from 0) and returns at once (after the
    // job before, if any, has finished).
    void start(std::function<void(size_t)> job);
    // Returns once every thread has finished the job started last; what the
    // jobs wrote is then seen by the caller.
    void wait();

  private:
    void serve(size_t index, uint64_t seen, bool give_way);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void(size_t)> job_;
    uint64_t round_ = 0; // raised by every start
    size_t busy_ = 0;    // threads still running the round's job
    bool quit_ = false;
};
