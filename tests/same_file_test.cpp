// SPDX-License-Identifier: Apache-2.0
// Whether two paths are one file: asked of the disk, through every way of spelling a path.

#include "runtime/same_file.h"
#include "test_support.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur {
namespace {

using testing::ScratchFolder;
using testing::writeFile;

struct SameFileCase {
    const char* a; // "@" stands for the folder, with its separator
    const char* b;
    bool same;
};

// The folder holds: f, h (another file), g (a hard link to f), sub/ (a folder) and, where the
// system makes them, ln (a link to f), up (a link to sub/..), dangling (a link to new, which is
// not there) and loop (a link to itself).
class SameFileTest : public ::testing::TestWithParam<SameFileCase> {
protected:
    void SetUp() override {
        writeFile(folder_.path("f"), "f");
        writeFile(folder_.path("h"), "h");
        std::filesystem::create_hard_link(folder_.path("f"), folder_.path("g"));
        std::filesystem::create_directory(folder_.path("sub"));
#if !defined(_WIN32)
        std::filesystem::create_symlink("f", folder_.path("ln"));
        std::filesystem::create_symlink("sub/..", folder_.path("up"));
        std::filesystem::create_symlink("new", folder_.path("dangling"));
        std::filesystem::create_symlink("loop", folder_.path("loop"));
#endif
    }
    std::string expand(std::string text) const {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
            text.replace(at, 1, folder_.folderText());
        }
        return text;
    }
    ScratchFolder folder_;
};

TEST_P(SameFileTest, TellsOneFileFromTwo) {
    const SameFileCase& c = GetParam();
    const std::string a = expand(c.a);
    const std::string b = expand(c.b);
    FileSystem& fs = systemFileSystem();
    EXPECT_EQ(sameFile(fs, a, b), c.same) << a << " and " << b;
    EXPECT_EQ(sameFile(fs, b, a), c.same) << b << " and " << a;
    EXPECT_EQ(fileKey(fs, a) == fileKey(fs, b), c.same);
}

const SameFileCase kEverywhere[] = {
    {"@f", "@f", true},
    {"@f", "@h", false},
    {"@f", "@g", true},              // a hard link
    {"@f", "@./f", true},            // "."
    {"@f", "@sub/../f", true},       // ".."
    {"@sub/../g", "@./f", true},     // both, and a hard link
    {"@f", "@sub/f", false},         // one name in two folders, one of them not there
    {"@new", "@new", true},          // not there: spelt alike
    {"@new", "@./new", true},        // not there, in one folder
    {"@new", "@sub/../new", true},   //
    {"@new", "@sub/new", false},     //
    {"@new", "@f", false},           // one there, one not
    {"@none/x", "@none/./x", false}, // no folder: only the spelling tells
    {"@sub", "@sub/.", true},        // a folder
    {"@sub", "@.", false},
};
INSTANTIATE_TEST_SUITE_P(Everywhere, SameFileTest, ::testing::ValuesIn(kEverywhere));

#if !defined(_WIN32)
const SameFileCase kLinks[] = {
    {"@ln", "@f", true},           // a link
    {"@ln", "@g", true},           // a link and a hard link
    {"@ln", "@h", false},          //
    {"@up/f", "@f", true},         // through a link to a folder, and ".."
    {"@dangling", "@new", true},   // a link to a file not there: the file it would make
    {"@dangling", "@./new", true}, //
    {"@dangling", "@sub/new", false},
    {"@loop", "@loop", true}, // a link that leads nowhere is its own spelling
    {"@loop", "@f", false},
};
INSTANTIATE_TEST_SUITE_P(Links, SameFileTest, ::testing::ValuesIn(kLinks));
#else
const SameFileCase kWindowsPaths[] = {
    {"@f", "@F", true},                 // case
    {"@new", "@NEW", true},             // case of a file not there yet
    {"@sub\\f", "@sub/f", true},        // not there, either separator
    {"@sub\\..\\f", "@f", true},        // backslashes
    {"@sub/../f", "@sub\\..\\F", true}, // both separators
    {"@SUB\\..\\new", "@new", true},    //
    {"@f", "@h", false},                //
};
INSTANTIATE_TEST_SUITE_P(WindowsPaths, SameFileTest, ::testing::ValuesIn(kWindowsPaths));

TEST(SameFileWindowsTest, ADriveLetterAndAForwardSlashNameTheSameFile) {
    ScratchFolder folder;
    writeFile(folder.path("x.rdb"), "x");
    std::string full = std::filesystem::absolute(folder.path("x.rdb")).string();
    std::string forward = full;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    std::string lowerDrive = full;
    lowerDrive[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerDrive[0])));
    FileSystem& fs = systemFileSystem();
    EXPECT_TRUE(sameFile(fs, full, forward));
    EXPECT_TRUE(sameFile(fs, full, lowerDrive));
    EXPECT_TRUE(sameFile(fs, full, "\\\\?\\" + full)); // the long-path prefix
    EXPECT_FALSE(sameFile(fs, "NUL", full));           // a device has no number
}
#endif

} // namespace
} // namespace zur
