// SPDX-License-Identifier: Apache-2.0
#pragma once
// A surface that keeps the drawing's calls, for tests to read: what was drawn, where, in which
// colour, and whether inside the clip. Texts are measured as a fixed-width font would be, so
// that layouts are the same on every machine.

#include "plot/surface.h"

#include <optional>
#include <string>
#include <vector>

namespace zur::testing {

struct DrawnCall {
    enum class Kind { Line, Polyline, Rectangle, Dot, Text } kind;
    std::vector<Point> points; // a line's two ends, a polyline's points, a dot's centre
    Rect box;                  // a rectangle's; a text's box as anchored (unturned for upright)
    Colour colour;             // the stroke, a rectangle's fill, a text's colour
    double width = 0;          // the stroke's, a dot's diameter
    std::string text;
    Font font;
    bool upright = false;
    std::optional<Rect> clip; // the clip it was drawn under
};

class RecordingSurface final : public Surface {
public:
    static constexpr double kAdvance = 0.6; // of the font's size, per letter

    double textWidth(std::string_view text, const Font& font) override {
        std::size_t letters = 0;
        for (const char c : text) {
            letters += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
        }
        return static_cast<double>(letters) * font.pixels * kAdvance;
    }
    double lineHeight(const Font& font) override { return font.pixels * 1.2; }
    void line(Point from, Point to, const Stroke& stroke) override {
        calls.push_back({DrawnCall::Kind::Line,
                         {from, to},
                         {},
                         stroke.colour,
                         stroke.width,
                         {},
                         {},
                         false,
                         clip_});
    }
    void polyline(std::span<const Point> points, const Stroke& stroke) override {
        calls.push_back({DrawnCall::Kind::Polyline,
                         {points.begin(), points.end()},
                         {},
                         stroke.colour,
                         stroke.width,
                         {},
                         {},
                         false,
                         clip_});
    }
    void rectangle(const Rect& rect, Colour fill, const Stroke& border) override {
        calls.push_back(
            {DrawnCall::Kind::Rectangle, {}, rect, fill, border.width, {}, {}, false, clip_});
    }
    void dot(Point centre, double diameter, Colour fill, const Stroke&) override {
        calls.push_back({DrawnCall::Kind::Dot, {centre}, {}, fill, diameter, {}, {}, false, clip_});
    }
    void text(Point at, std::string_view text, const Font& font, Colour colour, Anchor anchor,
              bool upright) override {
        const double w = textWidth(text, font);
        const double h = lineHeight(font);
        const auto offset = [](Align a, double size) {
            return a == Align::Start ? 0 : a == Align::Middle ? -size / 2 : -size;
        };
        Rect box{at.x + offset(anchor.horizontal, w), at.y + offset(anchor.vertical, h), w, h};
        if (upright) { // turned a quarter about `at`
            box = Rect{at.x + offset(anchor.vertical, h), at.y - offset(anchor.horizontal, w) - w,
                       h, w};
        }
        calls.push_back(
            {DrawnCall::Kind::Text, {at}, box, colour, 0, std::string(text), font, upright, clip_});
    }
    void clip(const Rect& rect) override { clip_ = rect; }
    void unclip() override { clip_.reset(); }

    std::vector<DrawnCall> calls;

    std::vector<const DrawnCall*> of(DrawnCall::Kind kind) const {
        std::vector<const DrawnCall*> found;
        for (const DrawnCall& call : calls) {
            if (call.kind == kind) {
                found.push_back(&call);
            }
        }
        return found;
    }
    const DrawnCall* text(std::string_view text) const {
        for (const DrawnCall& call : calls) {
            if (call.kind == DrawnCall::Kind::Text && call.text == text) {
                return &call;
            }
        }
        return nullptr;
    }
    std::size_t indexOf(const DrawnCall* call) const {
        return static_cast<std::size_t>(call - calls.data());
    }

private:
    std::optional<Rect> clip_;
};

} // namespace zur::testing
