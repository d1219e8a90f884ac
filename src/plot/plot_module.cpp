// The picture module: the C boundary around the chart, with an application object of its own
// on Qt's offscreen platform, so that no display is needed or asked for.

#include "plot/plot_module.h"

#include "plot/hydrograph_chart.h"

#include <QApplication>
#include <QFontMetrics>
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
    zur::useReadingClock();
    static int argc = 1;
    static char name[] = "zurconvert-cli";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv); // lives to the end
    (void)application;
    // The fonts are found and read on first use: done here, it is done before the record is.
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Flow 0123456789"));
}

// The picture's bytes, or empty with `problem` set.
QByteArray render(const zur_plot_picture* picture, int width, int height, int format,
                  std::string& problem) {
    if (picture == nullptr || picture->version != ZUR_PLOT_VERSION ||
        picture->size != sizeof(zur_plot_picture)) {
        problem = "the picture module " + std::to_string(ZUR_PLOT_VERSION) +
                  " was given a picture of another version";
        return {};
    }
    ensureApplication();
    QByteArray bytes = zur::renderHydrograph(
        zur::linesOf(*picture), QSize(width, height),
        format == ZUR_PLOT_SVG ? zur::PictureFormat::Svg : zur::PictureFormat::Png, false);
    if (bytes.isEmpty()) {
        problem = "the picture could not be drawn";
    }
    return bytes;
}

} // namespace

extern "C" ZUR_PLOT_ENTRY unsigned int zur_plot_version() {
    return ZUR_PLOT_VERSION;
}

// A small picture drawn and thrown away: what the first picture of a thread pays once (the
// chart's classes, the glyphs of its texts, the encoder) is paid here, while the pass runs.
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
    (void)zur::renderHydrograph(lines, QSize(160, 120), zur::PictureFormat::Png, false);
}

extern "C" ZUR_PLOT_ENTRY void zur_plot_prepare() {
    try {
        ensureApplication();
        drawOnceSmall();
    } catch (...) { // render says what went wrong, when it tries again
    }
}

// Nothing thrown may cross into a caller that may not share this module's C++ runtime.
extern "C" ZUR_PLOT_ENTRY unsigned char* zur_plot_render(const zur_plot_picture* picture, int width,
                                                         int height, int format, size_t* size,
                                                         char* error, size_t error_size) {
    std::string problem;
    try {
        const QByteArray bytes = render(picture, width, height, format, problem);
        if (!bytes.isEmpty()) {
            auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes.size())));
            if (out != nullptr) {
                std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
                *size = static_cast<size_t>(bytes.size());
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
