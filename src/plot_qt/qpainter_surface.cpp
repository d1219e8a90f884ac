// SPDX-License-Identifier: Apache-2.0
#include "plot_qt/qpainter_surface.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <vector>

namespace zur {

namespace {

QColor qtColour(Colour colour) {
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// A base of 15 pixels gives a scale of 1.25, so the drawing's 8-pixel text is drawn 10 pixels
// high.
QPainterSurface::QPainterSurface(QPainter& painter, const QFont& base)
    : painter_(painter), base_(base), scale_(QFontInfo(base).pixelSize() / 12.0) {
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

// Finds the pixels and bold pair among the filled slots. On a miss it fills the next free slot,
// or, once all four are used, overwrites the last one each time. The reference returned stays good
// only until a later miss overwrites its slot.
const QFont& QPainterSurface::qtFont(const Font& font) {
    for (std::size_t i = 0; i < used_; ++i) {
        if (fonts_[i].font.pixels == font.pixels && fonts_[i].font.bold == font.bold) {
            return fonts_[i].qt;
        }
    }
    Cached& slot = fonts_[used_ < fonts_.size() ? used_++ : fonts_.size() - 1];
    slot.font = font;
    slot.qt = base_;
    // Rounded to the nearest pixel, at least 1: 7 pixels at a scale of 1.25 is 8.75, plus 0.5 is
    // 9.25, drawn at 9.
    slot.qt.setPixelSize(std::max(1, static_cast<int>(font.pixels * scale_ + 0.5)));
    slot.qt.setBold(font.bold);
    // The height is kept beside the font so that lineHeight() can answer from the cache.
    slot.height = QFontMetricsF(slot.qt).height();
    return slot.qt;
}

double QPainterSurface::textWidth(std::string_view text, const Font& font) {
    return QFontMetricsF(qtFont(font)).horizontalAdvance(qtText(text));
}

double QPainterSurface::lineHeight(const Font& font) {
    // Called for its filling of the cache, so that the search below finds the font.
    qtFont(font);
    for (std::size_t i = 0; i < used_; ++i) {
        if (fonts_[i].font.pixels == font.pixels && fonts_[i].font.bold == font.bold) {
            return fonts_[i].height;
        }
    }
    return font.pixels;
}

void QPainterSurface::usePen(const Stroke& stroke) {
    // A zero width or a wholly transparent colour draws no outline; rectangle() and dot() still
    // fill.
    if (stroke.width <= 0 || stroke.colour.alpha == 0) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    QPen pen(qtColour(stroke.colour));
    pen.setWidthF(stroke.width);
    // A line a pixel wide or less at a pixel a unit takes Qt's fast stroker for thin lines: an
    // antialiased line of any other width is stroked as a filled outline, many times slower.
    pen.setCosmetic(stroke.width <= 1 && painter_.deviceTransform().isIdentity());
    painter_.setPen(pen);
}

void QPainterSurface::line(Point from, Point to, const Stroke& stroke) {
    usePen(stroke);
    painter_.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void QPainterSurface::polyline(std::span<const Point> points, const Stroke& stroke) {
    if (points.size() < 2) {
        return;
    }
    usePen(stroke);
    // In short runs that share their ends: Qt strokes a polyline as one path, whose cost grows
    // far faster than its length (a year's line took seconds), and a thin line's joins between
    // runs cannot be told from the joins inside them.
    constexpr std::size_t kRun = 16;
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(kRun));
    // Runs overlap by one point: with 20 points, the runs are 0 to 15 and 15 to 19. The loop ends
    // once no point is left past a run's start.
    for (std::size_t start = 0; start + 1 < points.size(); start += kRun - 1) {
        polygon.clear();
        const std::size_t end = std::min(points.size(), start + kRun);
        for (std::size_t i = start; i < end; ++i) {
            polygon.append(QPointF(points[i].x, points[i].y));
        }
        painter_.drawPolyline(polygon);
    }
}

void QPainterSurface::rectangle(const Rect& rect, Colour fill, const Stroke& border) {
    const QRectF r(rect.left, rect.top, rect.width, rect.height);
    if (fill.alpha != 0) {
        painter_.fillRect(r, qtColour(fill));
    }
    if (border.width > 0 && border.colour.alpha != 0) {
        usePen(border);
        // drawRect() also fills with the current brush, so the brush is cleared; the fill was done
        // by fillRect() above.
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(r);
    }
}

void QPainterSurface::dot(Point centre, double diameter, Colour fill, const Stroke& border) {
    usePen(border);
    painter_.setBrush(qtColour(fill));
    painter_.drawEllipse(QPointF(centre.x, centre.y), diameter / 2, diameter / 2);
    // Cleared so that a later drawRect() does not fill with the dot's colour.
    painter_.setBrush(Qt::NoBrush);
}

void QPainterSurface::text(Point at, std::string_view text, const Font& font, Colour colour,
                           Anchor anchor, bool upright) {
    const QFont& qt = qtFont(font);
    const QFontMetricsF metrics(qt);
    const QString shown = qtText(text);
    const double width = metrics.horizontalAdvance(shown);
    const double height = metrics.height();
    // Start keeps the point, Middle centres on it, and any other alignment ends at it.
    const auto offset = [](Align align, double size) {
        return align == Align::Start ? 0 : align == Align::Middle ? -size / 2 : -size;
    };
    // save() and restore() undo the translation, rotation, font and pen, so later calls start
    // unchanged. With the rotation, the offsets apply along the turned text.
    painter_.save();
    painter_.translate(at.x, at.y);
    if (upright) {
        painter_.rotate(-90);
    }
    painter_.setFont(qt);
    painter_.setPen(qtColour(colour));
    // The y given to drawText() is the baseline, so the ascent is added. Middle with a height of
    // 14 and an ascent of 11 gives y = -7 + 11 = 4.
    painter_.drawText(QPointF(offset(anchor.horizontal, width),
                              offset(anchor.vertical, height) + metrics.ascent()),
                      shown);
    painter_.restore();
}

void QPainterSurface::clip(const Rect& rect) {
    painter_.setClipRect(QRectF(rect.left, rect.top, rect.width, rect.height));
}

void QPainterSurface::unclip() {
    // Turns clipping off altogether rather than going back to any earlier clip.
    painter_.setClipping(false);
}

} // namespace zur
