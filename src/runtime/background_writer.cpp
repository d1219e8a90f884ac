// SPDX-License-Identifier: Apache-2.0
#include "runtime/background_writer.h"

namespace zur {

// thread_ is declared last, so it starts only after the mutex and flags that run() uses at once
// are made.
BackgroundWriter::BackgroundWriter(AtomicFile& file) : file_(file), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock lock(mutex_);
        // Waits for the job in hand, so that none is left half done. stopping_ is set under the
        // lock that run() waits with.
        changed_.wait(lock, [this] { return !busy_; });
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || stopping_; });
        // Returns only when idle, so a job handed on just before stopping is still done.
        if (stopping_ && !busy_) {
            return;
        }
        const char* data = data_;
        const std::size_t size = size_;
        const Job job = job_;
        // After a failure, writes and syncs are skipped, but a Release still runs.
        const bool skip = failure_.has_value();
        // The job runs without the lock, so start() can return and the caller goes on while the
        // file is written.
        lock.unlock();
        Status done;
        if (job == Job::Release) {
            file_.releaseReplaced();
        } else if (!skip) {
            done = job == Job::Sync ? file_.syncData() : file_.write(data, size);
        }
        lock.lock();
        // Only the first failure is kept; wait() and later writes report it.
        if (!done && !failure_) {
            failure_ = done.error();
        }
        busy_ = false;
        changed_.notify_all();
    }
}

Status BackgroundWriter::start(Job job, const char* data, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    // Only writes are turned away after a failure; a Sync or a Release is still taken.
    if (job == Job::Write && failure_) {
        return *failure_;
    }
    job_ = job;
    data_ = data;
    size_ = size;
    busy_ = true;
    changed_.notify_all();
    return {};
}

Status BackgroundWriter::write(const char* data, std::size_t size) {
    return start(Job::Write, data, size);
}

void BackgroundWriter::startSync() {
    // A write that failed already shows at wait(); the sync goes ahead regardless.
    static_cast<void>(start(Job::Sync, nullptr, 0));
}

void BackgroundWriter::startRelease() {
    static_cast<void>(start(Job::Release, nullptr, 0));
}

Status BackgroundWriter::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return failure_ ? Status(*failure_) : Status();
}

} // namespace zur
