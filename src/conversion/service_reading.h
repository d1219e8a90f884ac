// SPDX-License-Identifier: Apache-2.0
#pragma once
// One reading of the archive's newer services as a reader hands it on: the texts of the names
// the conversion uses, each as written. A CSV column and a GeoJSON property of the same name
// give the same text; an empty text stands for an absent, null or empty one.

#include "conversion/service_time.h"
#include "runtime/run_error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zur {

/// The names a reading is made of, the same in both forms (a CSV column, a GeoJSON property),
/// in the order setServiceTexts() takes their texts.
inline constexpr std::array<std::string_view, 8> kServiceNames = {
    "time",         "value",           "monitoring_location_id", "parameter_code",
    "statistic_id", "unit_of_measure", "last_modified",          "qualifier"};

/// A reading's times as parseServiceTime() reads them, read already by a reader that had them at
/// hand on a thread of its own.
struct ServiceReadingTimes {
    std::optional<ServiceTime> time;
    std::optional<ServiceTime> modified; // none for an empty last_modified
};

struct ServiceReading {
    std::string_view time;
    std::string_view value;     // the flow text, copied to the outputs unchanged
    std::string_view location;  // monitoring_location_id: "AGENCY-STATION"
    std::string_view parameter; // parameter_code; none is discharge, 00060
    std::string_view statistic; // statistic_id
    std::string_view unit;      // unit_of_measure, for the picture
    std::string_view lastModified;
    std::string_view qualifier; // for messages only: "ICE", or a list such as "['ICE', 'EQP']"
    std::int64_t line = 0;      // where the reading begins
    const ServiceReadingTimes* times = nullptr; // read already, or not yet
};

/// Sets the reading's eight texts, `text(i)` giving that of kServiceNames[i]. Inline: readers
/// call it for every reading.
template <class Text>
[[gnu::always_inline]] inline void setServiceTexts(ServiceReading& reading, const Text& text) {
    reading.time = text(std::size_t{0});
    reading.value = text(std::size_t{1});
    reading.location = text(std::size_t{2});
    reading.parameter = text(std::size_t{3});
    reading.statistic = text(std::size_t{4});
    reading.unit = text(std::size_t{5});
    reading.lastModified = text(std::size_t{6});
    reading.qualifier = text(std::size_t{7});
}

class PreparedReadings;
class SharedKeptMemory;

/// Takes the readings of a record's sources from their readers, source after source, each in
/// file order: what keeps them all (reading_collector.h) or streams them while they come in
/// order (in_order_stream.h). One virtual call a reading, which costs next to nothing beside
/// reading its time; or, for a sink that keeps every reading and a reader that parses blocks on
/// threads of its own, one a run of readings made ready there (prepared_readings.h).
class ServiceReadingSink {
public:
    /// The readings added from here on are of the source `name`.
    virtual void beginSource(std::string name) = 0;
    /// Reads the reading's time (error 13 at its line when it is of no form parseServiceTime
    /// reads, whatever its series) and takes it. An error stops the reader. The reading's
    /// texts last until the call returns.
    virtual Status add(const ServiceReading& reading) = 0;
    /// The line after a source's last, where "no data records" is told.
    virtual void sourceEnded(std::int64_t lineAfterLast) = 0;
    /// How many readings were added so far, from every source.
    virtual std::size_t readings() const = 0;

    /// Where a reader parsing on threads of its own may make readings ready for addPrepared(),
    /// their texts kept there; nullptr (as for most sinks): readings are taken by add() alone.
    virtual SharedKeptMemory* preparedMemory() { return nullptr; }
    /// Takes the readings [from, to) of a block made ready in preparedMemory(), their lines
    /// `linesBefore` on from the block's, as add() would take each one after another, told the
    /// same. A block's runs of readings are taken in order, the first starting at its first
    /// reading; what a run leaves of the block (readings it could not make ready) goes to add().
    virtual Status addPrepared(PreparedReadings& prepared, std::size_t from, std::size_t to,
                               std::int64_t linesBefore);

protected:
    ~ServiceReadingSink() = default;
};

} // namespace zur
