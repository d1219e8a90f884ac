// SPDX-License-Identifier: Apache-2.0
// The shape of paths, as each system spells them.

#include "runtime/platform.h"

#include <gtest/gtest.h>
#include <thread>

namespace zur {
namespace {

struct PathCase {
    const char* path;
    const char* folder; // folderOf()
    const char* name;   // fileNameOf()
};

// Concatenating folderPrefix() and fileNameOf() must give back the path exactly. The prefix
// therefore keeps separators that folderOf() drops: for "a//x.txt", the folder is "a" but the
// prefix must be "a//".
void expectParts(const PathCase& c) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folderOf(c.path), c.folder);
    EXPECT_EQ(fileNameOf(c.path), c.name);
    EXPECT_EQ(folderPrefix(c.path) + fileNameOf(c.path), c.path);
}

TEST(PlatformTest, SplitsAPathIntoItsFolderAndName) {
    // A bare name's folder is ".". The root's folder is "/". A trailing separator leaves an empty
    // name.
    for (const PathCase& c : {PathCase{"x.txt", ".", "x.txt"}, PathCase{"/x.txt", "/", "x.txt"},
                              PathCase{"a/b/x.txt", "a/b", "x.txt"},
                              PathCase{"a//x.txt", "a", "x.txt"}, PathCase{"a/", "a", ""}}) {
        expectParts(c);
    }
}

#if defined(_WIN32)
TEST(PlatformTest, OnWindowsBackslashesAndDrivesSeparateToo) {
    for (const PathCase& c :
         {PathCase{"sub\\x.txt", "sub", "x.txt"}, PathCase{"C:\\x.txt", "C:\\", "x.txt"},
          PathCase{"C:x.txt", "C:", "x.txt"}, PathCase{"C:/d\\e/x.txt", "C:/d\\e", "x.txt"},
          PathCase{"\\\\server\\share\\x.txt", "\\\\server\\share", "x.txt"}}) {
        expectParts(c);
    }
    // A drive followed by a separator, or a "\\\\server" start, is absolute. A bare drive or a
    // relative folder is not.
    EXPECT_TRUE(isAbsolutePath("C:\\x"));
    EXPECT_TRUE(isAbsolutePath("\\\\server\\share\\x"));
    EXPECT_FALSE(isAbsolutePath("C:x"));
    EXPECT_FALSE(isAbsolutePath("sub\\x"));
}
#else
TEST(PlatformTest, OnPosixABackslashIsPartOfAName) {
    // On POSIX, '\\' and ':' are ordinary characters, so these whole strings are file names in
    // ".".
    expectParts({"sub\\x.txt", ".", "sub\\x.txt"});
    expectParts({"C:x.txt", ".", "C:x.txt"});
    EXPECT_TRUE(isAbsolutePath("/x"));
    EXPECT_FALSE(isAbsolutePath("x/y"));
}
#endif

TEST(PlatformTest, UsableProcessorsAreSomeOfTheMachines) {
    const std::size_t usable = usableProcessors();
    EXPECT_GE(usable, 1U);
    // hardware_concurrency() returns 0 when the count is unknown, and then no upper bound is
    // checked.
    if (std::thread::hardware_concurrency() != 0) {
        EXPECT_LE(usable, std::thread::hardware_concurrency());
    }
}

} // namespace
} // namespace zur
