// SPDX-License-Identifier: Apache-2.0
// The platform on Windows.

#include "runtime/platform.h"
#include "runtime/win32_text.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// After windows.h, which shellapi.h needs.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace zur {

// Windows side of the platform layer. Every text crossing the system boundary is converted between
// UTF-8 and UTF-16 by wideText and utf8Text. Paths also pass through win32Path, which makes long
// ones absolute and extended-length. System error codes become errno values through
// setErrnoFromWin32, so callers can test failures as they would on POSIX. A stream counts as a
// terminal only when it is a console handle, and console output goes through WriteConsoleW as
// UTF-16. Interruptions reach the stored clean-up through a console control handler.
std::wstring wideText(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    // The length is passed explicitly, so no terminating null is counted. The first call only
    // measures, the second fills: "é", two bytes, measures as one wide character.
    const int size = static_cast<int>(utf8.size());
    const int count = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), count);
    return wide;
}

std::string utf8Text(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    // Same measure-then-fill pattern as wideText, in the other direction.
    const int size = static_cast<int>(wide.size());
    const int count =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(count), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), count, nullptr, nullptr);
    return utf8;
}

std::wstring win32Path(const std::string& utf8) {
    std::wstring path = wideText(utf8);
    // Room for a file name added to a folder: 248 is the longest folder the plain calls take.
    if (path.size() < 248 || path.rfind(L"\\\\?\\", 0) == 0) {
        return path;
    }
    // When the full path cannot be had, the plain one is returned and the call that uses it
    // reports the failure.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    // The measuring call counts the terminating null and the filling call does not, so the resize
    // drops the null.
    full.resize(::GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// Gives back the errno it set so the caller can use it at once. Codes not listed become EIO.
int setErrnoFromWin32(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
        errno = EACCES;
        break;
    // A file held open by another program shows as busy rather than as refused access.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EBUSY;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        errno = EINVAL;
        break;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_INVALID_PARAMETER:
        errno = EOPNOTSUPP;
        break;
    case ERROR_NOT_SAME_DEVICE:
        errno = EXDEV;
        break;
    default:
        errno = EIO;
        break;
    }
    return errno;
}

bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}

char pathSeparator() {
    return '\\';
}

namespace {

bool startsWithDrive(std::string_view path) {
    // ORing 0x20 folds an ASCII capital to small: 'C' (0x43) becomes 'c' (0x63).
    const auto letter = static_cast<unsigned char>(path.empty() ? 0 : path[0] | 0x20);
    return path.size() >= 2 && letter >= 'a' && letter <= 'z' && path[1] == ':';
}

} // namespace

std::size_t fileNameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        return separator + 1;
    }
    // With no separator, a drive prefix ends the folder part: "C:x.txt" gives 2 and "C:\a\b" gives
    // 5.
    return startsWithDrive(path) ? 2 : 0;
}

// Only "C:\..." or a double separator ("\\server\...") is absolute. "\x", relative to the current
// drive, and "C:x", relative to that drive's current folder, are not.
bool isAbsolutePath(std::string_view path) {
    if (startsWithDrive(path)) {
        return path.size() >= 3 && isPathSeparator(path[2]);
    }
    return path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]);
}

unsigned long processId() {
    return ::GetCurrentProcessId();
}

std::string programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // GetModuleFileNameW gives 0 on failure and the full buffer size when it had to cut the
        // name short.
        if (length == 0) {
            return ".";
        }
        // A length below the buffer size means the whole name fit. Otherwise the buffer doubles
        // and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return folderOf(utf8Text(path));
        }
        path.resize(path.size() * 2);
    }
}

void* loadModule(const std::string& path, std::string& problem) {
    const std::wstring wide = win32Path(path);
    // The existence check first gives a plain "not there" instead of the loader's message.
    if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        problem = path + " is not there";
        return nullptr;
    }
    // The module's own libraries are looked for beside it, not beside the program.
    HMODULE module = ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        const DWORD error = ::GetLastError();
        wchar_t* text = nullptr;
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                             FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        // The system text is used where there is one; otherwise the bare error code is named.
        problem = path + " cannot be loaded: " +
                  (text != nullptr ? utf8Text(text) : "error " + std::to_string(error));
        ::LocalFree(text);
        // Trailing line ends on the system's text are trimmed so the message ends cleanly.
        while (!problem.empty() && (problem.back() == '\n' || problem.back() == '\r')) {
            problem.pop_back();
        }
    }
    return module;
}

void* moduleSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    // The UTF-16 command line is split by the system's own quoting rules. Entry 0, the program, is
    // skipped below. Should splitting fail, argv is used as on POSIX.
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8Text(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

void useBinaryStandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr}) {
        ::_setmode(::_fileno(stream), _O_BINARY);
    }
}

namespace {

// The console a stream writes to, or nullptr when it goes to a file or a pipe (where _isatty
// would also say yes for NUL).
HANDLE consoleOf(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle.
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

} // namespace

bool isTerminal(std::FILE* stream) {
    return consoleOf(stream) != nullptr;
}

bool writeToStream(std::FILE* stream, std::string_view text) {
    // errno is cleared so that only this call's failure is seen in it afterwards.
    errno = 0;
    HANDLE console = consoleOf(stream);
    if (console == nullptr) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
               std::fflush(stream) == 0 && !std::ferror(stream);
    }
    // A console shows UTF-16 whatever its code page; bytes that are no UTF-8 show as U+FFFD.
    std::fflush(stream);
    const std::wstring wide = wideText(text);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        // At most 8192 wide characters per call. done advances by what the console reports as
        // taken, and a call that takes nothing counts as failed so the loop cannot spin.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        if (!::WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) ||
            written == 0) {
            // The system error becomes errno, as a failed fwrite would leave it.
            setErrnoFromWin32(::GetLastError());
            return false;
        }
        done += written;
    }
    return true;
}

void failWritesToClosedPipes() {} // Windows has no such signal: the write fails already

std::size_t usableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        std::size_t count = 0;
        // Clearing the lowest set bit each turn counts the bits: mask 0b1011 takes three turns,
        // giving 3.
        for (; process != 0; process &= process - 1) {
            ++count;
        }
        return count;
    }
    // When the mask cannot be had, or is empty, one processor is assumed.
    return 1;
}

void mapPagesNow(char*, std::size_t) {}      // the first touch of each page is cheap enough here
void preferLargePages(char*, std::size_t) {} // large pages need a privilege users lack here

namespace {

void (*interruptionCleanUp)() = nullptr;

BOOL WINAPI cleanUpAndEnd(DWORD) {
    interruptionCleanUp();
    // Returning FALSE passes the event on to the next handler.
    return FALSE; // the next handler, the system's own, ends the process
}

} // namespace

void onInterruption(void (*cleanUp)()) {
    interruptionCleanUp = cleanUp;
    ::SetConsoleCtrlHandler(cleanUpAndEnd, TRUE);
}

void removeFileNow(const char* path) {
    // The handler runs on a thread of its own, where allocating is allowed. The file is open
    // with delete sharing, so it goes when the process ends.
    ::DeleteFileW(win32Path(path).c_str());
}

void writeErrorNow(const char* text, std::size_t size) {
    // The raw standard-error handle is used, bypassing the C runtime's buffers.
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(error, text, static_cast<DWORD>(size), &written, nullptr) ||
            written == 0) {
            return;
        }
        text += written;
        size -= written;
    }
}

} // namespace zur
