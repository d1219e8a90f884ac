// SPDX-License-Identifier: Apache-2.0
// zurconvert.exe: the window program on Windows.

#include "runtime/platform.h"
#include "runtime/win32_text.h"
#include "ui/input_file_chooser.h"
#include "window_win32/convert_window.h"

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr const char* kHelp =
    "usage: zurconvert [--help] [--version] [FILE...]\n"
    "\n"
    "Opens the window that converts a ZUR stream-flow file into a VASK input file and/or a\n"
    "Date file, shows seven figures about the record and draws it as a hydrograph.\n"
    "Each FILE given (as Explorer's Open with gives them) is chosen as a source.\n"
    "Several files chosen at once (Ctrl or Shift in the dialog, or dropped together) are\n"
    "read as one record: a download's pages and a site's years joined.\n"
    "\n"
    "1. Specify Input File chooses the source (or drop a file on the window); 2. Specify\n"
    "Output File names the output beside it; 3. Convert File writes the ticked files.\n"
    "Drag across the hydrograph to zoom, double-click or press Esc to see all of it, tick\n"
    "Logarithmic flow axis above it, and use its context menu to save it as PNG or SVG.\n"
    "\n"
    "Options:\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "zurconvert-cli runs the same conversion from a console.\n";

constexpr const char* kUsage = "usage: zurconvert [--help] [--version] [FILE...]\n";

// A program of the window system has no console of its own: the text goes where its output (or,
// for a problem, its errors) was sent, else to the console it was started from, else into a
// message box. Returns whether the text was written.
bool say(const std::string& text, bool problem) {
    FILE* const stream = problem ? stderr : stdout;
    const HANDLE handle = GetStdHandle(problem ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (AttachConsole(ATTACH_PARENT_PROCESS) &&
            std::freopen("CONOUT$", "w", stream) != nullptr) {
            return zur::writeToStream(stream, text);
        }
        MessageBoxW(nullptr, zur::wideText(text).c_str(), L"zurconvert",
                    MB_OK | (problem ? MB_ICONERROR : MB_ICONINFORMATION));
        return true;
    }
    return zur::writeToStream(stream, text);
}

// A file named on the command line as a full path, as the file dialog gives it.
std::string fullPath(const std::string& path) {
    const std::wstring wide = zur::wideText(path);
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr) + 1, L'\0');
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) {
        return path;
    }
    full.resize(length);
    return zur::utf8Text(full);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = zur::commandLineArguments(argc, argv);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            return say(kHelp, false) ? 0 : 1;
        }
        if (argument == "--version") {
            return say("zurconvert " ZURCONVERT_VERSION "\n", false) ? 0 : 1;
        }
    }
    if (const std::string unknown = zur::unknownOption(arguments); !unknown.empty()) {
        say("zurconvert: unknown option " + unknown + "\n" + kUsage, true);
        return 2;
    }
    zur::ConvertWindow window;
    window.show(SW_SHOWDEFAULT);
    std::vector<std::string> paths;
    for (const std::string& file : zur::givenFiles(arguments)) {
        paths.push_back(fullPath(file));
    }
    if (!paths.empty()) {
        window.openFiles(paths);
    }
    return zur::runMessageLoop(window);
}
