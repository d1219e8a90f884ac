// SPDX-License-Identifier: Apache-2.0
#pragma once
// The readings of the archive's newer services, gathered from their readers and replayed as
// one record. Those services answer in an order that is not time order, several series in one
// answer, and the same reading twice where two downloads overlap: so every reading is kept
// (compactly: a few words and its flow text) until the source is read, then the series is
// chosen, the readings put in order and their duplicates dropped, and only then are the flows
// read. Readings may come from several sources one after another; a reading's place in the
// order it was added is its file order.

#include "conversion/flow_record.h"
#include "conversion/kept_memory.h"
#include "conversion/output_files.h"
#include "conversion/prepared_readings.h"
#include "conversion/readings.h"
#include "conversion/service_reading.h"
#include "conversion/service_record.h"
#include "conversion/service_tables.h"
#include "conversion/service_time.h"
#include "conversion/shown_times.h"
#include "conversion/time_zone.h"
#include "runtime/batch_queue.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zur {

struct CollectorOptions {
    /// Convert this parameter's readings (five digits); empty: discharge, 00060, where any
    /// reading has it, else the first reading's.
    std::string parameter;
    /// The station of readings that name none, written as monitoring_location_id is
    /// ("AGENCY-13037500" or "13037500").
    std::string station;
};

/// Where replay() makes the records on threads of their own while the sink takes them on the
/// caller's, and prepare() looks at the readings on as many threads and the caller's: a large
/// record, with processors to spare. Below either bound, or with no batch, everything is done on
/// the caller's thread. What is handed to the sink is the same either way.
struct ReplayAhead {
    std::size_t leastReadings = std::size_t{1} << 16;
    std::size_t leastProcessors = 4;
    std::size_t batchReadings = 4096; // records handed over at a time
    std::size_t batches = 4;          // going round between each making thread and the caller's
    std::size_t makers = 0;           // threads making records; 0: as the processors allow
};

class ReadingCollector final : public ServiceReadingSink {
public:
    explicit ReadingCollector(CollectorOptions options = {});

    /// Reads the reading's time, whatever its series (error 13 at its line when it is of no
    /// form parseServiceTime reads), and keeps what the record needs of it. The flow is not
    /// read here: a reading left out or dropped as a duplicate never has it read.
    Status add(const ServiceReading& reading) override;
    /// The line after a source's last, where "no data records" is told.
    void sourceEnded(std::int64_t lineAfterLast) override { lineAfterLast_ = lineAfterLast; }
    /// The readings added from here on are of the source `name`: once two sources have begun,
    /// a fault of the record that names a reading's line names its source too.
    void beginSource(std::string name) override;
    /// How many readings were added so far (before prepare()).
    std::size_t readings() const override { return entries_.size(); }
    /// Readings made ready on a reader's threads keep their texts here.
    SharedKeptMemory* preparedMemory() override { return &preparedMemory_; }
    /// As add() for each, the times and texts already made ready.
    Status addPrepared(PreparedReadings& prepared, std::size_t from, std::size_t to,
                       std::int64_t linesBefore) override;

    /// Once every source is read: chooses the parameter and statistic, checks the times can be
    /// shown as `times` asks, puts the readings taken in order (by station in the order each
    /// first appears, by instant within one, file order among equals) and drops duplicates.
    /// Error 9 for a --parameter no reading has or a --times the readings cannot take, at the
    /// first reading taken. Warnings are known after this.
    Status prepare(ShownTimes times);

    /// Hands every reading kept, in order, to `sink` (readings.h): a reading whose flow has no
    /// digit to its takeWithoutFlow, the rest to its take. Faults of the record (a flow, a
    /// reading whose time has an offset where the first had none or the other way round, what
    /// the sink refuses of a reading without a flow) are told once every reading was looked
    /// at, the first in file order; from the first fault on nothing more is handed on. What
    /// the sink's take refuses stops it at once.
    template <ReadingSink Sink> Status replay(Sink& sink);
    /// When replay() makes the records ahead (for tests, which force either way).
    void setReplayAhead(const ReplayAhead& ahead) { ahead_ = ahead; }

