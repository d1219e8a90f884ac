// SPDX-License-Identifier: Apache-2.0
#include "conversion/conversion_run.h"
#include "gzip_bytes.h"
#include "run_fixture.h"
#include "test_support.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#if !defined(_WIN32)
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zur {
namespace {

using testing::dataPath;
using testing::examplePath;
using testing::kSource;
using testing::readFile;
using testing::run;
using testing::ScratchFolder;
using testing::writeFile;

// Converts the example source with both outputs and compares each byte for byte with its expected
// file; the Date file's path is the output path with "Date.txt" appended, and nothing else is left
// in the folder.
TEST(ConversionRunTest, ConvertsTheExampleToItsExpectedFiles) {
    ScratchFolder folder;
    const auto result = run(examplePath("station.rdb"), folder.path("example.Out.txt"), true, true);
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(readFile(folder.path("example.Out.txt")), readFile(dataPath("example.vask.txt")));
    EXPECT_EQ(readFile(folder.path("example.Out.txtDate.txt")),
              readFile(dataPath("example.date.txt")));
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"example.Out.txt", "example.Out.txtDate.txt"}));
}

// The two flags choose the VASK and the Date output: Date alone writes only out.txtDate.txt, VASK
// alone only v.txt.
TEST(ConversionRunTest, WritesOnlyTheChosenOutputs) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    ASSERT_TRUE(run(folder.path("in.rdb"), folder.path("out.txt"), false, true));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.rdb", "out.txtDate.txt"}));
    ASSERT_TRUE(run(folder.path("in.rdb"), folder.path("v.txt"), true, false));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.rdb", "out.txtDate.txt", "v.txt"}));
}

// Header lines of any text and LF ends; the second station's name is longer than the first's, and
// the Date header must still name it in full, its lines following.
TEST(ConversionRunTest, RebuildsTheDateFileBehindTheLastStation) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), "h1\nh2\nA\t201105241315\tx\tx\tx\t1\n"
                                     "LONGER-STATION\t201105241330\tx\tx\tx\t2\n");
    ASSERT_TRUE(run(folder.path("in.rdb"), folder.path("o"), false, true));
    EXPECT_EQ(readFile(folder.path("oDate.txt")),
              "# LONGER-STATION\r\n# \r\nDATE\tFLOW\r\n5/24/2011 1:15:00 PM\t1\r\n"
              "5/24/2011 1:30:00 PM\t2\r\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.rdb", "oDate.txt"}));
}

// number is the RunError number the scene must give; scene sets up the folder and returns the
// paths handed to run.
struct FailureCase {
    const char* name;
    int number;
    // Builds the scene in the folder; returns the source and output paths.
    std::function<std::pair<std::string, std::string>(ScratchFolder&)> scene;
};

class ConversionRunFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Takes the names and bytes of every regular file before the run, then requires both unchanged
// after it fails: a failing run creates, removes and alters nothing, temporaries included.
TEST_P(ConversionRunFailureTest, FailsWithItsNumberAndChangesNoFile) {
    ScratchFolder folder;
    const auto [source, output] = GetParam().scene(folder);
    std::map<std::string, std::string> before;
    for (const auto& name : folder.names()) {
        if (std::filesystem::is_regular_file(folder.path(name))) {
            before[name] = readFile(folder.path(name));
        }
    }
    const auto namesBefore = folder.names();
    const auto result = run(source, output, true, true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, GetParam().number) << result.error().description;
    EXPECT_EQ(folder.names(), namesBefore);
    for (const auto& [name, bytes] : before) {
        EXPECT_EQ(readFile(folder.path(name)), bytes) << name;
    }
}

