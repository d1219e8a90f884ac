// SPDX-License-Identifier: Apache-2.0
#pragma once
// A large GeoJSON source read in blocks whose features are parsed ahead on a few threads. The
// exact parse still goes through every byte's place in order: where it stands at the start of
// a feature of a features array and a block's run of features begins right there, it takes the
// run's readings as they are and goes on where the run stopped; anywhere else it parses the
// bytes itself. A run is found by a guess (a "{" that follows a "," or a "[" and comes before a
// name), so the guess may be wrong, but a wrong one is never met at such a place, and then the
// parse simply does not use it: what is read is what reading every byte in order would give.
//
// A run parses each feature as the exact parse would, from the state it is in between features
// (which nothing before the feature changes: a feature's reading is made of its own bytes), and
// ends at the start of the first feature at or past its block's end (reading on into the next
// block's first bytes, which its block holds a copy of), or earlier, at the start of the first
// feature it could not take (a fault, the array's end, a feature longer than the copy): that one
// and what follows are left to the exact parse. A block is read as the stream alone would read
// it, in reads of the same size, so a source that fails tells it after the same bytes.

#include "conversion/json_input_stream.h"
#include "conversion/prepared_readings.h"
#include "conversion/service_reading.h"
#include "conversion/service_time.h"
#include "runtime/byte_source.h"
#include "runtime/ordered_jobs.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zur {

/// How a source is split (tests make the blocks small; no bytes: not split, read in order).
struct GeoJsonSplit {
    std::size_t blockBytes = std::size_t{1} << 19;       // a block is read in reads of...
    std::size_t readBytes = JsonInputStream::kReadBytes; // ...as many as the stream's own
    std::size_t overlapBytes = std::size_t{16} << 10;    // of the next block's, a run may read
    std::size_t threads = 0;                             // 0: a few, as the machine has cores
};

/// The features of one block, parsed on a thread of their own.
struct FeatureRun final : ServiceReadingSink {
    std::shared_ptr<char[]> bytes; // the block's, the copy after them, padding
    std::size_t start = 0;         // the source offset of the block's first byte
    std::size_t size = 0;          // the block's own bytes
    std::size_t spanSize = 0;      // its own and the copy of the next block's

    // What the run found, at offsets from the block's first byte.
    static constexpr std::size_t kNone = ~std::size_t{0};
    std::size_t first = kNone; // the "{" of its first feature
    std::size_t stop = 0;      // the "{" of the feature where it stopped, not taken
    std::int64_t lineEnds = 0; // between the two
    /// The readings of the features from `first` to `stop`; their lines are counted from 1 at
    /// `first`'s line. Their texts lie in the block's bytes or in `copies`. For a sink that keeps
    /// every reading (`memory` set), the first are made ready to keep, as far as they can be
    /// (`prepared`), and only those after them are in `found`.
    std::vector<ServiceReading> found;
    std::vector<ServiceReadingTimes> times; // of each, read here for the thread taking them
    std::deque<std::string> copies;
    ServiceDayCache timeDays;
    ServiceDayCache modifiedDays;
    SharedKeptMemory* memory = nullptr;
    std::optional<PreparedReadings> prepared;

    std::size_t ready() const { return prepared ? prepared->readings().size() : 0; }
    std::size_t count() const { return ready() + found.size(); }
    /// Drops the readings from the `count`th on: those of a feature the parse did not take.
    void keepFirst(std::size_t count);
    std::string_view span() const { return {bytes.get(), spanSize}; }
    bool usable() const { return first != kNone && stop > first && count() > 0; }

    // The readings as the run's parse hands them on: each text kept where it stands when it
    // lies in the block's bytes, else copied; their times read.
    void beginSource(std::string) override {}
    Status add(const ServiceReading& reading) override;
    void sourceEnded(std::int64_t) override {}
    std::size_t readings() const override { return count(); }
};

/// Where the first feature of a block seems to begin, at an offset from its first byte, found
/// among the block's own `size` bytes; FeatureRun::kNone where none seems to.
std::size_t guessFeatureStart(std::string_view span, std::size_t size);

/// The blocks of a source, in order, for the exact parse's stream, with the runs of the blocks
/// read ahead of it. A source of more than one block is read on a thread of its own, a few
/// blocks ahead, each block's run handed in before the block is passed on; a source of one
/// block has no run and no thread.
class FeatureBlocks final : public JsonBlocks {
public:
    /// `parse` fills in a run's findings from its bytes, on one of the pool's threads.
    FeatureBlocks(ByteSource& source, const GeoJsonSplit& split,
                  std::function<void(FeatureRun&)> parse);
    FeatureBlocks(const FeatureBlocks&) = delete;
    FeatureBlocks& operator=(const FeatureBlocks&) = delete;
    /// Stops reading the source: it is not read once this returns.
    ~FeatureBlocks();

    /// Whether a source is worth parsing on threads at all: in all it costs more than reading
    /// it in order, so only where the machine has cores besides the sink's and the pass's.
    static bool worthThreads(const GeoJsonSplit& split);

    Result<Block> next() override;

    /// Whether runs are parsed at all (the source is more than one block).
    bool hasRuns() const { return jobs_ != nullptr; }
    /// The run whose first feature begins at the source offset `at`, where the exact parse has
    /// just taken the "{" of a feature of a features array; nullptr where none does. Runs that
    /// begin before `at` are let go. The run is the caller's until the next call.
    FeatureRun* runAt(std::size_t at);

private:
    struct ReadBlock {
        std::shared_ptr<char[]> bytes;
        std::size_t start = 0;
        std::size_t size = 0;
        std::optional<RunError> failure; // met reading on after the block's bytes
        bool ended = false;              // the source ended after them
        bool last() const { return failure || ended; }
    };

    ReadBlock readBlock(std::size_t start);
    void readAhead(ReadBlock first);
    void handIn(ReadBlock& block, const ReadBlock* following);

    ByteSource& source_;
    const GeoJsonSplit split_;
    ReadBlock in_; // the block the stream is in
    bool streamStarted_ = false;
    std::deque<std::size_t> runStarts_; // the block starts of the runs handed in, not yet had
    std::unique_ptr<FeatureRun> run_;   // the earliest had and not let go

    // Shared with the reading thread.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ReadBlock> ready_;                      // read, their runs handed in
    std::deque<std::unique_ptr<FeatureRun>> handedIn_; // the runs not yet had, in order
    std::size_t ahead_ = 0;                            // blocks ready_ holds at most
    bool stopping_ = false;
    std::thread reader_;
    // Ended before the runs it may be parsing go.
    std::unique_ptr<OrderedJobs<FeatureRun>> jobs_;
};

} // namespace zur
