// SPDX-License-Identifier: Apache-2.0
#include "plot_gdiplus/gdiplus_surface.h"

#include "runtime/win32_text.h"

#include <algorithm>

namespace zur {

namespace {

Gdiplus::Color gdiColour(Colour colour) {
    return Gdiplus::Color(colour.alpha, colour.red, colour.green, colour.blue);
}

// Width 0 or alpha 0 draws nothing; the methods below then make no pen at all.
bool draws(const Stroke& stroke) {
    return stroke.width > 0 && stroke.colour.alpha > 0;
}

Gdiplus::PointF gdiPoint(Point point) {
    return Gdiplus::PointF(static_cast<Gdiplus::REAL>(point.x),
                           static_cast<Gdiplus::REAL>(point.y));
}

Gdiplus::RectF gdiRect(const Rect& rect) {
    return Gdiplus::RectF(
        static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
        static_cast<Gdiplus::REAL>(rect.width), static_cast<Gdiplus::REAL>(rect.height));
}

// How far a box of `size` moves back from its anchor along one direction.
double backFrom(Align align, double size) {
    // A 40-pixel-wide text anchored Middle starts 20 pixels before its anchor, End 40, Start 0.
    return align == Align::Middle ? size / 2 : align == Align::End ? size : 0;
}

} // namespace

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    // A failed start leaves started_ false, and the destructor then skips shutdown.
    started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
}

GdiplusSession::~GdiplusSession() {
    if (started_) {
        Gdiplus::GdiplusShutdown(token_);
    }
}

GdiplusSurface::GdiplusSurface(Gdiplus::Graphics& graphics, double textScale)
    : graphics_(graphics), scale_(textScale) {
    // These settings stay on the caller's Graphics after the surface is gone.
    graphics_.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics_.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics_.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    // The system's message font, as the window's controls have it; else a sans-serif that GDI+
    // has, else the first font it has at all.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // If the query fails, Segoe UI is simply tried twice.
    const bool asked = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    for (const wchar_t* name : {asked ? metrics.lfMessageFont.lfFaceName : L"Segoe UI", L"Segoe UI",
                                L"Tahoma", L"Arial", L"DejaVu Sans"}) {
        // A family that fails or is not available is reset, so family_ is null when no name is
        // found.
        family_ = std::make_unique<Gdiplus::FontFamily>(name);
        if (family_->GetLastStatus() == Gdiplus::Ok && family_->IsAvailable()) {
            break;
        }
        family_.reset();
    }
    // Takes the first installed family; with none, family_ stays null and texts are neither
    // measured nor drawn.
    if (family_ == nullptr) {
        Gdiplus::InstalledFontCollection installed;
        INT found = 0;
        auto first = std::make_unique<Gdiplus::FontFamily>();
        if (installed.GetFamilyCount() > 0 &&
            installed.GetFamilies(1, first.get(), &found) == Gdiplus::Ok && found == 1) {
            family_ = std::move(first);
        }
    }
    // Measured as drawn, with no padding around a text and its trailing blanks counted.
    format_.reset(Gdiplus::StringFormat::GenericTypographic()->Clone());
    format_->SetFormatFlags(format_->GetFormatFlags() |
                            Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                            Gdiplus::StringFormatFlagsNoWrap);
}

GdiplusSurface::~GdiplusSurface() = default;

Gdiplus::Font& GdiplusSurface::gdiFont(const Font& font) {
    // A linear search suits the few fonts; each Font sits behind a unique_ptr, so a returned
    // reference survives the vector growing.
    for (Cached& cached : fonts_) {
        if (cached.font.pixels == font.pixels && cached.font.bold == font.bold) {
            return *cached.gdi;
        }
    }
    // Made at font.pixels times scale_: on a 144-DPI window, scale 1.5, a 12-pixel font is 18
    // pixels.
    fonts_.push_back({font, std::make_unique<Gdiplus::Font>(
                                family_.get(), static_cast<Gdiplus::REAL>(font.pixels * scale_),
                                font.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular,
                                Gdiplus::UnitPixel)});
    return *fonts_.back().gdi;
}

double GdiplusSurface::textWidth(std::string_view text, const Font& font) {
    if (family_ == nullptr) {
        return 0; // no font to draw with: no text is drawn either
    }
    const std::wstring wide = wideText(text);
    Gdiplus::RectF box;
    // The typographic format gives the width as drawn, trailing blanks included.
    graphics_.MeasureString(wide.c_str(), static_cast<INT>(wide.size()), &gdiFont(font),
                            Gdiplus::PointF(0, 0), format_.get(), &box);
    return box.Width;
}

