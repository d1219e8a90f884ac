// The real chart offscreen: its axes' ticks after zooms, the marked values' labels, the grey
// stations, and a whole picture drawn in each axis mode and read back.

#include "plot/axis_ticks.h"
#include "plot/hydrograph_chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace zur {
namespace {

constexpr std::int64_t k20May2011 = 40683LL * 86400;

// Three weeks of quarter hours at one or more stations, with a gap of four days, flows
// between 30 and 70, the largest at the end.
HydrographLines threeWeeks(int stations = 1) {
    HydrographSummary summary;
    for (int s = 0; s < stations; ++s) {
        const std::string station = "0101" + std::to_string(1000 + s);
        for (int i = 0; i < 21 * 96; ++i) {
            if (i > 40 && i < 40 + 4 * 96) {
                continue;
            }
            const double flow = 50 + 15 * std::sin(i / 60.0) + s + (i == 21 * 96 - 1 ? 6 : 0);
            const std::int64_t t = k20May2011 + i * 900;
            summary.add(station, DateTime{t / 86400, static_cast<std::int32_t>(t % 86400)}, flow);
        }
    }
    const auto at = [](std::int64_t t) {
        return DateTime{t / 86400, static_cast<std::int32_t>(t % 86400)};
    };
    return summary.lines("", true, at(k20May2011 + 40 * 900), at(k20May2011 + (40 + 384) * 900));
}

// A chart laid out in a scene of its own, as the pictures are drawn.
struct LaidOutChart {
    QGraphicsScene scene;
    QChart* chart;

    LaidOutChart(const HydrographLines& lines, bool logarithmic, QSizeF size = {1000, 420})
        : chart(buildHydrographChart(lines, logarithmic)) {
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), size));
        settle();
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            chart->layout()->activate();
        }
    }
    QCategoryAxis* axis(Qt::Orientation orientation) const {
        return qobject_cast<QCategoryAxis*>(chart->axes(orientation).value(0));
    }
    // The marked values' labels, by their text.
    QGraphicsSimpleTextItem* label(const QString& text) const {
        for (QGraphicsItem* item : scene.items()) {
            auto* found = dynamic_cast<QGraphicsSimpleTextItem*>(item);
            if (found != nullptr && found->text() == text) {
                return found;
            }
        }
        return nullptr;
    }
};

std::vector<std::string> labelsOf(const QCategoryAxis* axis) {
    std::vector<std::string> labels;
    for (const QString& label : const_cast<QCategoryAxis*>(axis)->categoriesLabels()) {
        labels.push_back(label.toStdString());
    }
    return labels;
}

// The time axis's labels as the picture shows them: Qt hides one that would begin left of the
// axis and lets one run out of the picture at the right, so naming a tick is not enough.
std::vector<std::string> visibleTimeLabels(const LaidOutChart& c) {
    std::vector<std::string> visible;
    const QRectF picture = c.chart->sceneBoundingRect();
    for (const std::string& label : labelsOf(c.axis(Qt::Horizontal))) {
        for (QGraphicsItem* item : c.scene.items()) {
            const auto* shown = dynamic_cast<QGraphicsTextItem*>(item);
            if (shown != nullptr && shown->isVisible() &&
                shown->toPlainText().toStdString() == label &&
                picture.contains(shown->sceneBoundingRect())) {
                visible.push_back(label);
                break;
            }
        }
    }
    return visible;
}

// The time axis shows the ticks of its own span, or of the span left once ticks at its edges
// whose labels would not fit are left out: at most a dozen, labelled as the pure function
// labels them, each at its value, and every label whole in the picture.
void expectTimeTicksOfTheSpan(const LaidOutChart& c) {
    QCategoryAxis* axis = c.axis(Qt::Horizontal);
    const std::vector<std::string> shown = labelsOf(axis);
    ASSERT_GE(shown.size(), 2u);
    std::set<double> froms{axis->min()};
    std::set<double> tos{axis->max()};
    for (int most = 2; most <= 12; ++most) {
        for (const AxisTick& tick : timeTicks(axis->min(), axis->max(), most)) {
            froms.insert(tick.value + 1);
            tos.insert(tick.value - 1);
        }
    }
    bool matched = false;
    for (auto from = froms.begin(); from != froms.end() && !matched; ++from) {
        for (auto to = tos.begin(); to != tos.end() && !matched; ++to) {
            for (int most = 2; most <= 12 && !matched && *from <= *to; ++most) {
                const std::vector<AxisTick> ticks = timeTicks(*from, *to, most);
                std::vector<std::string> labels;
                for (const AxisTick& tick : ticks) {
                    labels.push_back(tick.label);
                }
                matched = labels == shown;
                for (std::size_t i = 0; matched && i < ticks.size(); ++i) {
                    EXPECT_EQ(axis->endValue(QString::fromStdString(labels[i])), ticks[i].value);
                }
            }
        }
    }
    EXPECT_TRUE(matched) << shown.front() << " ... " << shown.back();
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size());
    EXPECT_EQ(visibleTimeLabels(c), shown);
}

