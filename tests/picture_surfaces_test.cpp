// SPDX-License-Identifier: Apache-2.0
// The picture through Qt offscreen: a PNG file drawn through the QPainter surface, read back
// (its size, the ground, the skip's shading and the line's own colour where the drawing put
// them), in each axis mode.

#include "plot/hydrograph_drawing.h"
#include "plot/png_file.h"
#include "plot_qt/png_picture.h"
#include "plot_qt/qpainter_surface.h"

#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace zur {
namespace {

constexpr std::int64_t k20May2011 = 40683LL * 86400;

// Three weeks of quarter hours with a gap of four days, the skip.
HydrographLines threeWeeks() {
    HydrographSummary summary;
    const auto at = [](std::int64_t t) {
        return DateTime{t / 86400, static_cast<std::int32_t>(t % 86400)};
    };
    for (int i = 0; i < 21 * 96; ++i) {
        if (i > 40 && i < 40 + 4 * 96) {
            continue;
        }
        summary.add("01011000", at(k20May2011 + i * 900), 50 + 15 * std::sin(i / 60.0));
    }
    return summary.lines("", true, at(k20May2011 + 40 * 900), at(k20May2011 + (40 + 384) * 900));
}

bool near(QColor pixel, int red, int green, int blue, int within = 40) {
    return std::abs(pixel.red() - red) + std::abs(pixel.green() - green) +
               std::abs(pixel.blue() - blue) <
           within;
}

TEST(PictureSurfacesTest, APngInEachAxisModeIsOfItsSizeWithItsShadingAndLine) {
    const HydrographLines lines = threeWeeks();
    for (const bool logarithmic : {false, true}) {
        SCOPED_TRACE(logarithmic ? "logarithmic" : "linear");
        const PictureView view{720, 330, logarithmic, {}};
        const std::string png = pngPicture(lines, view);
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                       static_cast<int>(png.size()), "PNG"));
        EXPECT_EQ(image.size(), QSize(720, 330));
        EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));

        // Where the drawing says the skip is, the pale shading over the white ground.
        QImage unused(720, 330, QImage::Format_RGB32);
        QPainter painter(&unused);
        QPainterSurface surface(painter);
        const PictureLayout layout = drawHydrograph(lines, view, surface);
        const double secondsPerPixel = (layout.shown.last - layout.shown.first) / layout.plot.width;
        const int skipX = static_cast<int>(
            layout.plot.left +
            ((lines.skipStart + lines.skipEnd) / 2.0 - layout.shown.first) / secondsPerPixel);
        const int skipY = static_cast<int>(layout.plot.top + layout.plot.height * 0.9);
        EXPECT_TRUE(near(image.pixelColor(skipX, skipY), 255, 241, 186))
            << image.pixelColor(skipX, skipY).name().toStdString();
        int lineColour = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                lineColour += near(image.pixelColor(x, y), 0x1f, 0x77, 0xb4) ? 1 : 0;
            }
        }
        EXPECT_GT(lineColour, 100); // the station's line itself, a pixel wide
    }
}

// The PNG writer's files read back by Qt's reader, pixel for pixel: fewer rows than it has
// threads, one column, and a picture of many rows and colours.
TEST(PictureSurfacesTest, ThePngWritersFilesReadBackPixelForPixel) {
    for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {1, 7}, {500, 333}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::size_t stride = static_cast<std::size_t>(width) + 3; // rows with a tail
        std::vector<std::uint32_t> pixels(stride * static_cast<std::size_t>(height));
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = 0xff000000u | static_cast<std::uint32_t>(i * 2654435761u % 0xffffffu);
        }
        const std::string png = pngFile(width, height, pixels, stride);
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                       static_cast<int>(png.size()), "PNG"));
        ASSERT_EQ(image.size(), QSize(width, height));
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                wrong += image.pixel(x, y) != pixels[static_cast<std::size_t>(y) * stride +
                                                     static_cast<std::size_t>(x)]
                             ? 1
                             : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PictureSurfacesTest, TextIsMeasuredAsQtDrawsIt) {
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(12);
    QPainterSurface surface(painter, font);
    const QFontMetricsF metrics(font);
    EXPECT_DOUBLE_EQ(surface.textWidth("May 21, 2011", Font{12, false}),
                     metrics.horizontalAdvance("May 21, 2011"));
    EXPECT_DOUBLE_EQ(surface.lineHeight(Font{12, false}), metrics.height());
    EXPECT_DOUBLE_EQ(surface.textWidth("R\xc3\x8dO", Font{12, false}),
                     metrics.horizontalAdvance(QString::fromUtf8("R\xc3\x8dO")));
    // Sizes in proportion to the base font's: the window's 11-pixel font draws 12 as 11.
    QFont small;
    small.setPixelSize(11);
    QPainterSurface scaled(painter, small);
    EXPECT_DOUBLE_EQ(scaled.lineHeight(Font{12, false}), QFontMetricsF(small).height());
}

} // namespace
} // namespace zur
