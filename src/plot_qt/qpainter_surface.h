// SPDX-License-Identifier: Apache-2.0
#pragma once
// The picture drawn through a QPainter: the Qt window's panel, and PNG files through QImage.

#include "plot/surface.h"

#include <QFont>
#include <QPainter>
#include <array>

namespace zur {

class QPainterSurface final : public Surface {
public:
    /// Draws with `painter`, which stays the caller's, in `base`'s family; the drawing's 12-pixel
    /// text is drawn at `base`'s size and every other size in proportion, so that the picture's
    /// texts match the window's.
    explicit QPainterSurface(QPainter& painter, const QFont& base = QFont());

    double textWidth(std::string_view text, const Font& font) override;
    double lineHeight(const Font& font) override;
    void line(Point from, Point to, const Stroke& stroke) override;
    void polyline(std::span<const Point> points, const Stroke& stroke) override;
    void rectangle(const Rect& rect, Colour fill, const Stroke& border) override;
    void dot(Point centre, double diameter, Colour fill, const Stroke& border) override;
    void text(Point at, std::string_view text, const Font& font, Colour colour, Anchor anchor,
              bool upright) override;
    void clip(const Rect& rect) override;
    void unclip() override;

private:
    const QFont& qtFont(const Font& font);
    void usePen(const Stroke& stroke);

    QPainter& painter_;
    QFont base_;
    double scale_ = 1;
    // The last fonts asked for: a picture uses two or three, asked for many times.
    struct Cached {
        Font font;
        QFont qt;
        double height = 0;
    };
    std::array<Cached, 4> fonts_{};
    std::size_t used_ = 0;
};

} // namespace zur