// Numbers seen here: 53 for an empty or missing source path, 75 for a path that cannot be used, 13
// for bad or damaged contents and 9 for no records. The bad-record and damaged-gzip scenes fail
// while reading, after the outputs were opened, yet the old files must still be intact.
INSTANTIATE_TEST_SUITE_P(
    Scenes, ConversionRunFailureTest,
    ::testing::Values(FailureCase{"NoSourceGiven", 53,
                                  [](ScratchFolder& f) {
                                      return std::pair{std::string(), f.path("o.txt")};
                                  }},
                      FailureCase{"MissingSource", 53,
                                  [](ScratchFolder& f) {
                                      return std::pair{f.path("none.rdb"), f.path("o.txt")};
                                  }},
                      FailureCase{"SourceIsAFolder", 75,
                                  [](ScratchFolder& f) {
                                      std::filesystem::create_directory(f.path("dir"));
                                      return std::pair{f.path("dir"), f.path("o.txt")};
                                  }},
                      FailureCase{"OutputFolderMissing", 75,
                                  [](ScratchFolder& f) {
                                      writeFile(f.path("in.rdb"), kSource);
                                      return std::pair{f.path("in.rdb"), f.path("missing/o.txt")};
                                  }},
                      FailureCase{"OutputIsAFolder", 75,
                                  [](ScratchFolder& f) {
                                      writeFile(f.path("in.rdb"), kSource);
                                      writeFile(f.path("o.txtDate.txt"), "old date file");
                                      std::filesystem::create_directory(f.path("o.txt"));
                                      return std::pair{f.path("in.rdb"), f.path("o.txt")};
                                  }},
                      FailureCase{"OutputIsTheSource", 75,
                                  [](ScratchFolder& f) {
                                      writeFile(f.path("in.rdb"), kSource);
                                      return std::pair{f.path("in.rdb"), f.path("in.rdb")};
                                  }},
                      FailureCase{"DateFileIsTheSource", 75,
                                  [](ScratchFolder& f) {
                                      // Output "x" makes the Date path "xDate.txt", which is the
                                      // source itself.
                                      writeFile(f.path("xDate.txt"), kSource);
                                      return std::pair{f.path("xDate.txt"), f.path("x")};
                                  }},
                      FailureCase{"BadRecordKeepsEarlierOutputs", 13,
                                  [](ScratchFolder& f) {
                                      writeFile(f.path("in.rdb"),
                                                kSource + "0123\t201105241345\tx\tx\tx\tIce\r\n");
                                      writeFile(f.path("o.txt"), "old vask file");
                                      writeFile(f.path("o.txtDate.txt"), "old date file");
                                      return std::pair{f.path("in.rdb"), f.path("o.txt")};
                                  }},
                      FailureCase{"CompressedSourceCutShort", 13,
                                  [](ScratchFolder& f) {
                                      const std::string gz = testing::gzipMembers({kSource});
                                      writeFile(f.path("in.rdb.gz"), gz.substr(0, gz.size() - 5));
                                      writeFile(f.path("o.txt"), "old vask file");
                                      return std::pair{f.path("in.rdb.gz"), f.path("o.txt")};
                                  }},
                      FailureCase{"CompressedSourceCorrupt", 13,
                                  [](ScratchFolder& f) {
                                      std::string gz = testing::gzipMembers({kSource});
                                      // Flips one bit in the CRC at the start of the gzip trailer.
                                      gz[gz.size() - 7] ^= 1;
                                      writeFile(f.path("in.rdb.gz"), gz);
                                      writeFile(f.path("o.txtDate.txt"), "old date file");
                                      return std::pair{f.path("in.rdb.gz"), f.path("o.txt")};
                                  }},
                      FailureCase{"NoRecords", 9,
                                  [](ScratchFolder& f) {
                                      writeFile(f.path("in.rdb"), "# c\r\nh1\r\nh2\r\n");
                                      return std::pair{f.path("in.rdb"), f.path("o.txt")};
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Each description quotes the path concerned: the missing source, the output that cannot be
// created with the system's reason, and the two refusals, both ending in "nothing written".
TEST(ConversionRunTest, FileErrorsNameThePath) {
    ScratchFolder folder;
    const auto missing = run(folder.path("none.rdb"), folder.path("o"), true, false);
    EXPECT_EQ(missing.error().description,
              "File not found: '" + folder.path("none.rdb") + "': no such file");
    writeFile(folder.path("in.rdb"), kSource);
    const auto noFolder = run(folder.path("in.rdb"), folder.path("sub/o"), true, false);
    EXPECT_EQ(noFolder.error().description, "Path/File access error: '" + folder.path("sub/o") +
                                                "': cannot be created: No such file or directory");
    // Refused before anything is written, both in the one form of a refusal.
    std::filesystem::create_directory(folder.path("dir"));
    EXPECT_EQ(run(folder.path("in.rdb"), folder.path("dir"), true, false).error().description,
              "Path/File access error: '" + folder.path("dir") + "' is a folder; nothing written");
    EXPECT_EQ(run(folder.path("in.rdb"), folder.path("in.rdb"), true, false).error().description,
              "Path/File access error: '" + folder.path("in.rdb") +
                  "' is the source file itself; nothing written");
}

// Fails the nth call of one kind, as a full disk or a failing device would. With
// `refuseUnnamed`, the file system has no unnamed files, as some do not.
class FaultyFileSystem final : public FileSystem {
public:
    // One kind per overridden call; kSteps counts them so tests can loop over every kind. ReadOn
    // is a sequential read of the source, Read a positioned readAt.
    enum Step {
        LinkInfo,
        ReadLink,
        Info,
        Identity,
        HandleInfo,
        OpenToRead,
        ReadOn, // the source's reads
        CreateUnnamed,
        Create,
        Permissions,
        Owner,
        Write,
        Read,
        StartWriteback,
        Sync,
        LinkUnnamed,
        Close,
        Hold,
        Replaceable,
        Rename,
        SyncFolder,
        kSteps
    };
    // failAt counts from 1: failAt 3 lets two matching calls through and fails the third. With
    // armed false nothing counts until arm().
    FaultyFileSystem(Step step, int failAt, bool refuseUnnamed, bool armed = true)
        : step_(step), failAt_(failAt), refuseUnnamed_(refuseUnnamed), armed_(armed) {}
    /// Calls are counted from now on only.
    void arm() { armed_ = true; }

    // Each override fails with EIO and -1 when hit() says so, else passes the call to the real
    // FileSystem.
    int linkInfo(const std::string& path, FileInfo& info) override {
        return hit(LinkInfo) ? fail() : FileSystem::linkInfo(path, info);
    }
    std::int64_t readLink(const std::string& path, std::string& target) override {
        return hit(ReadLink) ? fail() : FileSystem::readLink(path, target);
    }
    int info(const std::string& path, FileInfo& info) override {
        return hit(Info) ? fail() : FileSystem::info(path, info);
    }
    int identity(const std::string& path, FileIdentity& identity) override {
        return hit(Identity) ? fail() : FileSystem::identity(path, identity);
    }
    int handleInfo(FileHandle file, FileInfo& info) override {
        return hit(HandleInfo) ? fail() : FileSystem::handleInfo(file, info);
    }
    FileHandle openToRead(const std::string& path) override {
        return hit(OpenToRead) ? fail() : FileSystem::openToRead(path);
    }
    std::int64_t read(FileHandle file, char* data, std::size_t size) override {
        return hit(ReadOn) ? fail() : FileSystem::read(file, data, size);
    }
    // A refused unnamed file fails with EOPNOTSUPP every time and is not counted, so the
    // CreateUnnamed kind never fires then; otherwise it is faulted like the rest.
    FileHandle createUnnamed(const std::string& folder, std::uint32_t permissions) override {
        if (refuseUnnamed_) {
            errno = EOPNOTSUPP;
            return kNoFile;
        }
        return hit(CreateUnnamed) ? fail() : FileSystem::createUnnamed(folder, permissions);
    }
    FileHandle createNew(const std::string& path, std::uint32_t permissions) override {
        return hit(Create) ? fail() : FileSystem::createNew(path, permissions);
    }
    int setPermissions(FileHandle file, std::uint32_t permissions) override {
        return hit(Permissions) ? fail() : FileSystem::setPermissions(file, permissions);
    }
    int setOwner(FileHandle file, std::uint32_t owner, std::uint32_t group) override {
        return hit(Owner) ? fail() : FileSystem::setOwner(file, owner, group);
    }
    std::int64_t write(FileHandle file, const char* data, std::size_t size) override {
        return hit(Write) ? fail() : FileSystem::write(file, data, size);
    }
    std::int64_t readAt(FileHandle file, char* data, std::size_t size,
                        std::int64_t offset) override {
        return hit(Read) ? fail() : FileSystem::readAt(file, data, size, offset);
    }
    int startWriteback(FileHandle file, std::int64_t offset, std::int64_t size) override {
        return hit(StartWriteback) ? fail() : FileSystem::startWriteback(file, offset, size);
    }
    int sync(FileHandle file) override { return hit(Sync) ? fail() : FileSystem::sync(file); }
    int linkUnnamed(FileHandle file, const std::string& path) override {
        return hit(LinkUnnamed) ? fail() : FileSystem::linkUnnamed(file, path);
    }
    int close(FileHandle file) override {
        // A close that fails has still let the file go.
        return hit(Close) ? (FileSystem::close(file), fail()) : FileSystem::close(file);
    }
    FileHandle holdFile(const std::string& path) override {
        return hit(Hold) ? fail() : FileSystem::holdFile(path);
    }
    int checkReplaceable(const std::string& path) override {
        return hit(Replaceable) ? fail() : FileSystem::checkReplaceable(path);
    }
    int rename(const std::string& from, const std::string& to) override {
        return hit(Rename) ? fail() : FileSystem::rename(from, to);
    }
    int syncFolder(const std::string& folder) override {
        return hit(SyncFolder) ? fail() : FileSystem::syncFolder(folder);
    }
    // True once the nth matching call happened; a run making fewer such calls leaves it false,
    // which tells the tests every call of that kind has been tried.
    bool fired() const { return seen_ >= failAt_; }

private:
    // Both files are written on threads of their own: count their calls as one sequence.
    bool hit(Step step) { return armed_ && step == step_ && ++seen_ == failAt_; }
    // errno is set so the run's message can carry a system reason.
    static int fail() {
        errno = EIO;
        return -1;
    }
    Step step_;
    int failAt_;
    bool refuseUnnamed_;
    // Atomic, as counted calls come from the output threads.
    std::atomic<bool> armed_;
    std::atomic<int> seen_{0};
};

// Big enough for several blocks per file; the second ends with another station, so that the
// Date file is rebuilt behind its header and that path meets every fault too.
std::string faultSource(bool mixedStations) {
    // 60000 readings with flows i % 97 and times alternating; with mixedStations only the very
    // last names LAST-STATION.
    std::string source = "h1\r\nh2\r\n";
    for (int i = 0; i < 60000; ++i) {
        const bool last = mixedStations && i == 59999;
        source += (last ? "LAST-STATION" : "0123") + std::string("\t20110524") +
                  (i % 2 ? "1315" : "1330") + "\tx\tx\tx\t" + std::to_string(i % 97) + "\r\n";
    }
    return source;
}

// For both unnamed-file modes and both sources, then for each kind of call, fails the 1st, 2nd,
// 3rd ... such call in turn until a run makes no nth call.
TEST(ConversionRunTest, EveryFailedFileCallLeavesTheEarlierFilesOrWholeNewOnes) {
    using Fs = FaultyFileSystem;
    // Calls whose failure the run gets past: an unnamed file refused (a named one does), an
    // owner that cannot be kept, write-back not started early (the sync still writes it all),
    // what happens after the files are whole and in place, and a file's identity (the paths
    // are then told apart by their folders).
    const auto harmless = [](Fs::Step step) {
        return step == Fs::CreateUnnamed || step == Fs::Owner || step == Fs::StartWriteback ||
               step == Fs::Close || step == Fs::Hold || step == Fs::SyncFolder ||
               step == Fs::Identity;
    };
    for (const bool refuseUnnamed : {false, true}) {
        for (const bool mixed : {false, true}) {
            ScratchFolder folder;
            writeFile(folder.path("in.rdb"), faultSource(mixed));
            ScratchFolder good;
            // A clean run in another folder gives the bytes a run that gets past its fault must
            // match.
            ASSERT_TRUE(run(folder.path("in.rdb"), good.path("o"), true, true));
            const std::string newVask = readFile(good.path("o"));
            const std::string newDate = readFile(good.path("oDate.txt"));

            for (int s = 0; s < Fs::kSteps; ++s) {
                const auto step = static_cast<Fs::Step>(s);
                int failures = 0;
                int fired = 0;
                // n grows until the fault no longer fires; that run must succeed, and the loop for
                // this kind ends.
                for (int n = 1;; ++n) {
                    // Old outputs are rewritten before every try, so any change the run makes
                    // shows.
                    writeFile(folder.path("o"), "old vask");
                    writeFile(folder.path("oDate.txt"), "old date");
                    Fs fs(step, n, refuseUnnamed);
                    const auto result =
                        run(folder.path("in.rdb"), folder.path("o"), true, true, fs);
                    if (!fs.fired()) {
                        ASSERT_TRUE(result);
                        break;
                    }
                    fired = n;
                    SCOPED_TRACE("unnamed refused " + std::to_string(refuseUnnamed) + " mixed " +
                                 std::to_string(mixed) + " step " + std::to_string(step) +
                                 " call " + std::to_string(n));
                    // Whatever happened, the folder holds only the source and the two outputs: no
                    // temporary is left.
                    EXPECT_EQ(folder.names(),
                              (std::vector<std::string>{"in.rdb", "o", "oDate.txt"}));
                    // A run that succeeded despite its fault must have had a harmless one, and
                    // both outputs are then wholly new.
                    if (result) {
                        EXPECT_TRUE(harmless(step));
                        EXPECT_EQ(readFile(folder.path("o")), newVask);
                        EXPECT_EQ(readFile(folder.path("oDate.txt")), newDate);
                        continue;
                    }
                    ++failures;
                    EXPECT_EQ(result.error().number, 75);
                    // The file whose call failed is named: the source or an output.
                    const std::string& said = result.error().description;
                    EXPECT_TRUE(said.find(folder.path("o")) != std::string::npos ||
                                said.find(folder.path("in.rdb")) != std::string::npos)
                        << said;
                    // On failure the Date file is still old while the VASK file is old or wholly
                    // new, never partly written.
                    EXPECT_EQ(readFile(folder.path("oDate.txt")), "old date");
                    const std::string vask = readFile(folder.path("o"));
                    EXPECT_TRUE(vask == "old vask" || vask == newVask);
                }
                // Every call of these is one the run cannot do without, where it makes it.
                const bool made = !(step == Fs::ReadLink || (step == Fs::Read && !mixed) ||
                                    (step == Fs::Create && !refuseUnnamed) ||
                                    (step == Fs::LinkUnnamed && refuseUnnamed));
                if (made && !harmless(step)) {
                    EXPECT_GT(failures, 0) << "step " << step;
                }
                // Each file's write-back is started ahead of its sync, through the seam.
                if (step == Fs::StartWriteback) {
                    // fired keeps the last n that fired, so at least two StartWriteback calls were
                    // made.
                    EXPECT_GE(fired, 2);
                }
            }
        }
    }
}

// Counts the outputs made before the source's first read: a caller may begin work that holds
// up starting a thread (the console program loads the picture module) once the source is read.
class ReadOrderFileSystem final : public FileSystem {
public:
    // Counts each created output, named or unnamed; a failed create (kNoFile) is not counted.
    FileHandle createUnnamed(const std::string& folder, std::uint32_t permissions) override {
        return counted(FileSystem::createUnnamed(folder, permissions));
    }
    FileHandle createNew(const std::string& path, std::uint32_t permissions) override {
        return counted(FileSystem::createNew(path, permissions));
    }
    // The first read stores how many outputs were made; the exchange from -1 succeeds only once,
    // so later reads leave it alone.
    std::int64_t read(FileHandle file, char* data, std::size_t size) override {
        int none = -1;
        madeAtFirstRead.compare_exchange_strong(none, made.load());
        return FileSystem::read(file, data, size);
    }
    std::atomic<int> made{0};
    std::atomic<int> madeAtFirstRead{-1};

private:
    FileHandle counted(FileHandle file) {
        made += file != kNoFile ? 1 : 0;
        return file;
    }
};

// With VASK, Date and a picture requested, all three outputs must exist before the first byte of
// the source is read; the renderer returns fixed text.
TEST(ConversionRunTest, EveryOutputIsOpenedBeforeTheSourceIsRead) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    ReadOrderFileSystem fs;
    const auto result = runConversion(
        {.sourcePaths = {folder.path("in.rdb")},
         .outputPath = folder.path("o"),
         .writeVask = true,
         .writeDate = true,
         .picturePath = folder.path("p.svg"),
         .renderPicture =
             [](const HydrographLines&) { return Result<std::string>(std::string("<svg/>")); }},
        fs);
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(fs.madeAtFirstRead.load(), 3);
}

// Fails the 1st, 2nd and 3rd sync in turn: whichever file's sync fails, all three targets keep
// their old text and no temporary is left.
TEST(ConversionRunTest, AFailedSyncWithAPictureLeavesAllThreeOldWhicheverFileItWas) {
    // The VASK and Date files are synced while the picture is drawn, the picture at the commit.
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    const ConversionRequest request{.sourcePaths = {folder.path("in.rdb")},
                                    .outputPath = folder.path("o"),
                                    .writeVask = true,
                                    .writeDate = true,
                                    .picturePath = folder.path("p.png"),
                                    .renderPicture = [](const HydrographLines&) {
                                        return Result<std::string>(std::string("picture"));
                                    }};
    for (int n = 1;; ++n) {
        SCOPED_TRACE("sync " + std::to_string(n));
        for (const char* name : {"o", "oDate.txt", "p.png"}) {
            writeFile(folder.path(name), std::string("old ") + name);
        }
        FaultyFileSystem fs(FaultyFileSystem::Sync, n, false);
        const auto result = runConversion(request, fs);
        if (!fs.fired()) {
            ASSERT_TRUE(result);
            EXPECT_EQ(readFile(folder.path("p.png")), "picture");
            // A successful run leaves the picture's text and a VASK file beginning with its header
            // line.
            EXPECT_EQ(readFile(folder.path("o")).substr(0, 20), "# TIME SERIES RECORD");
            EXPECT_EQ(n, 4); // one sync for each of the three files
            break;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().number, 75);
        EXPECT_NE(result.error().description.find("cannot be written to the disk"),
                  std::string::npos);
        for (const char* name : {"o", "oDate.txt", "p.png"}) {
            EXPECT_EQ(readFile(folder.path(name)), std::string("old ") + name);
        }
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.rdb", "o", "oDate.txt", "p.png"}));
    }
}

// Three sources of a batch, put in place as one group: the first has no outputs yet, the others
// replace old ones, and the second's are in a folder of their own.
struct GroupOfThree {
    // Holds the three sources and the outputs of sources 0 and 2.
    ScratchFolder folder;
    // Holds source 1's outputs only.
    ScratchFolder other;
    std::vector<std::string> outputs; // each source's VASK input file
    // Each source's expected VASK bytes, from a fault-free run of its own.
    std::vector<std::string> newVask;
    std::vector<std::string> newDate;

    GroupOfThree() {
        for (const std::size_t k : {0U, 1U, 2U}) {
            const std::string source = this->source(k);
            // Each its own station, so that a file put in place for another shows.
            const std::string station = std::array{"first", "second", "third"}[k];
            // Two header lines and one reading of flow 12 at the source's own station.
            writeFile(source, "h1\r\nh2\r\n" + station + "\t201105241315\tx\tx\tx\t12\r\n");
            // Source 1's outputs go to the other folder, so the group spans two folders.
            outputs.push_back((k == 1 ? other : folder).path(std::array{"o0", "o1", "o2"}[k]));
            ScratchFolder good;
            EXPECT_TRUE(run(source, good.path("o"), true, true));
            newVask.push_back(readFile(good.path("o")));
            newDate.push_back(readFile(good.path("oDate.txt")));
        }
    }
    std::string source(std::size_t k) const {
        return folder.path(std::array{"in0.rdb", "in1.rdb", "in2.rdb"}[k]);
    }
    // Source 0 starts with no outputs; 1 and 2 get fixed old texts, so nothing from an earlier try
    // carries over.
    void writeOldOutputs() const {
        std::filesystem::remove(outputs[0]);
        std::filesystem::remove(outputs[0] + "Date.txt");
        for (const std::size_t k : {1U, 2U}) {
            writeFile(outputs[k], "old vask");
            writeFile(outputs[k] + "Date.txt", "old date");
        }
    }
    // Prepares each source against fs; the caller commits the three later as one group.
    std::vector<PreparedConversion> prepare(FileSystem& fs) const {
        std::vector<PreparedConversion> group;
        for (const std::size_t k : {0U, 1U, 2U}) {
            auto prepared = prepareConversion({.sourcePaths = {source(k)},
                                               .outputPath = outputs[k],
                                               .writeVask = true,
                                               .writeDate = true},
                                              fs);
            EXPECT_TRUE(prepared);
            group.push_back(std::move(prepared.value()));
        }
        return group;
    }
    /// No temporary beside the targets, each of them old (or absent) or new and whole; and
    /// with `done`, source k's both new.
    void expectOldOrNew(const std::vector<bool>& done) const {
        // The first source's outputs may not be there at all: as they were.
        const bool first = std::filesystem::exists(outputs[0]);
        const bool firstDate = std::filesystem::exists(outputs[0] + "Date.txt");
        std::vector<std::string> names{"in0.rdb", "in1.rdb", "in2.rdb"};
        // Source 0's outputs are expected only if present.
        for (const auto& [there, name] : {std::pair{first, "o0"}, {firstDate, "o0Date.txt"}}) {
            if (there) {
                names.push_back(name);
            }
        }
        // Any further name, such as a temporary, makes these lists differ.
        names.insert(names.end(), {"o2", "o2Date.txt"});
        EXPECT_EQ(folder.names(), names);
        EXPECT_EQ(other.names(), (std::vector<std::string>{"o1", "o1Date.txt"}));
        // An absent file reads as empty, which is source 0's old state.
        const auto contents = [](const std::string& path) {
            return std::filesystem::exists(path) ? readFile(path) : std::string();
        };
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE("source " + std::to_string(k));
            const std::string vask = contents(outputs[k]);
            const std::string date = contents(outputs[k] + "Date.txt");
            const std::string oldVask = k == 0 ? "" : "old vask";
            const std::string oldDate = k == 0 ? "" : "old date";
            EXPECT_TRUE(vask == newVask[k] || vask == oldVask);
            EXPECT_TRUE(date == newDate[k] || date == oldDate);
            // done marks a source whose result succeeded: both its outputs must then be new.
            if (done[k]) {
                EXPECT_EQ(vask, newVask[k]);
                EXPECT_EQ(date, newDate[k]);
            }
        }
    }
};

// The fault walk of the single-run test, on a group of three committed together.
TEST(ConversionRunTest, AGroupsFailedFileCallFailsOnlyTheSourceWhoseFileItWas) {
    using Fs = FaultyFileSystem;
    for (const bool refuseUnnamed : {false, true}) {
        GroupOfThree three;
        for (int s = 0; s < Fs::kSteps; ++s) {
            const auto step = static_cast<Fs::Step>(s);
            int sourcesFailed = 0;
            for (int n = 1;; ++n) {
                SCOPED_TRACE("unnamed refused " + std::to_string(refuseUnnamed) + " step " +
                             std::to_string(step) + " call " + std::to_string(n));
                three.writeOldOutputs();
                // Built disarmed, so the calls made while preparing are neither counted nor
                // failed.
                Fs fs(step, n, refuseUnnamed, false);
                auto group = three.prepare(fs);
                fs.arm(); // only the group's own calls fail
                const auto results = commitConversions(group);
                // The prepared conversions are destroyed before the folders are looked at.
                group.clear();
                ASSERT_EQ(results.size(), 3U);
                std::vector<bool> done;
                std::vector<std::size_t> failed;
                for (std::size_t k = 0; k < 3; ++k) {
                    done.push_back(static_cast<bool>(results[k]));
                    if (!results[k]) {
                        failed.push_back(k);
                    }
                }
                sourcesFailed += static_cast<int>(failed.size());
                // When the fault never fired, every source must succeed.
                if (!fs.fired()) {
                    EXPECT_EQ(failed, std::vector<std::size_t>{});
                    three.expectOldOrNew(done);
                    break;
                }
                three.expectOldOrNew(done);
                // One call is one file's: it fails that file's source and no other, and its
                // report names that file.
                ASSERT_LE(failed.size(), 1U);
                for (const std::size_t k : failed) {
                    EXPECT_EQ(results[k].error().number, 75);
                    EXPECT_NE(results[k].error().description.find(three.outputs[k]),
                              std::string::npos)
                        << results[k].error().description;
                    for (const std::size_t j : {0U, 1U, 2U}) {
                        if (j != k) {
                            EXPECT_EQ(results[k].error().description.find(three.outputs[j]),
                                      std::string::npos);
                        }
                    }
                }
            }
            // What a group cannot do without fails a source; a replaced file not held, or a
            // folder not synced, fails none.
            const bool needed = step == Fs::Sync || step == Fs::Replaceable || step == Fs::Rename ||
                                step == Fs::Close || (step == Fs::LinkUnnamed && !refuseUnnamed);
            const bool harmless = step == Fs::Hold || step == Fs::SyncFolder;
            if (needed) {
                EXPECT_GT(sourcesFailed, 0) << "step " << step;
            }
            if (harmless) {
                EXPECT_EQ(sourcesFailed, 0) << "step " << step;
            }
        }
    }
}

// Says no file may be written, as for a user without the right to; the folders may be.
class ReadOnlyFileSystem final : public FileSystem {
public:
    // Reports the real info but marks only folders writable, so every file target looks read-only.
    int info(const std::string& path, FileInfo& info) override {
        const int result = FileSystem::info(path, info);
        info.writable = info.kind == FileKind::Folder;
        return result;
    }
};

// Says a folder may not be written, as for a user without the right to, or a read-only mount.
class ReadOnlyFolderFileSystem final : public FileSystem {
public:
    // Reports the real info but marks folders not writable, so every target's folder refuses it.
    int info(const std::string& path, FileInfo& info) override {
        const int result = FileSystem::info(path, info);
        info.writable = info.kind != FileKind::Folder;
        return result;
    }
};

// The existing x.txt is refused on its info alone; its text stays "kept" and no other file
// appears.
TEST(ConversionRunTest, ATargetThatMayNotBeWrittenIsRefusedBeforeAnythingIsWritten) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    writeFile(folder.path("x.txt"), "kept");
    ReadOnlyFileSystem readOnly;
    const auto refused = run(folder.path("in.rdb"), folder.path("x.txt"), true, false, readOnly);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description, "Path/File access error: '" + folder.path("x.txt") +
                                               "' is read-only; nothing written");
    EXPECT_EQ(readFile(folder.path("x.txt")), "kept");

    // The file may be written, its folder not: the folder is what the message names.
    ReadOnlyFolderFileSystem readOnlyFolder;
    // An existing and a new target are both refused for their folder, whose path the message
    // carries.
    for (const std::string& name : {std::string("x.txt"), std::string("new.txt")}) {
        const auto inFolder =
            run(folder.path("in.rdb"), folder.path(name), true, false, readOnlyFolder);
        ASSERT_FALSE(inFolder) << name;
        EXPECT_EQ(inFolder.error().description, "Path/File access error: '" + folder.path(name) +
                                                    "' cannot be put in its folder '" +
                                                    folder.root().string() +
                                                    "', which may not be written; nothing written");
    }
    // A picture alone is refused the same way, naming its folder rather than calling it
    // read-only.
    const auto picture = runConversion(
        {.sourcePaths = {folder.path("in.rdb")},
         .outputPath = {},
         .picturePath = folder.path("p.png"),
         .renderPicture =
             [](const HydrographLines&) { return Result<std::string>(std::string("png")); }},
        readOnlyFolder);
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().description, "Path/File access error: '" + folder.path("p.png") +
                                               "' cannot be put in its folder '" +
                                               folder.root().string() +
                                               "', which may not be written; nothing written");
    EXPECT_EQ(readFile(folder.path("x.txt")), "kept");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.rdb", "x.txt"}));
}