TEST(HydrographChartTest, TheTimeAxisFallsOnRoundTimesAfterEveryZoom) {
    LaidOutChart c(threeWeeks(), false);
    QCategoryAxis* time = c.axis(Qt::Horizontal);
    ASSERT_NE(time, nullptr);
    expectTimeTicksOfTheSpan(c);
    const std::vector<std::string> whole = labelsOf(time);
    EXPECT_EQ(whole.front(), "May 21, 2011");

    // Zoom into a day and a half, then into two hours: hours with their dates, then minutes.
    const QRectF plot = c.chart->plotArea();
    for (const double part : {1.5 / 21, 2.0 / 36}) {
        c.chart->zoomIn(QRectF(plot.left() + plot.width() * 0.6, plot.top(), plot.width() * part,
                               plot.height()));
        c.settle();
        SCOPED_TRACE(part);
        expectTimeTicksOfTheSpan(c);
    }
    EXPECT_LT(time->max() - time->min(), 3 * 3600);
    EXPECT_NE(labelsOf(time).front().find(':'), std::string::npos) << labelsOf(time).front();
    c.chart->zoomReset();
    c.settle();
    EXPECT_EQ(labelsOf(time), whole);
}

TEST(HydrographChartTest, TheFirstTimeLabelShownCarriesTheDateAndYearInASmallPicture) {
    // Two hours from 23:00: the first round tick lies on the axis's left edge, where its long
    // label would begin outside the picture.
    constexpr std::int64_t k2Feb2012At23 = 40941LL * 86400 + 23 * 3600;
    HydrographSummary summary;
    for (int i = 0; i <= 8; ++i) {
        const std::int64_t t = k2Feb2012At23 + i * 900;
        summary.add("01010000", DateTime{t / 86400, static_cast<std::int32_t>(t % 86400)},
                    40.0 + i);
    }
    const DateTime none{};
    const LaidOutChart c(summary.lines("", false, none, none), false, QSizeF(600, 300));
    const std::vector<std::string> all = labelsOf(c.axis(Qt::Horizontal));
    const std::vector<std::string> visible = visibleTimeLabels(c);
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible, all) << "a label Qt hides or cuts is no tick of the axis";
    EXPECT_NE(visible.front().find("2012"), std::string::npos) << visible.front();
}

TEST(HydrographChartTest, TheFlowAxisStartsAtZeroOrAboveOnRoundTicksAndIsLabelledWhenLogarithmic) {
    const HydrographLines lines = threeWeeks();
    for (const bool logarithmic : {false, true}) {
        LaidOutChart c(lines, logarithmic);
        QCategoryAxis* flow = c.axis(Qt::Vertical);
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow->titleText(), "Flow");
        const std::vector<std::string> labels = labelsOf(flow);
        if (logarithmic) {
            EXPECT_EQ(labels, (std::vector<std::string>{"20", "50", "100"}));
            EXPECT_DOUBLE_EQ(flow->min(), std::log10(20));
        } else {
            // One tick more over the largest flow leaves room for its label.
            EXPECT_EQ(labels, (std::vector<std::string>{"35", "40", "45", "50", "55", "60", "65",
                                                        "70", "75"}));
            EXPECT_EQ(flow->min(), 35);
        }
        // The skip's shading ends where the axis does.
        auto* skip = qobject_cast<QAreaSeries*>(c.chart->series().value(0));
        ASSERT_NE(skip, nullptr);
        EXPECT_EQ(skip->upperSeries()->at(0).y(), flow->max());
        EXPECT_EQ(skip->lowerSeries()->at(0).y(), flow->min());
    }
}

TEST(HydrographChartTest, TheMarkedValuesAreReadableOnTopAndGoWithTheirMarksOnAZoom) {
    const HydrographLines lines = threeWeeks();
    LaidOutChart c(lines, false);
    QGraphicsSimpleTextItem* largest = c.label(QString::fromStdString(lines.maximumText));
    QGraphicsSimpleTextItem* smallest = c.label(QString::fromStdString(lines.minimumText));
    ASSERT_NE(largest, nullptr);
    ASSERT_NE(smallest, nullptr);
    const QRectF plot = c.chart->plotArea();
    for (QGraphicsSimpleTextItem* label : {largest, smallest}) {
        auto* box = dynamic_cast<QGraphicsRectItem*>(label->parentItem());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_GT(box->brush().color().alpha(), 200); // a background of its own
        EXPECT_TRUE(plot.contains(box->sceneBoundingRect())) << label->text().toStdString();
        // Over every line, inside a parent that clips to the plot area.
        const QList<QGraphicsItem*> under = c.scene.items(
            box->sceneBoundingRect().center(), Qt::IntersectsItemShape, Qt::DescendingOrder);
        ASSERT_FALSE(under.isEmpty());
        EXPECT_TRUE(under.front() == label || under.front() == box);
        QGraphicsItem* clip = box->parentItem();
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->flags() & QGraphicsItem::ItemClipsChildrenToShape);
        EXPECT_EQ(clip->boundingRect(), plot);
    }
    // The largest flow is the last reading: zoomed into the first days, its label goes with it.
    c.chart->zoomIn(QRectF(plot.left(), plot.top(), plot.width() * 0.2, plot.height()));
    c.settle();
    EXPECT_FALSE(largest->parentItem()->isVisible());
    c.chart->zoomReset();
    c.settle();
    EXPECT_TRUE(largest->parentItem()->isVisible());
}

