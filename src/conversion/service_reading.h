// SPDX-License-Identifier: Apache-2.0
#pragma once
// One reading of the archive's newer services as a reader hands it on: the texts of the names
// the conversion uses, each as written. A CSV column and a GeoJSON property of the same name
// give the same text; an empty text stands for an absent, null or empty one.

#include <cstdint>
#include <string_view>

namespace zur {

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
};

} // namespace zur
