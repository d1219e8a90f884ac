// SPDX-License-Identifier: Apache-2.0
#include "conversion/in_order_stream.h"

#include "conversion/service_record.h"
#include "conversion/service_tables.h"
#include "conversion/service_time.h"
#include "runtime/batch_queue.h"
#include "runtime/byte_scan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace zur {

namespace {

constexpr std::size_t kLongestFlow = std::size_t{1} << 20; // as the keeping way refuses

// A batch is handed on at the first new instant after either bound; a few batches go round.
// The first are small, so that the pass starts soon on a small source; later ones large, since
// where the two sides run at about one speed a small batch has one of them wait for the other,
// and be woken, for nearly every batch.
constexpr std::size_t kFirstBatchReadings = 1024;
constexpr std::size_t kBatchReadings = 8192;
constexpr std::size_t kBatchText = std::size_t{64} << 10;
constexpr std::size_t kBatches = 4;
// Flows of up to this many bytes, nearly all, are kept in their reading rather than the text.
constexpr std::size_t kInlineFlow = 18;

// A reading taken, as the pass needs it. Its time's text is not kept: a time of the form read
// is its clock's digits, which the pass writes again.
struct Taken {
    std::int64_t key; // seconds: the instant, or the clock as written without an offset
    std::int64_t line;
    std::int32_t offsetMinutes;
    std::uint32_t flowLength;
    // Where a longer flow begins in the batch's text; for a short one, where it would have.
    std::uint32_t text;
    bool hasClock;
    bool hasOffset;
    char flow[kInlineFlow];

    bool inText() const { return flowLength > kInlineFlow; }
    std::size_t textEnd() const { return text + (inText() ? flowLength : 0); }
};

// Batches lie side by side in the queue: each on cache lines of its own, so that filling one
// does not slow the thread emptying the next.
struct alignas(64) Batch {
    std::vector<Taken> readings;
    std::string text;
    // Where a reading of another station than the one before it stands, and that station.
    std::vector<std::pair<std::size_t, std::string>> stations;

    void clear() {
        readings.clear();
        text.clear();
        stations.clear();
    }
};

using Queue = BatchQueue<Batch>;

// A last_modified time, as the rule for duplicates compares them.
struct Modified {
    bool known = false;
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;

    bool notBefore(const Modified& other) const {
        return seconds != other.seconds ? seconds > other.seconds : nanos >= other.nanos;
    }
};

// The reading side: checks that every reading keeps the stream sure, and hands the readings
// taken on in batches, each run of one station's instant as the one it keeps.
class InOrderReader final : public ServiceReadingSink {
public:
    InOrderReader(const CollectorOptions& options, ShownTimes times, Queue& queue)
        : options_(options), times_(times), queue_(queue),
          parameter_(options.parameter.empty() ? std::string("00060") : options.parameter),
          defaultStation_(stationOfLocation(options.station)),
          defaultAgency_(agencyOfLocation(options.station)) {}

    void beginSource(std::string) override {}
    Status add(const ServiceReading& reading) override;
    void sourceEnded(std::int64_t lineAfterLast) override { endLine_ = lineAfterLast; }
    std::size_t readings() const override { return count_; }

    /// After the last source: hands on what is held back and tells the pass that was all.
    /// False where it gave up.
    bool finish();
    /// After a fault of reading: the pass stops.
    void stopPass() { queue_.stop(); }
    bool gaveUp() const { return gaveUp_; }
    const std::string& parameter() const { return parameter_; }
    StreamedRecord record() const;

private:
    // Of the parameter converted with no statistic or 00011; of another parameter; of the
    // parameter with another statistic, left out once one with 00011 was met.
    enum class Role : std::uint8_t { Taken, LeftOut, Rival };
    struct Series {
        std::string parameter;
        std::string statistic;
        std::string unit;
        Role role;
        std::int64_t count = 0;
    };
    struct Station {
        std::string id;
        std::string agency;
    };

