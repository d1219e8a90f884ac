// SPDX-License-Identifier: Apache-2.0
#pragma once
// Writes an output file's blocks on a thread of its own, so that the conversion goes on parsing
// while the system call copies the previous block and the disk takes it.

#include "runtime/atomic_file.h"
#include "runtime/byte_sink.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

namespace zur {

class BackgroundWriter final : public ByteSink {
public:
    explicit BackgroundWriter(AtomicFile& file);
    ~BackgroundWriter() override; // waits for the work in hand
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    /// Waits for the block before, then takes this one, which must stay untouched until the
    /// next call or wait(). Fails once a block could not be written.
    Status write(const char* data, std::size_t size) override;
    /// After the blocks in hand: the file's data synced to the disk.
    void startSync();
    /// Once the file is in place: lets the replaced file go (AtomicFile::releaseReplaced) on this
    /// thread.
    void startRelease();
    /// Waits for every block and the sync: the first failure among them, if any.
    Status wait();

private:
    enum class Job { Write, Sync, Release };
    /// Waits for the work in hand, then hands this job to the thread.
    Status start(Job job, const char* data, std::size_t size);
    void run();

    AtomicFile& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    Job job_ = Job::Write;
    bool busy_ = false;
    std::optional<RunError> failure_; // of the first job that failed; later writes are skipped
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace zur
