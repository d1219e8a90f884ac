// SPDX-License-Identifier: Apache-2.0
// Number text round trips: a number read from text and written back keeps its 15-digit value,
// and writing is stable: the written text reads back to the same text.

#include "runtime/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Doubles beyond the largest 15-digit value below the top of the range round, at 15 digits, to
// a text past the range: shown, but no number any more.
bool writesReadably(double value) {
    return std::fabs(value) <= 1.79769313486231e308;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto value = zur::parseNumber(text); value && writesReadably(*value)) {
        const std::string written = zur::formatNumber(*value);
        const auto back = zur::parseNumber(written);
        if (!back || zur::formatNumber(*back) != written) {
            std::abort();
        }
        // 15 significant digits: the value written is within half a unit of the 15th digit.
        if (*value != 0 && std::isfinite(*value) &&
            std::fabs(*back - *value) > std::fabs(*value) * 5.1e-15) {
            std::abort();
        }
    }
    // Any bit pattern as a double: written text must read back (when finite) without a crash.
    if (size >= sizeof(double)) {
        double any;
        std::memcpy(&any, data, sizeof any);
        const std::string written = zur::formatNumber(any);
        if (std::isfinite(any) && writesReadably(any) && !zur::parseNumber(written)) {
            std::abort();
        }
    }
    return 0;
}