    RunError giveUp() {
        gaveUp_ = true;
        queue_.stop();
        return notInOrder();
    }
    std::uint32_t stationIndex(std::string_view location);
    std::optional<std::uint16_t> seriesIndex(std::string_view parameter, std::string_view statistic,
                                             std::string_view unit);
    Status take(const ServiceReading& reading, const ServiceTime& time, std::uint32_t station,
                std::uint16_t series);
    void append(const ServiceReading& reading, const ServiceTime& time);
    void startRun(const ServiceReading& reading, const ServiceTime& time, std::uint32_t station,
                  std::uint16_t series);
    void duplicate(const ServiceReading& reading, const ServiceTime& time, std::uint16_t series);
    void closeRun();
    void moveLastTo(std::size_t place);
    Modified modifiedOf(std::string_view text) {
        if (text.empty()) {
            return {};
        }
        const auto modified = parseServiceTime(text, &modifiedDays_);
        if (!modified || !modified->hasOffset) {
            return {};
        }
        return Modified{true, modified->instant(), modified->nanosecond};
    }

    const CollectorOptions& options_;
    ShownTimes times_;
    Queue& queue_;
    const std::string parameter_;
    const std::string defaultStation_;
    const std::string defaultAgency_;
    bool gaveUp_ = false;
    std::uint32_t count_ = 0;
    std::int64_t withoutStation_ = 0;
    std::int64_t endLine_ = 1;
    ServiceDayCache timeDays_;
    ServiceDayCache modifiedDays_;

    std::vector<Station> stations_;
    std::unordered_map<std::string, std::uint32_t> stationByLocation_;
    std::unordered_map<std::string, std::uint32_t> stationById_;
    std::string lastLocation_;
    std::uint32_t lastStation_ = 0;
    bool haveLastStation_ = false;
    std::vector<Series> series_;
    std::uint16_t lastSeries_ = 0;
    bool statisticChosen_ = false; // a reading of the parameter with 00011 was met

    bool anyTaken_ = false;
    bool firstHasOffset_ = false;
    Batch* batch_ = nullptr;
    std::size_t batchReadings_ = kFirstBatchReadings; // where the batch in hand is handed on

    // The run of readings of one station at one instant being read: at the end of the batch,
    // the one kept so far where every one has a last_modified (`best_`), then, where it is
    // another, the one read last.
    bool haveRun_ = false;
    std::uint32_t runStation_ = 0;
    std::int64_t runKey_ = 0;
    std::size_t runStart_ = 0;
    std::size_t runText_ = 0;
    std::int64_t runLength_ = 0;
    bool runAllModified_ = true;
    Modified best_;
    std::string runFirstModified_; // read only where a second reading of the instant comes
    std::uint16_t tailSeries_[2] = {};

