// SPDX-License-Identifier: Apache-2.0
#pragma once
// A block's readings made ready to keep on the thread that parsed the block, for a sink that
// keeps every reading (reading_collector.h): what keeping a reading costs (its times made keys,
// its texts copied where they stay, its station and series told apart) is then spent on the
// threads parsing blocks side by side, and the thread taking the blocks in order only numbers
// each block's few stations and series in its own tables and appends the readings. What a
// reading is kept as is what keeping it one by one makes of it.

#include "conversion/kept_memory.h"
#include "conversion/service_reading.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zur {

/// What of a reading's texts is kept: enough of any time of the form for its messages, and of a
/// qualifier; a flow longer than kLongestFlow is refused.
inline constexpr std::size_t kTimeKept = 64;
inline constexpr std::size_t kQualifierKept = 200;
inline constexpr std::size_t kLongestFlow = std::size_t{1} << 20;

/// The bits of a kept reading's flags.
inline constexpr std::uint8_t kKeptHasOffset = 1;
inline constexpr std::uint8_t kKeptHasClock = 2;
inline constexpr std::uint8_t kKeptHasModified = 4;

/// Kept memory that the threads preparing readings take pieces of, one at a time.
class SharedKeptMemory {
public:
    char* take(std::size_t size) {
        std::lock_guard lock(mutex_);
        return memory_.take(size, 1);
    }

private:
    std::mutex mutex_;
    KeptMemory memory_;
};

/// What a reading's times and texts are kept as, its station and series numbered in its block.
struct PreparedReading {
    std::int64_t key;      // seconds: the instant, or the clock as written without offset
    std::int64_t modified; // last_modified in seconds, where flags has kKeptHasModified
    std::int64_t line;     // counted from the block's start
    const char* text;      // the time, the flow and the qualifier, one after another
    std::uint32_t station; // in the block's locations
    std::uint32_t series;  // in the block's series
    std::int32_t modifiedNanos;
    std::int32_t offsetMinutes;
    std::uint32_t valueLength;
    std::uint8_t timeLength;
    std::uint8_t qualifierLength;
    std::uint8_t flags;
    bool withoutStation; // the reading names no monitoring_location_id
};

/// The time's own fields of a reading kept: its key, offset and flags, and its last_modified
/// where that has an offset. The one rule for readings kept one by one and prepared alike.
template <class Kept>
[[gnu::always_inline]] inline void setKeptTimes(Kept& kept, const ServiceTime& time,
                                                const std::optional<ServiceTime>& modified) {
    kept.key = time.instant();
    kept.offsetMinutes = time.offsetSeconds / 60;
    kept.flags = static_cast<std::uint8_t>((time.hasOffset ? kKeptHasOffset : 0) |
                                           (time.hasClock ? kKeptHasClock : 0));
    if (modified && modified->hasOffset) {
        kept.flags |= kKeptHasModified;
        kept.modified = modified->instant();
        kept.modifiedNanos = modified->nanosecond;
    }
}

/// The texts a reading keeps, in the order kept: its time (trimmed), flow and qualifier.
struct KeptTexts {
    std::string_view time;
    std::string_view value;
    std::string_view qualifier;
    std::size_t size() const { return time.size() + value.size() + qualifier.size(); }
};
[[gnu::always_inline]] inline KeptTexts keptTexts(const ServiceReading& reading) {
    const std::string_view time = trimmedServiceTime(reading.time);
    return KeptTexts{
        time.substr(0, std::min(time.size(), kTimeKept)), reading.value,
        reading.qualifier.substr(0, std::min(reading.qualifier.size(), kQualifierKept))};
}
/// The three texts one after another at `out`, which has room for them.
[[gnu::always_inline]] inline void copyKeptTexts(const KeptTexts& texts, char* out) {
    for (const std::string_view piece : {texts.time, texts.value, texts.qualifier}) {
        if (!piece.empty()) {
            std::memcpy(out, piece.data(), piece.size());
            out += piece.size();
        }
    }
}

/// One block's readings, made ready in file order until the first that keeping would refuse.
class PreparedReadings {
public:
    /// Texts kept in `memory`, which outlives every reading prepared.
    explicit PreparedReadings(SharedKeptMemory& memory) : memory_(&memory) {}

    /// Starts another block: no reading, station or series, nothing looked up by the sink.
    void clear();
    /// Makes `reading` (of `times`) ready, with its line as counted from the block's start. False,
    /// and nothing more made ready, from the first reading that keeping would refuse (a time of no
    /// form read, a flow over kLongestFlow): that one is left to the sink's own add().
    bool add(const ServiceReading& reading, const ServiceReadingTimes& times);
    /// Drops the readings from the `count`th on: readings the parse took back.
    void keepFirst(std::size_t count);

    const std::vector<PreparedReading>& readings() const { return readings_; }
    /// The block's monitoring_location_id texts, each once, in the order first met. A reading's
    /// station is its place here; its texts last as long as the block's.
    const std::vector<std::string_view>& locations() const { return locations_; }
    struct Series {
        std::string_view parameter; // as written: empty is not yet discharge
        std::string_view statistic;
        std::string_view unit; // of its first reading in the block
    };
    /// The block's series, each once, in the order first met.
    const std::vector<Series>& series() const { return series_; }

    /// The sink's own numbers of the block's stations and series, in the order of theirs here,
    /// as far as the sink has looked them up: the sink's to fill, on the thread taking blocks.
    std::vector<std::uint32_t> sinkStations;
    std::vector<std::uint32_t> sinkSeries;

private:
    std::uint32_t stationOf(std::string_view location);
    std::uint32_t seriesOf(const ServiceReading& reading);
    char* textRoom(std::size_t size);

    SharedKeptMemory* memory_;
    std::vector<PreparedReading> readings_;
    std::vector<std::string_view> locations_;
    std::unordered_map<std::string_view, std::uint32_t> locationPlaces_;
    std::vector<Series> series_;
    bool refused_ = false;
    // The piece of kept memory being filled; a block's texts take a few.
    char* room_ = nullptr;
    std::size_t roomLeft_ = 0;
    std::size_t pieceSize_ = kSmallestPiece;
    static constexpr std::size_t kSmallestPiece = std::size_t{4} << 10;
    static constexpr std::size_t kLargestPiece = std::size_t{64} << 10;
};

} // namespace zur
