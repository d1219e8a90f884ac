// SPDX-License-Identifier: Apache-2.0
// zurconvert: the window program.

#include "ui/input_file_chooser.h"
#include "window_qt/convert_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Only a desktop of X11 or Wayland may be missing: Windows and macOS always have their own.
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define ZUR_X11_PROBE 1
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

#if defined(ZUR_X11_PROBE)

// Qt aborts with a platform-plugin message when it finds no display; say it plainly instead.
// A local X display is checked at its socket; anything else is left to Qt.
bool localXDisplayReachable(const char* display) {
    if (display[0] != ':') {
        return true;
    }
    const std::string number(display + 1, std::strcspn(display + 1, "."));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%s", number.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        return true;
    }
    bool reachable = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!reachable) {
        // Abstract socket, as some X servers listen only there.
        sockaddr_un abstract{};
        abstract.sun_family = AF_UNIX;
        const int length = std::snprintf(abstract.sun_path + 1, sizeof abstract.sun_path - 1,
                                         "/tmp/.X11-unix/X%s", number.c_str());
        reachable = ::connect(fd, reinterpret_cast<sockaddr*>(&abstract),
                              static_cast<socklen_t>(sizeof(sa_family_t) + 1 + length)) == 0;
    }
    ::close(fd);
    return reachable;
}

bool displayAvailable() {
    if (std::getenv("QT_QPA_PLATFORM") != nullptr) {
        return true; // the caller chose the platform
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0') {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    return x11 != nullptr && *x11 != '\0' && localXDisplayReachable(x11);
}
#else
bool displayAvailable() {
    return true;
}
#endif

// The console program as the user can start it: beside this one, spelt as this one was started
// (build/zurconvert gives build/zurconvert-cli; a name found on the PATH, the bare name).
std::string consoleProgram(const char* started) {
    const std::string path = started != nullptr ? started : "";
    return path.substr(0, path.rfind('/') + 1) + "zurconvert-cli";
}

} // namespace

constexpr const char* kUsage = "usage: zurconvert [--help] [--version] [FILE...]\n";

// Answered before any display is looked for, so that the manual page can be made from it.
constexpr const char* kHelp =
    "usage: zurconvert [--help] [--version] [FILE...]\n"
    "\n"
    "Opens the window that converts a ZUR stream-flow file into a VASK input file and/or a\n"
    "Date file, shows seven figures about the record and draws it as a hydrograph.\n"
    "Each FILE given (as the desktop's Open With gives them) is chosen as a source.\n"
    "\n"
    "1. Specify Input File chooses the source (or drop a file on the window); 2. Specify\n"
    "Output File names the output beside it; 3. Convert File writes the ticked files.\n"
    "Several files chosen at once (Ctrl or Shift in the dialog, or dropped together) are\n"
    "read as one record: a download's pages and a site's years joined.\n"
    "Drag across the hydrograph to zoom, double-click or press Esc to see all of it, and\n"
    "use its context menu for a logarithmic flow axis or to save it as PNG or SVG.\n"
    "\n"
    "Options:\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Without a display the window cannot open (exit status 3); zurconvert-cli runs the\n"
    "same conversion from a terminal.\n";

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        if (help || std::strcmp(argv[i], "--version") == 0) {
            const int written =
                std::fputs(help ? kHelp : "zurconvert " ZURCONVERT_VERSION "\n", stdout);
            return written >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    if (!displayAvailable()) {
        const std::string said = "zurconvert: no display is available to open the window on; "
                                 "to convert without one, use: " +
                                 consoleProgram(argc > 0 ? argv[0] : nullptr) +
                                 " [--vask] [--date] SOURCE OUTPUT\n";
        std::fputs(said.c_str(), stderr);
        return 3;
    }
    QApplication app(argc, argv);
    // Qt has taken its own options out of the arguments by now.
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        arguments.push_back(argument.toUtf8().toStdString());
    }
    if (const std::string unknown = zur::unknownOption(arguments); !unknown.empty()) {
        const std::string said = "zurconvert: unknown option " + unknown + "\n" + kUsage;
        std::fputs(said.c_str(), stderr);
        return 2;
    }
    QApplication::setApplicationName("zurconvert");
    QApplication::setApplicationVersion(ZURCONVERT_VERSION);
    zur::useDefaultWindowFont();
    zur::ConvertWindow window;
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    std::vector<std::string> paths;
    for (const std::string& file : zur::givenFiles(arguments)) {
        paths.push_back(
            QFileInfo(QString::fromUtf8(file)).absoluteFilePath().toUtf8().toStdString());
    }
    if (!paths.empty()) {
        // From the event loop, so that a message about it has the window shown beneath it.
        QTimer::singleShot(0, &window, [&window, paths] { window.openFiles(paths); });
    }
    return QApplication::exec();
}
