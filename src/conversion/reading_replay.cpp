// SPDX-License-Identifier: Apache-2.0
// The records of a kept record, and those made ahead of the sink on threads of their own: the
// readings lie anywhere in memory once put in order, and fetching each and reading its flow
// costs more than the sink's taking it does.
#include "conversion/reading_collector.h"
#include "runtime/platform.h"

#include <algorithm>
#include <cstring>

namespace zur {

namespace {

// Flows of up to this many bytes, nearly all, are copied with the record; a longer one stays a
// view of the kept text.
constexpr std::size_t kCopiedFlow = 48;
// The date and clock parts and a copied flow: the most a record adds to its batch's text.
constexpr std::size_t kRecordText = 4 + 2 + 2 + 2 + 2 + kCopiedFlow;
// About the most a reading's row takes in either output: room made at once for a batch's rows,
// so that they are seldom copied to grow.
constexpr std::size_t kRowBytes = 64;

void copyInto(std::string_view& part, char*& at) {
    if (!part.empty()) {
        std::memcpy(at, part.data(), part.size());
    }
    part = std::string_view(at, part.size());
    at += part.size();
}

} // namespace

void ReadingCollector::showTime(const Entry& entry, FlowRecord& out, ShownTimeText& shown) const {
    const ServiceStation& station = stations_[entry.station];
    out.station = station.id;
    out.parameter = parameter_;
    out.flowText = textOf(entry, entry.timeLength, entry.valueLength);
    const std::string_view time = textOf(entry, 0, entry.timeLength);
    const bool hasClock = (entry.flags & kHasClock) != 0;
    const bool hasOffset = (entry.flags & kHasOffset) != 0;
    out.instant = entry.key;
    const std::int32_t writtenOffset = hasOffset ? entry.offsetMinutes * 60 : 0;
    if (shownOffset_ && hasOffset) {
        // A time with an offset always has a clock.
        shown.show(entry.key + *shownOffset_, hasClock, out);
        return;
    }
    // As written: the parts are the time's own text.
    const std::int64_t clock = entry.key + writtenOffset;
    out.timestamp = DateTime{clock >= 0 ? clock / 86400 : (clock - 86399) / 86400, 0};
    out.timestamp.secondOfDay = static_cast<std::int32_t>(clock - out.timestamp.dayNumber * 86400);
    out.year = time.substr(0, 4);
    out.month = time.substr(5, 2);
    out.day = time.substr(8, 2);
    out.hour = hasClock ? time.substr(11, 2) : std::string_view();
    out.minute = hasClock ? time.substr(14, 2) : std::string_view();
    out.minuteOfDay = out.timestamp.secondOfDay / 60;
}

Status ReadingCollector::record(const Entry& entry, FlowRecord& out) {
    showTime(entry, out, shownText_);
    return readFlowText(entry.line, out);
}

std::size_t ReadingCollector::makersAhead(std::size_t count) const {
    if (ahead_.batchReadings == 0 || ahead_.batches == 0 || count < ahead_.leastReadings) {
        return 0;
    }
    if (ahead_.makers > 0) {
        return ahead_.makers;
    }
    // The readers' threads are done by now: the pass keeps one processor, the rest may make.
    const std::size_t processors = usableProcessors();
    if (processors < ahead_.leastProcessors) {
        return 0;
    }
    return std::clamp<std::size_t>(processors - 2, 1, 3);
}

void ReadingCollector::prepareAhead(PreparedQueue& queue, std::size_t maker, std::size_t makers,
                                    const RowsAhead& wanted) const {
    const bool throughOrder = !order_.empty();
    const std::size_t count = throughOrder ? order_.size() : entries_.size();
    const std::size_t size = ahead_.batchReadings;
    ShownTimeText shown;
    // The readings in order lie anywhere in memory: a batch's are fetched in three steps, a
    // stretch at a time, each step a stretch ahead of the next (where each entry is, its entry,
    // its text), so that many fetches are under way at once and none is waited for.
    constexpr std::size_t kStretch = 32;
    const Entry* places[3][kStretch];
    const auto placeOf = [&](std::size_t i) {
        return static_cast<std::uint32_t>(throughOrder ? order_[i] : i);
    };
    for (std::size_t first = maker * size; first < count; first += makers * size) {
        PreparedBatch* batch = queue.empty();
        if (batch == nullptr) {
            return; // the sink stopped
        }
        if (batch->records.size() != size) {
            batch->records.resize(size);
            batch->text.resize(size * kRecordText);
        }
        RowsAhead& rows = batch->rows;
        const bool writeRows = wanted.wanted();
        if (writeRows) {
            rows.want(wanted.wants(RowsAhead::kVask), wanted.wants(RowsAhead::kDate));
            rows.clear();
            rows.expect(size, size * kRowBytes);
        }
        char* at = batch->text.data();
        const std::size_t end = std::min(count, first + size);
        const std::size_t stretches = (end - first + kStretch - 1) / kStretch;
        std::size_t made = 0;
        for (std::size_t step = 0; step < stretches + 2; ++step) {
            if (step < stretches) {
                const std::size_t from = first + step * kStretch;
                const std::size_t to = std::min(end, from + kStretch);
                const Entry** ahead = places[step % 3];
                for (std::size_t i = from; i < to; ++i) {
                    const Entry* entry = &entries_[placeOf(i)];
                    ahead[i - from] = entry;
#if defined(__GNUC__)
                    __builtin_prefetch(entry);
                    __builtin_prefetch(reinterpret_cast<const char*>(entry) + sizeof(Entry) - 1);
#endif
                }
            }
            if (step >= 1 && step - 1 < stretches) {
                const std::size_t from = first + (step - 1) * kStretch;
                const std::size_t to = std::min(end, from + kStretch);
                const Entry* const* ahead = places[(step - 1) % 3];
                for (std::size_t i = from; i < to; ++i) {
#if defined(__GNUC__)
                    // The flow often begins on the line after the time's.
                    const Entry& entry = *ahead[i - from];
                    __builtin_prefetch(entry.text);
                    const std::size_t length = entry.timeLength + entry.valueLength;
                    __builtin_prefetch(entry.text + (length > 0 ? length - 1 : 0));
#endif
                }
            }
            if (step < 2) {
                continue;
            }
            const std::size_t from = first + (step - 2) * kStretch;
            const std::size_t to = std::min(end, from + kStretch);
            const Entry* const* ready = places[(step - 2) % 3];
            for (std::size_t i = from; i < to; ++i) {
                const Entry& entry = *ready[i - from];
                Prepared& prepared = batch->records[made++];
                FlowRecord& out = prepared.record;
                showTime(entry, out, shown);
                prepared.read = readFlowValue(out);
                prepared.line = entry.line;
                prepared.sequence = entry.sequence;
                prepared.place = placeOf(i);
                // The parts of a time shown at an offset are views of this thread's own text,
                // written again for the next day.
                copyInto(out.year, at);
                copyInto(out.month, at);
                copyInto(out.day, at);
                copyInto(out.hour, at);
                copyInto(out.minute, at);
                if (out.flowText.size() <= kCopiedFlow) {
                    copyInto(out.flowText, at);
                }
                if (writeRows && prepared.read) {
                    rows.add(out);
                }
            }
        }
        batch->size = made;
        queue.send(batch);
    }
    queue.close();
}

} // namespace zur