    /// The warnings of the record, each one line, in a fixed order.
    const std::vector<std::string>& warnings() const { return warnings_; }
    /// The line after the last source's last.
    std::int64_t endLine() const { return lineAfterLast_; }
    /// Every station met, in the order first met, with its agency.
    const std::vector<ServiceStation>& stations() const { return stations_.stations(); }
    std::int64_t duplicatesDropped() const { return dropped_; }
    /// The parameter converted, as the VASK name carries it.
    const std::string& parameter() const { return parameter_; }
    /// The unit_of_measure of the first reading taken, as written.
    const std::string& unit() const;
    /// Whether the readings taken are written at more than one UTC offset.
    bool severalOffsets() const { return severalOffsets_; }

private:
    struct Entry {
        std::int64_t key;      // seconds: the instant, or the clock as written without offset
        std::int64_t modified; // last_modified in seconds, when hasModified
        std::int64_t line;
        const char* text;       // the time, the flow and the qualifier, one after another
        std::uint32_t sequence; // the order it was added in
        std::uint32_t station;  // in stations_
        std::int32_t modifiedNanos;
        std::int32_t offsetMinutes;
        std::uint32_t valueLength;
        std::uint16_t series; // in series_
        std::uint8_t timeLength;
        std::uint8_t qualifierLength;
        std::uint8_t flags;
    };
    static constexpr std::uint8_t kHasOffset = kKeptHasOffset;
    static constexpr std::uint8_t kHasClock = kKeptHasClock;
    static constexpr std::uint8_t kHasModified = kKeptHasModified;

    Status chooseSeries(std::int64_t firstLine);
    // What putting the readings taken in order needs to know of them, found in one pass: each
    // pass over a large record's readings costs as much as reading them from memory.
    struct Scan {
        std::size_t otherKind; // the first whose kind of time differs from the first one's
        std::int64_t lowest;   // of the keys
        std::int64_t highest;
        bool wholeMinutes; // every key
        bool oneOffset;    // every reading is written at the first one's offset
        bool inOrder;      // by station, instant and file order already
    };
    Scan scan() const;
    Scan scanStretch(std::size_t from, std::size_t to) const;
    /// The first reading taken whose kind of time differs from the first one's.
    void checkKinds(const Scan& found);
    void orderAndDropDuplicates(const Scan& found);
    /// The places in entries_ of the readings in order; `sameAsBefore` marks each that is of
    /// the station and instant of the one before it.
    std::vector<std::uint32_t> sortedPlaces(const Scan& found,
                                            std::vector<bool>& sameAsBefore) const;
    /// A reading replayed through order_ lies anywhere in memory, so its entry and text are
    /// fetched this many readings ahead.
    static constexpr std::size_t kEntryAhead = 16;
    static constexpr std::size_t kTextAhead = 8;
    /// The kept reading `entry` as a record: the time shown, the flow read.
    Status record(const Entry& entry, FlowRecord& out);
    /// All of the record but its flow; `shown` writes the parts of a time shown at an offset.
    void showTime(const Entry& entry, FlowRecord& out, ShownTimeText& shown) const;
    static std::string_view textOf(const Entry& entry, std::size_t from, std::size_t length) {
        return std::string_view(entry.text + from, length);
    }
    RunError withoutFlowFault(const Entry& entry, RunError failure) const;

