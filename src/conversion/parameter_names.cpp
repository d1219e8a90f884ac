// SPDX-License-Identifier: Apache-2.0
#include "conversion/parameter_names.h"

#include <array>
#include <utility>

namespace zur {

namespace {

// Sixteen codes, each paired with its name; parameterName scans them front to back and stops at
// the first equal code.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kNames = {{
    {"00060", "Discharge"},
    {"00065", "Gage height"},
    {"00010", "Water temperature"},
    {"00020", "Air temperature"},
    {"00045", "Precipitation"},
    {"00095", "Specific conductance"},
    {"00300", "Dissolved oxygen"},
    {"00400", "pH"},
    {"00480", "Salinity"},
    {"63680", "Turbidity"},
    {"72019", "Depth to water level"},
    {"72020", "Reservoir elevation"},
    {"72255", "Mean water velocity"},
    {"80154", "Suspended sediment concentration"},
    {"99133", "Nitrate plus nitrite"},
    {"62611", "Groundwater level"},
}};

} // namespace

std::string_view parameterName(std::string_view code) {
    // Whole-string equality: "00060" matches, but "60" or "00060 " do not, and an unknown or empty
    // code gets an empty view.
    for (const auto& [known, name] : kNames) {
        if (known == code) {
            return name;
        }
    }
    return {};
}

std::string flowAxisTitle(std::string_view code, std::string_view unit) {
    const std::string_view name = parameterName(code);
    // Without a unit the title is just the name, so an unlisted code gives an empty title rather
    // than falling back to the code.
    if (unit.empty()) {
        return std::string(name);
    }
    // With a unit, an unlisted code still gives a title: code "99999" and unit "cfs" give
    // "Parameter 99999 (cfs)".
    const std::string named = name.empty() ? "Parameter " + std::string(code) : std::string(name);
    return named + " (" + std::string(unit) + ")";
}

} // namespace zur
