// SPDX-License-Identifier: Apache-2.0
#include "conversion/flow_record.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur {
namespace {

FlowRecord parsed(std::string_view line) {
    FlowRecordParser parser;
    FlowRecord record;
    const Status done = parser.parse(line, 1, record);
    // The error is read only when the parse failed; on success an empty string is streamed.
    EXPECT_TRUE(done) << (done ? "" : done.error().description);
    return record;
}

// In the default layout, field 0 is the station, field 1 the reading time cut by position as
// YYYYMMDDhhmm, and field 5, the sixth, the flow; the other fields are not looked at here.
TEST(FlowRecordTest, CutsTheReadingTimeByPosition) {
    const FlowRecord r = parsed("0123\t201105241315\tEST\tA\t2.1\t 10.5 \tA\tP");
    EXPECT_EQ(r.station, "0123");
    EXPECT_EQ(r.year, "2011");
    EXPECT_EQ(r.month, "05");
    EXPECT_EQ(r.day, "24");
    EXPECT_EQ(r.hour, "13");
    EXPECT_EQ(r.minute, "15");
    // 13 * 60 + 15 = 795 minutes after midnight.
    EXPECT_EQ(r.minuteOfDay, 795);
    // The day number of 2011-05-24; the next day, 2011-05-25, gives 40688 further down.
    EXPECT_EQ(r.timestamp.dayNumber, 40687);
    EXPECT_EQ(r.timestamp.secondOfDay, 795 * 60);
    // The flow text keeps its surrounding blanks, yet the value is still read as 10.5.
    EXPECT_EQ(r.flowText, " 10.5 ");
    EXPECT_DOUBLE_EQ(r.flowValue, 10.5);
}

TEST(FlowRecordTest, MidnightIsMinuteZero) {
    // Time "0000" gives minute 0. Fields 2 to 4 may be empty.
    const FlowRecord r = parsed("s\t201105240000\t\t\t\t1");
    EXPECT_EQ(r.minuteOfDay, 0);
    EXPECT_EQ(r.timestamp.secondOfDay, 0);
}

TEST(FlowRecordTest, CharactersAfterTheTwelfthAreIgnored) {
    // The fourteen-character time "20110524131559" is cut as if it had twelve, so "59" is not read
    // as seconds and the second of the day stays 795 * 60.
    const FlowRecord r = parsed("s\t20110524131559\t\t\t\t1");
    EXPECT_EQ(r.minute, "15");
    EXPECT_EQ(r.timestamp.secondOfDay, 795 * 60);
}

TEST(FlowRecordTest, AnElevenCharacterTimeHasAOneDigitMinute) {
    // The minute is whatever follows the hour, here the single "7", so the minute of the day is 13
    // * 60 + 7 = 787.
    const FlowRecord r = parsed("s\t20110524137\t\t\t\t1");
    EXPECT_EQ(r.minute, "7");
    EXPECT_EQ(r.minuteOfDay, 787);
}

// A line of exactly six fields and one with empty fields after the sixth both give flow "7".
TEST(FlowRecordTest, FieldsBeyondTheSixthMayBeAbsentOrEmpty) {
    EXPECT_EQ(parsed("s\t201105241315\t\t\t\t7").flowText, "7");
    EXPECT_EQ(parsed("s\t201105241315\t\t\t\t7\t\t\t").flowText, "7");
}

// One parser is reused across lines, so a day looked up before must not hand its number to a
// later, different day. The sequence runs 24th, 25th (40688), then the 24th again through an
// eleven-character time, which must give back 40687.
TEST(FlowRecordTest, TheSameDayReadAfterAnotherStillGivesItsOwnNumber) {
    FlowRecordParser parser;
    FlowRecord record;
    ASSERT_TRUE(parser.parse("s\t201105241315\t\t\t\t1", 1, record));
    ASSERT_TRUE(parser.parse("s\t201105251315\t\t\t\t1", 2, record));
    EXPECT_EQ(record.timestamp.dayNumber, 40688);
    ASSERT_TRUE(parser.parse("s\t20110524131\t\t\t\t1", 3, record));
    EXPECT_EQ(record.timestamp.dayNumber, 40687);
}

// One failing line: its text, the error number expected, the exact description expected, and which
// layout parses it.
struct BadLine {
    const char* line;
    int number;
    const char* description;
    bool named = false; // a line of the named layout (see namedLayout())
};

// Declared ahead of its definition because the error fixture below already builds parsers with it.
SourceLayout namedLayout();

class FlowRecordErrorTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(FlowRecordErrorTest, NamesTheLineAndWhatIsWrong) {
    FlowRecordParser parser(GetParam().named ? namedLayout() : SourceLayout{});
    FlowRecord record;
    const Status failure = parser.parse(GetParam().line, 57, record);
    // ASSERT stops the case before error() is read on a line that parsed.
    ASSERT_FALSE(failure);
    EXPECT_EQ(failure.error().number, GetParam().number);
    EXPECT_EQ(failure.error().description, GetParam().description);
}

// Error number 9 pairs with too few fields, and 13 with bad values. An empty line still counts as
// one field. A blank flow is quoted as '', which shows the quoted text is trimmed. A ten-character
// time leaves an empty minute. "-1" reads as a number but fails as a minute, and year 0099 and
// February 30 fail as dates.
INSTANTIATE_TEST_SUITE_P(
    Lines, FlowRecordErrorTest,
    ::testing::Values(
        BadLine{"", 9,
                "Subscript out of range: line 57: not a data line: 1 field where at least 6 are "
                "needed"},
        BadLine{"a\tb\tc\td\te", 9,
                "Subscript out of range: line 57: not a data line: 5 fields where at least 6 are "
                "needed"},
        BadLine{"s\t201105241315\t\t\t\tIce", 13,
                "Type mismatch: line 57: flow value 'Ice' is not a number"},
        BadLine{"s\t201105241315\t\t\t\t   ", 13,
                "Type mismatch: line 57: flow value '' is not a number"},
        BadLine{"s\t201105241315\t\t\t\t1,5", 13,
                "Type mismatch: line 57: flow value '1,5' is not a number"},
        BadLine{"s\t2011052413\t\t\t\t1", 13,
                "Type mismatch: line 57: minute '' of reading time '2011052413' is not a number"},
        BadLine{"s\t20110524xx15\t\t\t\t1", 13,
                "Type mismatch: line 57: hour 'xx' of reading time '20110524xx15' is not a "
                "number"},
        BadLine{"s\t201102301315\t\t\t\t1", 13,
                "Type mismatch: line 57: reading time '201102301315' is not a valid date"},
        BadLine{"s\t201105242415\t\t\t\t1", 13,
                "Type mismatch: line 57: hour '24' of reading time '201105242415' is not a valid "
                "hour"},
        BadLine{"s\t201105241360\t\t\t\t1", 13,
                "Type mismatch: line 57: minute '60' of reading time '201105241360' is not a "
                "valid minute"},
        BadLine{"s\t009905241315\t\t\t\t1", 13,
                "Type mismatch: line 57: reading time '009905241315' is not a valid date"},
        BadLine{"s\t2011052413-1\t\t\t\t1", 13,
                "Type mismatch: line 57: minute '-1' of reading time '2011052413-1' is not a "
                "valid minute"}));

// The named layout of a typical file: agency, station, date-time, time zone, flow, code.
SourceLayout namedLayout() {
    // Station in field 1, time in field 2 as a written date and time, flow in field 4. The named
    // error cases below show that at least 5 fields are then needed, one more than the flow's
    // index.
    SourceLayout layout;
    layout.time = SourceLayout::Time::Named;
    layout.stationField = 1;
    layout.timeField = 2;
    layout.flowField = 4;
    return layout;
}

TEST(NamedFlowRecordTest, CutsTheSamePartsFromTheNamedColumns) {
    FlowRecordParser parser(namedLayout());
    FlowRecord r;
    // Field 0, "USGS", is not used. The station is taken whole from field 1, whatever its length.
    ASSERT_TRUE(parser.parse("USGS\t011234567890123\t2011-05-24 13:15\tEST\t 10.5 \tA", 30, r));
    EXPECT_EQ(r.station, "011234567890123");
    EXPECT_EQ(r.year, "2011");
    EXPECT_EQ(r.month, "05");
    EXPECT_EQ(r.day, "24");
    EXPECT_EQ(r.minuteOfDay, 795);
    EXPECT_EQ(r.timestamp.dayNumber, 40687);
    EXPECT_EQ(r.flowText, " 10.5 ");
    EXPECT_DOUBLE_EQ(r.flowValue, 10.5);
    // Seconds are ignored; a date alone is midnight; the flow may be the last field.
    ASSERT_TRUE(parser.parse("USGS\t01\t2011-05-24 13:15:59\tEST\t1", 31, r));
    // "13:15:59" gives the same second of the day as "13:15".
    EXPECT_EQ(r.timestamp.secondOfDay, 795 * 60);
    // A date with no time gives minute 0. This line also has six fields, one past the flow.
    ASSERT_TRUE(parser.parse("USGS\t01\t2011-05-25\tEST\t1\tA", 32, r));
    EXPECT_EQ(r.minuteOfDay, 0);
    EXPECT_EQ(r.timestamp.dayNumber, 40688);
    // The day cache tells centuries apart.
    ASSERT_TRUE(parser.parse("USGS\t01\t1911-05-25\tEST\t1\tA", 33, r));
    // From 1911-05-25 to 2011-05-25 is 100 * 365 days plus the 25 leap days of 1912 through 2008,
    // which is 36525.
    EXPECT_EQ(r.timestamp.dayNumber, 40688 - 36525);
}

// In the named layout, the compact twelve-digit time is refused as not of the written form, and
// "24:00" is refused as an invalid time like February 30.
INSTANTIATE_TEST_SUITE_P(
    NamedLines, FlowRecordErrorTest,
    ::testing::Values(
        BadLine{"USGS\t01\t2011-05-24 13:15\tEST", 9,
                "Subscript out of range: line 57: not a data line: 4 fields where at least 5 "
                "are needed",
                true},
        BadLine{"USGS\t01\t201105241315\tEST\t1", 13,
                "Type mismatch: line 57: reading time '201105241315' is not of the form "
                "YYYY-MM-DD hh:mm",
                true},
        BadLine{"USGS\t01\t2011-02-30 13:15\tEST\t1", 13,
                "Type mismatch: line 57: reading time '2011-02-30 13:15' is not a valid date "
                "and time",
                true},
        BadLine{"USGS\t01\t2011-05-24 24:00\tEST\t1", 13,
                "Type mismatch: line 57: reading time '2011-05-24 24:00' is not a valid date "
                "and time",
                true},
        BadLine{"USGS\t01\t2011-05-24 13:15\tEST\t12,6", 13,
                "Type mismatch: line 57: flow value '12,6' is not a number", true}));

// One flow text and whether its error should carry the cause ReadingWithoutFlow.
struct FlowCase {
    const char* flow;
    bool withoutFlow; // a reading the gauge could not take, rather than damage
};

// Every case fails with number 13. Only the cause tells a reading without a flow, which is any
// text with no digit, from a damaged number that has digits.
TEST(FlowRecordTest, AFlowWithNoDigitIsAReadingWithoutAFlowAndDigitsThatMakeNoNumberAreNot) {
    // "Ice 3" and "5e" hold a digit, so they count as damaged values and not as readings without a
    // flow.
    const FlowCase cases[] = {{"", true},      {"   ", true},    {"Ice", true},
                              {" Eqp ", true}, {"***", true},    {"12,6", false},
                              {"5e", false},   {"1.2.3", false}, {"Ice 3", false}};
    for (const FlowCase& c : cases) {
        FlowRecordParser parser;
        FlowRecord record;
        const Status failure =
            parser.parse(std::string("s\t201105241315\t\t\t\t") + c.flow + "\tA", 3, record);
        ASSERT_FALSE(failure) << c.flow;
        EXPECT_EQ(failure.error().number, 13) << c.flow;
        EXPECT_EQ(failure.error().cause == ErrorCause::ReadingWithoutFlow, c.withoutFlow) << c.flow;
    }
}

} // namespace
} // namespace zur
