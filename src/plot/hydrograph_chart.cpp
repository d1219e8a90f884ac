#include "plot/hydrograph_chart.h"

#include "plot/axis_ticks.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QStringDecoder>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace zur {

namespace {

// The texts come from the source's bytes, which may be UTF-8 or Latin-1 (both are accepted
// sources): a text that is no valid UTF-8 is read as Latin-1, which every byte is.
QString text(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return decoded;
}

const QColor kStationColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                                  QColor(0x2c, 0xa0, 0x2c), QColor(0x94, 0x67, 0xbd),
                                  QColor(0xff, 0x7f, 0x0e), QColor(0x8c, 0x56, 0x4b),
                                  QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};
const QColor kGrey(0x7f, 0x7f, 0x7f, 170);

constexpr int kMostTimeTicks = 12;
constexpr qreal kLabelGap = 14;          // pixels at least between neighbouring tick labels
constexpr qreal kFlowTickSpacing = 32;   // pixels at least between flow ticks
constexpr qreal kAssumedPlotWidth = 900; // until the chart is laid out
constexpr qreal kLabelFromMark = 7;      // pixels between a marked value and its label

// A flow's place on the flow axis: itself, or its logarithm on a logarithmic axis, which is a
// linear one labelled at the flows' places.
qreal flowPlace(double flow, bool logarithmic) {
    return logarithmic ? std::log10(flow) : flow;
}

// The most ticks that keep their labels apart, each category ending at its tick.
// Qt hides a time label that would begin left of the axis's room and lets one run out of the
// picture at the right. A tick that near an edge is left out and the ticks are worked out again
// for the span without it, so that the first label shown still carries its date and year.
std::vector<AxisTick> ticksInsideEdges(double first, double last, int most, qreal perSecond,
                                       qreal leftRoom, qreal rightRoom,
                                       const QFontMetricsF& metrics) {
    const auto halfWidth = [&metrics](const AxisTick& tick) {
        return metrics.horizontalAdvance(text(tick.label)) / 2;
    };
    std::vector<AxisTick> ticks = timeTicks(first, last, most);
    double from = first;
    double to = last;
    for (int round = 0; round < 8 && !ticks.empty(); ++round) {
        const bool frontOut =
            (ticks.front().value - first) * perSecond + leftRoom < halfWidth(ticks.front());
        const bool backOut =
            (last - ticks.back().value) * perSecond + rightRoom < halfWidth(ticks.back());
        if (!frontOut && !backOut) {
            break;
        }
        from = frontOut ? ticks.front().value + 1 : from;
        to = backOut ? ticks.back().value - 1 : to;
        std::vector<AxisTick> inside = timeTicks(from, to, most);
        if (inside.empty()) {
            break; // a label Qt may hide is better than an axis without a tick
        }
        ticks = std::move(inside);
    }
    return ticks;
}

// `leftRoom` and `rightRoom`: the pixels beside the plot area that a label may reach into.
std::vector<AxisTick> fittingTimeTicks(double first, double last, qreal pixels, qreal leftRoom,
                                       qreal rightRoom, const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal perSecond = pixels / std::max(last - first, 1.0);
    std::vector<AxisTick> ticks;
    for (int most = kMostTimeTicks; most >= 2; --most) {
        ticks = ticksInsideEdges(first, last, most, perSecond, leftRoom, rightRoom, metrics);
        bool apart = true;
        for (std::size_t i = 1; i < ticks.size() && apart; ++i) {
            const qreal needed = (metrics.horizontalAdvance(text(ticks[i - 1].label)) +
                                  metrics.horizontalAdvance(text(ticks[i].label))) /
                                     2 +
                                 kLabelGap;
            apart = (ticks[i].value - ticks[i - 1].value) * perSecond >= needed;
        }
        if (apart) {
            break;
        }
    }
    return ticks;
}

void showTicks(QCategoryAxis* axis, const std::vector<AxisTick>& ticks, bool logarithmic) {
    for (const QString& label : axis->categoriesLabels()) {
        axis->remove(label);
    }
    if (ticks.empty()) {
        return;
    }
    axis->setStartValue(flowPlace(ticks.front().value, logarithmic));
    for (const AxisTick& tick : ticks) {
        axis->append(text(tick.label), flowPlace(tick.value, logarithmic));
    }
}