    bool anyKept_ = false;
    std::uint32_t lastKeptStation_ = 0;
    std::int32_t firstKeptOffset_ = 0;
    std::uint16_t firstKeptSeries_ = 0;
    bool severalOffsets_ = false;
    std::int64_t dropped_ = 0;
};

std::uint32_t InOrderReader::stationIndex(std::string_view location) {
    // As the collector numbers them: consecutive readings nearly always name one station, and
    // two spellings of one ("AGENCY-01646500", "01646500") are one.
    if (haveLastStation_ && sameBytes(location, lastLocation_)) {
        return lastStation_;
    }
    const std::string key(location);
    auto found = stationByLocation_.find(key);
    if (found == stationByLocation_.end()) {
        Station station;
        if (location.empty()) {
            station = Station{defaultStation_, defaultAgency_};
        } else {
            station = Station{std::string(stationOfLocation(location)),
                              std::string(agencyOfLocation(location))};
        }
        const std::uint32_t index =
            stationById_.emplace(station.id, static_cast<std::uint32_t>(stations_.size()))
                .first->second;
        if (index == stations_.size()) {
            stations_.push_back(std::move(station));
        } else if (stations_[index].agency.empty()) {
            stations_[index].agency = station.agency;
        }
        found = stationByLocation_.emplace(key, index).first;
    }
    haveLastStation_ = true;
    lastLocation_ = key;
    lastStation_ = found->second;
    return lastStation_;
}

std::optional<std::uint16_t> InOrderReader::seriesIndex(std::string_view parameter,
                                                        std::string_view statistic,
                                                        std::string_view unit) {
    if (parameter.empty()) {
        parameter = "00060";
    }
    const auto is = [&](const Series& series) {
        return sameBytes(series.parameter, parameter) && sameBytes(series.statistic, statistic);
    };
    if (!series_.empty() && is(series_[lastSeries_])) {
        return lastSeries_;
    }
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (is(series_[i])) {
            lastSeries_ = static_cast<std::uint16_t>(i);
            return lastSeries_;
        }
    }
    // Where the collector's table is full it counts a reading in the series before it.
    if (series_.size() == std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    Role role = Role::LeftOut;
    if (parameter == parameter_) {
        role = statistic.empty() || statistic == "00011" ? Role::Taken : Role::Rival;
        statisticChosen_ = statisticChosen_ || statistic == "00011";
    }
    series_.push_back(
        Series{std::string(parameter), std::string(statistic), std::string(unit), role});
    lastSeries_ = static_cast<std::uint16_t>(series_.size() - 1);
    return lastSeries_;
}

Status InOrderReader::add(const ServiceReading& reading) {
    if (gaveUp_) {
        return notInOrder();
    }
    // The faults of a reading, as the collector finds them.
    const auto time =
        reading.times ? reading.times->time : parseServiceTime(reading.time, &timeDays_);
    if (!time) {
        return serviceTimeRefused(reading.line, reading.time);
    }
    if (reading.value.size() > kLongestFlow) {
        return typeMismatch(reading.line, "flow value longer than 1 MiB");
    }
    if (count_ == std::numeric_limits<std::uint32_t>::max()) {
        return subscriptOutOfRange(reading.line, "more readings than a record can hold");
    }
    ++count_;
    if (reading.location.empty()) {
        ++withoutStation_;
    }
    const std::uint32_t station = stationIndex(reading.location);
    const auto series = seriesIndex(reading.parameter, reading.statistic, reading.unit);
    if (!series) {
        return giveUp();
    }
    Series& of = series_[*series];
    ++of.count;
    switch (of.role) {
    case Role::Taken:
        return take(reading, *time, station, *series);
    case Role::LeftOut:
        // Without --parameter the parameter is discharge only where some reading is of it.
        if (count_ == 1 && options_.parameter.empty()) {
            return giveUp();
        }
        return {};
    case Role::Rival:
        // Before one of 00011, this statistic may be the one chosen.
        if (!statisticChosen_) {
            return giveUp();
        }
        return {};
    }
    return {};
}

Status InOrderReader::take(const ServiceReading& reading, const ServiceTime& time,
                           std::uint32_t station, std::uint16_t series) {
    if (!anyTaken_) {
        anyTaken_ = true;
        firstHasOffset_ = time.hasOffset;
        // Times that cannot be shown as asked are a fault of the record.
        if (times_ != ShownTimes::AsGiven && (!time.hasOffset || !shownShiftAtOffset(0, times_))) {
            return giveUp();
        }
        batch_ = queue_.empty();
        if (batch_ == nullptr) {
            return giveUp();
        }
    } else if (time.hasOffset != firstHasOffset_) {
        return giveUp();
    }
    const std::int64_t key = time.instant();
    if (haveRun_) {
        if (station == runStation_ && key == runKey_) {
            duplicate(reading, time, series);
            return {};
        }
        if (station == runStation_ ? key < runKey_ : station < runStation_) {
            return giveUp();
        }
        closeRun();
        if (batch_->readings.size() >= batchReadings_ || batch_->text.size() >= kBatchText) {
            batchReadings_ = std::min(batchReadings_ * 2, kBatchReadings);
            queue_.send(batch_);
            batch_ = queue_.empty();
            if (batch_ == nullptr) {
                return giveUp();
            }
            batch_->clear();
        }
    }
    startRun(reading, time, station, series);
    return {};
}

void InOrderReader::append(const ServiceReading& reading, const ServiceTime& time) {
    Taken taken;
    taken.key = time.instant();
    taken.line = reading.line;
    taken.offsetMinutes = time.offsetSeconds / 60;
    taken.flowLength = static_cast<std::uint32_t>(reading.value.size());
    taken.text = static_cast<std::uint32_t>(batch_->text.size());
    taken.hasClock = time.hasClock;
    taken.hasOffset = time.hasOffset;
    if (taken.inText()) {
        batch_->text.append(reading.value);
    } else if (!reading.value.empty()) {
        std::memcpy(taken.flow, reading.value.data(), reading.value.size());
    }
    std::vector<Taken>& readings = batch_->readings;
#if defined(__GNUC__)
    // The batch was last read on the pass's core: its lines are asked for a few readings ahead,
    // so that writing one does not wait for its line to come over.
    if (readings.size() + 8 < readings.capacity()) {
        __builtin_prefetch(readings.data() + readings.size() + 8, 1);
    }
#endif
    readings.push_back(taken);
}

void InOrderReader::startRun(const ServiceReading& reading, const ServiceTime& time,
                             std::uint32_t station, std::uint16_t series) {
    runText_ = batch_->text.size();
    append(reading, time);
    haveRun_ = true;
    runStation_ = station;
    runKey_ = time.instant();
    runStart_ = batch_->readings.size() - 1;
    runLength_ = 1;
    runAllModified_ = true;
    runFirstModified_.assign(reading.lastModified);
    tailSeries_[0] = series;
}

void InOrderReader::duplicate(const ServiceReading& reading, const ServiceTime& time,
                              std::uint16_t series) {
    if (++runLength_ == 2) {
        best_ = modifiedOf(runFirstModified_);
        runAllModified_ = best_.known;
    }
    Modified modified;
    if (runAllModified_) {
        modified = modifiedOf(reading.lastModified);
        runAllModified_ = modified.known;
    }
    append(reading, time);
    if (runAllModified_ && !modified.notBefore(best_)) {
        // The best so far stays; this one replaces any read between.
        moveLastTo(runStart_ + 1);
        tailSeries_[1] = series;
    } else {
        // Kept unless a later one is kept: the latest (or, where one has no last_modified, the
        // one read last).
        best_ = modified;
        moveLastTo(runStart_);
        tailSeries_[0] = series;
    }
}

void InOrderReader::moveLastTo(std::size_t place) {
    std::vector<Taken>& readings = batch_->readings;
    Taken last = readings.back();
    const std::size_t to = place == runStart_ ? runText_ : readings[place - 1].textEnd();
    const std::size_t length = last.textEnd() - last.text;
    if (length > 0) {
        std::memmove(batch_->text.data() + to, batch_->text.data() + last.text, length);
    }
    batch_->text.resize(to + length);
    last.text = static_cast<std::uint32_t>(to);
    readings.resize(place);
    readings.push_back(last);
}

void InOrderReader::closeRun() {
    std::vector<Taken>& readings = batch_->readings;
    if (readings.size() == runStart_ + 2) {
        // Every one had a last_modified, and the latest was not the last read.
        batch_->text.resize(readings[runStart_].textEnd());
        readings.pop_back();
    }
    dropped_ += runLength_ - 1;
    const Taken& kept = readings[runStart_];
    if (!anyKept_) {
        firstKeptOffset_ = kept.offsetMinutes;
        firstKeptSeries_ = tailSeries_[0];
    } else if (kept.offsetMinutes != firstKeptOffset_) {
        severalOffsets_ = true;
    }
    if (!anyKept_ || runStation_ != lastKeptStation_) {
        batch_->stations.emplace_back(runStart_, stations_[runStation_].id);
    }
    anyKept_ = true;
    lastKeptStation_ = runStation_;
    haveRun_ = false;
}

bool InOrderReader::finish() {
    if (gaveUp_) {
        return false;
    }
    if (!anyTaken_) {
        // No reading to convert, or none of a parameter asked for: the keeping way says which.
        giveUp();
        return false;
    }
    closeRun();
    queue_.send(batch_);
    batch_ = nullptr;
    queue_.close();
    return true;
}

StreamedRecord InOrderReader::record() const {
    StreamedRecord record;
    // The collector's warnings, in its order.
    if (withoutStation_ > 0 && options_.station.empty()) {
        record.warnings.push_back(withoutStationWarning(withoutStation_));
    }
    if (auto leftOut = leftOutWarning(
            series_, [&](std::size_t i) { return series_[i].role == Role::Taken; })) {
        record.warnings.push_back(std::move(*leftOut));
    }
    if (dropped_ > 0) {
        record.warnings.push_back(duplicatesWarning(dropped_));
    }
    record.severalOffsets = severalOffsets_;
    record.parameter = parameter_;
    record.unit = series_[firstKeptSeries_].unit;
    for (const Station& station : stations_) {
        record.stations.push_back(ServiceStation{station.id, station.agency});
    }
    record.endLine = endLine_;
    return record;
}

// The pass side: each reading kept made the record the keeping way makes of it.
class RecordMaker {
public:
    RecordMaker(const std::string& parameter, ShownTimes times)
        : parameter_(parameter),
          shownOffset_(times == ShownTimes::AsGiven ? std::nullopt : shownShiftAtOffset(0, times)) {
    }

