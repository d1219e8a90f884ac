// SPDX-License-Identifier: Apache-2.0
#pragma once
// Where the picture's axes put their ticks and what the ticks say, in plain C++ so that it is
// proven without a display. The drawing asks again for every span it shows and every size.

#include <string>
#include <vector>

namespace zur {

struct AxisTick {
    double value = 0; // seconds since 30 Dec 1899 on the time axis, a flow on the flow axis
    std::string label;
};

/// Ticks on round times between `firstSeconds` and `lastSeconds` (seconds since 30 Dec 1899,
/// both included): the finest of seconds, minutes, quarter hours, hours, days, weeks (on
/// Mondays), months or years that gives at most `maxTicks`. Every label differs from the
/// others and says what it is: the time of day, with the date where the day changes and the
/// year where it changes (the first tick counts as a change). US-English month names.
std::vector<AxisTick> timeTicks(double firstSeconds, double lastSeconds, int maxTicks);

/// A flow axis: its range and ticks, in flows.
struct FlowScale {
    double low = 0;
    double high = 1;
    std::vector<AxisTick> ticks;
};

/// A linear axis from `smallest` to `largest` on round ticks (1, 2 or 5 times a power of ten
/// apart), at most `maxTicks` of them; it starts at 0 or above when no flow is below 0.
FlowScale linearFlowScale(double smallest, double largest, int maxTicks);

/// A logarithmic axis for flows above 0, labelled at the powers of ten and their 2 and 5
/// steps (the powers of ten alone when those would be more than `maxTicks`).
FlowScale logarithmicFlowScale(double smallest, double largest, int maxTicks);

} // namespace zur