QCategoryAxis* newTickAxis() {
    auto* axis = new QCategoryAxis();
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTruncateLabels(false);
    return axis;
}

void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// A marked flow's value, on top of the lines with a background of its own, kept inside the
// plot area and hidden with its mark when a zoom leaves the mark outside.
struct ValueLabel {
    QGraphicsRectItem* box;
    QGraphicsSimpleTextItem* label;
    QPointF value;
    bool above; // above its mark while there is room, below it otherwise
};

// What the chart redoes after a zoom or a resize: the ticks that fit, the flow axis, the skip's
// height and the labels' places.
class ChartLayout final : public QObject {
public:
    ChartLayout(QChart* chart, const HydrographLines& lines, bool logarithmic)
        : QObject(chart), chart_(chart), logarithmic_(logarithmic), smallest_(lines.minimum.flow),
          largest_(lines.maximum.flow) {}

    QCategoryAxis* timeAxis = nullptr;
    QCategoryAxis* flowAxis = nullptr;
    QLineSeries* skipTop = nullptr;
    QLineSeries* skipBottom = nullptr;
    QAbstractSeries* reference = nullptr; // any series, to map values to places
    QGraphicsRectItem* clip = nullptr;
    std::vector<ValueLabel> labels;

    void update() {
        const QRectF plot = chart_->plotArea();
        const qreal width = plot.width() > 0 ? plot.width() : kAssumedPlotWidth;
        // Beside the plot, a label may reach as far as the chart's layout and margins leave
        // room (a pixel kept for rounding); before the first layout there is no such room.
        qreal layoutLeft = 0;
        qreal layoutRight = 0;
        qreal unused = 0;
        if (chart_->layout() != nullptr) {
            chart_->layout()->getContentsMargins(&layoutLeft, &unused, &layoutRight, &unused);
        }
        const QRectF inside = chart_->rect()
                                  .adjusted(layoutLeft, 0, -layoutRight, 0)
                                  .marginsRemoved(chart_->margins().toMarginsF());
        const qreal leftRoom =
            plot.width() > 0 ? std::max(plot.left() - inside.left() - 1, 0.0) : 0;
        const qreal rightRoom =
            plot.width() > 0 ? std::max(inside.right() - plot.right() - 1, 0.0) : 0;
        const std::vector<AxisTick> ticks = fittingTimeTicks(
            timeAxis->min(), timeAxis->max(), width, leftRoom, rightRoom, timeAxis->labelsFont());
        if (!sameTicks(ticks, timeTicks_)) {
            timeTicks_ = ticks;
            showTicks(timeAxis, ticks, false);
        }
        updateFlowAxis(plot.height() > 0 ? plot.height() : width / 3);
        placeLabels(plot);
    }

private:
    static bool sameTicks(const std::vector<AxisTick>& a, const std::vector<AxisTick>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const AxisTick& x, const AxisTick& y) {
                              return x.value == y.value && x.label == y.label;
                          });
    }

    void updateFlowAxis(qreal height) {
        const int most = std::clamp(static_cast<int>(height / kFlowTickSpacing) + 1, 3, 11);
        const auto scaleTo = [&](double largest) {
            return logarithmic_ ? logarithmicFlowScale(smallest_, largest, most)
                                : linearFlowScale(smallest_, largest, most);
        };
        FlowScale scale = scaleTo(largest_);
        // Room over the largest flow for its label: else the axis reaches a tick further.
        qreal room = 0;
        for (const ValueLabel& l : labels) {
            room = std::max(room, l.box->rect().height() + kLabelFromMark + 2);
        }
        const qreal top = flowPlace(largest_, logarithmic_);
        const qreal perPixel =
            (flowPlace(scale.high, logarithmic_) - flowPlace(scale.low, logarithmic_)) / height;
        const qreal roomTop = top + room * perPixel;
        if (std::isfinite(roomTop) && flowPlace(scale.high, logarithmic_) < roomTop) {
            scale = scaleTo(logarithmic_ ? std::pow(10.0, roomTop) : roomTop);
        }
        if (scale.low == flowScale_.low && scale.high == flowScale_.high &&
            sameTicks(scale.ticks, flowScale_.ticks)) {
            return;
        }
        flowScale_ = scale;
        const qreal low = flowPlace(scale.low, logarithmic_);
        const qreal high = flowPlace(scale.high, logarithmic_);
        flowAxis->setRange(low, high);
        showTicks(flowAxis, scale.ticks, logarithmic_);
        // The skip is shaded over the axis's whole height and no further, so that no picture
        // needs it clipped.
        if (skipTop != nullptr) {
            const QList<QPointF> edge = skipTop->points();
            skipTop->replace({QPointF(edge[0].x(), high), QPointF(edge[1].x(), high)});
            skipBottom->replace({QPointF(edge[0].x(), low), QPointF(edge[1].x(), low)});
        }
    }

    void placeLabels(const QRectF& plot) {
        clip->setRect(plot);
        for (ValueLabel& l : labels) {
            const QPointF at = chart_->mapToPosition(l.value, reference);
            const bool inside = at.x() >= plot.left() - 0.5 && at.x() <= plot.right() + 0.5;
            l.box->setVisible(inside && plot.width() > 0);
            if (!l.box->isVisible()) {
                continue;
            }
            const QRectF size = l.box->rect();
            const qreal x = std::clamp(at.x() - size.width() / 2, plot.left() + 1,
                                       std::max(plot.left() + 1, plot.right() - size.width() - 1));
            const qreal over = at.y() - kLabelFromMark - size.height();
            const qreal under = at.y() + kLabelFromMark;
            const bool roomOver = over >= plot.top() + 1;
            const bool roomUnder = under + size.height() <= plot.bottom() - 1;
            const bool useOver = l.above ? roomOver || !roomUnder : !roomUnder && roomOver;
            l.box->setPos(x, useOver ? over : under);
        }
    }

    QChart* chart_;
    bool logarithmic_;
    double smallest_;
    double largest_;
    std::vector<AxisTick> timeTicks_;
    FlowScale flowScale_{0, 0, {}};
};

