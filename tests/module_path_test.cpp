// SPDX-License-Identifier: Apache-2.0
// Where the console program looks for its picture module, and how a message names those places.

#include "module_path.h"
#include "runtime/platform.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur {
namespace {

// A case is written with '/': the system's own separator takes its place on either system.
std::string native(std::string path) {
    // Every '/' is replaced by pathSeparator(), so the same case text serves both path styles.
    // Where the separator is '/', the path is unchanged.
    std::replace(path.begin(), path.end(), '/', pathSeparator());
    return path;
}

struct ModulePathCase {
    const char* name;
    const char* programFolder;
    // The module's path relative to the program's folder, which may contain "." and ".." segments.
    const char* fromProgramFolder;
    std::vector<std::string> paths;
    // The message text expected from foldersOf(), with the folders joined by " and ".
    const char* folders;
};

class ModulePathTest : public ::testing::TestWithParam<ModulePathCase> {};

TEST_P(ModulePathTest, NamesEachPlaceOnceWithoutDotDot) {
    const ModulePathCase& c = GetParam();
    std::vector<std::string> expected;
    for (const std::string& path : c.paths) {
        expected.push_back(native(path));
    }
    // The program folder itself is expected as the first place. The relative path, resolved
    // against that folder, is expected next, unless it names the same file.
    const std::vector<std::string> paths =
        pictureModulePaths(native(c.programFolder), "zurconvert-plot.so", c.fromProgramFolder);
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(foldersOf(paths), native(c.folders));
}

// In "OneFolder", the relative path is the bare file name and resolves to the first place, so only
// one path is expected. In "ProgramInTheRoot", ".." from "/" stays at "/", giving "/lib".
INSTANTIATE_TEST_SUITE_P(
    Places, ModulePathTest,
    ::testing::Values(
        ModulePathCase{"Packaged",
                       "/usr/bin",
                       "../lib/x86_64-linux-gnu/zurconvert/modules/zurconvert-plot.so",
                       {"/usr/bin/zurconvert-plot.so",
                        "/usr/lib/x86_64-linux-gnu/zurconvert/modules/zurconvert-plot.so"},
                       "/usr/bin and /usr/lib/x86_64-linux-gnu/zurconvert/modules"},
        // The program and its module in one folder, as the Windows zip holds them.
        ModulePathCase{"OneFolder",
                       "/home/u/zurconvert-cli-1.1.0-win64",
                       "zurconvert-plot.so",
                       {"/home/u/zurconvert-cli-1.1.0-win64/zurconvert-plot.so"},
                       "/home/u/zurconvert-cli-1.1.0-win64"},
        ModulePathCase{"DotSegmentsLeftOut",
                       "/opt/z/bin",
                       "./../lib/./zurconvert-plot.so",
                       {"/opt/z/bin/zurconvert-plot.so", "/opt/z/lib/zurconvert-plot.so"},
                       "/opt/z/bin and /opt/z/lib"},
        ModulePathCase{"ProgramInTheRoot",
                       "/",
                       "../lib/zurconvert-plot.so",
                       {"/zurconvert-plot.so", "/lib/zurconvert-plot.so"},
                       "/ and /lib"}),
    [](const auto& info) { return std::string(info.param.name); });

#if defined(_WIN32)
TEST(ModulePathTest, AWindowsFolderKeepsItsDriveAndBackslashes) {
    // The folder keeps its drive letter and backslashes. The module sits in the program folder
    // itself, so a single place is expected.
    const std::vector<std::string> paths = pictureModulePaths(
        "Z:\\home\\u\\zurconvert-cli-1.1.0-win64", "zurconvert-plot.dll", "zurconvert-plot.dll");
    EXPECT_EQ(paths, std::vector<std::string>{
                         "Z:\\home\\u\\zurconvert-cli-1.1.0-win64\\zurconvert-plot.dll"});
    EXPECT_EQ(foldersOf(paths), "Z:\\home\\u\\zurconvert-cli-1.1.0-win64");
}
#endif

} // namespace
} // namespace zur
