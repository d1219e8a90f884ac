// SPDX-License-Identifier: Apache-2.0
// The zones a zone column may name, the choices of how times are shown, and their shifts.

#include "conversion/time_zone.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>

namespace zur {
namespace {

// One row of the zone table: the text to read and the offsets expected, in hours so that half-hour
// zones can be written as -3.5 and -2.5.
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
    // The hours become whole seconds. NST's -3.5 gives -12600 exactly, so the cast drops nothing
    // for any row listed.
    EXPECT_EQ(zone->offsetSeconds, static_cast<std::int32_t>(c.hours * 3600)) << c.text;
    // Only daylight names differ here from the offset above. EDT reads -4 h now but -5 h standard,
    // and NDT reads -2.5 h but -3.5 h.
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
        // Test names may hold only letters, digits and underscores, so blanks become underscores.
        // The index keeps names unique, so "  PDT " at index 25 is named "__PDT__25".
        std::string name;
        for (const char ch : std::string(info.param.text)) {
            name += ch == ' ' ? '_' : ch;
        }
        return name + "_" + std::to_string(info.index);
    });

TEST(TimeZoneTest, TextsOutsideTheTableAreNoZone) {
    // Blanks around a name are dropped, as "  PDT " shows above, but a tab is not, so "\tEST"
    // misses. Numeric offsets such as "+05:00" and "UTC+1" are no zone to timeZoneOf.
    for (const char* text : {"", " ", "E", "EEST", "CET", "+05:00", "UTC+1", "E ST", "\tEST"}) {
        EXPECT_FALSE(timeZoneOf(text)) << '\'' << text << '\'';
    }
}

TEST(TimeZoneTest, EveryZoneOfTheTableReadsAsItself) {
    // Every table entry must read back to an entry of the same name, so a mixed-case name such as
    // "ChST" keeps its case.
    for (const TimeZone& zone : knownTimeZones()) {
        const auto read = timeZoneOf(zone.name);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name, zone.name);
    }
}

// A shift is the seconds added to a time of the zone to show it in the chosen times. EDT (UTC-4)
// shown as UTC adds 4 h, and ChST (+10) shown at EST (-5) moves -15 h. EST shown at UTC+05:30
// moves 5.5 - (-5) = 10.5 h, that is 37800 s.
TEST(ShownTimesTest, ShiftByTheZoneOrTheOffsetWritten) {
    const TimeZone edt = *timeZoneOf("EDT");
    const TimeZone est = *timeZoneOf("EST");
    const TimeZone chst = *timeZoneOf("ChST");
    const ShownTimes atEst = *shownTimesOfWord("EST");
    const ShownTimes atPlus0530 = *shownTimesOfWord("UTC+05:30");
    struct Row {
        // Refers to the locals above, which outlive the loop over the list.
        const TimeZone& zone;
        ShownTimes times;
        std::int32_t shift;
    };
    for (const Row& row : std::initializer_list<Row>{
             {edt, ShownTimes::AsGiven, 0},
             {edt, ShownTimes::Standard, -3600},
             {est, ShownTimes::Standard, 0},
             {edt, ShownTimes::Utc, 4 * 3600},
             {chst, ShownTimes::Utc, -10 * 3600},
             {edt, atEst, -3600},
             {est, atEst, 0},
             {chst, atEst, -15 * 3600},
             {est, atPlus0530, 10 * 3600 + 1800},
         }) {
        // Each failure is labelled with the zone and the word of the chosen times.
        SCOPED_TRACE(std::string(row.zone.name) + " shown as " + shownTimesWord(row.times));
        EXPECT_EQ(shownShift(row.zone, row.times), row.shift);
        // A time written with the zone's offset moves alike, but for standard time, which an
        // offset cannot say.
        const auto atOffset = shownShiftAtOffset(row.zone.offsetSeconds, row.times);
        // The optional is compared to a plain number, so an absent shift fails as unequal.
        if (row.times == ShownTimes::Standard) {
            EXPECT_FALSE(atOffset);
        } else {
            EXPECT_EQ(atOffset, row.shift);
        }
    }
}

// One word and what it should read as.
struct WordCase {
    const char* word;
    std::optional<ShownTimes> times; // none: a usage error
};

class TimesWordTest : public ::testing::TestWithParam<WordCase> {};

// An expected empty optional means the word must be refused.
TEST_P(TimesWordTest, ReadsTheWordWhateverItsCase) {
    EXPECT_EQ(shownTimesOfWord(GetParam().word), GetParam().times);
}

// Named zones keep their label in the fixed choice, while a "UTC" offset has none. An offset must
// be "UTC", a sign, two-digit hours up to 23, a colon and two-digit minutes up to 59. Unlike
// timeZoneOf, no blank is allowed around the word, and "GMT" offsets are refused.
INSTANTIATE_TEST_SUITE_P(
    Words, TimesWordTest,
    ::testing::Values(WordCase{"as-given", ShownTimes::AsGiven},
                      WordCase{"As-Given", ShownTimes::AsGiven},
                      WordCase{"STANDARD", ShownTimes::Standard}, WordCase{"utc", ShownTimes::Utc},
                      WordCase{"UTC", ShownTimes::Utc},
                      WordCase{"est", ShownTimes::fixed(-5 * 3600, "EST")},
                      WordCase{"EDT", ShownTimes::fixed(-4 * 3600, "EDT")},
                      WordCase{"chst", ShownTimes::fixed(10 * 3600, "ChST")},
                      WordCase{"nst", ShownTimes::fixed(-3 * 3600 - 1800, "NST")},
                      WordCase{"Z", ShownTimes::fixed(0, "Z")},
                      WordCase{"UTC+05:30", ShownTimes::fixed(5 * 3600 + 1800)},
                      WordCase{"utc-00:00", ShownTimes::fixed(0)},
                      WordCase{"UTC-23:59", ShownTimes::fixed(-(23 * 3600 + 59 * 60))},
                      WordCase{"", std::nullopt}, WordCase{"asgiven", std::nullopt},
                      WordCase{" EST", std::nullopt}, WordCase{"EST ", std::nullopt},
                      WordCase{"CET", std::nullopt}, WordCase{"+05:00", std::nullopt},
                      WordCase{"UTC+5:30", std::nullopt}, WordCase{"UTC+0530", std::nullopt},
                      WordCase{"UTC05:30", std::nullopt}, WordCase{"UTC+24:00", std::nullopt},
                      WordCase{"UTC+05:60", std::nullopt}, WordCase{"UTC+05:30x", std::nullopt},
                      WordCase{"GMT+01:00", std::nullopt}),
    [](const auto& info) { return "Word" + std::to_string(info.index); });

// Each listed choice must go word to times and back to the same word. An offset typed in lower
// case comes back in capitals. A named zone is described with its offset in brackets, and a bare
// offset as itself.
TEST(ShownTimesTest, EveryChoiceReadsBackFromItsWordAndTheWindowLabelsItsOffset) {
    for (const ShownTimesChoice& choice : shownTimesChoices()) {
        EXPECT_EQ(shownTimesOfWord(choice.word), choice.times) << choice.word;
        EXPECT_EQ(shownTimesWord(choice.times), choice.word);
    }
    EXPECT_EQ(shownTimesWord(*shownTimesOfWord("utc+05:30")), "UTC+05:30");
    EXPECT_EQ(shownTimesDescription(*shownTimesOfWord("akst")), "AKST (UTC-09:00)");
    EXPECT_EQ(shownTimesDescription(*shownTimesOfWord("UTC-03:30")), "UTC-03:30");
}

} // namespace
} // namespace zur
