// SPDX-License-Identifier: Apache-2.0
// The file calls on Windows. Files are opened in binary through the wide calls, with every kind
// of sharing that still keeps our own writes whole, so that another program may read a file we
// write and a temporary may be renamed while it is open.
//
// A file "without a name" is a hidden temporary in the target's folder with a delete
// disposition: the system removes it when its handle closes, the process's death included,
// until linkUnnamed() clears the disposition and moves it to its name.

#include "runtime/file_system.h"
#include "runtime/platform.h"
#include "runtime/win32_text.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <windows.h>

namespace zur {

namespace {

HANDLE handleOf(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

FileHandle fileOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(handle);
}

int failed() {
    setErrnoFromWin32(::GetLastError());
    return -1;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int describe(HANDLE handle, FileInfo& info) {
    info = {};
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_CHAR:
        info.kind = FileKind::Device;
        return 0;
    default:
        info.kind = FileKind::Other;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(handle, &data)) {
        return failed();
    }
    info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder
                                                                        : FileKind::Regular;
    info.size =
        static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    // A folder's read-only attribute only marks it for the shell; its rights are in its ACL,
    // which the move itself will check.
    info.writable =
        info.kind == FileKind::Folder || (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    info.identity = {data.dwVolumeSerialNumber,
                     (std::uint64_t{data.nFileIndexHigh} << 32) | data.nFileIndexLow};
    return 0;
}

// The names of the open temporaries, which linkUnnamed() moves.
std::mutex namesLock;
std::map<FileHandle, std::wstring> temporaryNames;

std::wstring joined(const std::string& folder, const std::string& name) {
    const bool ends = !folder.empty() && (isPathSeparator(folder.back()) || folder.back() == ':');
    return win32Path(ends ? folder + name : folder + "\\" + name);
}

int setHidden(HANDLE handle, bool hidden) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return failed();
    }
    basic.FileAttributes = hidden ? basic.FileAttributes | FILE_ATTRIBUTE_HIDDEN
                                  : basic.FileAttributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN};
    if (basic.FileAttributes == 0) {
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) ? 0 : failed();
}

int setDeleteOnClose(HANDLE handle, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition)
               ? 0
               : failed();
}

} // namespace

// The names the system keeps for devices in every folder (NUL, CON, COM1, ...) come back from
// GetFullPathNameW as \\.\NAME, whether or not the device can be opened now.
static bool isDeviceName(const std::wstring& path) {
    wchar_t full[64];
    const DWORD length = ::GetFullPathNameW(path.c_str(), 64, full, nullptr);
    return length > 4 && length < 64 && std::wstring_view(full, 4) == L"\\\\.\\";
}

// What info() gives, for the calls here that need it without being it (a test that fails one
// kind of call must not fail another through it).
static int describePath(const std::string& path, FileInfo& info) {
    const std::wstring wide = win32Path(path);
    if (isDeviceName(wide)) {
        info = {};
        info.kind = FileKind::Device;
        return 0;
    }
    // Asking for no access at all reaches a file that another program holds without sharing,
    // and folders too with backup semantics.
    HANDLE handle = ::CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return failed();
    }
    const int result = describe(handle, info);
    const int savedErrno = errno;
    ::CloseHandle(handle);
    errno = savedErrno;
    return result;
}

int FileSystem::info(const std::string& path, FileInfo& info) {
    return describePath(path, info);
}

int FileSystem::linkInfo(const std::string& path, FileInfo& info) {
    // Links are followed by every call here, so a link is never seen as one.
    return this->info(path, info);
}

int FileSystem::handleInfo(FileHandle file, FileInfo& info) {
    return describe(handleOf(file), info);
}

int FileSystem::identity(const std::string& path, FileIdentity& identity) {
    FileInfo described;
    if (describePath(path, described) != 0) {
        return -1;
    }
    // Devices and pipes have no volume or index to tell them apart.
    if (described.kind != FileKind::Regular && described.kind != FileKind::Folder) {
        errno = ENODEV;
        return -1;
    }
    identity = described.identity;
    return 0;
}

std::int64_t FileSystem::readLink(const std::string&, std::string&) {
    errno = EINVAL;
    return -1;
}

FileHandle FileSystem::openToRead(const std::string& path) {
    const std::wstring wide = win32Path(path);
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
        } else {
            setErrnoFromWin32(error);
        }
    }
    return fileOf(handle);
}

std::int64_t FileSystem::read(FileHandle file, char* data, std::size_t size) {
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    if (!::ReadFile(handleOf(file), data, wanted, &count, nullptr)) {
        // The writer of a pipe has closed it: that is its end.
        return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : failed();
    }
    return count;
}

