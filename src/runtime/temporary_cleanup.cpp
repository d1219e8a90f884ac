// SPDX-License-Identifier: Apache-2.0
#include "runtime/temporary_cleanup.h"

#include "runtime/platform.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace zur {

namespace {

// A fixed table: a signal handler may neither allocate nor take a lock.
struct Place {
    // Set only after the path's bytes are written (release), and read with acquire in the handler,
    // so the handler never walks a half-copied path.
    std::atomic<bool> used{false};
    char path[4096] = {};
};

constexpr int kPlaces = 32;
Place places[kPlaces];
// Keeps two threads from claiming the same free place.
std::mutex listing; // between threads that list and unlist, never in the handler

std::atomic<InterruptNote> interruptNote{nullptr};

void removeTemporaries() {
    for (Place& place : places) {
        if (place.used.load(std::memory_order_acquire)) {
            removeFileNow(place.path);
        }
    }
    // The note is written only after the listed files are removed.
    if (const InterruptNote note = interruptNote.load(std::memory_order_acquire)) {
        char text[512];
        writeErrorNow(text, note(text, sizeof text));
    }
}

void installHandlersOnce() {
    static std::once_flag installed;
    // The handler is installed on the first call from any thread, and only once.
    std::call_once(installed, [] { onInterruption(removeTemporaries); });
}

} // namespace

void setInterruptNote(InterruptNote note) {
    installHandlersOnce();
    interruptNote.store(note, std::memory_order_release);
}

int listTemporary(const std::string& path) {
    installHandlersOnce();
    // The path and its terminating zero must fit in 4096 bytes, so a 4096-character path returns
    // -1.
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
    // All 32 places are in use.
    return -1;
}

void unlistTemporary(int place) {
    // Places out of range are ignored, including the -1 of a failed listing.
    if (place >= 0 && place < kPlaces) {
        std::lock_guard lock(listing);
        places[place].used.store(false, std::memory_order_release);
    }
}

} // namespace zur