    /// False where the reading's flow is no number: readFlowText() says why.
    bool record(const Taken& taken, const std::string& text, std::string_view station,
                FlowRecord& out) {
        out.station = station;
        out.parameter = parameter_;
        out.flowText = taken.inText() ? std::string_view(text).substr(taken.text, taken.flowLength)
                                      : std::string_view(taken.flow, taken.flowLength);
        out.instant = taken.key;
        // As written (its clock), or at the offset asked for; a time without an offset is
        // shown as written whatever is asked.
        const std::int32_t shift = !taken.hasOffset ? 0
                                   : shownOffset_   ? *shownOffset_
                                                    : taken.offsetMinutes * 60;
        shownText_.show(taken.key + shift, taken.hasClock, out);
        return readFlowValue(out);
    }

private:
    const std::string& parameter_;
    std::optional<std::int32_t> shownOffset_;
    ShownTimeText shownText_;
};

// Every reading of the batches to the pass, until the reading side is done; false at the first
// the pass refuses, or once the reading side stopped.
bool passBatches(Queue& queue, ReadingPass& pass, const std::string& parameter, ShownTimes times) {
    RecordMaker maker(parameter, times);
    std::string station;
    FlowRecord out;
    while (Batch* batch = queue.next()) {
        std::size_t change = 0;
        const std::size_t readings = batch->readings.size();
        for (std::size_t i = 0; i < readings; ++i) {
            if (change < batch->stations.size() && batch->stations[change].first == i) {
                station = batch->stations[change++].second;
            }
            const Taken& taken = batch->readings[i];
            if (!maker.record(taken, batch->text, station, out)) {
                const Status done = readFlowText(taken.line, out);
                if (done.error().cause != ErrorCause::ReadingWithoutFlow ||
                    !pass.takeWithoutFlow(static_cast<const FlowRecord&>(out), taken.line,
                                          done.error())) {
                    return false;
                }
                continue;
            }
            if (!pass.take(static_cast<const FlowRecord&>(out), taken.line)) {
                return false;
            }
        }
        queue.giveBack(batch);
    }
    return !queue.stopped();
}

} // namespace

