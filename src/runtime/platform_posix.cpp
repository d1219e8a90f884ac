// SPDX-License-Identifier: Apache-2.0
// The platform on POSIX systems.

#include "runtime/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zur {

// The POSIX side of the platform layer, where '/' is the only separator and the streams pass bytes
// as they are. The program's own folder comes from the /proc/self/exe link, modules come through
// dlopen and the processor count comes from the scheduler's affinity mask. On Linux the memory
// hints go to madvise. For interruptions, onInterruption stores one clean-up function, and a
// sigaction handler for SIGINT, SIGTERM and SIGHUP calls it and then re-raises the signal under
// its default action, so the process ends as the signal would have ended it.
bool isPathSeparator(char c) {
    return c == '/';
}

char pathSeparator() {
    return '/';
}

// Only the last '/' counts: "a/b.txt" gives 2, "dir/" gives 4 (an empty name) and "x" gives 0.
std::size_t fileNameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// An empty path is relative.
bool isAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

unsigned long processId() {
    return static_cast<unsigned long>(::getpid());
}

std::string programFolder() {
    char buffer[4096];
    // readlink writes no terminating null and reports the length instead, so the length builds the
    // string.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // With no /proc, or a failed read, the answer is ".".
    if (length <= 0) {
        return ".";
    }
    return folderOf(std::string(buffer, static_cast<std::size_t>(length)));
}

void* loadModule(const std::string& path, std::string& problem) {
    // RTLD_NOW resolves every symbol while loading, so a missing one fails here rather than at its
    // first call. RTLD_LOCAL keeps the module's symbols out of reach of modules loaded after it.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        problem = ::dlerror();
    }
    return module;
}

void* moduleSymbol(void* module, const char* name) {
    return ::dlsym(module, name);
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    // argv[0] is skipped when there is one; with argc 0 the range is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useBinaryStandardStreams() {} // bytes are bytes here

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

bool writeToStream(std::FILE* stream, std::string_view text) {
    // errno is cleared so that a value a failing write or flush leaves is not mixed with an older
    // one.
    errno = 0;
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0 && !std::ferror(stream);
}

void failWritesToClosedPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

std::size_t usableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    // The mask counts only the processors this process may use: a run started on 4 of 16 gets 4.
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<std::size_t>(CPU_COUNT(&set));
    }
#endif
    // hardware_concurrency may give 0 when unknown, so the result is at least 1.
    return std::max(1U, std::thread::hardware_concurrency());
}

void mapPagesNow(char* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Only whole pages inside the block; a kernel without this advice just declines it.
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    // The start is rounded up and the end rounded down to pages: with 4096-byte pages, a block at
    // 0x1010 of 0x3000 bytes gives first 0x2000 and last 0x4000, so one page.
    const std::uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t last = (begin + size) / pageSize * pageSize;
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
#else
    (void)block;
    (void)size;
#endif
}

void preferLargePages(char* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    ::madvise(block, size, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

namespace {

// Each handler blocks all three signals while it runs, so a second interruption cannot enter the
// clean-up again midway.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
void (*interruptionCleanUp)() = nullptr;

extern "C" void cleanUpAndEnd(int signal) {
    interruptionCleanUp();
    // The signal stays blocked inside its own handler, so the raised copy is delivered once the
    // handler returns, now with the default action, which ends the process.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void onInterruption(void (*cleanUp)()) {
    // The function is stored before any handler is installed, so a handler never finds it null.
    interruptionCleanUp = cleanUp;
    for (const int signal : kSignals) {
        struct sigaction previous {};
        // A signal whose disposition cannot be read is also left alone.
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) {
            continue; // ignored on purpose (a run under nohup), or someone else's to handle
        }
        struct sigaction action {};
        action.sa_handler = cleanUpAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals) {
            sigaddset(&action.sa_mask, other);
        }
        ::sigaction(signal, &action, nullptr);
    }
}

void removeFileNow(const char* path) {
    ::unlink(path); // safe in a signal handler
}

void writeErrorNow(const char* text, std::size_t size) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. It gives
    // up on an error or a zero-byte write rather than spinning.
    while (size > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, size); // safe in a signal handler
        if (written <= 0) {
            return;
        }
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace zur
