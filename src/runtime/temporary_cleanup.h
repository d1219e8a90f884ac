// SPDX-License-Identifier: Apache-2.0
#pragma once
// Named temporary files that an interrupted run must not leave behind. While one is listed,
// SIGINT, SIGTERM and SIGHUP (on Windows Ctrl-C, Ctrl-Break and closing the console) remove
// every listed file and then end the process as the signal would have. A signal the process ignores
// (a run under nohup) stays ignored; SIGKILL cannot be caught, which is why outputs are written to
// unnamed files wherever the file system allows.

#include <cstddef>
#include <string>

namespace zur {

/// A place in the list, or -1 when the list is full or the path too long to keep.
int listTemporary(const std::string& path);
void unlistTemporary(int place);

/// Writes what to say on stderr when one of those signals ends the process into `buffer` and
/// returns its length. It runs in the signal handler: atomics and plain bytes only.
using InterruptNote = std::size_t (*)(char* buffer, std::size_t size);

/// Says `note` (nullptr: nothing) on stderr when SIGINT, SIGTERM or SIGHUP ends the process,
/// temporaries listed or not.
void setInterruptNote(InterruptNote note);

} // namespace zur
