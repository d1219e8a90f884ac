// SPDX-License-Identifier: Apache-2.0
#pragma once
// The names of the archive's common parameter codes, for titling the picture's flow axis.

#include <string>
#include <string_view>

namespace zur {

/// "Discharge" for 00060, "Gage height" for 00065 and so on; empty for a code not listed.
std::string_view parameterName(std::string_view code);

/// The flow axis's title: the parameter's name and the unit as written ("Discharge (ft^3/s)");
/// the code stands for a name not listed; empty when neither a name nor a unit is known.
std::string flowAxisTitle(std::string_view code, std::string_view unit);

} // namespace zur