#if defined(_WIN32)
ZUR_POSIX_ONLY(ConversionRunTest, RenamesAreSyncedInTheirFoldersAndReplacedFilesAreLetGo,
               "symbolic links, folder syncs and /proc/self/fd")
ZUR_POSIX_ONLY(ConversionRunTest, AFullDiskFailsTheRunAndKeepsTheOldFile, "mounting a small tmpfs")
ZUR_POSIX_ONLY(ConversionRunTest, ANewFileGetsThePermissionsOfTheUmask,
               "permission bits and the umask")
ZUR_POSIX_ONLY(ConversionRunTest, AReplacedFileKeepsItsPermissionsAndALinkStaysALink,
               "permission bits and symbolic links")
ZUR_POSIX_ONLY(ConversionRunTest, ATargetThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten,
               "/dev/null and FIFOs (Windows devices have a test of their own)")
ZUR_POSIX_ONLY(ConversionRunTest, ADanglingLinkGetsTheFileItNames, "symbolic links")
ZUR_POSIX_ONLY(ConversionRunTest, AReplacedFileKeepsItsOwnerAndGroup, "owners and groups")
ZUR_POSIX_ONLY(ConversionRunTest, WithoutUnnamedFilesATerminatedRunRemovesItsTemporaries,
               "fork, pipes and signals (Windows has a test of its own)")