    // A record made ahead: its texts are copies in its batch's text (but for a long flow,
    // which stays a view of the kept text), so that they are read where they were written.
    struct Prepared {
        FlowRecord record;
        std::int64_t line;
        std::uint32_t sequence;
        std::uint32_t place; // in entries_
        bool read;           // the flow is a number; else readFlowText() tells why again
    };
    struct alignas(64) PreparedBatch {
        std::vector<Prepared> records;
        std::vector<char> text;
        // Where the sink wants them: the rows of the records whose flow is a number, in order.
        RowsAhead rows;
        std::size_t size = 0;
    };
    using PreparedQueue = BatchQueue<PreparedBatch>;
    /// How many threads make the records ahead; 0: none, the replay is the caller's alone.
    std::size_t makersAhead(std::size_t count) const;
    /// How many threads look at the readings while they are put in order, the caller's one.
    std::size_t lookingThreads(std::size_t count) const {
        const std::size_t makers = makersAhead(count);
        return makers == 0 ? 1 : makers + 1;
    }
    /// A making side: the records of the batches `maker`, `maker + makers`, ... of the kept
    /// readings in order, handed on in turn, with the rows `wanted` wants of them; stops where
    /// the queue is stopped.
    void prepareAhead(PreparedQueue& queue, std::size_t maker, std::size_t makers,
                      const RowsAhead& wanted) const;
    template <ReadingSink Sink> Status replayAhead(Sink& sink);
    /// `failure`, at the line of the reading added `sequence`th, naming that reading's source.
    RunError inItsSource(RunError failure, std::uint32_t sequence) const;

    struct SourceStart {
        std::uint32_t firstSequence;
        std::string name;
    };
    std::vector<SourceStart> sources_;
    CollectorOptions options_;
    // The kept readings and their text, in blocks that never move (a large download's
    // readings are never copied to grow) and are let go of together.
    std::shared_ptr<KeptMemory> memory_ = std::make_shared<KeptMemory>();
    std::deque<Entry, KeptAllocator<Entry>> entries_{KeptAllocator<Entry>(memory_)};
    SharedKeptMemory preparedMemory_;
    // Where entries_ is not in order once prepared: the places of the readings kept, in order.
    std::vector<std::uint32_t> order_;
    StationTable stations_;
    SeriesTable series_;
    std::int64_t withoutStation_ = 0;
    ServiceDayCache timeDays_;
    ServiceDayCache modifiedDays_;
    std::int64_t lineAfterLast_ = 1;

    std::string parameter_;
    std::vector<std::string> warnings_;
    std::optional<std::int32_t> shownOffset_; // seconds east of UTC; none: as written
    std::optional<RunError> kindFault_;
    std::uint32_t kindFaultSequence_ = 0;
    bool severalOffsets_ = false;
    std::int64_t dropped_ = 0;
    ShownTimeText shownText_; // for a reading shown at another offset
    ReplayAhead ahead_;
};

template <ReadingSink Sink> Status ReadingCollector::replay(Sink& sink) {
    const bool throughOrder = !order_.empty();
    const std::size_t count = throughOrder ? order_.size() : entries_.size();
    if (makersAhead(count) > 0) {
        return replayAhead(sink);
    }
    std::optional<RunError> fault = kindFault_;
    std::uint32_t faultSequence = kindFaultSequence_;
    FlowRecord out;
    for (std::size_t i = 0; i < count; ++i) {
#if defined(__GNUC__)
        // In the loop itself: a helper doing nothing else would be taken for one without
        // effects and its calls dropped.
        if (throughOrder && i + kEntryAhead < count) {
            const Entry* ahead = &entries_[order_[i + kEntryAhead]];
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(Entry) - 1);
        }
        if (throughOrder && i + kTextAhead < count) {
            __builtin_prefetch(entries_[order_[i + kTextAhead]].text);
        }
#endif
        const Entry& entry = entries_[throughOrder ? order_[i] : i];
        const bool earlier = !fault || entry.sequence < faultSequence;
        Status done = record(entry, out);
        if (!done && done.error().cause == ErrorCause::ReadingWithoutFlow) {
            done = sink.takeWithoutFlow(static_cast<const FlowRecord&>(out), entry.line,
                                        withoutFlowFault(entry, done.error()));
            if (done) {
                continue;
            }
        }
        if (!done) {
            if (earlier) {
                fault = inItsSource(done.error(), entry.sequence);
                faultSequence = entry.sequence;
            }
            continue;
        }
        if (fault) {
            continue;
        }
        if (Status taken = sink.take(static_cast<const FlowRecord&>(out), entry.line); !taken) {
            return taken;
        }
    }
    if (fault) {
        return *fault;
    }
    return {};
}

