/*
 * Checks that Unix2PC rewrites each line break of a string, in place, as CR LF. A lone LF or lone
 * CR each becomes one CR LF, an existing CR LF stays a single break, and every other byte, NUL
 * included, is kept.
 */
#include "ui/unix2pc.h"

#include <gtest/gtest.h>

namespace zur {
namespace {

TEST(Unix2PCTest, EveryBreakBecomesCrLf) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"\n\r", "\r\n\r\n"},
        {"\na", "\r\na"},
        {"\r\na", "\r\na"},
        {"\ra", "\r\na"},
        {"\r\r\n", "\r\n\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"a\r", "a\r\n"},
        {"a\n", "a\r\n"},
        {std::string("x\0\ny", 4), std::string("x\0\r\ny", 5)},
    };
    for (const auto& [in, want] : cases) {
        std::string text = in;
        Unix2PC(text);
        EXPECT_EQ(text, want) << "input of " << in.size() << " bytes";
    }
}

} // namespace
} // namespace zur
