// The zones a zone column may name, and the shift of a shown time.

#include "conversion/time_zone.h"

#include <gtest/gtest.h>
#include <string>

namespace zur {
namespace {

struct ZoneCase {
    const char* text;
    double hours;         // east of UTC
    double standardHours; // the zone's standard time
};

class TimeZoneTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(TimeZoneTest, ReadsTheZone) {
    const ZoneCase& c = GetParam();
    const auto zone = timeZoneOf(c.text);
    ASSERT_TRUE(zone) << c.text;
    EXPECT_EQ(zone->offsetSeconds, static_cast<std::int32_t>(c.hours * 3600)) << c.text;
    EXPECT_EQ(zone->standardSeconds, static_cast<std::int32_t>(c.standardHours * 3600)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    EveryZone, TimeZoneTest,
    ::testing::Values(ZoneCase{"UTC", 0, 0}, ZoneCase{"GMT", 0, 0}, ZoneCase{"Z", 0, 0},
                      ZoneCase{"NST", -3.5, -3.5}, ZoneCase{"NDT", -2.5, -3.5},
                      ZoneCase{"AST", -4, -4}, ZoneCase{"ADT", -3, -4}, ZoneCase{"EST", -5, -5},
                      ZoneCase{"EDT", -4, -5}, ZoneCase{"CST", -6, -6}, ZoneCase{"CDT", -5, -6},
                      ZoneCase{"MST", -7, -7}, ZoneCase{"MDT", -6, -7}, ZoneCase{"PST", -8, -8},
                      ZoneCase{"PDT", -7, -8}, ZoneCase{"AKST", -9, -9}, ZoneCase{"AKDT", -8, -9},
                      ZoneCase{"HST", -10, -10}, ZoneCase{"HDT", -9, -10},
                      ZoneCase{"SST", -11, -11}, ZoneCase{"ChST", 10, 10},
                      // Case and blanks around the text do not matter.
                      ZoneCase{"edt", -4, -5}, ZoneCase{"Est", -5, -5}, ZoneCase{"CHST", 10, 10},
                      ZoneCase{"z", 0, 0}, ZoneCase{"  PDT ", -7, -8}),
    [](const auto& info) {
        std::string name;
        for (const char ch : std::string(info.param.text)) {
            name += ch == ' ' ? '_' : ch;
        }
        return name + "_" + std::to_string(info.index);
    });

TEST(TimeZoneTest, TextsOutsideTheTableAreNoZone) {
    for (const char* text : {"", " ", "E", "EEST", "CET", "+05:00", "UTC+1", "E ST", "\tEST"}) {
        EXPECT_FALSE(timeZoneOf(text)) << '\'' << text << '\'';
    }
}

TEST(TimeZoneTest, EveryZoneOfTheTableReadsAsItself) {
    for (const TimeZone& zone : knownTimeZones()) {
        const auto read = timeZoneOf(zone.name);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name, zone.name);
    }
}

TEST(TimeZoneTest, ShownTimesShiftByTheZone) {
    const TimeZone edt = *timeZoneOf("EDT");
    const TimeZone est = *timeZoneOf("EST");
    const TimeZone chst = *timeZoneOf("ChST");
    EXPECT_EQ(shownShift(edt, ShownTimes::AsGiven), 0);
    EXPECT_EQ(shownShift(edt, ShownTimes::Standard), -3600);
    EXPECT_EQ(shownShift(est, ShownTimes::Standard), 0);
    EXPECT_EQ(shownShift(edt, ShownTimes::Utc), 4 * 3600);
    EXPECT_EQ(shownShift(chst, ShownTimes::Utc), -10 * 3600);
}

TEST(TimeZoneTest, TheWordsOfTheOption) {
    for (const ShownTimes times : {ShownTimes::AsGiven, ShownTimes::Standard, ShownTimes::Utc}) {
        EXPECT_EQ(shownTimesOfWord(shownTimesWord(times)), times);
    }
    EXPECT_EQ(shownTimesWord(ShownTimes::AsGiven), "as-given");
    EXPECT_FALSE(shownTimesOfWord("UTC"));
    EXPECT_FALSE(shownTimesOfWord(""));
}

} // namespace
} // namespace zur
