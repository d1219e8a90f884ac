// SPDX-License-Identifier: Apache-2.0
#include "runtime/number_text.h"

#include <gtest/gtest.h>

namespace zur {
namespace {

struct ParseCase {
    const char* text;
    bool isNumber;
    double value;
};

class ParseNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ReadsTheWholeTextOrNothing) {
    const ParseCase& c = GetParam();
    // The whole text must be a number, or parseNumber returns no value at all.
    const auto parsed = parseNumber(c.text);
    ASSERT_EQ(parsed.has_value(), c.isNumber) << c.text;
    if (c.isNumber) {
        EXPECT_DOUBLE_EQ(*parsed, c.value) << c.text;
    }
}

// Leading or trailing spaces, commas, inf, nan, hex and a dangling exponent are all refused.
// "1e999" overflows and is refused, while "1e-330" and "-1e-400" underflow and read as 0. Integers
// longer than a double holds exactly are accepted, rounded. "5." and ".5" are numbers, but "."
// alone is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTest,
    ::testing::Values(
        ParseCase{"12", true, 12}, ParseCase{"-3.5", true, -3.5}, ParseCase{"+7", true, 7},
        ParseCase{".5", true, 0.5}, ParseCase{"5.", true, 5}, ParseCase{"1.5e3", true, 1500},
        ParseCase{"2E-2", true, 0.02}, ParseCase{"1e+2", true, 100}, ParseCase{"", false, 0},
        ParseCase{" 12", false, 0}, ParseCase{"12 ", false, 0}, ParseCase{"1,5", false, 0},
        ParseCase{"1,000", false, 0}, ParseCase{"inf", false, 0}, ParseCase{"-infinity", false, 0},
        ParseCase{"nan", false, 0}, ParseCase{"0x1A", false, 0}, ParseCase{"1e", false, 0},
        ParseCase{"+-1", false, 0}, ParseCase{"-", false, 0}, ParseCase{".", false, 0},
        ParseCase{"Ice", false, 0}, ParseCase{"1e999", false, 0}, ParseCase{"12a", false, 0},
        ParseCase{"1e-330", true, 0}, ParseCase{"-1e-400", true, 0},
        ParseCase{"123456789012345678", true, 123456789012345678.0},
        ParseCase{"1234567890123456789", true, 1234567890123456789.0}));

struct DistanceCase {
    const char* a;
    const char* b;
    const char* distance; // as the figure boxes show it
};

TEST(ExactDistanceTest, PlainDecimalsDifferByAnExactDecimalRoundedOnce) {
    const DistanceCase cases[] = {
        {"41.0", "41.1", "0.1"},
        {"95.1", "95.0", "0.1"},
        {"10.61", "10.60", "0.01"},
        {"-12.25", "5", "17.25"},
        {"5.", ".5", "4.5"},
        {"+3", "-3", "6"},
        {"0.000001", "0.000002", "1E-06"},
        {"123456789012345678", "0.1", "1.23456789012346E+17"},
        {"1.23456789012345678", "1.23456789012345677", "1E-17"},
        {"-99999999999999999.9", "0.00000000000000001", "1E+17"}, // past 64 bits
        {"0.00000000000000001", "999999999999999.999", "1E+15"},
    };
    for (const DistanceCase& c : cases) {
        const auto a = readNumber(c.a);
        const auto b = readNumber(c.b);
        ASSERT_TRUE(a && b && a->isExact && b->isExact) << c.a << " " << c.b;
        EXPECT_EQ(formatNumber(exactDistance(a->exact, b->exact)), c.distance) << c.a << " " << c.b;
    }
}

TEST(ExactDistanceTest, OnlyPlainDecimalsOfAtMost18DigitsAreExact) {
    // A number with an exponent, or with 19 or more digits, is read but not exact.
    for (const char* text : {"1.5e3", "1E2", "1234567890123456789", "0.1234567890123456789"}) {
        const auto number = readNumber(text);
        ASSERT_TRUE(number) << text;
        EXPECT_FALSE(number->isExact) << text;
    }
    const auto exact = readNumber("-12.25");
    ASSERT_TRUE(exact && exact->isExact);
    // The exact form keeps signed digits and a decimal scale: -12.25 is -1225 / 10^2.
    EXPECT_EQ(exact->exact.digits, -1225);
    EXPECT_EQ(exact->exact.scale, 2);
}

struct FormatCase {
    double value;
    const char* text;
};

class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, GivesTheGeneralText) {
    EXPECT_EQ(formatNumber(GetParam().value), GetParam().text);
}

// Negative zero shows as "0". 0.1 + 0.2 shows as "0.3" because values are rounded to 15
// significant digits, so 999999999999999.9 rounds to 1E+15. Up to 15 integer digits are written
// plainly, while 1e15 takes exponent form. 1e-5 is written plainly, but 1.5e-7 uses an exponent of
// at least two digits.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatNumberTest,
    ::testing::Values(FormatCase{0, "0"}, FormatCase{-0.0, "0"}, FormatCase{12, "12"},
                      FormatCase{-2.5, "-2.5"}, FormatCase{0.1 + 0.2, "0.3"},
                      FormatCase{15.0 / 1440.0, "0.0104166666666667"},
                      FormatCase{1e13, "10000000000000"},
                      FormatCase{123456789012345.0, "123456789012345"},
                      FormatCase{999999999999999.9, "1E+15"}, FormatCase{1e15, "1E+15"},
                      FormatCase{1.5e-7, "1.5E-07"}, FormatCase{1e-5, "0.00001"},
                      FormatCase{-1.25e-6, "-1.25E-06"}, FormatCase{2.5e100, "2.5E+100"},
                      FormatCase{0.0999999999999943, "0.0999999999999943"}));

TEST(ParseWholeNumberTest, RoundsToEvenAndRefusesWhatIsNoInt32) {
    EXPECT_EQ(parseWholeNumber("13"), 13);
    // Halves round to even: 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0.
    EXPECT_EQ(parseWholeNumber("2.5"), 2);
    EXPECT_EQ(parseWholeNumber("3.5"), 4);
    EXPECT_EQ(parseWholeNumber("-0.5"), 0);
    EXPECT_EQ(parseWholeNumber(""), std::nullopt);
    EXPECT_EQ(parseWholeNumber("1:"), std::nullopt);
    // 3000000000 is above the int32 maximum of 2147483647, so no value is returned.
    EXPECT_EQ(parseWholeNumber("3000000000"), std::nullopt);
}

TEST(TrimBlanksTest, RemovesSpacesOnly) {
    EXPECT_EQ(trimBlanks("  12.5 "), "12.5");
    EXPECT_EQ(trimBlanks("   "), "");
    // Only spaces are trimmed. Tabs stay, on either side.
    EXPECT_EQ(trimBlanks("\t1\t"), "\t1\t");
}

} // namespace
} // namespace zur