template <ReadingSink Sink> Status ReadingCollector::replayAhead(Sink& sink) {
    std::optional<RunError> fault = kindFault_;
    std::uint32_t faultSequence = kindFaultSequence_;
    const std::size_t count = order_.empty() ? entries_.size() : order_.size();
    const std::size_t makers = makersAhead(count);
    // A sink that writes every reading it takes as it is (the pass) has the batch's rows written
    // with its records, and appends them as they stand: those taken are the batch's readings
    // with a flow, in order, up to the first fault or refusal, when the rest are taken no more.
    RowsAhead wanted;
    if constexpr (RowsAheadSink<Sink>) {
        sink.wantRows(wanted);
    }
    // One queue a making thread, each batch its own in turn: the batches come in order.
    std::vector<std::unique_ptr<PreparedQueue>> queues;
    std::vector<std::thread> making;
    // However the pass ends, the making side is stopped and waited for before the queues go.
    struct Joined {
        std::vector<std::unique_ptr<PreparedQueue>>& queues;
        std::vector<std::thread>& threads;
        ~Joined() {
            for (auto& queue : queues) {
                queue->stop();
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
        }
    } joined{queues, making};
    for (std::size_t maker = 0; maker < makers; ++maker) {
        queues.push_back(std::make_unique<PreparedQueue>(ahead_.batches));
    }
    for (std::size_t maker = 0; maker < makers; ++maker) {
        making.emplace_back([this, &queues, &wanted, maker, makers] {
            prepareAhead(*queues[maker], maker, makers, wanted);
        });
    }
    for (std::size_t turn = 0;; ++turn) {
        PreparedQueue& queue = *queues[turn % makers];
        PreparedBatch* batch = queue.next();
        if (batch == nullptr) {
            break;
        }
        bool ahead = false;
        if constexpr (RowsAheadSink<Sink>) {
            if (!fault && batch->rows.wanted()) {
                sink.beginRowsAhead(batch->rows);
                ahead = true;
            }
        }
        // The rows of the readings taken before go out first, and fail first, as they would.
        const auto endRows = [&sink, ahead]() -> Status {
            if constexpr (RowsAheadSink<Sink>) {
                if (ahead) {
                    return sink.endRowsAhead();
                }
            }
            return {};
        };
        for (std::size_t i = 0; i < batch->size; ++i) {
            Prepared& made = batch->records[i];
            if (made.read) {
                if (fault) {
                    continue;
                }
                if (Status taken =
                        sink.take(static_cast<const FlowRecord&>(made.record), made.line);
                    !taken) {
                    if (Status rows = endRows(); !rows) {
                        return rows;
                    }
                    return taken;
                }
                continue;
            }
            // As the replay on one thread does with a reading whose flow is no number.
            const bool earlier = !fault || made.sequence < faultSequence;
            Status done = readFlowText(made.line, made.record);
            if (done.error().cause == ErrorCause::ReadingWithoutFlow) {
                done = sink.takeWithoutFlow(static_cast<const FlowRecord&>(made.record), made.line,
                                            withoutFlowFault(entries_[made.place], done.error()));
                if (done) {
                    continue;
                }
            }
            if (earlier) {
                fault = inItsSource(done.error(), made.sequence);
                faultSequence = made.sequence;
            }
        }
        if (Status rows = endRows(); !rows) {
            return rows;
        }
        queue.giveBack(batch);
    }
    if (fault) {
        return *fault;
    }
    return {};
}

} // namespace zur
