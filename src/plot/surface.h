// SPDX-License-Identifier: Apache-2.0
#pragma once
// What the picture is drawn on. The drawing lays out the whole hydrograph in pixels and hands it
// to a surface as these few calls; a surface is a small file per target (an SVG text, a QPainter,
// GDI+, a recording for tests) and decides nothing of the layout. Texts are UTF-8; a text that
// must fit asks the surface to measure it, since only the surface knows its fonts.
//
// Coordinates are pixels from the picture's top-left corner, y downwards, as every target counts
// them.

#include <cstdint>
#include <span>
#include <string_view>

namespace zur {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255; // 0 is nothing drawn
};

struct Point {
    double x = 0;
    double y = 0;
};

struct Rect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool contains(const Rect& other) const {
        return other.left >= left && other.top >= top && other.right() <= right() &&
               other.bottom() <= bottom();
    }
};

/// A line's colour and width in pixels; a stroke of width 0 or alpha 0 draws nothing.
struct Stroke {
    Colour colour;
    double width = 1;
};

/// The surface's own sans-serif font at a size in pixels.
struct Font {
    double pixels = 12;
    bool bold = false;
};

/// Where a text's point lies on its box: the box's start, middle or end along each direction.
/// Vertically the box is one line high (lineHeight), top to bottom.
enum class Align { Start, Middle, End };
struct Anchor {
    Align horizontal = Align::Start;
    Align vertical = Align::Start;
};

class Surface {
public:
    virtual ~Surface() = default;

    /// How wide `text` is in `font`, in pixels.
    virtual double textWidth(std::string_view text, const Font& font) = 0;
    /// How high a line of text in `font` is, in pixels: ascent and descent.
    virtual double lineHeight(const Font& font) = 0;

    virtual void line(Point from, Point to, const Stroke& stroke) = 0;
    /// One line through every point in turn; fewer than two points draw nothing.
    virtual void polyline(std::span<const Point> points, const Stroke& stroke) = 0;
    /// Filled with `fill` (nothing when its alpha is 0), then its border.
    virtual void rectangle(const Rect& rect, Colour fill, const Stroke& border) = 0;
    /// A filled circle with its border: a marked reading.
    virtual void dot(Point centre, double diameter, Colour fill, const Stroke& border) = 0;
    /// `text` with its anchor at `at`; `upright` turns it a quarter turn anticlockwise about
    /// `at`, to read from the bottom up (the anchor then applies to the turned box).
    virtual void text(Point at, std::string_view text, const Font& font, Colour colour,
                      Anchor anchor, bool upright = false) = 0;

    /// Whatever is drawn after this shows only inside `rect`, until unclip(). Not nested.
    virtual void clip(const Rect& rect) = 0;
    virtual void unclip() = 0;
};

} // namespace zur
