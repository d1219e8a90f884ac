// SPDX-License-Identifier: Apache-2.0
// Date-time text round trips: every valid date-time's default text (as the Date file writes it)
// reads back to the same second, and text that reads as a date-time writes back to text that
// reads the same.

#include "runtime/date_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void roundTrip(zur::DateTime dateTime) {
    char text[zur::kShortDateMax + 1 + zur::kLongTimeMax];
    std::size_t length = zur::writeShortDate(text, zur::civilDateOf(dateTime.dayNumber));
    text[length++] = ' ';
    length += zur::writeLongTime(text + length, dateTime.secondOfDay);
    const auto back = zur::parseDateTime(std::string_view(text, length));
    if (!back || back->dayNumber != dateTime.dayNumber ||
        back->secondOfDay != dateTime.secondOfDay) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto parsed = zur::parseDateTime(text)) {
        roundTrip(*parsed);
    }
    if (size >= 8) {
        std::uint32_t dayBits;
        std::uint32_t secondBits;
        std::memcpy(&dayBits, data, 4);
        std::memcpy(&secondBits, data + 4, 4);
        const auto first = *zur::dayNumberOf(100, 1, 1);
        const auto last = *zur::dayNumberOf(9999, 12, 31);
        const zur::DateTime any{first + static_cast<std::int64_t>(dayBits % (last - first + 1)),
                                static_cast<std::int32_t>(secondBits % 86400)};
        roundTrip(any);
    }
    return 0;
}
