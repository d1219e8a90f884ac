// SPDX-License-Identifier: Apache-2.0
// Sources that are not what they should be: each gets its error, names where, and changes no file.

#include "conversion/conversion_run.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace zur {
namespace {

using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

const std::string kHead =
    "# readings\r\nstation\ttime\ttz\tc\ts\tflow\r\n5s\t15s\t6s\t4s\t10n\t12n\r\n";
const std::string kRow = "0101\t201105241315\tEST\tA\t1.0\t12.5\r\n";

// number is the error number expected from runConversion.
struct BadSource {
    const char* name;
    std::string bytes; // written as the source, unless `path` names another
    const char* path;  // a fixed path instead, or nullptr
    int number;
    const char* where; // a text the description must hold; "@" stands for the source path
};

// Fixed bytes, the same on each run. Because 131 is odd, i × 131 mod 256 passes through all 256
// values, so every byte value, NUL included, appears.
std::string junk() {
    std::string bytes;
    for (int i = 0; i < 4000; ++i) {
        bytes += static_cast<char>((i * 131 + 7) % 256);
    }
    return bytes;
}

class BadSourceTest : public ::testing::TestWithParam<BadSource> {};

TEST_P(BadSourceTest, GetsItsErrorAndNoFileChanges) {
    const BadSource& c = GetParam();
    ScratchFolder folder;
    // Reassigned below when a case names a fixed path.
    std::string source = folder.path("in.rdb");
    const std::string name = c.name;
#if defined(_WIN32)
    // The skip comes before anything is written, so these cases create nothing on Windows.
    if (name == "Fifo" || name == "Socket") {
        GTEST_SKIP() << "no FIFOs or sockets in folders here";
    }
#else
    // Opening a FIFO without a writer, or reading it, would wait for ever: die instead.
    ::alarm(30);
    // −1 means no socket was made and none is closed at the end.
    int socket = -1;
    if (name == "Fifo") {
        ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
    } else if (name == "Socket") {
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path must also hold the ending NUL. copy() writes none, but the zero-initialised
        // address supplies it.
        ASSERT_LT(source.size(), sizeof address.sun_path);
        source.copy(address.sun_path, source.size());
        // Binding creates the socket's file at the source path.
        ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
#endif
    if (c.path != nullptr) {
        source = c.path;
    } else if (name == "Folder") {
        std::filesystem::create_directory(source);
    } else if (name != "Missing" && name != "Fifo" && name != "Socket") {
        writeFile(source, c.bytes);
    }
    // Known outputs in place before the run, so the checks below can prove that neither was
    // replaced. The names are taken after they are written.
    writeFile(folder.path("o.txt"), "old vask");
    writeFile(folder.path("o.txtDate.txt"), "old date");
    const auto names = folder.names();

    // Both outputs are requested, so a failure must leave both of them alone.
    const auto result = runConversion({.sourcePaths = {source},
                                       .outputPath = folder.path("o.txt"),
                                       .writeVask = true,
                                       .writeDate = true},
                                      systemFileSystem());
    // Stops here if the conversion succeeded, so error() is never read from a success.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, c.number) << result.error().description;
    std::string where = c.where;
    // The description must quote the source path itself, for the cases that fail on opening.
    if (where == "@") {
        where = "'" + source + "'";
    }
    EXPECT_NE(result.error().description.find(where), std::string::npos)
        << result.error().description;
    // The same names in the folder means no partly written or temporary file was left behind.
    EXPECT_EQ(folder.names(), names);
    EXPECT_EQ(readFile(folder.path("o.txt")), "old vask");
    EXPECT_EQ(readFile(folder.path("o.txtDate.txt")), "old date");
#if !defined(_WIN32)
    ::alarm(0);
    if (socket >= 0) {
        ::close(socket);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadSourceTest,
    ::testing::Values(
        BadSource{"Empty", "", nullptr, 9, "line 1: no data records"},
        BadSource{"HeadersOnly", kHead, nullptr, 9, "line 4: no data records"},
        BadSource{"HtmlPage",
                  "<!DOCTYPE html>\r\n<html><head><title>404</title></head>\r\n<body>Not "
                  "found</body></html>\r\n",
                  nullptr, 9,
                  "line 1: the file looks like a web page, not a ZUR file: save the download as "
                  "text"},
        BadSource{"HtmlPageAfterABlankLine",
                  "\r\n  <html><body>Service unavailable</body></html>\r\n", nullptr, 9,
                  "line 2: the file looks like a web page"},
        BadSource{"ArchiveReplyWhenNothingMatched",
                  "# //Output-Format: RDB\n# No sites/data found using the selection criteria "
                  "specified\n#\n",
                  nullptr, 9,
                  "line 4: no data records, only comment lines: '# No sites/data found using the "
                  "selection criteria specified'"},
        BadSource{"NoColumnDefinitionLineNamedLayout",
                  "# readings\nagency_cd\tsite_no\tdatetime\ttz_cd\t1_00060\t1_cd\n"
                  "USGS\t0123\t2011-05-24 13:00\tEST\t10.0\tA\n"
                  "USGS\t0123\t2011-05-24 13:15\tEST\t10.1\tA\n",
                  nullptr, 9,
                  "line 3: the column-definition line (such as 5s 15s 20d 14n) is missing: this "
                  "line, after the column names, is a reading"},
        BadSource{"NoColumnDefinitionLineOlderLayout",
                  "station\ttime\ttz\tc\ts\tflow\r\n" + kRow + kRow, nullptr, 9,
                  "line 2: the column-definition line"},
        BadSource{"NoColumnDefinitionLineAndOneReading", "station\ttime\ttz\tc\ts\tflow\r\n" + kRow,
                  nullptr, 9,
                  "line 2: the column-definition line (such as 5s 15s 20d 14n) is missing"},
        BadSource{"BinaryJunk", junk(), nullptr, 13,
                  "line 1: the file is a binary file, not a ZUR file"},
        BadSource{"ControlBytesWithoutALineEnd", std::string(300, '\x01') + "agency_cd\tsite_no",
                  nullptr, 13, "line 1: the file is a binary file, not a ZUR file"},
        // A GeoJSON page may be one long line of anything: never a binary file, but bad JSON.
        BadSource{"BraceFirstIsNoBinaryFile", " \r\n{" + std::string(300, '\0'), nullptr, 13,
                  "line 2: invalid JSON: Missing a name for object member."},
        BadSource{"CutShortInsideItsLastReading",
                  "agency_cd\tsite_no\tdatetime\ttz_cd\t1_00060\t1_00060_cd\r\n"
                  "5s\t15s\t20d\t6s\t14n\t10s\r\n"
                  "USGS\t01646500\t2012-05-01 00:15\tEDT\t12\tA\r\n"
                  "USGS\t01646500\t2012-05-01 00:30\tEDT\t1",
                  nullptr, 9,
                  "line 4: the file ends inside a reading: 5 fields where the column-definition "
                  "line has 6 (was the download cut short?)"},
        // Passed over only before the first header line.
        BadSource{"BlankLineAfterTheHeaderLines", "\r\n" + kHead + "\r\n" + kRow, nullptr, 9,
                  "line 5: empty line among the readings"},
        // Packed in a format that is not read: the file says what it is, whatever its name.
        BadSource{"ZipArchive", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + junk(), nullptr, 13,
                  "line 1: the file is a zip archive, not a ZUR file: unpack it first"},
        BadSource{"Bzip2File", "BZh91AY&SY" + junk(), nullptr, 13,
                  "line 1: the file is a bzip2 file"},
        BadSource{"XzFile",
                  std::string("\xFD"
                              "7zXZ\0\0\x04",
                              8) +
                      junk(),
                  nullptr, 13, "line 1: the file is an xz file"},
        BadSource{"SevenZipArchive", std::string("7z\xBC\xAF\x27\x1C\0\x04", 8) + junk(), nullptr,
                  13, "line 1: the file is a 7z archive"},
        BadSource{"ZstdFile", std::string("\x28\xB5\x2F\xFD\x24\x05", 6) + junk(), nullptr, 13,
                  "line 1: the file is a zstd file"},
        BadSource{"LineLongerThanAMebibyte",
                  kHead + kRow + std::string((1 << 20) + 1, 'x') + "\r\n", nullptr, 9,
                  "line 5: not a data line: longer than 1 MiB"},
        BadSource{"TruncatedDownload", kHead + kRow + "0101\t2011052413", nullptr, 9,
                  "line 5: not a data line: 2 fields"},
        BadSource{"NotANumber", kHead + kRow + "0101\t201105241330\tEST\tA\t1.0\tIce\r\n", nullptr,
                  13, "line 5: flow value 'Ice' is not a number"},
        BadSource{"NoSuchDay", kHead + "0101\t201102291315\tEST\tA\t1.0\t1\r\n", nullptr, 13,
                  "line 4: reading time '201102291315' is not a valid date"},
        BadSource{"Folder", "", nullptr, 75, "@"}, BadSource{"Missing", "", nullptr, 53, "@"},
        // Refused before they are opened: a device that never ends, a FIFO without a writer.
        BadSource{"Device", "", "/dev/zero", 75,
                  "'/dev/zero': is not a regular file (a FIFO or a device)"},
        BadSource{"Fifo", "", nullptr, 75, "is not a regular file (a FIFO or a device)"},
        BadSource{"Socket", "", nullptr, 75, "is not a regular file (a FIFO or a device)"}),
    [](const auto& info) { return std::string(info.param.name); });

// records is the expected record count. firstVaskRow is the start of the output's first data row.
struct GoodSource {
    const char* name;
    std::string bytes;
    std::int64_t records;
    std::string firstVaskRow;
};

class OddButGoodSourceTest : public ::testing::TestWithParam<GoodSource> {};

TEST_P(OddButGoodSourceTest, Converts) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), GetParam().bytes);
    // Only the vask output is requested here.
    const auto result = runConversion({.sourcePaths = {folder.path("in.rdb")},
                                       .outputPath = folder.path("o.txt"),
                                       .writeVask = true},
                                      systemFileSystem());
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(result.value().recordCount, GetParam().records);
    const std::string vask = readFile(folder.path("o.txt"));
    // + 5 skips the "12N\r\n" marker itself, and only as many characters as the expected row holds
    // are compared. This lets a case check only the row's start, as NoEndToTheLastLine does.
    EXPECT_EQ(vask.substr(vask.find("12N\r\n") + 5, GetParam().firstVaskRow.size()),
              GetParam().firstVaskRow);
}