ValueLabel newValueLabel(QGraphicsItem* parent, const QString& value, const QColor& colour,
                         QPointF at, bool above) {
    auto* box = new QGraphicsRectItem(parent);
    auto* label = new QGraphicsSimpleTextItem(value, box);
    label->setBrush(colour);
    const QRectF bounds = label->boundingRect();
    constexpr qreal kPadX = 3;
    constexpr qreal kPadY = 1;
    box->setRect(0, 0, bounds.width() + 2 * kPadX, bounds.height() + 2 * kPadY);
    label->setPos(kPadX, kPadY);
    box->setBrush(QColor(255, 255, 255, 225));
    QPen border(colour);
    border.setWidthF(0.8);
    box->setPen(border);
    return {box, label, at, above};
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
    const bool useLog = logarithmic && lines.allFlowsPositive;
    auto* layout = new ChartLayout(chart, lines, useLog);

    // Times are seconds since 30 Dec 1899 on a plain value axis: the ticks are worked out
    // here, on round times, and again after every zoom.
    auto* timeAxis = newTickAxis();
    std::int64_t first = lines.firstSeconds;
    std::int64_t last = lines.lastSeconds;
    if (last <= first) { // one reading: an hour either side
        first -= 3600;
        last += 3600;
    }
    timeAxis->setRange(static_cast<qreal>(first), static_cast<qreal>(last));
    chart->addAxis(timeAxis, Qt::AlignBottom);
    auto* flowAxis = newTickAxis();
    flowAxis->setTitleText(text(lines.flowTitle));
    chart->addAxis(flowAxis, Qt::AlignLeft);
    layout->timeAxis = timeAxis;
    layout->flowAxis = flowAxis;

    // The longest skip, shaded behind the lines; its height follows the flow axis.
    if (lines.hasSkip) {
        auto* top = new QLineSeries();
        auto* bottom = new QLineSeries();
        for (QLineSeries* edge : {top, bottom}) {
            edge->append(static_cast<qreal>(lines.skipStart), 0);
            edge->append(static_cast<qreal>(lines.skipEnd), 0);
        }
        auto* area = new QAreaSeries(top, bottom);
        top->setParent(area); // an area series does not own its edges
        bottom->setParent(area);
        area->setName("Longest skip: " + text(lines.skipStartText) + " to " +
                      text(lines.skipEndText));
        area->setColor(QColor(255, 200, 0, 70));
        area->setBorderColor(QColor(230, 160, 0, 160));
        attach(chart, area, timeAxis, flowAxis);
        layout->skipTop = top;
        layout->skipBottom = bottom;
    }

    // Grey lines first, so that the stations in colour are drawn over them.
    const bool several = lines.lines.size() > 1;
    const auto isGrey = [&](std::size_t i) {
        return i >= std::size(kStationColours) || lines.lines[i].station.empty();
    };
    const int grey = lines.greyStations;
    const QString greyName =
        (grey >= HydrographSummary::kGreyLines + HydrographSummary::kCountedStations
             ? QString("at least %1 other stations in grey")
         : grey == 1 ? QString("%1 other station in grey")
                     : QString("%1 other stations in grey"))
            .arg(grey);
    bool greyNamed = false;
    for (const bool inGrey : {true, false}) {
        for (std::size_t i = 0; i < lines.lines.size(); ++i) {
            if (isGrey(i) != inGrey) {
                continue;
            }
            const PlotLine& line = lines.lines[i];
            QPen pen(inGrey ? kGrey : kStationColours[i]);
            pen.setWidthF(inGrey ? 0.8 : 1.2);
            bool named = inGrey && greyNamed;
            for (const std::vector<PlotPoint>& segment : line.segments) {
                auto* series = new QLineSeries();
                QList<QPointF> points;
                points.reserve(static_cast<qsizetype>(segment.size()));
                for (const PlotPoint& p : segment) {
                    points.append(
                        QPointF(static_cast<qreal>(p.seconds), flowPlace(p.flow, useLog)));
                }
                series->replace(points);
                series->setPen(pen);
                series->setName(inGrey              ? greyName
                                : line.name.empty() ? text(line.station)
                                                    : text(line.name));
                attach(chart, series, timeAxis, flowAxis);
                // One legend entry per station in colour and one for all in grey.
                chart->legend()->markers(series).value(0)->setVisible(several && !named);
                named = true;
                greyNamed = greyNamed || inGrey;
            }
        }
    }

    // The smallest and largest flow, marked; their values are labelled over the lines.
    layout->clip = new QGraphicsRectItem(chart);
    layout->clip->setPen(Qt::NoPen);
    layout->clip->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    layout->clip->setZValue(100); // over every series
    const bool oneValue =
        lines.minimum.seconds == lines.maximum.seconds && lines.minimum.flow == lines.maximum.flow;
    for (const auto& [point, label, colour, above] :
         {std::tuple{lines.maximum, lines.maximumText, QColor(0xc0, 0x00, 0x00), true},
          std::tuple{lines.minimum, lines.minimumText, QColor(0x00, 0x60, 0xc0), false}}) {
        auto* mark = new QScatterSeries();
        mark->setMarkerSize(8);
        mark->setColor(colour);
        mark->setBorderColor(Qt::white);
        const QPointF at(static_cast<qreal>(point.seconds), flowPlace(point.flow, useLog));
        mark->append(at);
        attach(chart, mark, timeAxis, flowAxis);
        chart->legend()->markers(mark).value(0)->setVisible(false);
        layout->reference = mark;
        if (above || !oneValue) {
            layout->labels.push_back(newValueLabel(layout->clip, text(label), colour, at, above));
        }
    }
    if (lines.hasSkip) {
        chart->legend()->markers(chart->series().value(0)).value(0)->setVisible(true);
    }
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignTop);

    layout->update();
    QObject::connect(chart, &QChart::plotAreaChanged, layout, [layout] { layout->update(); });
    QObject::connect(timeAxis, &QValueAxis::rangeChanged, layout, [layout] { layout->update(); });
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
    // The ticks that fit are known once the chart is laid out, and they change its layout in
    // turn: lay it out until it settles.
    for (int i = 0; i < 4 && chart->layout() != nullptr && !chart->layout()->isActivated(); ++i) {
        chart->layout()->activate();
    }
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
