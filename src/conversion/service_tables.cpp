// SPDX-License-Identifier: Apache-2.0
#include "conversion/service_tables.h"

namespace zur {

// Only the first dash splits: "AGENCY-01646500" gives "01646500", "A-B-C" gives "B-C", and text
// with no dash is returned whole.
std::string_view stationOfLocation(std::string_view location) {
    const std::size_t dash = location.find('-');
    return dash == std::string_view::npos ? location : location.substr(dash + 1);
}

// "AGENCY-01646500" gives "AGENCY"; text with no dash gives an empty view.
std::string_view agencyOfLocation(std::string_view location) {
    const std::size_t dash = location.find('-');
    return dash == std::string_view::npos ? std::string_view() : location.substr(0, dash);
}

StationTable::StationTable(std::string_view fallback)
    : fallback_{std::string(stationOfLocation(fallback)), std::string(agencyOfLocation(fallback))} {
}

std::uint32_t StationTable::indexOfAnother(std::string_view location) {
    const std::string key(location);
    auto found = byLocation_.find(key);
    if (found == byLocation_.end()) {
        ServiceStation station = location.empty()
                                     ? fallback_
                                     : ServiceStation{std::string(stationOfLocation(location)),
                                                      std::string(agencyOfLocation(location))};
        // byId_ joins spellings of one station: emplace keeps an existing entry, so a known id
        // yields its earlier index. For example, "01646500" first gets 0 with no agency; a later
        // "AGENCY-01646500" finds 0 through byId_ and does not append.
        const std::uint32_t index =
            byId_.emplace(station.id, static_cast<std::uint32_t>(stations_.size())).first->second;
        if (index == stations_.size()) {
            stations_.push_back(std::move(station));
        } else if (stations_[index].agency.empty()) {
            stations_[index].agency = station.agency;
        }
        // Each spelling gets its own byLocation_ key, all mapping to the one index.
        found = byLocation_.emplace(key, index).first;
    }
    // Remembered so indexOf() can answer a repeat of this exact location without hashing.
    haveLast_ = true;
    lastLocation_ = key;
    last_ = found->second;
    return last_;
}

std::uint32_t SeriesTable::indexOfAnother(std::string_view parameter, std::string_view statistic,
                                          std::string_view unit) {
    // A linear scan, since a source holds few series and never more than kMost.
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (is(series_[i], parameter, statistic)) {
            last_ = static_cast<std::uint16_t>(i);
            return last_;
        }
    }
    // A full table answers kFull and leaves last_ as it was.
    if (series_.size() == kMost) {
        return kFull;
    }
    series_.push_back(
        ServiceSeries{std::string(parameter), std::string(statistic), std::string(unit)});
    // size() - 1 fits 16 bits because the size never passes kMost (65535).
    last_ = static_cast<std::uint16_t>(series_.size() - 1);
    return last_;
}

} // namespace zur
