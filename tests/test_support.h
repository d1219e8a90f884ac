#pragma once
// Helpers shared by the suites: scratch folders, whole-file reads and writes.

#include <filesystem>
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
/// A file of the examples the README shows; their expected outputs are in the test data folder.
std::string examplePath(const std::string& name);

} // namespace zur::testing
