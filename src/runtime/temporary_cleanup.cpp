#include "runtime/temporary_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace zur {

namespace {

// A fixed table: a signal handler may neither allocate nor take a lock.
struct Place {
    std::atomic<bool> used{false};
    char path[4096] = {};
};

constexpr int kPlaces = 32;
Place places[kPlaces];
std::mutex listing; // between threads that list and unlist, never in the handler
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndEnd(int signal) {
    for (Place& place : places) {
        if (place.used.load(std::memory_order_acquire)) {
            ::unlink(place.path);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installHandlers() {
    for (const int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) {
            continue; // ignored on purpose, or someone else's to handle
        }
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals) {
            sigaddset(&action.sa_mask, other);
        }
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

int listTemporary(const std::string& path) {
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    if (path.size() >= sizeof places[0].path) {
        return -1;
    }
    std::lock_guard lock(listing);
    for (int i = 0; i < kPlaces; ++i) {
        if (!places[i].used.load(std::memory_order_relaxed)) {
            std::memcpy(places[i].path, path.c_str(), path.size() + 1);
            places[i].used.store(true, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void unlistTemporary(int place) {
    if (place >= 0 && place < kPlaces) {
        std::lock_guard lock(listing);
        places[place].used.store(false, std::memory_order_release);
    }
}

} // namespace zur
