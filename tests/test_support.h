// SPDX-License-Identifier: Apache-2.0
#pragma once
// Helpers shared by the suites: scratch folders, whole-file reads and writes.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur::testing {

/// A fresh empty folder under the system's temporary folder, removed when the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    /// The folder's path ending in the system's separator, as the window keeps a folder.
    std::string folderText() const { return (root_ / "").string(); }
    const std::filesystem::path& root() const { return root_; }
    /// Every name in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path root_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
/// A file of the test data folder.
std::string dataPath(const std::string& name);
/// A file of the examples the README and docs/ show; their expected outputs are in the test data folder.
std::string examplePath(const std::string& name);

#if defined(_WIN32)
/// A test of what only POSIX systems have (fork, FIFOs, /dev/full, tmpfs, symbolic links): on
/// Windows it stands in the list as skipped, with its reason.
#define ZUR_POSIX_ONLY(suite, name, why)                                                           \
    TEST(suite, name) {                                                                            \
        GTEST_SKIP() << "needs POSIX: " why;                                                       \
    }

/// A program started with its standard output and error sent to files, as a shell would.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::string& outPath,
                 const std::string& errPath);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    /// Its exit status.
    int wait();
    /// Ends it at once, as the task manager would.
    void kill();

private:
    void* process_ = nullptr;
};
#endif

} // namespace zur::testing
