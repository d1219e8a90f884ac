// SPDX-License-Identifier: Apache-2.0
#include "runtime/date_text.h"
#include "runtime/number_text.h"

#include <gtest/gtest.h>
#include <string>

namespace zur {
namespace {

// Day 0 is 30 December 1899, so 1 January 1900 is day 2 and any earlier date is negative.
TEST(DateTextTest, DayNumbersCountFromTheLastDaysOf1899) {
    EXPECT_EQ(dayNumberOf(1899, 12, 30), 0);
    EXPECT_EQ(dayNumberOf(1900, 1, 1), 2);
    EXPECT_EQ(dayNumberOf(2011, 5, 24), 40687);
    EXPECT_EQ(dayNumberOf(1899, 12, 29), -1);
}

// A text and whether parseDateTime should accept it.
struct ParseCase {
    const char* text;
    bool valid;
};

class ParseDateTimeTest : public ::testing::TestWithParam<ParseCase> {};

// Only whether a value comes back is checked, not the value itself.
TEST_P(ParseDateTimeTest, AcceptsOnlyRealDatesAndTimes) {
    EXPECT_EQ(parseDateTime(GetParam().text).has_value(), GetParam().valid) << GetParam().text;
}

// The cases cover leap years (2000 is one, 1900 and 2011 are not), years from 0100 to 9999 only,
// four-digit years, hours up to 23 and minutes up to 59, an optional AM or PM, a date with no
// time, and an empty text refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDateTimeTest,
    ::testing::Values(
        ParseCase{"05/24/2011 13:15:00", true}, ParseCase{"5/24/2011 1:5:0", true},
        ParseCase{"02/29/2012 00:00:00", true}, ParseCase{"02/29/2000 00:00:00", true},
        ParseCase{"02/29/2011 00:00:00", false}, ParseCase{"02/29/1900 00:00:00", false},
        ParseCase{"04/31/2011 00:00:00", false}, ParseCase{"13/01/2011 00:00:00", false},
        ParseCase{"00/10/2011 00:00:00", false}, ParseCase{"01/00/2011 00:00:00", false},
        ParseCase{"01/01/0099 00:00:00", false}, ParseCase{"01/01/0100 00:00:00", true},
        ParseCase{"12/31/9999 23:59:59", true}, ParseCase{"05/24/2011 24:00:00", false},
        ParseCase{"05/24/2011 13:60:00", false}, ParseCase{"05/24/2011 13:1:00", true},
        ParseCase{"05/24/2011 13::00", false}, ParseCase{"05/24/2011 :15:00", false},
        ParseCase{"05/24/11 13:15:00", false}, ParseCase{"05/24/2011 1.:15:00", false},
        ParseCase{"5/24/2011 1:15:00 PM", true}, ParseCase{"5/24/2011", true},
        ParseCase{"5/24/2011 13:15:00 PM", false}, ParseCase{"", false}));

// 12 AM is the first hour of the day and 12 PM is noon; other PM hours add 12.
TEST(DateTextTest, TwelveHourTimesReadAsTheirTwentyFourHourSelves) {
    EXPECT_EQ(parseDateTime("5/24/2011 12:15:00 AM")->secondOfDay, 15 * 60);
    EXPECT_EQ(parseDateTime("5/24/2011 12:30:00 PM")->secondOfDay, 12 * 3600 + 30 * 60);
    EXPECT_EQ(parseDateTime("5/24/2011 1:05:00 PM")->secondOfDay, 13 * 3600 + 5 * 60);
}

// The input text, then the short date, the long time and the skip form expected from it.
struct FormatCase {
    const char* text;
    const char* shortDate;
    const char* longTime;
    const char* skipText;
};

class FormatDateTimeTest : public ::testing::TestWithParam<FormatCase> {};

// Each writer fills a buffer of the given maximum and returns the count of characters written,
// which builds the string.
TEST_P(FormatDateTimeTest, WritesTheDefaultPiecesAndTheSkipForm) {
    const auto dateTime = parseDateTime(GetParam().text);
    ASSERT_TRUE(dateTime);
    char date[kShortDateMax];
    EXPECT_EQ(std::string(date, writeShortDate(date, civilDateOf(dateTime->dayNumber))),
              GetParam().shortDate);
    char time[kLongTimeMax];
    EXPECT_EQ(std::string(time, writeLongTime(time, dateTime->secondOfDay)), GetParam().longTime);
    EXPECT_EQ(formatSkipTime(*dateTime), GetParam().skipText);
}

// The short date drops leading zeros from month and day but keeps the year at four digits
// ("0100"); the long time is in 12-hour form; the skip form is zero-padded 24-hour time with no
// seconds.
INSTANTIATE_TEST_SUITE_P(
    Times, FormatDateTimeTest,
    ::testing::Values(
        FormatCase{"05/24/2011 13:05:00", "5/24/2011", "1:05:00 PM", "05/24/2011 13:05"},
        FormatCase{"05/24/2011 00:00:00", "5/24/2011", "12:00:00 AM", "05/24/2011 00:00"},
        FormatCase{"05/24/2011 00:15:00", "5/24/2011", "12:15:00 AM", "05/24/2011 00:15"},
        FormatCase{"12/01/2011 12:30:00", "12/1/2011", "12:30:00 PM", "12/01/2011 12:30"},
        FormatCase{"12/31/9999 23:59:59", "12/31/9999", "11:59:59 PM", "12/31/9999 23:59"},
        FormatCase{"01/02/0100 23:59:00", "1/2/0100", "11:59:00 PM", "01/02/0100 23:59"}));

// 900 seconds over 86400 gives 0.0104166666666667 when shown to 15 significant digits.
TEST(DateTextTest, AFifteenMinuteGapIsTheSameOnEveryDate) {
    const auto a = parseDateTime("05/24/2011 13:00:00");
    const auto b = parseDateTime("05/24/2011 13:15:00");
    EXPECT_EQ(formatNumber(static_cast<double>(b->seconds() - a->seconds()) / 86400.0),
              "0.0104166666666667");
}

} // namespace
} // namespace zur
