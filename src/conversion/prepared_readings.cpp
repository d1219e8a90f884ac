// SPDX-License-Identifier: Apache-2.0
#include "conversion/prepared_readings.h"

#include "runtime/byte_scan.h"

#include <algorithm>
#include <cstring>

namespace zur {

// The default for any sink: it fails on the first reading handed over. The error's line is that
// reading's block-relative line plus linesBefore, or 0 when from is past the last reading.
Status ServiceReadingSink::addPrepared(PreparedReadings& prepared, std::size_t from, std::size_t,
                                       std::int64_t linesBefore) {
    // Only a sink that gives preparedMemory() is handed prepared readings.
    const std::int64_t line =
        from < prepared.readings().size() ? prepared.readings()[from].line + linesBefore : 0;
    return subscriptOutOfRange(line, "readings made ready for a sink that takes none");
}

// room_, roomLeft_ and pieceSize_ are left as they are. The next block goes on filling the same
// piece of kept memory, and texts copied for earlier blocks stay where they are.
void PreparedReadings::clear() {
    readings_.clear();
    locations_.clear();
    locationPlaces_.clear();
    series_.clear();
    sinkStations.clear();
    sinkSeries.clear();
    refused_ = false;
}

// A count at or past the readings held changes nothing, not even refused_. Texts of dropped
// readings stay in kept memory and are not reused.
void PreparedReadings::keepFirst(std::size_t count) {
    if (count < readings_.size()) {
        readings_.resize(count);
        // Any reading after one the parse took back is taken back with it.
        refused_ = false;
    }
}

// The quick check is against the location first met most recently, not the previous reading's
// location. The map keys are views into the readings' own text, so that text must last as long as
// the block. try_emplace keeps an existing number, so each location is numbered once, in the order
// first met.
std::uint32_t PreparedReadings::stationOf(std::string_view location) {
    if (!locations_.empty() && sameBytes(locations_.back(), location)) {
        return static_cast<std::uint32_t>(locations_.size() - 1);
    }
    const auto [place, added] =
        locationPlaces_.try_emplace(location, static_cast<std::uint32_t>(locations_.size()));
    if (added) {
        locations_.push_back(location);
    }
    return place->second;
}

// Parameter and statistic tell series apart. The unit is not compared, so a series keeps the unit
// of its first reading in the block.
std::uint32_t PreparedReadings::seriesOf(const ServiceReading& reading) {
    // Readings of a block are nearly always of few series, most of one.
    for (std::size_t i = series_.size(); i-- > 0;) {
        if (sameBytes(series_[i].parameter, reading.parameter) &&
            sameBytes(series_[i].statistic, reading.statistic)) {
            return static_cast<std::uint32_t>(i);
        }
    }
    series_.push_back(Series{reading.parameter, reading.statistic, reading.unit});
    return static_cast<std::uint32_t>(series_.size() - 1);
}

// Texts are packed one after another into pieces of kept memory. A text over kLargestPiece / 4 (16
// KiB) gets its own take and leaves the current piece untouched. Otherwise, when it doesn't fit, a
// fresh piece is taken and the next piece size doubles: 4, 8, 16, 32, then 64 KiB. Whatever was
// left of the old piece goes unused.
char* PreparedReadings::textRoom(std::size_t size) {
    if (size > roomLeft_) {
        if (size > kLargestPiece / 4) {
            return memory_->take(size);
        }
        // A block's first pieces are small: a block of few readings leaves little unused.
        room_ = memory_->take(pieceSize_);
        roomLeft_ = pieceSize_;
        pieceSize_ = std::min(pieceSize_ * 2, kLargestPiece);
    }
    char* const room = room_;
    room_ += size;
    roomLeft_ -= size;
    return room;
}

// Once refused_ is set, every later add() returns false until clear(), or until a keepFirst() that
// drops readings. There is no check against the sink's reading limit here; addPrepared() makes
// that check.
bool PreparedReadings::add(const ServiceReading& reading, const ServiceReadingTimes& times) {
    if (refused_ || !times.time || reading.value.size() > kLongestFlow) {
        refused_ = true;
        return false;
    }
    PreparedReading& kept = readings_.emplace_back();
    setKeptTimes(kept, *times.time, times.modified);
    kept.line = reading.line;
    kept.station = stationOf(reading.location);
    kept.series = seriesOf(reading);
    kept.withoutStation = reading.location.empty();
    const KeptTexts texts = keptTexts(reading);
    char* const text = textRoom(texts.size());
    copyKeptTexts(texts, text);
    kept.text = text;
    kept.timeLength = static_cast<std::uint8_t>(texts.time.size());
    kept.valueLength = static_cast<std::uint32_t>(texts.value.size());
    kept.qualifierLength = static_cast<std::uint8_t>(texts.qualifier.size());
    return true;
}

} // namespace zur
