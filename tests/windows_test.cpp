// SPDX-License-Identifier: Apache-2.0
// What Windows does differently from POSIX systems, each shown once: line ends, replacing, the
// spellings of a path, names outside the code page, files held by other programs, devices and
// a run that is killed.

#include "conversion/conversion_run.h"
#include "run_fixture.h"
#include "test_support.h"

#define WIN32_LEAN_AND_MEAN
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

namespace zur {
namespace {

using testing::ChildProcess;
using testing::dataPath;
using testing::examplePath;
using testing::kSource;
using testing::readFile;
using testing::run;
using testing::ScratchFolder;
using testing::writeFile;

// Treats the bytes as UTF-8 through u8string, so a non-ASCII name becomes the right wide
// characters instead of passing through the active code page.
std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Turns each name back into UTF-8 bytes and sorts them, so the comparison does not depend on the
// order the directory iterator yields.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pathOf(folder))) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The source has CRLF line ends and a 0x1A byte inside its comment line; both records after that
// byte must still be counted, and the date file keeps CRLF, so 201105241315 comes out as
// "5/24/2011 1:15:00 PM".
TEST(WindowsTest, WritesCrLfAsItIsAndReadsPast0x1A) {
    ScratchFolder folder;
    // 0x1A is where the C runtime's text mode would stop reading.
    writeFile(folder.path("in.rdb"), "# c\x1A\r\nh1\r\nh2\r\n0123\t201105241315\tx\tx\tx\t10\r\n"
                                     "0123\t201105241330\tx\tx\tx\t12\r\n");
    const auto result = run(folder.path("in.rdb"), folder.path("o.txt"));
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(result.value().recordCount, 2);
    // The date file's name is the output path with "Date.txt" appended, not put in place of its
    // extension, so "o.txt" gives "o.txtDate.txt".
    const std::string date = readFile(folder.path("o.txtDate.txt"));
    EXPECT_EQ(date, "# 0123\r\n# \r\nDATE\tFLOW\r\n5/24/2011 1:15:00 PM\t10\r\n"
                    "5/24/2011 1:30:00 PM\t12\r\n");

    // An output path without an extension still gets its companion, "x" and "xDate.txt"; both are
    // compared byte for byte with stored files, so any change in line ends fails here.
    ASSERT_TRUE(run(examplePath("station.rdb"), folder.path("x")));
    EXPECT_EQ(readFile(folder.path("x")), readFile(dataPath("example.vask.txt")));
    EXPECT_EQ(readFile(folder.path("xDate.txt")), readFile(dataPath("example.date.txt")));
}

// Both outputs already exist before the first round, and there are three rounds, so every round
// replaces existing files rather than creating new ones.
TEST(WindowsTest, RunningAgainReplacesTheOutputsAndLeavesNoTemporary) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    writeFile(folder.path("o.txt"), "old vask");
    writeFile(folder.path("o.txtDate.txt"), "old date");
    for (int round = 0; round < 3; ++round) {
        const auto result = run(folder.path("in.rdb"), folder.path("o.txt"));
        ASSERT_TRUE(result) << result.error().description;
    }
    // Only the new header starts this way, which shows "old vask" was replaced.
    EXPECT_EQ(readFile(folder.path("o.txt")).substr(0, 20), "# TIME SERIES RECORD");
    // Exactly these three names means no temporary survived any of the three rounds.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.rdb", "o.txt", "o.txtDate.txt"}));
    // A hidden temporary must not hand its attribute to the file put in place.
    const DWORD attributes = ::GetFileAttributesW(pathOf(folder.path("o.txt")).c_str());
    // If GetFileAttributesW fails it returns INVALID_FILE_ATTRIBUTES, which has every bit set, so
    // a missing file fails this check too.
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(WindowsTest, BackslashesForwardSlashesAndDrivesAllName) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.root() / "sub");
    writeFile(folder.path("in.rdb"), kSource);
    std::string forward = folder.path("sub/f.txt");
    // The second output takes the same folder spelt with '/' only, so one run sees each separator.
    std::replace(forward.begin(), forward.end(), '\\', '/');
    for (const std::string& output : {folder.path("sub") + "\\b.txt", forward}) {
        SCOPED_TRACE(output);
        const auto result = run(folder.path("in.rdb"), output);
        ASSERT_TRUE(result) << result.error().description;
    }
    // Each of the two outputs gets its own Date companion in the same folder.
    EXPECT_EQ(namesIn(folder.path("sub")),
              (std::vector<std::string>{"b.txt", "b.txtDate.txt", "f.txt", "f.txtDate.txt"}));
    // A path on the current drive without its letter, and one relative to the drive's folder.
    ASSERT_TRUE(std::filesystem::current_path().has_root_name());
    const std::string root = folder.root().string();
    // The drive-relative spellings below need a scratch root that starts with a drive letter, such
    // as "C:".
    ASSERT_EQ(root[1], ':');
    const auto previous = std::filesystem::current_path();
    // The current directory belongs to the whole process, so it is restored before any ASSERT can
    // return early and leave other tests running in the scratch folder.
    std::filesystem::current_path(folder.root());
    // root.substr(0, 2) is the drive alone, so "C:d.txt" names d.txt in that drive's current
    // directory, which is now the scratch root.
    const auto driveRelative = run("in.rdb", root.substr(0, 2) + "d.txt", true, false);
    // Dropping the drive, for example "C:\tmp\s" to "\tmp\s", leaves a path taken from the root of
    // the current drive.
    const auto rootRelative = run(root.substr(2) + "\\in.rdb", "sub\\r.txt", true, false);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(driveRelative) << driveRelative.error().description;
    ASSERT_TRUE(rootRelative) << rootRelative.error().description;
    EXPECT_TRUE(std::filesystem::exists(folder.root() / "d.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder.root() / "sub" / "r.txt"));
}

// Three names of 100 characters each carry the path past the 260-character MAX_PATH limit.
TEST(WindowsTest, ALongPathIsWrittenAndRead) {
    ScratchFolder folder;
    std::string deep = folder.path(std::string(100, 'a'));
    deep += "\\" + std::string(100, 'b') + "\\" + std::string(100, 'c');
    std::error_code ec;
    // The "\\?\" prefix lets the test itself create the folders past MAX_PATH, while run is given
    // the plain spelling and must reach them on its own.
    std::filesystem::create_directories(std::filesystem::path("\\\\?\\" + deep), ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::string source = deep + "\\in.rdb";
    {
        std::ofstream out(std::filesystem::path("\\\\?\\" + source), std::ios::binary);
        out << kSource;
    }
    const auto result = run(source, deep + "\\o.txt");
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(readFile("\\\\?\\" + deep + "\\o.txt").substr(0, 20), "# TIME SERIES RECORD");
}

TEST(WindowsTest, ANameOutsideTheCodePageIsKeptFromTheCommandLineToTheFiles) {
    ScratchFolder folder;
    // The name mixes two-byte and three-byte UTF-8 sequences, so it cannot be represented in a
    // single-byte code page.
    const std::string source = folder.path("Z\xC3\xBCrich \xC3\x98"
                                           "deg\xC3\xA5rd \xE6\xB5\x81.rdb");
    {
        std::ofstream out(pathOf(source), std::ios::binary);
        out << kSource;
    }
    const std::string output = source + ".Out.txt";
    // The name is passed through a real command line to a separate process, with its standard
    // output and error sent to .out and .err.
    ChildProcess cli({ZUR_CLI_PATH, "--vask", "--date", source, output}, folder.path(".out"),
                     folder.path(".err"));
    EXPECT_EQ(cli.wait(), 0) << readFile(folder.path(".err"));
    EXPECT_TRUE(std::filesystem::exists(pathOf(output)));
    EXPECT_TRUE(std::filesystem::exists(pathOf(output + "Date.txt")));

    // And in a failure's message, as UTF-8 bytes when it goes to a file.
    ChildProcess missing({ZUR_CLI_PATH, "--vask", source + ".none", output}, folder.path(".out"),
                         folder.path(".err"));
    // A missing source ends the program with exit code 1, and error 53 quotes the path with the
    // same bytes it was given.
    EXPECT_EQ(missing.wait(), 1);
    EXPECT_EQ(readFile(folder.path(".err")),
              "Error 53: File not found: '" + source + ".none': no such file\n");
}

// The source is given in a different case, through ".", and with forward slashes; each spelling
// must be recognised as the source, and the message quotes the spelling as given.
TEST(WindowsTest, TheSourceIsRefusedAsAnOutputHoweverItsPathIsSpelled) {
    ScratchFolder folder;
    writeFile(folder.path("S2.RDB"), kSource);
    std::string lower = folder.path("s2.rdb");
    std::string dotted = folder.path(".") + "\\S2.RDB";
    std::string forward = folder.path("S2.RDB");
    std::replace(forward.begin(), forward.end(), '\\', '/');
    for (const std::string& output : {lower, dotted, forward}) {
        SCOPED_TRACE(output);
        const auto result = run(folder.path("S2.RDB"), output, true, false);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().description, "Path/File access error: '" + output +
                                                  "' is the source file itself; nothing written");
    }
    // The source is unchanged and nothing else was created, not even a temporary.
    EXPECT_EQ(readFile(folder.path("S2.RDB")), kSource);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"S2.RDB"});
}

