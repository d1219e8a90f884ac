// SPDX-License-Identifier: Apache-2.0
#include "runtime/date_text.h"

#include <chrono>

namespace zur {

namespace {

// Days from 30 Dec 1899 to the system clock's epoch, 1 Jan 1970.
constexpr std::int64_t kEpochOffset = 25569;

// Expects `value` below 100; 7 is written "07".
char* writeTwoDigits(char* out, unsigned value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// One digit below 10, else two: 7 gives "7", 12 gives "12".
char* writeNoPad(char* out, unsigned value) {
    if (value >= 10) {
        return writeTwoDigits(out, value);
    }
    *out = static_cast<char>('0' + value);
    return out + 1;
}

// Always four digits: year 987 gives "0987". Years lie in kMinYear..kMaxYear.
char* writeYear(char* out, int year) {
    const auto y = static_cast<unsigned>(year);
    out = writeTwoDigits(out, y / 100);
    return writeTwoDigits(out, y % 100);
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }

    bool literal(std::string_view expected) {
        // substr stops at the text's end, so a shorter rest compares unequal and pos_ stays where
        // it was.
        if (text_.substr(pos_, expected.size()) != expected) {
            return false;
        }
        pos_ += expected.size();
        return true;
    }

    // Between minDigits and maxDigits decimal digits.
    std::optional<unsigned> digits(std::size_t minDigits, std::size_t maxDigits) {
        unsigned value = 0;
        std::size_t count = 0;
        // Stops at the first non-digit or at maxDigits. On "123" with a maximum of 2 it reads 12
        // and leaves "3", which makes the next literal fail. Four digits at most cannot overflow
        // `value`.
        while (pos_ < text_.size() && count < maxDigits && text_[pos_] >= '0' &&
               text_[pos_] <= '9') {
            value = value * 10 + static_cast<unsigned>(text_[pos_] - '0');
            ++pos_;
            ++count;
        }
        // Leading zeros are accepted: "07" reads as 7.
        if (count < minDigits) {
            return std::nullopt;
        }
        return value;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<std::int32_t> parseTimeOfDay(Scanner& scan) {
    const auto hour = scan.digits(1, 2);
    if (!hour || !scan.literal(":")) {
        return std::nullopt;
    }
    const auto minute = scan.digits(1, 2);
    if (!minute || !scan.literal(":")) {
        return std::nullopt;
    }
    const auto second = scan.digits(1, 2);
    // The hour is checked later, since its range depends on whether AM or PM follows.
    if (!second || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    unsigned hour24 = *hour;
    // Without a suffix the hour is on the 24-hour clock, 0 to 23.
    if (scan.atEnd()) {
        if (hour24 > 23) {
            return std::nullopt;
        }
    } else {
        const bool am = scan.literal(" AM");
        if (!am && !scan.literal(" PM")) {
            return std::nullopt;
        }
        if (hour24 < 1 || hour24 > 12) {
            return std::nullopt;
        }
        // 12 AM gives 0, 12 PM gives 12, and 1 PM gives 13.
        hour24 = (hour24 % 12) + (am ? 0 : 12);
    }
    // For example, 1:02:03 PM gives 13*3600 + 2*60 + 3 = 46923.
    return static_cast<std::int32_t>(hour24 * 3600 + *minute * 60 + *second);
}

} // namespace

std::optional<std::int64_t> dayNumberOf(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    // The year range is checked first. year_month_day::ok() then rejects month 13 or day 30 of
    // February.
    if (year < kMinYear || year > kMaxYear) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                              std::chrono::day{day}};
    if (!date.ok()) {
        return std::nullopt;
    }
    // sys_days counts from 1 Jan 1970, so adding 25569 gives that day 25569 and 31 Dec 1899 day 1.
    return sys_days(date).time_since_epoch().count() + kEpochOffset;
}

CivilDate civilDateOf(std::int64_t dayNumber) {
    using namespace std::chrono;
    // The inverse of dayNumberOf: day number 25569 gives year 1970, month 1, day 1.
    const year_month_day date{sys_days{days{dayNumber - kEpochOffset}}};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day())};
}

std::optional<DateTime> parseDateTime(std::string_view text) {
    Scanner scan(text);
    const auto month = scan.digits(1, 2);
    if (!month || !scan.literal("/")) {
        return std::nullopt;
    }
    const auto day = scan.digits(1, 2);
    if (!day || !scan.literal("/")) {
        return std::nullopt;
    }
    // Exactly four digits are read. A five-digit year leaves a digit where a space or the end must
    // follow, so parsing fails.
    const auto year = scan.digits(4, 4);
    if (!year) {
        return std::nullopt;
    }
    std::int32_t secondOfDay = 0;
    // A date alone stands for midnight, with secondOfDay 0.
    if (!scan.atEnd()) {
        // Exactly one space must separate the date from the time.
        if (!scan.literal(" ")) {
            return std::nullopt;
        }
        const auto time = parseTimeOfDay(scan);
        if (!time) {
            return std::nullopt;
        }
        secondOfDay = *time;
    }
    const auto dayNumber = dayNumberOf(static_cast<int>(*year), *month, *day);
    if (!dayNumber) {
        return std::nullopt;
    }
    return DateTime{*dayNumber, secondOfDay};
}

// Month 3 and day 7 give "3/7/" and then four year digits: 8 bytes, at most kShortDateMax.
std::size_t writeShortDate(char* out, CivilDate date) {
    char* p = writeNoPad(out, date.month);
    *p++ = '/';
    p = writeNoPad(p, date.day);
    *p++ = '/';
    p = writeYear(p, date.year);
    return static_cast<std::size_t>(p - out);
}

std::size_t writeLongTime(char* out, std::int32_t secondOfDay) {
    const auto seconds = static_cast<unsigned>(secondOfDay);
    const unsigned hour24 = seconds / 3600;
    // Hours 0 and 12 are shown as 12. For second 46923 the result is "1:02:03 PM", 10 bytes.
    const unsigned hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
    char* p = writeNoPad(out, hour12);
    *p++ = ':';
    p = writeTwoDigits(p, seconds / 60 % 60);
    *p++ = ':';
    p = writeTwoDigits(p, seconds % 60);
    *p++ = ' ';
    *p++ = hour24 < 12 ? 'A' : 'P';
    *p++ = 'M';
    return static_cast<std::size_t>(p - out);
}

// Fields are zero-padded and seconds are dropped: second 46923 gives "13:02". The 16-byte array
// holds the 16 characters exactly.
std::string formatSkipTime(DateTime dateTime) {
    const CivilDate date = civilDateOf(dateTime.dayNumber);
    const auto seconds = static_cast<unsigned>(dateTime.secondOfDay);
    char text[16];
    char* p = writeTwoDigits(text, date.month);
    *p++ = '/';
    p = writeTwoDigits(p, date.day);
    *p++ = '/';
    p = writeYear(p, date.year);
    *p++ = ' ';
    p = writeTwoDigits(p, seconds / 3600);
    *p++ = ':';
    p = writeTwoDigits(p, seconds / 60 % 60);
    return std::string(text, static_cast<std::size_t>(p - text));
}

} // namespace zur