ZUR_POSIX_ONLY(ConversionRunTest, AProcessKilledMidwayThroughAGroupLeavesEachTargetOldOrNew,
               "fork and SIGKILL")
#else

// Records the renames and folder syncs, in the order they happen.
class RecordingFileSystem final : public FileSystem {
public:
    // Notes the target, not the source, so events say where a file was put.
    int rename(const std::string& from, const std::string& to) override {
        note("rename " + to);
        return FileSystem::rename(from, to);
    }
    int linkUnnamed(FileHandle file, const std::string& path) override {
        // A link to a hidden name is no step of putting in place: its rename is.
        if (path.find("/.") == std::string::npos) {
            note("rename " + path);
        }
        return FileSystem::linkUnnamed(file, path);
    }
    int syncFolder(const std::string& folder) override {
        note("sync " + folder);
        return FileSystem::syncFolder(folder);
    }
    // Returns a copy taken under the lock, as calls come from the output threads.
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void note(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

// Linux shows each open descriptor under /proc/self/fd as a link to its file, with " (deleted)"
// (10 characters) appended once that file was unlinked; such a target means a replaced file is
// still held open.
std::vector<std::string> deletedFilesStillOpen() {
    std::vector<std::string> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.size() > 10 && target.substr(target.size() - 10) == " (deleted)") {
            open.push_back(target);
        }
    }
    return open;
}

