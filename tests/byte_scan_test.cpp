// SPDX-License-Identifier: Apache-2.0
// The byte scans against a plain loop over every short length and many placings, each line cut
// from a larger buffer so that a read past its end would find more of what is sought.

#include "runtime/byte_scan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur {
namespace {

struct Scan {
    const char* name;
    const char* sought; // the bytes the scan stops at
    std::size_t wanted; // how many of them it reports at most
    // The positions the scan reports in [begin, end).
    std::vector<const char*> (*run)(const char* begin, const char* end);
};

std::vector<const char*> lineEnd(const char* begin, const char* end) {
    const char* stop = findLineEnd(begin, end);
    return stop == end ? std::vector<const char*>{} : std::vector<const char*>{stop};
}

template <int kWanted> std::vector<const char*> tabs(const char* begin, const char* end) {
    const char* found[kWanted] = {};
    const int count = findTabs(begin, end, found, kWanted);
    return std::vector<const char*>(found, found + count);
}

const Scan kScans[] = {
    {"LineEnd", "\r\n", 1, lineEnd},
    {"FirstTab", "\t", 1, tabs<1>},
    {"SixTabs", "\t", 6, tabs<6>},
};

class ByteScanTest : public ::testing::TestWithParam<Scan> {};

TEST_P(ByteScanTest, FindsWhatAPlainLoopFindsAndReadsNothingOutside) {
    const Scan& scan = GetParam();
    const std::string sought = scan.sought;
    const std::size_t wanted = scan.wanted;
    for (std::size_t length = 0; length <= 130; ++length) {
        for (unsigned pattern = 0; pattern < 40; ++pattern) {
            std::string buffer(length + 32, sought.back());
            for (std::size_t i = 0; i < length; ++i) {
                const bool hit = (i * 7 + pattern * 13) % (pattern % 9 + 2) == 0;
                buffer[16 + i] = hit ? sought[i % sought.size()] : 'x';
            }
            const char* begin = buffer.data() + 16;
            const char* end = begin + length;
            std::vector<const char*> expected;
            for (const char* p = begin; p < end && expected.size() < wanted; ++p) {
                if (sought.find(*p) != std::string::npos) {
                    expected.push_back(p);
                }
            }
            ASSERT_EQ(scan.run(begin, end), expected)
                << "length " << length << " pattern " << pattern;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, ByteScanTest, ::testing::ValuesIn(kScans),
                         [](const auto& info) { return std::string(info.param.name); });

// Each length is settled its own way (bytes, two half-words, two words, the library): a byte
// that differs anywhere, first and last included, must be told for every one of them.
TEST(SameBytesTest, TellsEveryDifferingByteAtEveryLength) {
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string a(length, 'a');
        EXPECT_TRUE(sameBytes(a, std::string(length, 'a'))) << length;
        EXPECT_FALSE(sameBytes(a, std::string(length + 1, 'a'))) << length;
        for (std::size_t i = 0; i < length; ++i) {
            std::string b = a;
            b[i] = 'b';
            EXPECT_FALSE(sameBytes(a, b)) << "length " << length << " at " << i;
        }
    }
}

} // namespace
} // namespace zur
