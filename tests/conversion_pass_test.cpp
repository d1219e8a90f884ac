// SPDX-License-Identifier: Apache-2.0
#include "conversion/output_files.h"
#include "gzip_bytes.h"
#include "memory_conversion.h"
#include "runtime/number_text.h"
#include "runtime/source_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zur {
namespace {

const std::string kHead =
    "# comment\r\nname\tdatetime\tc\td\te\tflow\r\n5s\t15s\t4s\t4s\t4s\t8n\r\n";

// Builds one classic reading: station, time as YYYYMMDDhhmm, then fixed fields around the flow,
// which is the sixth field. The station defaults to "0123"; tests pass others to see which one the
// Date file's header names.
std::string row(const std::string& time, const std::string& flow,
                const std::string& station = "0123") {
    return station + "\t" + time + "\tEST\tA\t1.0\t" + flow + "\tA\r\n";
}

// Converts the bytes and expects success, printing the error's description if it fails. EXPECT
// rather than ASSERT lets the caller go on; on failure an empty MemoryConversion comes back, so
// later comparisons fail instead of reading a value that is not there.
MemoryConversion converted(const std::string& source) {
    auto result = convertBytes(source);
    EXPECT_TRUE(result) << (result ? "" : result.error().description);
    return result ? std::move(result.value()) : MemoryConversion{};
}

// Mirror of converted: expects the conversion to fail and returns its RunError, or an empty one if
// it succeeded, so the caller's checks of number and description then fail.
RunError failed(const std::string& source) {
    auto result = convertBytes(source);
    EXPECT_FALSE(result);
    return result ? RunError{} : result.error();
}

// One parameter set: the readings in file order and the seven figure texts expected. Judging by
// the cases below, the order is longest skip in days, its start and end, smallest and largest
// change, minimum and maximum flow.
struct FigureCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> readings; // time, flow
    FigureTexts figures;
};

class FigureTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(FigureTest, WorksOutTheSevenFigures) {
    std::string source = kHead;
    for (const auto& [time, flow] : GetParam().readings) {
        source += row(time, flow);
    }
    const MemoryConversion conversion = converted(source);
    EXPECT_EQ(conversion.pass.recordCount, static_cast<std::int64_t>(GetParam().readings.size()));
    const FigureTexts& got = conversion.pass.figures;
    const FigureTexts& want = GetParam().figures;
    for (const FigureSpec& figure : kFigures) {
        EXPECT_EQ(got[figure.id], want[figure.id]) << figure.label;
    }
}