// Every rename must be followed by a sync of the folder it happened in, or a power loss may
// undo it after the run said it was done.
std::vector<std::string> renamesNotSyncedAfter(const std::vector<std::string>& events) {
    // For each rename event, takes the target's parent folder (after the 7 characters of "rename
    // ") and looks for "sync <folder>" at or after it.
    std::vector<std::string> unsynced;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].rfind("rename ", 0) != 0) {
            continue;
        }
        const std::string folder =
            std::filesystem::path(events[i].substr(7)).parent_path().string();
        if (std::find(events.begin() + static_cast<std::ptrdiff_t>(i), events.end(),
                      "sync " + folder) == events.end()) {
            unsynced.push_back(events[i]);
        }
    }
    return unsynced;
}

// For a plain target and for a link whose file is in another folder, over two rounds so the second
// replaces real files: exactly two renames, VASK and Date, each folder synced after its rename,
// and no unlinked file left open.
TEST(ConversionRunTest, RenamesAreSyncedInTheirFoldersAndReplacedFilesAreLetGo) {
    ScratchFolder folder;
    ScratchFolder elsewhere;
    writeFile(folder.path("in.rdb"), kSource);
    writeFile(elsewhere.path("real.txt"), "old vask behind a link");
    std::filesystem::create_symlink(elsewhere.path("real.txt"), folder.path("link.txt"));
    // The second output's VASK file is a link into another folder: two folders to sync.
    for (const std::string name : {"o.txt", "link.txt"}) {
        SCOPED_TRACE(name);
        for (int round = 0; round < 2; ++round) { // the second replaces what the first wrote
            RecordingFileSystem fs;
            ASSERT_TRUE(run(folder.path("in.rdb"), folder.path(name), true, true, fs));
            const auto events = fs.events();
            EXPECT_EQ(
                std::count_if(events.begin(), events.end(),
                              [](const std::string& e) { return e.rfind("rename ", 0) == 0; }),
                2);
            EXPECT_EQ(renamesNotSyncedAfter(events), std::vector<std::string>{});
            EXPECT_EQ(deletedFilesStillOpen(), std::vector<std::string>{});
        }
    }
    // Through the link, the real file in the other folder now holds the VASK text.
    EXPECT_EQ(readFile(elsewhere.path("real.txt")).substr(0, 20), "# TIME SERIES RECORD");
}