TEST(HydrographChartTest, EachStationAfterTheEighthIsAThinGreyLineCountedInTheLegend) {
    const HydrographLines lines = threeWeeks(12);
    ASSERT_EQ(lines.lines.size(), 12u);
    LaidOutChart c(lines, false);
    std::vector<std::string> legend;
    for (QLegendMarker* marker : c.chart->legend()->markers()) {
        if (marker->isVisible()) {
            legend.push_back(marker->label().toStdString());
        }
    }
    ASSERT_EQ(legend.size(), 1u + 1u + 8u); // the skip, the grey ones, the eight in colour
    EXPECT_EQ(legend[1], "4 other stations in grey");
    EXPECT_EQ(legend[2], "01011000");
    std::set<std::string> greyNames;
    int greySeries = 0;
    for (QAbstractSeries* series : c.chart->series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        if (line != nullptr && line->pen().color().red() == 0x7f && line->count() > 2) {
            ++greySeries;
            EXPECT_LT(line->pen().widthF(), 1);
        }
    }
    EXPECT_EQ(greySeries, 4 * 2); // four stations, each broken once by the gap
}

// A download's comment lines may be UTF-8 or Latin-1, as a source may: either way a site's
// name reads as its letters, never as replacement marks.
TEST(HydrographChartTest, SiteNamesInUtf8OrLatin1ReadAsTheirLetters) {
    const char* const accented = "R\xc3\x8dO SE\xc3\x91OR AT PE\xc3\x91"
                                 "A"; // as UTF-8
    const struct {
        const char* what;
        std::string name;
        const char* shown; // UTF-8
    } cases[] = {
        {"UTF-8", accented, accented},
        {"Latin-1",
         "R\xcdO SE\xd1OR AT PE\xd1"
         "A",
         accented},
        {"ASCII", "RIO SENOR AT PENA", "RIO SENOR AT PENA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HydrographSummary summary;
        summary.nameStation("08000100", c.name);
        for (const char* station : {"08000100", "08000200"}) { // two, so the legend names them
            for (int i = 0; i < 8; ++i) {
                const std::int64_t t = k20May2011 + i * 900;
                summary.add(station, DateTime{t / 86400, static_cast<std::int32_t>(t % 86400)},
                            10.0 + i);
            }
        }
        const HydrographLines lines = summary.lines("", false, DateTime{}, DateTime{});
        LaidOutChart chart(lines, false);
        const QString expected = QString::fromUtf8(c.shown);
        EXPECT_TRUE(chart.chart->title().startsWith(expected + ","))
            << chart.chart->title().toStdString();
        bool inLegend = false;
        for (QLegendMarker* marker : chart.chart->legend()->markers()) {
            inLegend = inLegend || marker->label() == expected;
        }
        EXPECT_TRUE(inLegend);
    }
}

// A real picture in each axis mode, read back: its size, and more than a blank page.
TEST(HydrographChartTest, APictureInEachAxisModeIsWholeAndOfItsSize) {
    const HydrographLines lines = threeWeeks();
    for (const bool logarithmic : {false, true}) {
        SCOPED_TRACE(logarithmic ? "logarithmic" : "linear");
        const QByteArray png =
            renderHydrograph(lines, QSize(720, 330), PictureFormat::Png, logarithmic);
        QImage image;
        ASSERT_TRUE(image.loadFromData(png, "PNG"));
        EXPECT_EQ(image.size(), QSize(720, 330));
        int inked = 0;
        int lineColour = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                inked += pixel != Qt::white ? 1 : 0;
                lineColour += std::abs(pixel.red() - 0x1f) + std::abs(pixel.green() - 0x77) +
                                          std::abs(pixel.blue() - 0xb4) <
                                      40
                                  ? 1
                                  : 0;
            }
        }
        EXPECT_GT(inked, image.width() * image.height() / 20);
        EXPECT_GT(lineColour, 300); // the station's line itself

        const QByteArray svg =
            renderHydrograph(lines, QSize(720, 330), PictureFormat::Svg, logarithmic);
        EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
        EXPECT_TRUE(svg.contains("width=\"720\""));
        EXPECT_TRUE(svg.contains("</svg>"));
    }
}

} // namespace
} // namespace zur