TEST(WindowsTest, ATargetHeldByAnotherProgramLeavesBothOldFiles) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    writeFile(folder.path("o.txt"), "old vask");
    writeFile(folder.path("o.txtDate.txt"), "old date");
    // As a spreadsheet holds a file it shows: others may read it, but not delete or replace it.
    HANDLE held = ::CreateFileW(pathOf(folder.path("o.txtDate.txt")).c_str(), GENERIC_READ,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto result = run(folder.path("in.rdb"), folder.path("o.txt"));
    ::CloseHandle(held);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().description, "Path/File access error: '" +
                                              folder.path("o.txtDate.txt") +
                                              "' is open in another program; nothing written");
    EXPECT_EQ(readFile(folder.path("o.txt")), "old vask");
    EXPECT_EQ(readFile(folder.path("o.txtDate.txt")), "old date");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.rdb", "o.txt", "o.txtDate.txt"}));
}

TEST(WindowsTest, DevicesAndReadOnlyFilesAreRefused) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    // Device names are matched without regard to case, so "nul" is refused like "NUL".
    for (const std::string device : {"NUL", "nul", "CON"}) {
        const auto result = run(folder.path("in.rdb"), device, true, false);
        ASSERT_FALSE(result) << device;
        EXPECT_EQ(result.error().description, "Path/File access error: '" + device +
                                                  "' is not a regular file; nothing written");
    }
    // As sources too, before they are opened: CON would wait for the console's input.
    for (const std::string device : {"NUL", "CON"}) {
        const auto result = run(device, folder.path("o.txt"), true, false);
        ASSERT_FALSE(result) << device;
        // A device given as the source gets its own wording, without "nothing written".
        EXPECT_EQ(result.error().description, "Path/File access error: '" + device +
                                                  "': is not a regular file (a FIFO or a device)");
    }
    writeFile(folder.path("ro.txt"), "kept");
    ::SetFileAttributesW(pathOf(folder.path("ro.txt")).c_str(), FILE_ATTRIBUTE_READONLY);
    const auto readOnly = run(folder.path("in.rdb"), folder.path("ro.txt"), true, false);
    ::SetFileAttributesW(pathOf(folder.path("ro.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_FALSE(readOnly);
    EXPECT_EQ(readOnly.error().description, "Path/File access error: '" + folder.path("ro.txt") +
                                                "' is read-only; nothing written");
    EXPECT_EQ(readFile(folder.path("ro.txt")), "kept");
    // No temporary or Date file was left beside the read-only target.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.rdb", "ro.txt"}));
}

TEST(WindowsTest, ARunKilledMidwayLeavesNoFile) {
    ScratchFolder folder;
    std::string lines = "h1\r\nh2\r\n";
    // Four hundred thousand records keep the child busy long enough to be caught partway through.
    for (int i = 0; i < 400000; ++i) {
        lines += "0123\t201105241315\tx\tx\tx\t" + std::to_string(i % 97) + "\r\n";
    }
    writeFile(folder.path("in.rdb"), lines);
    writeFile(folder.path("o.txt"), "old vask");
    ChildProcess cli(
        {ZUR_CLI_PATH, "--vask", "--date", folder.path("in.rdb"), folder.path("o.txt")},
        folder.path(".out"), folder.path(".err"));
    // Killed once its temporaries are there, while it reads and writes.
    bool writing = false;
    // The child is polled about every millisecond for up to 2000 tries; more than four names means
    // something beyond .err, .out, in.rdb and o.txt, that is, a temporary.
    for (int i = 0; i < 2000 && !writing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writing = folder.names().size() > 4;
    }
    // The kill comes before the ASSERT, so the child never outlives the test even if it was never
    // seen writing.
    cli.kill();
    ASSERT_TRUE(writing) << "the run ended before it could be killed";
    // After the kill no temporary and no Date file remain, and the old output is untouched.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{".err", ".out", "in.rdb", "o.txt"}));
    EXPECT_EQ(readFile(folder.path("o.txt")), "old vask");
}

TEST(WindowsTest, APictureWithoutTheModuleFailsClearlyAndWritesNothing) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    // Asking for h.png makes the run need the picture module, which this test expects not to find.
    ChildProcess cli({ZUR_CLI_PATH, "--vask", "--plot", folder.path("h.png"), folder.path("in.rdb"),
                      folder.path("o.txt")},
                     folder.path(".out"), folder.path(".err"));
    EXPECT_EQ(cli.wait(), 1);
    const std::string err = readFile(folder.path(".err"));
    const std::string said = "Error 75: Path/File access error: '" + folder.path("h.png") +
                             "': cannot be drawn: pictures need the picture module "
                             "zurconvert-plot.dll, looked for in ";
    // rfind(said, 0) is 0 only when the error text begins with said.
    ASSERT_EQ(err.rfind(said, 0), 0u) << err;
    // The program's own folder, once, spelt as Windows spells it: no parent, no '/'.
    const std::string looked = err.substr(said.size(), err.find(": ", said.size()) - said.size());
    EXPECT_EQ(looked.find('/'), std::string::npos) << looked;
    EXPECT_EQ(looked.find(".."), std::string::npos) << looked;
    EXPECT_EQ(looked.find(" and "), std::string::npos) << looked;
    const std::string programFolder =
        std::filesystem::path(ZUR_CLI_PATH).parent_path().filename().string();
    // That folder must end with the name of the folder holding the CLI.
    EXPECT_EQ(looked.substr(looked.size() - programFolder.size()), programFolder) << looked;
    // Neither the picture nor any output was written, only the two captured streams.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{".err", ".out", "in.rdb"}));
}

} // namespace
} // namespace zur