TEST(ConversionRunTest, AFullDiskFailsTheRunAndKeepsTheOldFile) {
    ScratchFolder folder;
    const std::string tiny = folder.path("tiny");
    std::filesystem::create_directory(tiny);
    // A 64 KiB tmpfs is too small for faultSource's outputs; mounting needs privilege, so the test
    // is skipped where it is refused.
    if (::mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here: " << std::strerror(errno);
    }
    writeFile(folder.path("in.rdb"), faultSource(false));
    writeFile(tiny + "/o", "old vask");
    const auto result = run(folder.path("in.rdb"), tiny + "/o", true, true);
    // Names and contents are read before unmounting; MNT_DETACH lets the unmount go through even
    // if something still holds the mount.
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(tiny)) {
            found.push_back(entry.path().filename().string());
        }
        return found;
    }();
    const std::string kept = readFile(tiny + "/o");
    ::umount2(tiny.c_str(), MNT_DETACH);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, 75);
    EXPECT_NE(result.error().description.find("No space left on device"), std::string::npos)
        << result.error().description;
    // Only the old file remains, with its text: the run removed what it had begun.
    EXPECT_EQ(names, std::vector<std::string>{"o"});
    EXPECT_EQ(kept, "old vask");
}

TEST(ConversionRunTest, ANewFileGetsThePermissionsOfTheUmask) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    // umask 027 takes group write and every bit for others away; the new file must come out 0640.
    // The old umask is put back right after the run.
    const mode_t before = ::umask(027);
    const auto result = run(folder.path("in.rdb"), folder.path("new.txt"), true, false);
    ::umask(before);
    ASSERT_TRUE(result);
    struct stat info {};
    ::stat(folder.path("new.txt").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The target is a relative link to real.txt, mode 0640: the run writes through it, the link stays
// a link and the replaced file keeps 0640.
TEST(ConversionRunTest, AReplacedFileKeepsItsPermissionsAndALinkStaysALink) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    writeFile(folder.path("real.txt"), "old");
    ::chmod(folder.path("real.txt").c_str(), 0640);
    std::filesystem::create_symlink("real.txt", folder.path("link.txt"));
    ASSERT_TRUE(run(folder.path("in.rdb"), folder.path("link.txt"), true, false));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path("link.txt")));
    EXPECT_EQ(readFile(folder.path("real.txt")).substr(0, 20), "# TIME SERIES RECORD");
    struct stat info {};
    ::stat(folder.path("real.txt").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// /dev/null, a character device, and a FIFO are refused by kind before writing; /dev/null must
// still be a device afterwards and the folder gains no files.
TEST(ConversionRunTest, ATargetThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0600), 0);
    for (const std::string& target : {std::string("/dev/null"), folder.path("fifo")}) {
        const auto result = run(folder.path("in.rdb"), target, true, false);
        ASSERT_FALSE(result) << target;
        EXPECT_EQ(result.error().description, "Path/File access error: '" + target +
                                                  "' is not a regular file; nothing written");
    }
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"fifo", "in.rdb"}));
}

