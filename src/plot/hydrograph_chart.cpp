#include "plot/hydrograph_chart.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace zur {

namespace {

// Days from 1 Jan 1970 back to 30 Dec 1899, where reading times count from.
constexpr std::int64_t kUnixEpochSeconds = 25569LL * 86400;

qreal msecs(std::int64_t seconds) {
    return static_cast<qreal>((seconds - kUnixEpochSeconds) * 1000);
}

QString text(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes);
}

const QColor kStationColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                                  QColor(0x2c, 0xa0, 0x2c), QColor(0x94, 0x67, 0xbd),
                                  QColor(0xff, 0x7f, 0x0e), QColor(0x8c, 0x56, 0x4b),
                                  QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};
const QColor kOthers(0x7f, 0x7f, 0x7f);

// Labels that suit the span: hours for a day, days for a month, months for years.
QString axisFormat(std::int64_t spanSeconds) {
    if (spanSeconds <= 2 * 86400) {
        return "MMM d hh:mm";
    }
    if (spanSeconds <= 90 * 86400) {
        return "MMM d";
    }
    if (spanSeconds <= 3 * 365 * 86400) {
        return "MMM yyyy";
    }
    return "yyyy";
}

void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

} // namespace

void useReadingClock() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

QChart* buildHydrographChart(const HydrographLines& lines, bool logarithmic) {
    auto* chart = new QChart();
    chart->setTitle(text(lines.title));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* timeAxis = new QDateTimeAxis();
    timeAxis->setFormat(axisFormat(lines.lastSeconds - lines.firstSeconds));
    timeAxis->setTickCount(7);
    std::int64_t first = lines.firstSeconds;
    std::int64_t last = lines.lastSeconds;
    if (last <= first) { // one reading: an hour either side
        first -= 3600;
        last += 3600;
    }
    timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs(first))),
                       QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs(last))));
    chart->addAxis(timeAxis, Qt::AlignBottom);

    const bool useLog = logarithmic && lines.allFlowsPositive;
    QAbstractAxis* flowAxis = nullptr;
    double low = lines.minimum.flow;
    double high = lines.maximum.flow;
    if (useLog) {
        auto* axis = new QLogValueAxis();
        axis->setBase(10);
        axis->setLabelFormat("%g");
        axis->setMinorTickCount(-1);
        axis->setRange(low / 1.2, high * 1.2);
        flowAxis = axis;
    } else {
        auto* axis = new QValueAxis();
        const double pad =
            high > low ? (high - low) * 0.08 : (std::fabs(high) > 0 ? std::fabs(high) * 0.1 : 1);
        axis->setRange(low - pad, high + pad);
        axis->applyNiceNumbers();
        axis->setLabelFormat("%g");
        flowAxis = axis;
    }
    flowAxis->setTitleText("Flow");
    chart->addAxis(flowAxis, Qt::AlignLeft);

    // The longest skip, shaded across the whole height, behind the lines.
    if (lines.hasSkip) {
        auto* top = new QLineSeries();
        auto* bottom = new QLineSeries();
        const double skipLow = useLog ? low / 1.2 : low - std::fabs(high - low) - 1;
        const double skipHigh = useLog ? high * 1.2 : high + std::fabs(high - low) + 1;
        top->append(msecs(lines.skipStart), skipHigh);
        top->append(msecs(lines.skipEnd), skipHigh);
        bottom->append(msecs(lines.skipStart), skipLow);
        bottom->append(msecs(lines.skipEnd), skipLow);
        auto* area = new QAreaSeries(top, bottom);
        top->setParent(area); // an area series does not own its edges
        bottom->setParent(area);
        area->setName("Longest skip: " + text(lines.skipStartText) + " to " +
                      text(lines.skipEndText));
        area->setColor(QColor(255, 200, 0, 70));
        area->setBorderColor(QColor(230, 160, 0, 160));
        attach(chart, area, timeAxis, flowAxis);
    }

    const bool several = lines.lines.size() > 1;
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        const PlotLine& line = lines.lines[i];
        const QColor colour =
            line.station.empty() || i >= std::size(kStationColours) ? kOthers : kStationColours[i];
        bool named = false;
        for (const std::vector<PlotPoint>& segment : line.segments) {
            auto* series = new QLineSeries();
            QList<QPointF> points;
            points.reserve(static_cast<qsizetype>(segment.size()));
            for (const PlotPoint& p : segment) {
                points.append(QPointF(msecs(p.seconds), p.flow));
            }
            series->replace(points);
            QPen pen(colour);
            pen.setWidthF(1.2);
            series->setPen(pen);
            series->setName(line.station.empty() ? QString("other stations") : text(line.station));
            attach(chart, series, timeAxis, flowAxis);
            // One legend entry per station, not per piece of its line.
            chart->legend()->markers(series).value(0)->setVisible(several && !named);
            named = true;
        }
    }

    // The smallest and largest flow, marked with their values.
    for (const auto& [point, label, colour] :
         {std::tuple{lines.minimum, lines.minimumText, QColor(0x00, 0x60, 0xc0)},
          std::tuple{lines.maximum, lines.maximumText, QColor(0xc0, 0x00, 0x00)}}) {
        auto* mark = new QScatterSeries();
        mark->setMarkerSize(8);
        mark->setColor(colour);
        mark->setBorderColor(Qt::white);
        mark->append(msecs(point.seconds), point.flow);
        mark->setPointLabelsVisible(true);
        mark->setPointLabelsFormat(text(label));
        mark->setPointLabelsColor(colour);
        mark->setPointLabelsClipping(false);
        attach(chart, mark, timeAxis, flowAxis);
        chart->legend()->markers(mark).value(0)->setVisible(false);
    }
    if (lines.hasSkip) {
        chart->legend()->markers(chart->series().value(0)).value(0)->setVisible(true);
    }
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignTop);
    return chart;
}

bool pictureFormatOf(const QString& path, PictureFormat& format) {
    if (path.endsWith(".png", Qt::CaseInsensitive)) {
        format = PictureFormat::Png;
        return true;
    }
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        format = PictureFormat::Svg;
        return true;
    }
    return false;
}

QByteArray renderHydrograph(const HydrographLines& lines, QSize size, PictureFormat format,
                            bool logarithmic) {
    QGraphicsScene scene;
    QChart* chart = buildHydrographChart(lines, logarithmic);
    scene.addItem(chart); // the scene owns it from here
    chart->setGeometry(0, 0, size.width(), size.height());
    scene.setSceneRect(0, 0, size.width(), size.height());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == PictureFormat::Png) {
        QImage image(size, QImage::Format_RGB32); // no alpha: less to encode
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            scene.render(&painter);
        }
        // Light compression: the default level spent four times as long as all the rest of
        // drawing, for a file a third smaller.
        if (!image.save(&buffer, "PNG", 80)) {
            return {};
        }
        return bytes;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle("Hydrograph");
    {
        QPainter painter(&svg);
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        scene.render(&painter);
    }
    return bytes;
}

} // namespace zur
