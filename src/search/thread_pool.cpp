/*
 * Hands one job at a time to a set of waiting threads. start stores the job, sets busy_ to their
 * number and raises round_. In serve each thread that finds a round it has not seen runs the job
 * unlocked, then lowers busy_, and the last one wakes wait.
 */
#include "search/thread_pool.h"

#include <utility>

#include "platform/platform.h"

void ThreadPool::resize(size_t count) {
    wait();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : threads_)
        t.join();
    threads_.clear();
    quit_ = false;
    // With the thread that starts their work, the threads outnumber the processors.
    const bool crowded = count >= static_cast<size_t>(processor_count());
    // The current round_ is passed as already seen, so a new thread does not run the job left in
    // job_.
    for (size_t i = 0; i < count; ++i)
        threads_.emplace_back(&ThreadPool::serve, this, i, round_, crowded);
}

void ThreadPool::start(std::function<void(size_t)> job) {
    wait();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        job_ = std::move(job);
        busy_ = threads_.size();
        ++round_;
    }
    wake_.notify_all();
}

void ThreadPool::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
}

void ThreadPool::serve(size_t index, uint64_t seen, bool give_way) {
    if (give_way) lower_thread_priority();
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return quit_ || round_ != seen; });
        if (quit_) return;
        seen = round_;
        // A reference is enough: start waits for busy_ to reach 0 before it replaces job_.
        const std::function<void(size_t)> &job = job_;
        lock.unlock();
        job(index);
        lock.lock();
        if (--busy_ == 0) done_.notify_all();
    }
}
