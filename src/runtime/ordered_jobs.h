// SPDX-License-Identifier: Apache-2.0
#pragma once
// Jobs done on a few threads of their own and had back in the order they were handed in: for
// a source read in blocks that are parsed side by side and then taken up one after another.
// One thread hands jobs in and another (or the same) has them back; the jobs are the caller's.
// The threads start with the first job and end with the pool; a job is never done twice.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zur {

template <class Job> class OrderedJobs {
public:
    /// `work` is called on one of `threads` threads (at least one) for every job handed in.
    OrderedJobs(std::size_t threads, std::function<void(Job&)> work)
        : threads_(std::max<std::size_t>(threads, 1)), work_(std::move(work)) {}
    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;
    /// Waits for the jobs being done; those not yet begun are not done.
    ~OrderedJobs() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : running_) {
            thread.join();
        }
    }

    /// Hands a job in, after those handed in before it.
    void submit(Job* job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(Entry{job, false, false});
            if (running_.size() < threads_ && waiting_ == 0) {
                running_.emplace_back([this] { run(); });
            }
        }
        changed_.notify_all();
    }

    /// No job is handed in after this.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        done_.notify_all();
    }

    /// The earliest job handed in and not yet had, once it is done, waiting for that; nullptr
    /// once none is left and the pool is closed.
    Job* next() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return jobs_.empty() ? closed_ : jobs_.front().done; });
        if (jobs_.empty()) {
            return nullptr;
        }
        Job* job = jobs_.front().job;
        jobs_.pop_front();
        return job;
    }

    /// Jobs handed in and not yet had.
    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return jobs_.size();
    }

private:
    struct Entry {
        Job* job;
        bool begun;
        bool done;
    };

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto entry = jobs_.end();
            ++waiting_;
            changed_.wait(lock, [&] {
                entry = std::find_if(jobs_.begin(), jobs_.end(),
                                     [](const Entry& e) { return !e.begun; });
                return ending_ || entry != jobs_.end();
            });
            --waiting_;
            if (ending_) {
                return;
            }
            entry->begun = true;
            Job* job = entry->job;
            lock.unlock();
            work_(*job);
            lock.lock();
            // The deque may have moved on meanwhile: the entry is found again by its job.
            for (Entry& e : jobs_) {
                if (e.job == job) {
                    e.done = true;
                }
            }
            done_.notify_all();
        }
    }

    const std::size_t threads_;
    const std::function<void(Job&)> work_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable done_;
    std::deque<Entry> jobs_;
    std::vector<std::thread> running_;
    std::size_t waiting_ = 0;
    bool ending_ = false;
    bool closed_ = false;
};

} // namespace zur
