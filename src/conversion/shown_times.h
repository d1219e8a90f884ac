// SPDX-License-Identifier: Apache-2.0
#pragma once
// How the outputs, the figures and the picture show a reading's time, and the one list of the
// choices: the console program's --times words and the window's drop-down items come from it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zur {

struct TimeZone;

/// As written, in each reading's own zone's standard time, in UTC, or at one fixed offset from
/// UTC (a zone of the zone table at its offset, or an offset given as UTC+hh:mm). Every choice
/// but the first needs readings that say their zone or offset.
class ShownTimes {
public:
    enum class Kind { AsGiven, Standard, Utc, Fixed };

    static const ShownTimes AsGiven;
    static const ShownTimes Standard;
    static const ShownTimes Utc;

    constexpr ShownTimes() = default; // as written

    /// At `offsetSeconds` east of UTC; `zoneName` is the zone it was named by, if any (a name of
    /// the zone table: the text must outlive the value).
    static constexpr ShownTimes fixed(std::int32_t offsetSeconds, std::string_view zoneName = {}) {
        return ShownTimes(Kind::Fixed, offsetSeconds, zoneName);
    }

    constexpr Kind kind() const { return kind_; }
    /// For Fixed: the offset the times are shown at, east of UTC.
    constexpr std::int32_t offsetSeconds() const { return offsetSeconds_; }
    /// For Fixed: the zone's name as the zone table writes it, or empty for UTC+hh:mm.
    constexpr std::string_view zoneName() const { return zoneName_; }

    friend constexpr bool operator==(const ShownTimes&, const ShownTimes&) = default;

private:
    constexpr explicit ShownTimes(Kind kind, std::int32_t offsetSeconds = 0,
                                  std::string_view zoneName = {})
        : kind_(kind), offsetSeconds_(offsetSeconds), zoneName_(zoneName) {}

    Kind kind_ = Kind::AsGiven;
    std::int32_t offsetSeconds_ = 0;
    std::string_view zoneName_;
};

inline constexpr ShownTimes ShownTimes::AsGiven{ShownTimes::Kind::AsGiven};
inline constexpr ShownTimes ShownTimes::Standard{ShownTimes::Kind::Standard};
inline constexpr ShownTimes ShownTimes::Utc{ShownTimes::Kind::Utc};

/// Seconds to add to a time written in `zone` (a zone column's) to show it as `times` asks.
std::int32_t shownShift(const TimeZone& zone, ShownTimes times);

/// Seconds to add to a time written at `offsetSeconds` east of UTC (a time that carries its
/// offset, as 07:05-05:00) to show it as `times` asks; none for Standard, since an offset does
/// not say which zone's standard time it is.
std::optional<std::int32_t> shownShiftAtOffset(std::int32_t offsetSeconds, ShownTimes times);

/// The offset as the console program and the window write it: "UTC-05:00", "UTC+05:30".
std::string utcOffsetText(std::int32_t offsetSeconds);

/// What times are shown in, for messages: "UTC", "standard time", "EST (UTC-05:00)",
/// "UTC+05:30"; empty for AsGiven.
std::string shownTimesDescription(ShownTimes times);

/// The console program's word for `times`: "as-given", "standard", "utc", a zone's name or
/// "UTC+hh:mm".
std::string shownTimesWord(ShownTimes times);

/// The choice a --times word names, read without regard to case: one of the three words, a
/// name of the zone table (at its fixed offset, daylight names too), or UTC+hh:mm / UTC-hh:mm
/// (hh 00-23, mm 00-59); none for any other text.
std::optional<ShownTimes> shownTimesOfWord(std::string_view word);

/// One choice as the console program and the window offer it.
struct ShownTimesChoice {
    ShownTimes times;
    std::string_view word;  // the --times word
    std::string_view label; // the window's drop-down item
};

/// The window's drop-down items in order, each with its --times word: as written, standard
/// time, UTC, then every standard zone of the zone table away from UTC ("EST (UTC-05:00)").
std::span<const ShownTimesChoice> shownTimesChoices();

} // namespace zur
