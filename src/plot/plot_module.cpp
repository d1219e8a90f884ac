// The picture module: the C boundary around the chart, with an application object of its own
// on Qt's offscreen platform, so that no display is needed or asked for.

#include "plot/plot_module.h"

#include "plot/hydrograph_chart.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

zur::HydrographLines linesOf(const zur_plot_picture& picture) {
    zur::HydrographLines lines;
    for (size_t i = 0; i < picture.line_count; ++i) {
        const zur_plot_line& in = picture.lines[i];
        zur::PlotLine line;
        line.station = in.station;
        for (size_t s = 0; s < in.count; ++s) {
            std::vector<zur::PlotPoint> segment;
            for (size_t p = 0; p < in.segments[s].count; ++p) {
                segment.push_back(
                    {in.segments[s].points[p].seconds, in.segments[s].points[p].flow});
            }
            line.segments.push_back(std::move(segment));
        }
        lines.lines.push_back(std::move(line));
    }
    lines.title = picture.title;
    lines.firstSeconds = picture.first_seconds;
    lines.lastSeconds = picture.last_seconds;
    lines.hasSkip = picture.has_skip != 0;
    lines.skipStart = picture.skip_start;
    lines.skipEnd = picture.skip_end;
    lines.skipStartText = picture.skip_start_text;
    lines.skipEndText = picture.skip_end_text;
    lines.minimum = {picture.minimum.seconds, picture.minimum.flow};
    lines.maximum = {picture.maximum.seconds, picture.maximum.flow};
    lines.minimumText = picture.minimum_text;
    lines.maximumText = picture.maximum_text;
    lines.allFlowsPositive = picture.all_flows_positive != 0;
    return lines;
}

// The console program says what went wrong itself; Qt's own remarks (a missing runtime
// folder, say) would only clutter its error output.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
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
}

} // namespace

extern "C" __attribute__((visibility("default"))) unsigned char*
zur_plot_render(const zur_plot_picture* picture, int width, int height, int format, size_t* size,
                char* error, size_t error_size) {
    ensureApplication();
    const QByteArray bytes = zur::renderHydrograph(
        linesOf(*picture), QSize(width, height),
        format == ZUR_PLOT_SVG ? zur::PictureFormat::Svg : zur::PictureFormat::Png, false);
    if (bytes.isEmpty()) {
        std::snprintf(error, error_size, "the picture could not be drawn");
        return nullptr;
    }
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes.size())));
    if (out == nullptr) {
        std::snprintf(error, error_size, "no memory for the picture");
        return nullptr;
    }
    std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
    *size = static_cast<size_t>(bytes.size());
    return out;
}
