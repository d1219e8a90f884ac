// SPDX-License-Identifier: Apache-2.0
// The picture module: the C boundary around the PNG picture, with an application object of its
// own on Qt's offscreen platform, so that no display is needed or asked for.

#include "plot/plot_module.h"

#include "plot/hydrograph_bytes.h"
#include "plot_qt/png_picture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

// The console program says what went wrong itself; Qt's own remarks (a missing runtime
// folder, say) would only clutter its error output.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    }
}

void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    qInstallMessageHandler(quietMessages);
    // Offscreen whatever the environment says: a picture for a file needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zurconvert-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv); // lives to the end
    (void)application;
    // The fonts are found and read on first use: done here, it is done before the record is.
    QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Flow 0123456789"));
}

// A small picture drawn and thrown away: what the first picture of a thread pays once (the
// glyphs of its texts, the encoder) is paid here, while the pass runs.
void drawOnceSmall() {
    zur::HydrographLines lines;
    lines.lines.resize(1);
    lines.lines[0].station = "0123456789";
    lines.lines[0].segments = {{{0, 1.0}, {43200, 10.0}, {86400, 5.0}}};
    lines.title = "0123456789 Flow";
    lines.lastSeconds = 86400;
    lines.minimum = {0, 1.0};
    lines.maximum = {43200, 10.0};
    lines.minimumText = "1.0";
    lines.maximumText = "10.0";
    (void)zur::pngPicture(lines, zur::PictureView{160, 120, false, {}});
}

// The picture's bytes, or empty with `problem` set.
std::string render(const unsigned char* bytes, size_t size, int width, int height,
                   std::string& problem) {
    const std::optional<zur::HydrographLines> lines =
        bytes == nullptr
            ? std::nullopt
            : zur::linesFromBytes(std::string_view(reinterpret_cast<const char*>(bytes), size));
    if (!lines) {
        problem = "the picture module " + std::to_string(ZUR_PLOT_VERSION) +
                  " was given a picture of another version";
        return {};
    }
    ensureApplication();
    std::string png = zur::pngPicture(*lines, zur::PictureView{width, height, false, {}});
    if (png.empty()) {
        problem = "the picture could not be drawn";
    }
    return png;
}

// The painter fills and converts large images on Qt's pooled threads, which otherwise idle on
// for half a minute and are still waiting when the program ends: a leak checker that stops
// every thread at exit has been seen to fall over them. A picture is drawn seldom enough that
// starting them again costs nothing worth keeping them for.
void releasePooledThreads() {
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace

extern "C" ZUR_PLOT_ENTRY unsigned int zur_plot_version() {
    return ZUR_PLOT_VERSION;
}

extern "C" ZUR_PLOT_ENTRY void zur_plot_prepare() {
    try {
        ensureApplication();
        drawOnceSmall();
        releasePooledThreads();
    } catch (...) { // render says what went wrong, when it tries again
    }
}

// Nothing thrown may cross into a caller that may not share this module's C++ runtime.
extern "C" ZUR_PLOT_ENTRY unsigned char* zur_plot_render(const unsigned char* lines,
                                                         size_t lines_size, int width, int height,
                                                         size_t* size, char* error,
                                                         size_t error_size) {
    std::string problem;
    try {
        const std::string bytes = render(lines, lines_size, width, height, problem);
        releasePooledThreads();
        if (!bytes.empty()) {
            auto* out = static_cast<unsigned char*>(std::malloc(bytes.size()));
            if (out != nullptr) {
                std::memcpy(out, bytes.data(), bytes.size());
                *size = bytes.size();
                return out;
            }
            problem = "no memory for the picture";
        }
    } catch (const std::exception& e) {
        problem = std::string("the picture could not be drawn: ") + e.what();
    } catch (...) {
        problem = "the picture could not be drawn";
    }
    std::snprintf(error, error_size, "%s", problem.c_str());
    return nullptr;
}

extern "C" ZUR_PLOT_ENTRY void zur_plot_free(unsigned char* bytes) {
    std::free(bytes);
}
