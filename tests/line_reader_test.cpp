// SPDX-License-Identifier: Apache-2.0
#include "runtime/line_reader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur {
namespace {

// Hands out its bytes a few at a time, so that line ends fall across reads.
class TrickleSource final : public ByteSource {
public:
    // The source copies the bytes it is given and hands them out from the start, at most step
    // bytes per read.
    TrickleSource(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}
    Result<std::size_t> read(char* buffer, std::size_t size) override {
        // The count is the least of the caller's room, the step and what is left. For example, 7
        // bytes with step 3 come out as reads of 3, 3 and 1. Once everything is handed out, every
        // later read returns 0.
        const std::size_t count = std::min({size, step_, bytes_.size() - offset_});
        // std::string::copy copies count bytes starting at offset_. A count of 0 copies nothing,
        // so reads past the end leave the buffer untouched.
        bytes_.copy(buffer, count, offset_);
        offset_ += count;
        return count;
    }

private:
    std::string bytes_;
    std::size_t step_;
    std::size_t offset_ = 0;
};

// Collects every line the reader gives until next() returns anything other than LineStatus::Line,
// so both End and TooLong stop the loop.
std::vector<std::string> linesOf(const std::string& bytes, std::size_t step) {
    TrickleSource source(bytes, step);
    LineReader reader(source);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line) == LineStatus::Line) {
        // emplace_back builds an owning string from the view, so the kept line does not depend on
        // the bytes the view points at.
        lines.emplace_back(line);
        // Line numbers count from 1. After the n-th line, lineNumber() must be n, whatever the
        // line endings were.
        EXPECT_EQ(reader.lineNumber(), static_cast<std::int64_t>(lines.size()));
    }
    return lines;
}

struct Case {
    std::string bytes;
    std::vector<std::string> lines;
};

class LineReaderTest : public ::testing::TestWithParam<Case> {};

// Steps 1 and 2 split a "\r\n" across two reads. For example, "a\r\nb\r\n" at step 2 arrives as
// "a\r", "\nb", "\r\n", and the lone "\r" at the end of a read must not end an extra empty line.
// Step 1 << 22 leaves each read bounded only by the reader's own request.
TEST_P(LineReaderTest, EndsLinesAtCrLfCrOrLfWhereverTheReadsFall) {
    for (const std::size_t step :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 22}) {
        EXPECT_EQ(linesOf(GetParam().bytes, step), GetParam().lines) << "read step " << step;
    }
}

// A last line without an ending still counts, and empty input gives no lines. "\n\r" is two
// endings, not one. "\r\r\n" is a "\r" followed by a "\r\n". NUL bytes stay in the line. The three
// bytes EF BB BF are dropped only at the very start of the input; after other bytes, or when only
// the first two are present, they are kept as text.
INSTANTIATE_TEST_SUITE_P(
    Endings, LineReaderTest,
    ::testing::Values(Case{"", {}}, Case{"a", {"a"}}, Case{"a\r\nb\r\n", {"a", "b"}},
                      Case{"a\nb\n", {"a", "b"}}, Case{"a\rb\r", {"a", "b"}},
                      Case{"a\r\n\r\nb", {"a", "", "b"}}, Case{"a\n\rb", {"a", "", "b"}},
                      Case{"a\r\r\nb", {"a", "", "b"}}, Case{"\r\n", {""}},
                      Case{"a\r\nb\r\n\r\n", {"a", "b", ""}},
                      Case{std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
                      Case{"\xEF\xBB\xBF# c\r\nd", {"# c", "d"}},
                      Case{"a\xEF\xBB\xBF\r\n", {"a\xEF\xBB\xBF"}},
                      Case{"\xEF\xBB", {"\xEF\xBB"}}));

TEST(LineReaderLimitTest, StopsAtALineLongerThanTheLimitWithoutReadingOn) {
    std::string bytes = "header\r\n" + std::string(LineReader::kMaxLineLength + 1, 'x') + "\r\nz";
    MemoryByteSource source(bytes);
    LineReader reader(source);
    std::string_view line;
    ASSERT_EQ(reader.next(line), LineStatus::Line);
    EXPECT_EQ(reader.next(line), LineStatus::TooLong);
    EXPECT_EQ(reader.lineNumber(), 2);
    EXPECT_EQ(reader.next(line), LineStatus::TooLong);
}

// The limit is inclusive: a line of exactly kMaxLineLength bytes is returned whole, and the input
// then ends normally.
TEST(LineReaderLimitTest, ALineOfExactlyTheLimitIsRead) {
    std::string bytes = std::string(LineReader::kMaxLineLength, 'x') + "\n";
    MemoryByteSource source(bytes);
    LineReader reader(source);
    std::string_view line;
    ASSERT_EQ(reader.next(line), LineStatus::Line);
    EXPECT_EQ(line.size(), LineReader::kMaxLineLength);
    EXPECT_EQ(reader.next(line), LineStatus::End);
}

// Each long line is filled with its own letter ('a' + i), so a line that took bytes from its
// neighbour would fail the comparison. The lengths include an empty line and one of exactly the
// limit.
TEST(LineReaderTest, LongLinesAmongShortOnesAreReadWhole) {
    // The buffer grows only when a line needs it: these lines outgrow it in the middle.
    const std::vector<std::size_t> lengths = {
        10, 200000, 10, 130000, 700000, 10, 5, 999999, 0, LineReader::kMaxLineLength};
    std::string bytes;
    // 5000 lines of 12 bytes each (60000 bytes) come first, so the long lines start somewhere in
    // the middle of a buffer rather than at its beginning.
    for (int i = 0; i < 5000; ++i) {
        bytes += "short line\r\n";
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        bytes += std::string(lengths[i], static_cast<char>('a' + i)) + "\r\n";
    }
    MemoryByteSource source(bytes);
    LineReader reader(source);
    std::string_view line;
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(reader.next(line), LineStatus::Line);
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        ASSERT_EQ(reader.next(line), LineStatus::Line) << "line of " << lengths[i];
        EXPECT_EQ(line, std::string(lengths[i], static_cast<char>('a' + i)));
    }
    EXPECT_EQ(reader.next(line), LineStatus::End);
}

TEST(LineReaderTest, ManyLinesAcrossBufferRefillsKeepTheirBytesAndNumbers) {
    std::string bytes;
    // Endings cycle by i % 3: 0 gives "\r\n", 1 gives "\n", 2 gives "\r". Every kind therefore
    // follows every other kind, and a lone "\r" is followed by "line", never by "\n".
    for (int i = 0; i < 200000; ++i) {
        bytes += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    MemoryByteSource source(bytes);
    LineReader reader(source);
    std::string_view line;
    for (int i = 0; i < 200000; ++i) {
        ASSERT_EQ(reader.next(line), LineStatus::Line);
        // ASSERT stops at the first wrong line, so a slip does not report thousands of failures.
        ASSERT_EQ(line, "line " + std::to_string(i));
    }
    EXPECT_EQ(reader.next(line), LineStatus::End);
}

} // namespace
} // namespace zur
