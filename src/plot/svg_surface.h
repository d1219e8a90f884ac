// SPDX-License-Identifier: Apache-2.0
#pragma once
// The picture as an SVG file's text, written without any toolkit: the console program's .svg on
// every platform. Texts are measured by the widths of the sans-serif font that the file names
// first, so that what was laid out to fit fits where a viewer has that font.

#include "plot/hydrograph_drawing.h"
#include "plot/surface.h"

#include <string>

namespace zur {

class SvgSurface final : public Surface {
public:
    SvgSurface(int width, int height);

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

    /// The whole file: what was drawn, closed.
    std::string finish();

private:
    void number(double value);
    void attribute(const char* name, double value);
    void paint(const char* name, Colour colour);
    void stroke(const Stroke& stroke);

    std::string out_;
    int clips_ = 0;
    bool clipped_ = false;
};

/// The SVG file of the picture of `lines` as `view` shows it.
std::string svgPicture(const HydrographLines& lines, const PictureView& view);

} // namespace zur