// A link to sub/made.txt, which does not exist yet: the output is created there and the link left
// in place.
TEST(ConversionRunTest, ADanglingLinkGetsTheFileItNames) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    std::filesystem::create_directory(folder.path("sub"));
    std::filesystem::create_symlink("sub/made.txt", folder.path("link.txt"));
    ASSERT_TRUE(run(folder.path("in.rdb"), folder.path("link.txt"), true, false));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path("link.txt")));
    EXPECT_EQ(readFile(folder.path("sub/made.txt")).substr(0, 20), "# TIME SERIES RECORD");
}

// Giving a file to another owner needs root, so the test is skipped otherwise; the old file's
// owner 1234 and group 5678 must survive its replacement.
TEST(ConversionRunTest, AReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged process may give a file away";
    }
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), kSource);
    writeFile(folder.path("theirs.txt"), "old");
    ASSERT_EQ(::chown(folder.path("theirs.txt").c_str(), 1234, 5678), 0);
    ASSERT_TRUE(run(folder.path("in.rdb"), folder.path("theirs.txt"), true, false));
    struct stat info {};
    ::stat(folder.path("theirs.txt").c_str(), &info);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
}

// A file system without unnamed files, as some have none, whose source's bytes come through a
// pipe as the test writes them: the run waits midway for as long as the test likes.
class NoUnnamedPipedFileSystem final : public FileSystem {
public:
    explicit NoUnnamedPipedFileSystem(int pipe) : pipe_(pipe) {}
    // Every unnamed file is refused, so the run has to make named temporaries that a signal must
    // then clean up.
    FileHandle createUnnamed(const std::string&, std::uint32_t) override {
        errno = EOPNOTSUPP;
        return kNoFile;
    }
    // Reads from the pipe whatever handle is passed, waiting until the test writes more or closes
    // it.
    std::int64_t read(FileHandle, char* data, std::size_t size) override {
        return ::read(pipe_, data, size);
    }

private:
    int pipe_;
};

