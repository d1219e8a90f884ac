// SPDX-License-Identifier: Apache-2.0
#pragma once
// Batches handed from one thread that fills them to another that empties them, through a few
// batches made once and handed back and forth: the filling thread waits while every batch is
// full, the emptying one while none is. Either side may stop the other, which is then told at
// its next wait instead of waiting.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace zur {

template <class Batch> class BatchQueue {
public:
    /// `batches` batches, each made as Batch().
    explicit BatchQueue(std::size_t batches) : made_(batches) {
        for (Batch& batch : made_) {
            free_.push_back(&batch);
        }
    }
    BatchQueue(const BatchQueue&) = delete;
    BatchQueue& operator=(const BatchQueue&) = delete;

    /// For the filling side: a batch to fill, as the emptying side gave it back (it empties it
    /// or not: the queue does not look inside), waiting for one; nullptr once stopped.
    Batch* empty() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || !free_.empty(); });
        if (stopped_) {
            return nullptr;
        }
        Batch* batch = free_.front();
        free_.pop_front();
        return batch;
    }
    /// Hands a filled batch on, after those sent before it.
    void send(Batch* batch) {
        {
            std::lock_guard lock(mutex_);
            full_.push_back(batch);
        }
        changed_.notify_all();
    }
    /// No batch is sent after this: once the emptying side has had those sent, it gets nullptr.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    /// For the emptying side: the next batch sent, waiting for it; nullptr once the queue was
    /// closed and every batch sent was had, or once stopped.
    Batch* next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || closed_ || !full_.empty(); });
        if (stopped_ || full_.empty()) {
            return nullptr;
        }
        Batch* batch = full_.front();
        full_.pop_front();
        return batch;
    }
    /// A batch had from next(), for the filling side to fill again.
    void giveBack(Batch* batch) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(batch);
        }
        changed_.notify_all();
    }

    /// For either side: the other gets nullptr from here on, at once where it waits.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }
    bool stopped() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    std::vector<Batch> made_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch*> free_;
    std::deque<Batch*> full_;
    bool closed_ = false;
    bool stopped_ = false;
};

} // namespace zur
