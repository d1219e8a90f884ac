// SPDX-License-Identifier: Apache-2.0
#include "conversion/reading_relay.h"

#include "runtime/batch_queue.h"

#include <array>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace zur {

namespace {

// A batch is sent at 1024 readings or at 192 KiB of text, whichever comes first. Four batches go
// round between the reader and the taking thread, and each reading carries eight text fields.
constexpr std::size_t kBatchReadings = 1024;
constexpr std::size_t kBatchText = std::size_t{192} << 10;
constexpr std::size_t kBatches = 4;
constexpr std::size_t kFields = 8;

// A reading in a batch: its texts one after another in the batch's text, field i from
// ends[i - 1] (or `begin`) to ends[i].
struct Relayed {
    std::int64_t line;
    std::size_t begin;
    std::array<std::size_t, kFields> ends;
};

struct alignas(64) RelayBatch {
    std::vector<Relayed> readings;
    std::string text;
};

class Relay final : public ServiceReadingSink {
public:
    // before_ holds the readings the sink already had, so readings() keeps counting across earlier
    // sources.
    explicit Relay(ServiceReadingSink& sink)
        : sink_(sink), queue_(kBatches), before_(sink.readings()) {}
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    // Stopping the queue ends the taking thread's loop, so the join returns even when finish()
    // never ran.
    ~Relay() {
        if (taking_.joinable()) {
            queue_.stop();
            taking_.join();
        }
    }

    // Source names are not passed on to the sink.
    void beginSource(std::string) override {}
    Status add(const ServiceReading& reading) override;
    // The end is only kept here; finish() hands it on once every reading has been added.
    void sourceEnded(std::int64_t lineAfterLast) override { ended_ = lineAfterLast; }
    std::size_t readings() const override { return before_ + added_; }

    /// Once `read` returned `read`: every reading handed to the sink, and what is to be told.
    Status finish(Status read);

private:
    void send();
    void take();
    Status takeBatch(const RelayBatch& batch) {
        for (const Relayed& relayed : batch.readings) {
            const auto field = [&](std::size_t i) {
                const std::size_t from = i == 0 ? relayed.begin : relayed.ends[i - 1];
                return std::string_view(batch.text).substr(from, relayed.ends[i] - from);
            };
            const ServiceReading reading{field(0), field(1), field(2), field(3),    field(4),
                                         field(5), field(6), field(7), relayed.line};
            if (Status added = sink_.add(reading); !added) {
                return added;
            }
        }
        return {};
    }

    ServiceReadingSink& sink_;
    BatchQueue<RelayBatch> queue_;
    const std::size_t before_;
    std::size_t added_ = 0;
    RelayBatch* batch_ = nullptr;
    std::optional<std::int64_t> ended_;
    std::thread taking_;
    std::atomic<bool> refused_{false};
    Status refusal_; // set by the taking thread before refused_
};

Status Relay::add(const ServiceReading& reading) {
    if (refused_.load(std::memory_order_acquire)) {
        return refusal_;
    }
    if (batch_ == nullptr) {
        // A null batch means the taking thread stopped the queue after a refusal, so refusal_ is
        // returned.
        batch_ = queue_.empty();
        if (batch_ == nullptr) {
            return refusal_;
        }
        batch_->readings.clear();
        batch_->text.clear();
    }
    std::string& text = batch_->text;
    // The fields are copied into the batch's text, so the views given to the sink stay valid after
    // the reader's buffer moves on.
    Relayed relayed{reading.line, text.size(), {}};
    const std::array<std::string_view, kFields> fields = {
        reading.time,      reading.value, reading.location,     reading.parameter,
        reading.statistic, reading.unit,  reading.lastModified, reading.qualifier};
    for (std::size_t i = 0; i < kFields; ++i) {
        text.append(fields[i]);
        relayed.ends[i] = text.size();
    }
    batch_->readings.push_back(relayed);
    ++added_;
    // The size check comes after the append, so a batch may pass kBatchText by one reading's text.
    if (batch_->readings.size() == kBatchReadings || text.size() >= kBatchText) {
        send();
    }
    return {};
}

void Relay::send() {
    if (!taking_.joinable()) {
        // A second batch's worth is coming: the source is worth a thread.
        taking_ = std::thread([this] { take(); });
    }
    queue_.send(batch_);
    batch_ = nullptr;
}

// On a refusal the batch is not given back and the queue is stopped, so the reader's next add()
// sees refused_.
void Relay::take() {
    while (RelayBatch* batch = queue_.next()) {
        if (Status taken = takeBatch(*batch); !taken) {
            refusal_ = taken;
            refused_.store(true, std::memory_order_release);
            queue_.stop();
            return;
        }
        queue_.giveBack(batch);
    }
}

// With a thread, the partial batch is sent and the queue closed so next() drains it, then the
// thread is joined. Without one, the only batch is added here on the caller's thread. A refusal is
// told before the reader's own status, and sourceEnded is only forwarded on success.
Status Relay::finish(Status read) {
    if (taking_.joinable()) {
        if (batch_ != nullptr) {
            queue_.send(batch_);
            batch_ = nullptr;
        }
        queue_.close();
        taking_.join();
    } else if (batch_ != nullptr) {
        if (Status taken = takeBatch(*batch_); !taken) {
            return taken;
        }
    }
    if (refused_.load(std::memory_order_acquire)) {
        return refusal_;
    }
    if (!read) {
        return read;
    }
    if (ended_) {
        sink_.sourceEnded(*ended_);
    }
    return {};
}

} // namespace

// The reader feeds the relay, and the relay's finish() decides what is told.
Status relayReadings(const std::function<Status(ServiceReadingSink&)>& read,
                     ServiceReadingSink& sink) {
    Relay relay(sink);
    Status status = read(relay);
    return relay.finish(std::move(status));
}

} // namespace zur