// For SIGTERM, SIGINT and SIGHUP, a child runs the conversion while its source comes through a
// pipe; the parent signals it once its temporaries are there and requires it to die by that signal
// with the temporaries gone.
TEST(ConversionRunTest, WithoutUnnamedFilesATerminatedRunRemovesItsTemporaries) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ScratchFolder folder;
        // The real file is empty: the bytes come from the pipe.
        writeFile(folder.path("in.rdb"), "");
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // In the child: keep only the read end, run, and leave through _exit so no atexit handlers
        // or test teardown run there.
        if (child == 0) {
            ::close(pipe[1]);
            NoUnnamedPipedFileSystem fs(pipe[0]);
            static_cast<void>(
                run(folder.path("in.rdb"), folder.path("o.txt"), true, true, fs)); // killed in it
            ::_exit(0);
        }
        ::close(pipe[0]);
        // Feed the run until its temporaries are there, then stop it.
        const int feed = pipe[1];
        const std::string head = "h1\r\nh2\r\n";
        ASSERT_EQ(::write(feed, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        const std::string lines = faultSource(false).substr(head.size());
        bool temporaries = false;
        // Writes the 60000 readings again and again, up to 200 times, until the folder shows three
        // names: in.rdb and the two outputs' temporaries.
        for (int i = 0; i < 200 && !temporaries; ++i) {
            ASSERT_EQ(::write(feed, lines.data(), lines.size()),
                      static_cast<ssize_t>(lines.size()));
            temporaries = folder.names().size() == 3;
        }
        ASSERT_TRUE(temporaries);
        ::kill(child, signal);
        ::close(feed);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.rdb"});
    }
}

// Dies at once (SIGKILL), once armed, at the nth call of one kind: as a power cut or the task
// manager may stop a process anywhere. A rename is let happen first: dying between a hidden
// link and its rename leaves that hidden file (the one exception atomic_file.h names).
class KillingFileSystem final : public FileSystem {
public:
    // The kinds of call, made while a group commits, at which to die.
    enum Step { Sync, Replaceable, LinkUnnamed, Rename, SyncFolder, kSteps };
    KillingFileSystem(Step step, int dieAt) : step_(step), dieAt_(dieAt) {}
    void arm() { armed_ = true; }

    int sync(FileHandle file) override {
        dieAt(Sync);
        return FileSystem::sync(file);
    }
    int checkReplaceable(const std::string& path) override {
        dieAt(Replaceable);
        return FileSystem::checkReplaceable(path);
    }
    int linkUnnamed(FileHandle file, const std::string& path) override {
        dieAt(LinkUnnamed);
        return FileSystem::linkUnnamed(file, path);
    }
    int rename(const std::string& from, const std::string& to) override {
        const int result = FileSystem::rename(from, to);
        dieAt(Rename);
        return result;
    }
    int syncFolder(const std::string& folder) override {
        dieAt(SyncFolder);
        return FileSystem::syncFolder(folder);
    }

private:
    // SIGKILL cannot be caught, so none of the run's own cleanup happens.
    void dieAt(Step step) {
        if (armed_ && step == step_ && ++seen_ == dieAt_) {
            ::kill(::getpid(), SIGKILL);
        }
    }
    Step step_;
    int dieAt_;
    std::atomic<bool> armed_{false};
    std::atomic<int> seen_{0};
};

// For each kind, n grows until the child commits the whole group without dying. A normal exit must
// be 0 with every output new; a SIGKILL at the nth call must leave each target old, or absent, or
// wholly new, with no other file beside them.
TEST(ConversionRunTest, AProcessKilledMidwayThroughAGroupLeavesEachTargetOldOrNew) {
    GroupOfThree three;
    for (int s = 0; s < KillingFileSystem::kSteps; ++s) {
        const auto step = static_cast<KillingFileSystem::Step>(s);
        int killed = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE("step " + std::to_string(step) + " call " + std::to_string(n));
            three.writeOldOutputs();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                KillingFileSystem fs(step, n);
                // Prepared while disarmed, so only the commit's calls can kill.
                auto group = three.prepare(fs);
                fs.arm();
                const auto results = commitConversions(group);
                const bool all = std::all_of(results.begin(), results.end(),
                                             [](const auto& result) { return bool(result); });
                ::_exit(all ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (WIFEXITED(status)) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
                three.expectOldOrNew({true, true, true});
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            ++killed;
            three.expectOldOrNew({false, false, false});
        }
        // Each kind must have killed the child at least once, so the commit makes such calls.
        EXPECT_GT(killed, 0) << "step " << step;
    }
}

#endif

} // namespace
} // namespace zur