// The fifth field of each row is the minute of the day: the reading time 1315 gives 13 × 60 + 15 =
// 795. In NulAndHighBytesAreOrdinary the station's raw bytes, NUL included, come through
// unchanged. BlankLinesBeforeTheHeaderLines splits kHead after its 12-character comment line to
// put a blank line between the comment and the names.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OddButGoodSourceTest,
    ::testing::Values(
        GoodSource{"ByteOrderMark", "\xEF\xBB\xBF" + kHead + kRow, 1,
                   "U0101.00060\t2011\t05\t24\t795\t12.5\r\n"},
        // After the first bytes, which tell a binary file by a NUL.
        GoodSource{"NulAndHighBytesAreOrdinary",
                   "#" + std::string(4096, ' ') + "\r\n" + kHead + std::string("0\0\xE9\xFF", 4) +
                       "\t201105241315\t\t\t\t1\r\n",
                   1, "U" + std::string("0\0\xE9\xFF", 4) + ".00060\t2011\t05\t24\t795\t1\r\n"},
        GoodSource{"NoEndToTheLastLine", kHead + kRow + "0101\t201105241330\t\t\t\t2", 2,
                   "U0101.00060"},
        GoodSource{"FirstLineBeginsAsBzip2Does",
                   "BZh9_station\ttime\ttz\tc\ts\tflow\r\n5s\t15s\t6s\t4s\t10n\t12n\r\n" + kRow, 1,
                   "U0101.00060\t2011\t05\t24\t795\t12.5\r\n"},
        GoodSource{"ControlBytesOnLinesOfText", "#\x01\x02\x03\x04\x05\x06\x07\r\n" + kHead + kRow,
                   1, "U0101.00060\t2011\t05\t24\t795\t12.5\r\n"},
        GoodSource{"BlankLinesBeforeTheHeaderLines",
                   "\r\n \t\r\n" + kHead.substr(0, 12) + "\r\n" + kHead.substr(12) + kRow, 1,
                   "U0101.00060\t2011\t05\t24\t795\t12.5\r\n"},
        GoodSource{"BlankLinesBeforeTheNamedHeaderLines",
                   "\n# a\n\n\nagency_cd\tsite_no\tdatetime\t1_00060\n5s\t15s\t20d\t14n\n"
                   "USGS\t01646500\t2012-05-01 00:15\t12\n",
                   1, "U01646500.00060\t2012\t05\t01\t15\t12\r\n"},
        GoodSource{"SecondsAppended", kHead + "0101\t20110524131559\t\t\t\t2\r\n", 1,
                   "U0101.00060\t2011\t05\t24\t795\t2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zur
