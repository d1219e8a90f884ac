// SPDX-License-Identifier: Apache-2.0
#pragma once
// The picture drawn through GDI+: the Windows window's panel, and PNG files for the console
// program on Windows. Lines and texts anti-aliased, texts in the system's message font and
// measured by GDI+.

#include "plot/surface.h"

// In this order: GDI+ needs COM's types, which a lean <windows.h> leaves out.
// clang-format off
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <memory>
#include <vector>

namespace zur {

/// GDI+ started for as long as it lives; every GDI+ object lives inside one.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool started() const { return started_; }

private:
    ULONG_PTR token_ = 0;
    bool started_ = false;
};

class GdiplusSurface final : public Surface {
public:
    /// Draws with `graphics`, which stays the caller's; every text size is multiplied by
    /// `textScale` (the window's DPI over 96 on its panel).
    explicit GdiplusSurface(Gdiplus::Graphics& graphics, double textScale = 1);
    ~GdiplusSurface() override;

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
    Gdiplus::Font& gdiFont(const Font& font);

    Gdiplus::Graphics& graphics_;
    std::unique_ptr<Gdiplus::FontFamily> family_;
    std::unique_ptr<Gdiplus::StringFormat> format_;
    double scale_;
    // The fonts asked for: a picture uses two or three, asked for many times.
    struct Cached {
        Font font;
        std::unique_ptr<Gdiplus::Font> gdi;
    };
    std::vector<Cached> fonts_;
};

} // namespace zur
