// SPDX-License-Identifier: Apache-2.0
#pragma once
// The stations and series a service source's readings name, each numbered in the order first
// met: the one numbering that keeping the readings (reading_collector.h) and streaming them
// (in_order_stream.h) both give a record, so that the two tell the same stations in the same
// order. Both are looked up once a reading: consecutive readings nearly always name the station
// and series of the one before, which is answered without a look-up.

#include "runtime/byte_scan.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zur {

/// The station a monitoring_location_id names: the text after its first "-", or all of it.
std::string_view stationOfLocation(std::string_view location);
/// The agency it names: the text before its first "-", or nothing.
std::string_view agencyOfLocation(std::string_view location);

struct ServiceStation {
    std::string id;
    std::string agency; // empty where no reading of it named one
};

class StationTable {
public:
    /// `fallback`: the station of readings that name none, written as monitoring_location_id
    /// is ("AGENCY-13037500" or "13037500"), or nothing.
    explicit StationTable(std::string_view fallback);

    /// The number of the station `location` names (empty: the fallback). Two spellings of one
    /// station ("AGENCY-01646500", "01646500") are one; its agency is the first one named.
    std::uint32_t indexOf(std::string_view location) {
        if (haveLast_ && sameBytes(location, lastLocation_)) {
            return last_;
        }
        return indexOfAnother(location);
    }
    const ServiceStation& operator[](std::uint32_t index) const { return stations_[index]; }
    /// Every station met, in the order first met.
    const std::vector<ServiceStation>& stations() const { return stations_; }

private:
    std::uint32_t indexOfAnother(std::string_view location);

    ServiceStation fallback_;
    std::vector<ServiceStation> stations_;
    std::unordered_map<std::string, std::uint32_t> byLocation_;
    std::unordered_map<std::string, std::uint32_t> byId_;
    std::string lastLocation_;
    std::uint32_t last_ = 0;
    bool haveLast_ = false;
};

struct ServiceSeries {
    std::string parameter;
    std::string statistic; // empty: none given
    std::string unit;      // as the first reading of it writes it
    std::int64_t count = 0;
};

class SeriesTable {
public:
    /// A source of more series than this names is no download of the archive's.
    static constexpr std::size_t kMost = std::numeric_limits<std::uint16_t>::max();

    /// What indexOf() answers where a series would be new and kMost are met.
    static constexpr std::uint32_t kFull = kMost + 1;

    /// The number of the series of `parameter` (empty: discharge, 00060) and `statistic`; a
    /// new one of `unit` where none is yet; kFull where it would be new and kMost are met. (A
    /// plain number: asked once a reading, it is best answered in a register.)
    std::uint32_t indexOf(std::string_view parameter, std::string_view statistic,
                          std::string_view unit) {
        if (parameter.empty()) {
            parameter = "00060";
        }
        if (!series_.empty() && is(series_[last_], parameter, statistic)) {
            return last_;
        }
        return indexOfAnother(parameter, statistic, unit);
    }
    /// The series found last.
    std::uint16_t last() const { return last_; }
    ServiceSeries& operator[](std::uint16_t index) { return series_[index]; }
    const ServiceSeries& operator[](std::uint16_t index) const { return series_[index]; }
    /// Every series met, in the order first met.
    const std::vector<ServiceSeries>& series() const { return series_; }

private:
    static bool is(const ServiceSeries& series, std::string_view parameter,
                   std::string_view statistic) {
        return sameBytes(series.parameter, parameter) && sameBytes(series.statistic, statistic);
    }
    std::uint32_t indexOfAnother(std::string_view parameter, std::string_view statistic,
                                 std::string_view unit);

    std::vector<ServiceSeries> series_;
    std::uint16_t last_ = 0;
};

} // namespace zur
