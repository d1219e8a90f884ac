// SPDX-License-Identifier: Apache-2.0
#pragma once
// What the program needs of its operating system beyond files: the shape of paths, its own
// folder, modules loaded on demand, its command line, its standard streams and its end when
// interrupted. One implementation per operating system, chosen when the program is built.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zur {

// Paths are UTF-8 text. On Windows both '/' and '\' separate folders and a drive ("C:") may
// begin a path.
bool isPathSeparator(char c);
/// The separator the system writes.
char pathSeparator();
/// Where the bare file name begins: after the last separator or drive, else 0.
std::size_t fileNameStart(std::string_view path);
/// The folder part of `path`, with its separator ("dir/" for "dir/x"); empty for a bare name.
std::string folderPrefix(const std::string& path);
/// The folder a path is in, as a path of its own: "." for a bare name, the root kept whole.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);
bool isAbsolutePath(std::string_view path);

unsigned long processId();

/// The folder the running program's file is in; "." when the system will not say.
std::string programFolder();

/// A module loaded by its path, or nullptr with `problem` saying why.
void* loadModule(const std::string& path, std::string& problem);
void* moduleSymbol(void* module, const char* name);

/// The program's arguments as UTF-8, the program's own name left out. On Windows they are taken
/// from the system's UTF-16 command line, not from `argv` in the ANSI code page.
std::vector<std::string> commandLineArguments(int argc, char** argv);
/// Standard input, output and error pass bytes unchanged (no line-end translation).
void useBinaryStandardStreams();
bool isTerminal(std::FILE* stream);
/// Writes all of `text` and flushes; UTF-8 text shows as such in a Windows console too.
bool writeToStream(std::FILE* stream, std::string_view text);
/// A write to a pipe whose reader has gone fails with EPIPE rather than ending the process
/// unannounced, so that the program can say so and finish what it has in hand.
void failWritesToClosedPipes();

/// The processors this process may run on (at least one): fewer than the machine has where it
/// was started on some of them only.
std::size_t usableProcessors();

/// Maps the pages of a fresh block at once, where the system can; only a hint.
void mapPagesNow(char* block, std::size_t size);
/// Asks for large pages behind a block reached in any order, where the system has them; only
/// a hint. A random access into many small pages misses the address cache nearly every time.
void preferLargePages(char* block, std::size_t size);

/// Runs `cleanUp` when the process is interrupted (a signal, Ctrl-C, the console closed), then
/// ends it as the interruption would have. `cleanUp` may only call removeFileNow() and
/// writeErrorNow().
void onInterruption(void (*cleanUp)());
void removeFileNow(const char* path);
/// Writes the bytes to standard error unbuffered, as a signal handler may.
void writeErrorNow(const char* text, std::size_t size);

} // namespace zur
