#include "conversion/output_files.h"
#include "memory_conversion.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur {
namespace {

const std::string kHead =
    "# comment\r\nname\tdatetime\tc\td\te\tflow\r\n5s\t15s\t4s\t4s\t4s\t8n\r\n";

std::string row(const std::string& time, const std::string& flow,
                const std::string& station = "0123") {
    return station + "\t" + time + "\tEST\tA\t1.0\t" + flow + "\tA\r\n";
}

MemoryConversion converted(const std::string& source) {
    auto result = convertBytes(source);
    EXPECT_TRUE(result) << (result ? "" : result.error().description);
    return result ? std::move(result.value()) : MemoryConversion{};
}

RunError failed(const std::string& source) {
    auto result = convertBytes(source);
    EXPECT_FALSE(result);
    return result ? RunError{} : result.error();
}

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
    EXPECT_EQ(got.longestSkip, want.longestSkip);
    EXPECT_EQ(got.skipStart, want.skipStart);
    EXPECT_EQ(got.skipEnd, want.skipEnd);
    EXPECT_EQ(got.smallestChange, want.smallestChange);
    EXPECT_EQ(got.largestChange, want.largestChange);
    EXPECT_EQ(got.minimumFlow, want.minimumFlow);
    EXPECT_EQ(got.maximumFlow, want.maximumFlow);
}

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
                    "100"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConversionPassTest, WritesBothBodiesByteForByte) {
    const MemoryConversion c =
        converted(kHead + row("201105241315", " 10 ") + row("201105250000", "12"));
    EXPECT_EQ(c.vask, std::string(kVaskHeader) + "U0123.00060\t2011\t05\t24\t795\t 10 \r\n"
                                                 "U0123.00060\t2011\t05\t25\t0\t12\r\n");
    EXPECT_EQ(c.date, "# 0123\r\n# \r\nDATE\tFLOW\r\n"
                      "5/24/2011 1:15:00 PM\t 10 \r\n"
                      "5/25/2011\t12\r\n");
}

TEST(ConversionPassTest, TheDateHeaderNamesTheLastStation) {
    const MemoryConversion c =
        converted(kHead + row("201105241315", "1", "A1") + row("201105241330", "2", "B22") +
                  row("201105241345", "3", "C333"));
    EXPECT_EQ(c.date.substr(0, 18), "# C333\r\n# \r\nDATE\tF");
    EXPECT_NE(c.date.find("5/24/2011 1:45:00 PM\t3\r\n"), std::string::npos);
    EXPECT_EQ(c.vask.find("C333"), c.vask.find("UC333") + 1); // never in the header
}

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

TEST(ConversionPassTest, BlankLinesAtTheEndAreNotRecords) {
    const MemoryConversion c =
        converted(kHead + row("201105241315", "1") + "\r\n  \r\n\t\r\n# end\r\n\r\n");
    EXPECT_EQ(c.pass.recordCount, 1);
}

TEST(ConversionPassTest, ABlankLineWithDataAfterItIsARecordAndFails) {
    const RunError e =
        failed(kHead + row("201105241315", "1") + "\r\n\r\n" + row("201105241330", "2"));
    EXPECT_EQ(e.number, 9);
    EXPECT_EQ(
        e.description,
        "Subscript out of range: line 5: not a data line: 1 field where at least 6 are needed");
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

} // namespace
} // namespace zur
