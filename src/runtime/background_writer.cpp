#include "runtime/background_writer.h"

namespace zur {

BackgroundWriter::BackgroundWriter(AtomicFile& file) : file_(file), thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock lock(mutex_);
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
        if (stopping_ && !busy_) {
            return;
        }
        const char* data = data_;
        const std::size_t size = size_;
        const Job job = job_;
        const bool skip = failed_;
        lock.unlock();
        bool ok = true;
        if (job == Job::Release) {
            file_.releaseReplaced();
        } else if (!skip) {
            ok = job == Job::Sync ? file_.syncData() : file_.write(data, size);
        }
        lock.lock();
        failed_ = failed_ || !ok;
        busy_ = false;
        job_ = Job::Write;
        changed_.notify_all();
    }
}

bool BackgroundWriter::write(const char* data, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (failed_) {
        return false;
    }
    data_ = data;
    size_ = size;
    busy_ = true;
    changed_.notify_all();
    return true;
}

void BackgroundWriter::startSync() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    job_ = Job::Sync;
    busy_ = true;
    changed_.notify_all();
}

void BackgroundWriter::startRelease() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    job_ = Job::Release;
    busy_ = true;
    changed_.notify_all();
}

bool BackgroundWriter::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return !failed_;
}

} // namespace zur