RunError notInOrder() {
    RunError error{kSubscriptOutOfRange, "the readings are not in the record's order"};
    error.cause = ErrorCause::NotInOrder;
    return error;
}

Result<StreamedRecord> streamInOrder(const std::function<Status(ServiceReadingSink&)>& read,
                                     ReadingPass& pass, const CollectorOptions& options,
                                     ShownTimes times) {
    Queue queue(kBatches);
    InOrderReader reader(options, times, queue);
    Status readStatus;
    bool finished = false;
    std::thread reading([&] {
        readStatus = read(reader);
        if (readStatus) {
            finished = reader.finish();
        } else {
            reader.stopPass();
        }
    });
    const bool passed = passBatches(queue, pass, reader.parameter(), times);
    if (!passed) {
        queue.stop();
    }
    reading.join();
    if (reader.gaveUp()) {
        return notInOrder();
    }
    // A fault of reading a source is told before any of the record.
    if (!readStatus) {
        return readStatus.error();
    }
    if (!passed || !finished) {
        return notInOrder();
    }
    return reader.record();
}

Result<ConversionResult> finishStreamed(const StreamedRecord& record, ReadingPass& pass,
                                        ShownTimes times, std::vector<std::string> sourceWarnings) {
    // Named once every reading was read, since a station's agency may be told by a later one.
    nameStations(pass, record.stations, record.parameter, record.unit);
    auto result = pass.finish(record.endLine);
    if (!result) {
        return notInOrder();
    }
    std::vector<std::string>& said = sourceWarnings;
    said.insert(said.end(), record.warnings.begin(), record.warnings.end());
    putRecordWarnings(result.value(), std::move(said), record.severalOffsets, times);
    return result;
}

} // namespace zur