// Two readings 15 minutes apart make a skip of 15/1440 = 0.0104166666666667 days. One reading has
// no skip (0, empty dates) and no change (empty smallest, 0 largest); equal flows likewise leave
// the smallest empty. Of equal skips the first in file order stands, even if a later one has
// earlier dates, and a step back in time never counts. ExactChanges traces
// 41.0→41.1→95.1→95.0→10.61→10.60 as 0.1, 54, 0.1, 84.39, 0.01. An exponent or more than 18 digits
// makes a flow inexact, so its 0.1 change comes from doubles: 0.100000000000001.
INSTANTIATE_TEST_SUITE_P(
    Records, FigureTest,
    ::testing::Values(
        FigureCase{"OneRecord", {{"201105241315", "7.5"}}, {"0", "", "", "", "0", "7.5", "7.5"}},
        FigureCase{
            "TwoRecords",
            {{"201105241300", "10"}, {"201105241315", "12"}},
            {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "2", "2", "10", "12"}},
        FigureCase{
            "EqualFlowsAreNoChange",
            {{"201105241300", "5"}, {"201105241315", "5"}},
            {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "", "0", "5", "5"}},
        FigureCase{
            "TheEarliestOfEqualGapsStands",
            {{"201105241300", "1"},
             {"201105241315", "2"},
             {"201105241330", "3"},
             {"201105241345", "4"}},
            {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "1", "1", "1", "4"}},
        FigureCase{
            "EqualGapsTieOnDatesFarApart",
            {{"209912311300", "1"},
             {"209912311315", "1"},
             {"190001011300", "1"},
             {"190001011315", "1"}},
            {"0.0104166666666667", "12/31/2099 13:00", "12/31/2099 13:15", "", "0", "1", "1"}},
        FigureCase{"BackwardsTimeIsNeverTheLongestSkip",
                   {{"201105241330", "1"}, {"201105241300", "1"}},
                   {"0", "", "", "", "0", "1", "1"}},
        FigureCase{
            "NegativeFlowsGiveTheirTrueMaximum",
            {{"201105241300", "-3"}, {"201105241315", "-1"}, {"201105241330", "-2"}},
            {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "1", "2", "-3", "-1"}},
        FigureCase{"TheFirstRecordCountsForMinimumAndMaximum",
                   {{"201105241300", "100"}, {"201105241315", "50"}, {"201105241330", "60"}},
                   {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "10", "50", "50",
                    "100"}},
        // Changes are the exact differences of the flow texts, not of their doubles.
        FigureCase{"ExactChanges",
                   {{"201105241300", "41.0"},
                    {"201105241315", "41.1"},
                    {"201105241330", "95.1"},
                    {"201105241345", "95.0"},
                    {"201105241400", "10.61"},
                    {"201105241415", "10.60"}},
                   {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "0.01", "84.39",
                    "10.6", "95.1"}},
        // Runs of one scale between changes across scales: the smallest change falls in the
        // second decimals' run, the largest in the first decimals' second run.
        FigureCase{"ChangesOfOneScaleAndAcrossScales",
                   {{"201105241300", "10.5"},
                    {"201105241315", "10.7"},
                    {"201105241330", "10.75"},
                    {"201105241345", "10.76"},
                    {"201105241400", "12.76"},
                    {"201105241415", "12.8"},
                    {"201105241430", "20.0"},
                    {"201105241445", "20"},
                    {"201105241500", "23"}},
                   {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "0.01", "7.2",
                    "10.5", "23"}},
        // A change of 10^16 tenths is beyond a double's whole numbers; the next is one tenth.
        FigureCase{"AHugeChangeOfOneScale",
                   {{"201105241300", "0.0"},
                    {"201105241315", "1000000000000000.0"},
                    {"201105241330", "1000000000000000.1"}},
                   {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "0.1", "1E+15",
                    "0", "1E+15"}},
        FigureCase{"ExactChangesOfNegativeFlows",
                   {{"201105241300", "-0.3"}, {"201105241315", "-0.2"}},
                   {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "0.1", "0.1",
                    "-0.3", "-0.2"}},
        FigureCase{"AnExponentFallsBackToTheDoubles",
                   {{"201105241300", "41.0"}, {"201105241315", "4.11e1"}},
                   {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15",
                    "0.100000000000001", "0.100000000000001", "41", "41.1"}},
        FigureCase{"MoreThan18DigitsFallBackToTheDoubles",
                   {{"201105241300", "41.0"}, {"201105241315", "41.10000000000000000001"}},
                   {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15",
                    "0.100000000000001", "0.100000000000001", "41", "41.1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Flows of a few decimals that change scale now and then, some past 2^53 units apart, some
// with an exponent: the two change figures are those of each change worked out on its own.
TEST(ConversionPassTest, ChangeFiguresAreThoseOfEachChangeAlone) {
    // A fixed seed gives every run the same flows. Twenty rounds of 400 readings; every fifth
    // round draws units below 10^8 instead of 5000, so its changes span a wider range.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::string source = kHead;
        std::vector<std::string> flows;
        int scale = 1;
        for (int i = 0; i < 400; ++i) {
            // About one reading in 23 switches to a new scale of 0 to 3 decimals, making runs of
            // one scale with changes across scales between them.
            if (random() % 23 == 0) {
                scale = static_cast<int>(random() % 4);
            }
            unsigned long long units = random() % (round % 5 == 0 ? 100000000 : 5000);
            // About one in 97 jumps to 10^17 units, beyond 2^53, so an exact change there is more
            // than a double holds in whole units.
            if (random() % 97 == 0) {
                units = 100000000000000000ULL; // 10^17 units from its neighbours
            }
            // power is 10^scale; the flow text is units / power, a point, then units % power
            // padded to scale digits: units 12345 at scale 2 give "123.45", units 5 at scale 3
            // give "0.005".
            unsigned long long power = 1;
            for (int k = 0; k < scale; ++k) {
                power *= 10;
            }
            std::string flow = std::to_string(units / power);
            if (scale > 0) {
                std::string fraction(static_cast<std::size_t>(scale), '0');
                // Fills the fraction from its last digit backwards: rest 45 in two places writes
                // '5' then '4'; once rest reaches 0 the remaining places get '0'.
                for (unsigned long long rest = units % power, k = fraction.size(); k-- > 0;
                     rest /= 10) {
                    fraction[k] = static_cast<char>('0' + rest % 10);
                }
                flow += "." + fraction;
            }
            // About one in 151 gets an "e0" suffix: the same value, but no longer exact, so
            // changes touching it come from the doubles.
            if (random() % 151 == 0) {
                flow += "e0";
            }
            flows.push_back(flow);
            // Readings are 15 minutes apart from the 1st at 00:00; minute / 1440 moves on a day,
            // so the last reading, at minute 5985, falls on the 5th.
            const int minute = i * 15;
            char time[16];
            std::snprintf(time, sizeof time, "201105%02d%02d%02d", 1 + minute / 1440,
                          minute / 60 % 24, minute % 60);
            source += row(time, flow);
        }
        double smallest = 1e13;
        double largest = 0;
        bool anyChange = false;
        // Expected figures worked out pair by pair: two exact texts give their exactDistance,
        // otherwise the distance of their doubles; zero changes are left out, as in the cases
        // above.
        for (std::size_t i = 1; i < flows.size(); ++i) {
            const NumberText a = *readNumber(flows[i - 1]);
            const NumberText b = *readNumber(flows[i]);
            const double change = a.isExact && b.isExact ? exactDistance(a.exact, b.exact)
                                                         : std::fabs(a.value - b.value);
            if (change > 0) {
                anyChange = true;
                smallest = change < smallest ? change : smallest;
                largest = change > largest ? change : largest;
            }
        }
        const MemoryConversion conversion = converted(source);
        SCOPED_TRACE("round " + std::to_string(round));
        // With no nonzero change the smallest change is empty text; the largest is then formatted
        // from 0, as with one reading.
        EXPECT_EQ(conversion.pass.figures[Figure::SmallestChange],
                  anyChange ? formatNumber(smallest) : "");
        EXPECT_EQ(conversion.pass.figures[Figure::LargestChange], formatNumber(largest));
    }
}

// One reading at 13:15 and one at midnight the next day. In the VASK body the fifth field is
// minutes after midnight (13 × 60 + 15 = 795; midnight gives 0) and the flow text is copied as
// read, spaces and all. The Date body writes 13:15 as 1:15:00 PM and a midnight reading as its
// date alone.
TEST(ConversionPassTest, WritesBothBodiesByteForByte) {
    const MemoryConversion c =
        converted(kHead + row("201105241315", " 10 ") + row("201105250000", "12"));
    EXPECT_EQ(c.vask, std::string(kVaskHeader) + "U0123.00060\t2011\t05\t24\t795\t 10 \r\n"
                                                 "U0123.00060\t2011\t05\t25\t0\t12\r\n");
    EXPECT_EQ(c.date, "# 0123\r\n# \r\nDATE\tFLOW\r\n"
                      "5/24/2011 1:15:00 PM\t 10 \r\n"
                      "5/25/2011\t12\r\n");
}

// Three stations in turn: the Date header carries the last one, C333. Its first appearance in the
// VASK text is one past a record's "U" prefix, so the VASK header never holds it.
TEST(ConversionPassTest, TheDateHeaderNamesTheLastStation) {
    const MemoryConversion c =
        converted(kHead + row("201105241315", "1", "A1") + row("201105241330", "2", "B22") +
                  row("201105241345", "3", "C333"));
    EXPECT_EQ(c.date.substr(0, 18), "# C333\r\n# \r\nDATE\tF");
    EXPECT_NE(c.date.find("5/24/2011 1:45:00 PM\t3\r\n"), std::string::npos);
    EXPECT_EQ(c.vask.find("C333"), c.vask.find("UC333") + 1); // never in the header
}

// Removes every carriage return, so the same lines end in LF alone; both bodies must come out byte
// for byte equal.
TEST(ConversionPassTest, LfLineEndsConvertLikeCrLf) {
    std::string crlf = kHead + row("201105241315", "1") + row("201105241330", "2");
    std::string lf;
    for (char ch : crlf) {
        if (ch != '\r') {
            lf += ch;
        }
    }
    const MemoryConversion a = converted(crlf);
    const MemoryConversion b = converted(lf);
    EXPECT_EQ(a.vask, b.vask);
    EXPECT_EQ(a.date, b.date);
}

// A line starting with "#", even a lone "#", is passed over among the readings; only the two rows
// count.
TEST(ConversionPassTest, CommentLinesAmongTheDataAreNeverRecords) {
    const MemoryConversion c = converted(kHead + row("201105241315", "1") + "# a remark\r\n" +
                                         row("201105241330", "2") + "#\r\n");
    EXPECT_EQ(c.pass.recordCount, 2);
}

TEST(ConversionPassTest, AHashAnywhereButFirstMakesNoComment) {
    const RunError e = failed(kHead + row("201105241315", "1") + " # not a comment\r\n");
    EXPECT_EQ(e.number, 9);
    EXPECT_NE(e.description.find("line 5:"), std::string::npos);
}

// Empty lines, lines of spaces or a tab, and comments after the last reading end the file without
// counting as records.
TEST(ConversionPassTest, BlankLinesAtTheEndAreNotRecords) {
    const MemoryConversion c =
        converted(kHead + row("201105241315", "1") + "\r\n  \r\n\t\r\n# end\r\n\r\n");
    EXPECT_EQ(c.pass.recordCount, 1);
}

TEST(ConversionPassTest, ABlankLineWithDataAfterItIsARecordAndFails) {
    const RunError e =
        failed(kHead + row("201105241315", "1") + "\r\n\r\n" + row("201105241330", "2"));
    EXPECT_EQ(e.number, 9);
    EXPECT_EQ(e.description, "Subscript out of range: line 5: empty line among the readings");
}

TEST(ConversionPassTest, AUtf16FileIsToldApartFromBadReadings) {
    const std::string utf16le = std::string("#\0 \0c\0\r\0\n\0", 10);
    for (const std::string& source :
         {std::string("\xFF\xFE#\0") + utf16le, utf16le, std::string("\xFE\xFF\0#")}) {
        const RunError e = failed(source);
        EXPECT_EQ(e.description, "Type mismatch: line 1: the file is UTF-16 text; save it as "
                                 "plain text (UTF-8 or Latin-1)");
    }
}

TEST(ConversionPassTest, TheFirstBadLineEndsThePass) {
    const RunError e = failed(kHead + row("201105241315", "1") + row("201105241330", "Ice") +
                              row("2011052413", "2"));
    EXPECT_EQ(e.description, "Type mismatch: line 5: flow value 'Ice' is not a number");
}

struct NoDataCase {
    const char* name;
    std::string source;
    const char* description;
};

class NoDataTest : public ::testing::TestWithParam<NoDataCase> {};

// Every case fails with number 9; the line named is where the file ends.
TEST_P(NoDataTest, SaysThereAreNoRecords) {
    const RunError e = failed(GetParam().source);
    EXPECT_EQ(e.number, 9);
    EXPECT_EQ(e.description, GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, NoDataTest,
    ::testing::Values(
        NoDataCase{"Empty", "",
                   "Subscript out of range: line 1: no data records: the file ends before its "
                   "first record"},
        NoDataCase{"HeadersOnly", kHead,
                   "Subscript out of range: line 4: no data records: the file ends before its "
                   "first record"},
        NoDataCase{"OnlyBlanksAfterTheHeaders", kHead + "\r\n \r\n",
                   "Subscript out of range: line 6: no data records: the file ends before its "
                   "first record"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file as the archive serves it today: comments, named columns, two series.
const std::string kNamedHead = "# data from the archive\r\n"
                               "agency_cd\tsite_no\tdatetime\ttz_cd\t1_00065\t1_00065_cd\t"
                               "2_00060\t2_00060_cd\r\n"
                               "5s\t15s\t20d\t6s\t14n\t10s\t14n\t10s\r\n";

std::string namedRow(const std::string& station, const std::string& time, const std::string& flow) {
    return "USGS\t" + station + "\t" + time + "\tEST\t3.2\tA\t" + flow + "\tA\r\n";
}

// The same two readings in both layouts, one named time with seconds and one without, must give
// identical bodies and figures; given no options, convertBytes reads the discharge column 2_00060.
TEST(NamedLayoutTest, ConvertsTheDischargeSeriesLikeTheClassicLayout) {
    const MemoryConversion named =
        converted(kNamedHead + namedRow("0123", "2011-05-24 13:15", " 10 ") +
                  namedRow("0123", "2011-05-25 00:00:00", "12"));
    const MemoryConversion classic =
        converted(kHead + row("201105241315", " 10 ") + row("201105250000", "12"));
    EXPECT_EQ(named.vask, classic.vask);
    EXPECT_EQ(named.date, classic.date);
    EXPECT_EQ(named.pass.figures, classic.pass.figures);
    EXPECT_EQ(named.pass.flowColumn, "2_00060");
}

// Lines end in CRLF, LF and a final lone CR. Days carry 0 minutes and the Date body shows dates
// only. The skip is the first one-day gap, 05/24 to 05/25; the only change counted is 41 → 42.5 =
// 1.5, since the step to 40 crosses stations, yet 40 still sets the minimum flow.
TEST(NamedLayoutTest, ADailyFileWithTwoStationsAndAnyLineEnds) {
    const std::string daily = "agency_cd\tsite_no\tdatetime\t1_00060_00003\t1_cd\r\n"
                              "5s\t15s\t10d\t12n\t10s\r\n"
                              "USGS\t011234567890123\t2011-05-24\t41\tA\r\n"
                              "USGS\t011234567890123\t2011-05-25\t42.5\tA\n"
                              "USGS\t01010000\t2011-05-26\t40\tA\r";
    const MemoryConversion c = converted(daily);
    EXPECT_EQ(c.vask, std::string(kVaskHeader) + "U011234567890123.00060\t2011\t05\t24\t0\t41\r\n"
                                                 "U011234567890123.00060\t2011\t05\t25\t0\t42.5\r\n"
                                                 "U01010000.00060\t2011\t05\t26\t0\t40\r\n");
    EXPECT_EQ(c.date, "# 01010000\r\n# \r\nDATE\tFLOW\r\n5/24/2011\t41\r\n5/25/2011\t42.5\r\n"
                      "5/26/2011\t40\r\n");
    // Nothing is taken across the two stations; their flows all count.
    EXPECT_EQ(c.pass.figures, (FigureTexts{"1", "05/24/2011 00:00", "05/25/2011 00:00", "1.5",
                                           "1.5", "40", "42.5"}));
}

TEST(NamedLayoutTest, ALaterBadRecordNamesItsLine) {
    const RunError e = failed(kNamedHead + namedRow("0123", "2011-05-24 13:15", "1") +
                              namedRow("0123", "24.05.2011 13:30", "2"));
    EXPECT_EQ(e.description, "Type mismatch: line 5: reading time '24.05.2011 13:30' is not of "
                             "the form YYYY-MM-DD hh:mm");
}

TEST(NamedLayoutTest, AChosenFlowColumnTheFileLacksFailsAtTheFirstReading) {
    auto result = convertBytes(kNamedHead + namedRow("0123", "2011-05-24 13:15", "1"),
                               PassOptions{"99999_00060", false});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().description, "Subscript out of range: line 4: no column named "
                                          "'99999_00060' on the column-name line");
    auto gauge = convertBytes(kNamedHead + namedRow("0123", "2011-05-24 13:15", "1"),
                              PassOptions{"1_00065", false});
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge.value().pass.figures[Figure::MaximumFlow], "3.2");
}

TEST(SkipMissingTest, ReadingsWithoutAFlowAreLeftOutAndTheSkipSpansThem) {
    const std::string source = kHead + row("201105241300", "10", "A") +
                               row("201105241315", "Ice", "A") + row("201105241330", "", "B") +
                               row("201105241345", "  ", "B") + row("201105241400", "11", "A") +
                               row("201105241415", "***", "C");
    const RunError plain = failed(source);
    EXPECT_EQ(plain.description, "Type mismatch: line 5: flow value 'Ice' is not a number");
    EXPECT_EQ(plain.cause, ErrorCause::ReadingWithoutFlow);

    auto skipped = convertBytes(source, PassOptions{"", true});
    ASSERT_TRUE(skipped) << skipped.error().description;
    const MemoryConversion& c = skipped.value();
    EXPECT_EQ(c.pass.recordCount, 2);
    EXPECT_EQ(c.pass.withoutFlow, 4);
    EXPECT_EQ(c.pass.figures, (FigureTexts{"0.0416666666666667", "05/24/2011 13:00",
                                           "05/24/2011 14:00", "1", "1", "10", "11"}));
    EXPECT_EQ(c.date, "# A\r\n# \r\nDATE\tFLOW\r\n5/24/2011 1:00:00 PM\t10\r\n"
                      "5/24/2011 2:00:00 PM\t11\r\n");
}

// Even with skipping on, a decimal comma, a cut exponent, February 30 and a line of two fields
// still fail, each for a cause other than a missing flow.
TEST(SkipMissingTest, DamagedFlowsAndBadTimesStillFail) {
    for (const std::string& bad : {row("201105241315", "12,6"), row("201105241315", "5e"),
                                   row("201102301315", "Ice"), std::string("0123\tIce\r\n")}) {
        auto result = convertBytes(kHead + row("201105241300", "1") + bad, PassOptions{"", true});
        ASSERT_FALSE(result) << bad;
        EXPECT_NE(result.error().cause, ErrorCause::ReadingWithoutFlow) << bad;
    }
}

TEST(SkipMissingTest, AFileWithNoFlowAtAllHasNoRecords) {
    auto result = convertBytes(kHead + row("201105241300", "Ice") + row("201105241315", "Eqp"),
                               PassOptions{"", true});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, 9);
    EXPECT_EQ(result.error().description,
              "Subscript out of range: line 6: no data records: none of the 2 readings has a "
              "flow value");
}

} // namespace
} // namespace zur

namespace zur {
namespace {

// Enough readings that the text runs through the reader's buffer and the inflater's blocks
// many times over.
std::string manyReadings(int count, const std::string& badFlowAt = "") {
    std::string text = kHead;
    for (int i = 0; i < count; ++i) {
        const std::string time = "2011" + std::string(i % 2 ? "0524" : "0525") + "1315";
        text += row(time, std::to_string(i) == badFlowAt ? "Ice" : std::to_string(i % 500) + ".25");
    }
    return text;
}

std::string flipped(std::string bytes, std::size_t at) {
    // XOR with 0x55 changes four bits of the one byte and keeps the length.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
}

std::string cutShort(std::string bytes, std::size_t dropped) {
    // The caller keeps dropped no larger than the size.
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

using testing::gzipMembers;

const std::string kText = manyReadings(40000);         // about 1.5 MB
const std::string kBadText = manyReadings(40000, "1"); // fails at line 5 on its own
const std::string kGz = gzipMembers({kText});
const std::string kBadGz = gzipMembers({kBadText});
// A gzip member ends in an eight-byte trailer, the CRC-32 then the input size; size − 6 is the
// CRC's third byte, so flipping it leaves the data readable but the check wrong.
const std::size_t kCheckAt = kGz.size() - 6; // inside the trailer's CRC

// source is what is converted; when error is null, text is what it must convert like, otherwise
// error is the expected start of the description.
struct GzipCase {
    const char* name;
    std::string source;
    std::string text;  // what it must convert like, when whole
    const char* error; // else the start of its error
};

class GzipTest : public ::testing::TestWithParam<GzipCase> {};

// Whole streams must give the same bodies and figures as their plain text; damaged ones fail with
// number 13 and a description starting with the expected text (rfind at 0 tests for a prefix).
TEST_P(GzipTest, ConvertsLikeItsTextOrFailsAsDamaged) {
    const GzipCase& c = GetParam();
    auto result = convertBytes(c.source);
    if (c.error == nullptr) {
        ASSERT_TRUE(result) << result.error().description;
        const MemoryConversion plain = converted(c.text);
        EXPECT_EQ(result.value().vask, plain.vask);
        EXPECT_EQ(result.value().date, plain.date);
        EXPECT_EQ(result.value().pass.figures, plain.pass.figures);
        return;
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, 13);
    EXPECT_EQ(result.error().description.rfind(c.error, 0), 0u) << result.error().description;
}

// A source's size decides whether it is worth parsing on several threads: a gzip stream's
// own size says nothing of its text's.
TEST(SourceTextTest, KnowsItsSizeAsTextButNotAsAGzipStream) {
    // decide() comes before sizeHint(); plain text reports its byte count, an inflated stream no
    // size.
    MemoryByteSource text(kText);
    SourceText plain(text, "the source");
    plain.decide();
    EXPECT_EQ(plain.sizeHint(), std::optional<std::uint64_t>(kText.size()));
    MemoryByteSource packed(kGz);
    SourceText inflated(packed, "the source");
    inflated.decide();
    EXPECT_EQ(inflated.sizeHint(), std::nullopt);
}

// The message when the bytes end before the gzip stream does.
const char* const kCutShort =
    "Type mismatch: 'the source' is damaged: its gzip stream is cut short";
// Start of the message for a malformed stream; what follows the parenthesis is not compared.
const char* const kInvalid = "Type mismatch: 'the source' is damaged: its gzip stream is invalid (";

// Whole: one member, two members split at byte 1000001 so a line spans them, an empty member
// between, a small file. Damaged: cut in the trailer, the middle, after four header bytes or in a
// second member; a flipped data or CRC byte; junk after a member. Zero bytes after the last member
// are passed over, even across reads, but junk or another member after them is invalid, and so are
// zeros after a cut member, which then counts as invalid rather than cut short.
INSTANTIATE_TEST_SUITE_P(
    Streams, GzipTest,
    ::testing::Values(
        GzipCase{"OneMember", kGz, kText, nullptr},
        GzipCase{"TwoMembersSplitInsideALine",
                 gzipMembers({std::string_view(kText).substr(0, 1000001),
                              std::string_view(kText).substr(1000001)}),
                 kText, nullptr},
        GzipCase{"AnEmptyMemberBetween",
                 gzipMembers({std::string_view(kText).substr(0, 77), "",
                              std::string_view(kText).substr(77)}),
                 kText, nullptr},
        GzipCase{"ASmallFile", gzipMembers({kHead + row("201105241315", "1")}),
                 kHead + row("201105241315", "1"), nullptr},
        GzipCase{"CutShortInTheTrailer", cutShort(kGz, 3), "", kCutShort},
        GzipCase{"CutShortInTheMiddle", kGz.substr(0, kGz.size() / 2), "", kCutShort},
        GzipCase{"CutShortInTheHeader", std::string("\x1F\x8B\x08\x00", 4), "", kCutShort},
        GzipCase{"CutShortInTheSecondMember", cutShort(gzipMembers({kText, kText}), 100), "",
                 kCutShort},
        GzipCase{"CorruptData", flipped(kGz, 5000), "", kInvalid},
        GzipCase{"CorruptCheck", flipped(kGz, kCheckAt), "", kInvalid},
        GzipCase{"GarbageAfterAMember", kGz + "junk", "", kInvalid},
        // Zeros after the last member, as some download tools pad a file, are passed over.
        GzipCase{"AZeroAfterTheLastMember", kGz + std::string(1, '\0'), kText, nullptr},
        GzipCase{"ZerosOverSeveralReads", gzipMembers({kText, ""}) + std::string(300000, '\0'),
                 kText, nullptr},
        GzipCase{"JunkAfterTheZeros", kGz + std::string(4096, '\0') + "junk", "", kInvalid},
        GzipCase{"AMemberAfterTheZeros", kGz + std::string(16, '\0') + kGz, "", kInvalid},
        GzipCase{"ZerosAfterACutMember", cutShort(kGz, 3) + std::string(64, '\0'), "", kInvalid},
        // The text read before the damage fails on its own at line 5; the damage is the error.
        GzipCase{"BadTextBeforeTheCut", kBadGz.substr(0, kBadGz.size() / 2), "", kCutShort},
        GzipCase{"BadTextBeforeACorruptCheck", flipped(kBadGz, kBadGz.size() - 6), "", kInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GzipTest, ErrorsCountTheLinesOfTheText) {
    const RunError e = failed(gzipMembers({manyReadings(50000, "49000")}));
    EXPECT_EQ(e.description, "Type mismatch: line 49004: flow value 'Ice' is not a number");
}

TEST(GzipTest, ASourceShorterThanTheGzipHeadIsText) {
    // Not a damaged stream: a byte of text, if one no ZUR file holds.
    const RunError e = failed("\x1F");
    EXPECT_EQ(e.description, "Type mismatch: line 1: the file is a binary file, not a ZUR file");
}

} // namespace
} // namespace zur