double GdiplusSurface::lineHeight(const Font& font) {
    if (family_ == nullptr) {
        return font.pixels * scale_;
    }
    const INT style = font.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
    // Ascent plus descent over the em, in design units, times the size: with an em of 2000 and a
    // cell of 2400, an 18-pixel font gives 21.6 pixels; an em of 0 falls back to the scaled size.
    const double em = family_->GetEmHeight(style);
    const double cell = family_->GetCellAscent(style) + family_->GetCellDescent(style);
    return em > 0 ? gdiFont(font).GetSize() * cell / em : font.pixels * scale_;
}

void GdiplusSurface::line(Point from, Point to, const Stroke& stroke) {
    if (!draws(stroke)) {
        return;
    }
    Gdiplus::Pen pen(gdiColour(stroke.colour), static_cast<Gdiplus::REAL>(stroke.width));
    graphics_.DrawLine(&pen, gdiPoint(from), gdiPoint(to));
}

void GdiplusSurface::polyline(std::span<const Point> points, const Stroke& stroke) {
    if (points.size() < 2 || !draws(stroke)) {
        return;
    }
    std::vector<Gdiplus::PointF> gdiPoints;
    gdiPoints.reserve(points.size());
    for (const Point& point : points) {
        gdiPoints.push_back(gdiPoint(point));
    }
    Gdiplus::Pen pen(gdiColour(stroke.colour), static_cast<Gdiplus::REAL>(stroke.width));
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    // GDI+ takes float points, so each is narrowed to PointF first.
    graphics_.DrawLines(&pen, gdiPoints.data(), static_cast<INT>(gdiPoints.size()));
}

// Fill first, then the border on top, as Surface promises.
void GdiplusSurface::rectangle(const Rect& rect, Colour fill, const Stroke& border) {
    if (fill.alpha > 0) {
        Gdiplus::SolidBrush brush(gdiColour(fill));
        graphics_.FillRectangle(&brush, gdiRect(rect));
    }
    if (draws(border)) {
        Gdiplus::Pen pen(gdiColour(border.colour), static_cast<Gdiplus::REAL>(border.width));
        graphics_.DrawRectangle(&pen, gdiRect(rect));
    }
}

void GdiplusSurface::dot(Point centre, double diameter, Colour fill, const Stroke& border) {
    // The square around the dot: a diameter of 6 at (10, 10) spans 7 to 13 on each axis.
    const Rect box{centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter};
    if (fill.alpha > 0) {
        Gdiplus::SolidBrush brush(gdiColour(fill));
        graphics_.FillEllipse(&brush, gdiRect(box));
    }
    if (draws(border)) {
        Gdiplus::Pen pen(gdiColour(border.colour), static_cast<Gdiplus::REAL>(border.width));
        graphics_.DrawEllipse(&pen, gdiRect(box));
    }
}

void GdiplusSurface::text(Point at, std::string_view text, const Font& font, Colour colour,
                          Anchor anchor, bool upright) {
    if (text.empty() || colour.alpha == 0 || family_ == nullptr) {
        return;
    }
    const std::wstring wide = wideText(text);
    const double width = textWidth(text, font);
    const double height = lineHeight(font);
    Gdiplus::SolidBrush brush(gdiColour(colour));
    // Saving the state lets the turn and move below be undone, so later calls draw untransformed.
    const Gdiplus::GraphicsState before = graphics_.Save();
    // Drawn about its anchor: turned there a quarter turn anticlockwise when upright.
    graphics_.TranslateTransform(static_cast<Gdiplus::REAL>(at.x),
                                 static_cast<Gdiplus::REAL>(at.y));
    if (upright) {
        // With y downwards, a negative angle turns anticlockwise on screen.
        graphics_.RotateTransform(-90);
    }
    // Width and height are measured unturned and the corner is moved back in the turned axes, so
    // the anchor applies to the turned box.
    const Gdiplus::PointF corner(static_cast<Gdiplus::REAL>(-backFrom(anchor.horizontal, width)),
                                 static_cast<Gdiplus::REAL>(-backFrom(anchor.vertical, height)));
    graphics_.DrawString(wide.c_str(), static_cast<INT>(wide.size()), &gdiFont(font), corner,
                         format_.get(), &brush);
    graphics_.Restore(before);
}

void GdiplusSurface::clip(const Rect& rect) {
    // SetClip replaces any earlier clip, matching clips that do not nest.
    graphics_.SetClip(gdiRect(rect));
}

void GdiplusSurface::unclip() {
    graphics_.ResetClip();
}

} // namespace zur
