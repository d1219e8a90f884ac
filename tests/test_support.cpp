// SPDX-License-Identifier: Apache-2.0
#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace zur::testing {

// The generator is seeded once and shared by every folder in the process; create_directory returns
// false when the name already exists, so up to 100 random names are tried before giving up with an
// exception.
ScratchFolder::ScratchFolder() {
    // A name nobody else has: create_directory() says whether it made the folder itself.
    static std::mt19937_64 names{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        root_ = std::filesystem::temp_directory_path() / ("zurtest-" + std::to_string(names()));
        if (std::filesystem::create_directory(root_)) {
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

// The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
// left behind.
ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

// Sorted, so the order does not depend on how the file system lists the folder.
std::vector<std::string> ScratchFolder::names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Throws when the file cannot be opened; otherwise returns its bytes unchanged.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file is truncated, and the stream is checked after writing, so a failed open or write both
// throw.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// ZUR_TEST_DATA is defined by the build; the name is joined with '/'.
std::string dataPath(const std::string& name) {
    return std::string(ZUR_TEST_DATA) + "/" + name;
}

std::string examplePath(const std::string& name) {
    return std::string(ZUR_EXAMPLES) + "/" + name;
}

#if defined(_WIN32)
namespace {

// One argument as the C runtime's parser reads it back: quoted, with the backslashes before a
// quote doubled.
std::wstring quotedArgument(const std::wstring& argument) {
    // Backslashes are counted and written only once the next character is known: before a quote
    // they are doubled plus one escapes it, elsewhere they stay as they are. `a\"b` becomes
    // `"a\\\"b"`, and `C:\dir\` becomes `"C:\dir\\"`, its trailing backslash doubled since the
    // closing quote follows.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The handle is created inheritable so the child can write to it; CREATE_ALWAYS empties an
// existing file, and the UTF-8 path is widened through std::u8string.
HANDLE inheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(std::filesystem::path(std::u8string(path.begin(), path.end())).c_str(),
                         GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& outPath,
                           const std::string& errPath) {
    // The quoted arguments are joined by spaces; with no application name given, the first one
    // names the program to run.
    std::wstring line;
    for (const std::string& argument : arguments) {
        line +=
            (line.empty() ? L"" : L" ") +
            quotedArgument(
                std::filesystem::path(std::u8string(argument.begin(), argument.end())).wstring());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritableFile(outPath);
    startup.hStdError = inheritableFile(errPath);
    PROCESS_INFORMATION started{};
    // Handles must be inherited for the child to receive the two files as its output and error.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &started)) {
        throw std::runtime_error("cannot start " + arguments.front());
    }
    ::CloseHandle(startup.hStdOutput);
    ::CloseHandle(startup.hStdError);
    ::CloseHandle(started.hThread);
    // The child holds its own copies of the files, so the parent's copies and the thread handle
    // are closed, and only the process handle is kept for wait() and kill().
    process_ = started.hProcess;
}

ChildProcess::~ChildProcess() {
    ::CloseHandle(static_cast<HANDLE>(process_));
}

// Waits with no time limit, then returns the child's exit code.
int ChildProcess::wait() {
    ::WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(static_cast<HANDLE>(process_), &status);
    return static_cast<int>(status);
}

// Ends the child with exit code 137, then waits, so it has ended before kill() returns.
void ChildProcess::kill() {
    ::TerminateProcess(static_cast<HANDLE>(process_), 137);
    ::WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
}
#endif

} // namespace zur::testing