std::int64_t FileSystem::readAt(FileHandle file, char* data, std::size_t size,
                                std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    if (!::ReadFile(handleOf(file), data, wanted, &count, &at)) {
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : failed();
    }
    return count;
}

FileHandle FileSystem::createUnnamed(const std::string& folder, std::uint32_t) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = joined(folder, ".zur-" + std::to_string(processId()) + "-" +
                                                     std::to_string(counter++) + ".tmp");
        HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            failed();
            return kNoFile;
        }
        if (setDeleteOnClose(handle, true) != 0) {
            // A file system without dispositions: the caller falls back to a named temporary.
            ::CloseHandle(handle);
            ::DeleteFileW(name.c_str());
            errno = EOPNOTSUPP;
            return kNoFile;
        }
        std::lock_guard lock(namesLock);
        temporaryNames[fileOf(handle)] = name;
        return fileOf(handle);
    }
    errno = EEXIST;
    return kNoFile;
}

int FileSystem::linkUnnamed(FileHandle file, const std::string& path) {
    std::wstring name;
    {
        std::lock_guard lock(namesLock);
        const auto found = temporaryNames.find(file);
        if (found == temporaryNames.end()) {
            errno = EBADF;
            return -1;
        }
        name = found->second;
    }
    HANDLE handle = handleOf(file);
    if (setDeleteOnClose(handle, false) != 0) {
        return -1;
    }
    if (setHidden(handle, false) != 0 ||
        !::MoveFileExW(name.c_str(), win32Path(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
        failed();
        const int error = errno;
        setHidden(handle, true);
        setDeleteOnClose(handle, true); // still ours to throw away
        errno = error;
        return -1;
    }
    std::lock_guard lock(namesLock);
    temporaryNames.erase(file);
    return 0;
}

FileHandle FileSystem::createNew(const std::string& path, std::uint32_t) {
    // Delete sharing lets the console's handler remove it while it is still open.
    const DWORD attributes =
        fileNameOf(path).rfind('.', 0) == 0 ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    HANDLE handle = ::CreateFileW(win32Path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failed();
    }
    return fileOf(handle);
}

int FileSystem::setPermissions(FileHandle, std::uint32_t) {
    return 0; // a new file gets the folder's permissions, as the replaced one had
}

int FileSystem::setOwner(FileHandle, std::uint32_t, std::uint32_t) {
    return 0;
}

std::int64_t FileSystem::write(FileHandle file, const char* data, std::size_t size) {
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    if (!::WriteFile(handleOf(file), data, wanted, &count, nullptr)) {
        return failed();
    }
    return count;
}

// Windows has no call that starts a range on its way to the disk without waiting for it
// (FlushFileBuffers waits for the whole file): the cache manager's own lazy writer is all there is.
int FileSystem::startWriteback(FileHandle, std::int64_t, std::int64_t) {
    return 0;
}

int FileSystem::sync(FileHandle file) {
    return ::FlushFileBuffers(handleOf(file)) ? 0 : failed();
}

int FileSystem::close(FileHandle file) {
    {
        std::lock_guard lock(namesLock);
        temporaryNames.erase(file);
    }
    return ::CloseHandle(handleOf(file)) ? 0 : failed();
}

FileHandle FileSystem::holdFile(const std::string&) {
    // Any handle to the replaced file would stop it from being replaced.
    errno = ENOTSUP;
    return kNoFile;
}

int FileSystem::checkReplaceable(const std::string& path) {
    // Replacing needs the right to delete the file, which a program that holds it open without
    // delete sharing withholds.
    HANDLE handle = ::CreateFileW(win32Path(path).c_str(), DELETE, kShareAll, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? failed() : 0;
    }
    ::CloseHandle(handle);
    return 0;
}

int FileSystem::rename(const std::string& from, const std::string& to) {
    const std::wstring source = win32Path(from);
    // A hidden temporary's attribute would go with it to the target's name.
    const DWORD attributes = ::GetFileAttributesW(source.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
        const DWORD plain = attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN};
        ::SetFileAttributesW(source.c_str(), plain != 0 ? plain : FILE_ATTRIBUTE_NORMAL);
    }
    return ::MoveFileExW(source.c_str(), win32Path(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : failed();
}

int FileSystem::unlink(const std::string& path) {
    return ::DeleteFileW(win32Path(path).c_str()) ? 0 : failed();
}

int FileSystem::syncFolder(const std::string&) {
    // A folder's entries cannot be flushed on their own here: the moves wrote through.
    return 0;
}

FileSystem& systemFileSystem() {
    static FileSystem instance;
    return instance;
}

} // namespace zur
