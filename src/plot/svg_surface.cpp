// SPDX-License-Identifier: Apache-2.0
#include "plot/svg_surface.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zur {

namespace {

// DejaVu Sans's advances in thousandths of an em, from the space to the tilde, regular and bold:
// the font Debian's packages of this program recommend and Qt's default where it is installed.
constexpr unsigned short kRegular[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361,  318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635,  611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352,  635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592,  525, 636, 337, 636, 838};
// Indexed like kRegular, by a printable ASCII byte minus 32; textWidth reads this table when the
// font is bold.
constexpr unsigned short kBold[95] = {
    348,  456, 521, 838, 696, 1002, 872, 306,  457, 457, 523, 838, 380, 415,  380, 365,
    696,  696, 696, 696, 696, 696,  696, 696,  696, 696, 400, 400, 838, 838,  838, 580,
    1000, 774, 762, 734, 830, 683,  683, 821,  837, 372, 372, 775, 637, 995,  837, 850,
    733,  850, 770, 720, 682, 812,  774, 1103, 771, 724, 725, 457, 365, 457,  838, 500,
    500,  675, 716, 593, 716, 678,  435, 716,  712, 343, 343, 665, 343, 1042, 712, 687,
    716,  716, 493, 595, 478, 712,  652, 924,  645, 652, 582, 712, 365, 712,  838};
constexpr double kAscent = 0.928; // of an em, and the descent below the baseline
constexpr double kDescent = 0.236;
constexpr double kOtherLetter = 0.65; // a letter past ASCII: most are accented Latin letters

// Replaces the characters that are markup inside an element or a double-quoted attribute; bytes
// from 0x80 up pass unchanged, so UTF-8 sequences stay whole.
void escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control bytes are no XML characters: a blank in their place.
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
}

} // namespace

// Width, height and viewBox match, so one user unit is one pixel of the layout; the svg element
// stays open until finish().
SvgSurface::SvgSurface(int width, int height) {
    out_.reserve(64 * 1024);
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
    out_ += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    out_ += " viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\"";
    out_ += " font-family=\"DejaVu Sans, sans-serif\">\n<title>Hydrograph</title>\n";
}

double SvgSurface::textWidth(std::string_view text, const Font& font) {
    const unsigned short* advances = font.bold ? kBold : kRegular;
    double ems = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and 127 meet neither branch and add no width.
        if (byte >= 32 && byte < 127) {
            ems += advances[byte - 32] / 1000.0;
        } else if ((byte & 0xc0) != 0x80 && byte >= 0x80) { // a letter's first byte
            ems += kOtherLetter;
        }
    }
    return ems * font.pixels;
}

double SvgSurface::lineHeight(const Font& font) {
    return (kAscent + kDescent) * font.pixels;
}

// Two decimals in the shortest form to_chars gives: 12.3456 is written 12.35, and 7.0 is written
// 7.
void SvgSurface::number(double value) {
    // Hundredths of a pixel are finer than any screen; fewer digits keep the file small.
    char buffer[32];
    const double rounded = std::round(value * 100) / 100;
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0 : rounded);
    out_.append(buffer, ec == std::errc() ? end : buffer);
}

void SvgSurface::attribute(const char* name, double value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    number(value);
    out_ += '"';
}

// Alpha 0 is written as none, full alpha as a hex colour, and anything between adds an opacity
// attribute to three significant digits, so alpha 128 gives 0.502.
void SvgSurface::paint(const char* name, Colour colour) {
    char buffer[48];
    if (colour.alpha == 0) {
        std::snprintf(buffer, sizeof buffer, " %s=\"none\"", name);
    } else if (colour.alpha == 255) {
        std::snprintf(buffer, sizeof buffer, " %s=\"#%02x%02x%02x\"", name, colour.red,
                      colour.green, colour.blue);
    } else {
        std::snprintf(buffer, sizeof buffer, " %s=\"#%02x%02x%02x\" %s-opacity=\"%.3g\"", name,
                      colour.red, colour.green, colour.blue, name, colour.alpha / 255.0);
    }
    out_ += buffer;
}

// A stroke that draws nothing is written as none explicitly; otherwise the colour, then the width.
void SvgSurface::stroke(const Stroke& stroke) {
    if (stroke.width <= 0 || stroke.colour.alpha == 0) {
        out_ += " stroke=\"none\"";
        return;
    }
    paint("stroke", stroke.colour);
    attribute("stroke-width", stroke.width);
}

void SvgSurface::line(Point from, Point to, const Stroke& s) {
    out_ += "<line";
    attribute("x1", from.x);
    attribute("y1", from.y);
    attribute("x2", to.x);
    attribute("y2", to.y);
    stroke(s);
    out_ += "/>\n";
}

void SvgSurface::polyline(std::span<const Point> points, const Stroke& s) {
    if (points.size() < 2) {
        return;
    }
    // Fill none stops SVG's default black fill from filling the shape; round joins match the GDI+
    // surface's pen.
    out_ += "<polyline fill=\"none\" stroke-linejoin=\"round\"";
    stroke(s);
    out_ += " points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            out_ += ' ';
        }
        number(points[i].x);
        out_ += ',';
        number(points[i].y);
    }
    out_ += "\"/>\n";
}

void SvgSurface::rectangle(const Rect& rect, Colour fill, const Stroke& border) {
    out_ += "<rect";
    attribute("x", rect.left);
    attribute("y", rect.top);
    attribute("width", rect.width);
    attribute("height", rect.height);
    paint("fill", fill);
    stroke(border);
    out_ += "/>\n";
}

void SvgSurface::dot(Point centre, double diameter, Colour fill, const Stroke& border) {
    out_ += "<circle";
    attribute("cx", centre.x);
    attribute("cy", centre.y);
    attribute("r", diameter / 2);
    paint("fill", fill);
    stroke(border);
    out_ += "/>\n";
}

void SvgSurface::text(Point at, std::string_view text, const Font& font, Colour colour,
                      Anchor anchor, bool upright) {
    // SVG places a text by its baseline: the anchor's place on the line box moved there.
    const double height = lineHeight(font);
    // The anchor sets how far the line box's top lies from `at`; the baseline is then kAscent ems
    // below it. A 10-pixel font anchored Middle: height 11.64, top -5.82, baseline 3.46 below
    // `at`.
    const double top = anchor.vertical == Align::Start    ? 0
                       : anchor.vertical == Align::Middle ? -height / 2
                                                          : -height;
    const double baseline = top + kAscent * font.pixels;
    out_ += "<text";
    // The rotation about `at` turns the whole placed text, so the vertical offset above runs along
    // the turned box.
    if (upright) {
        out_ += " transform=\"rotate(-90 ";
        number(at.x);
        out_ += ' ';
        number(at.y);
        out_ += ")\"";
    }
    attribute("x", at.x);
    attribute("y", at.y + baseline);
    attribute("font-size", font.pixels);
    if (font.bold) {
        out_ += " font-weight=\"bold\"";
    }
    // Start is SVG's default, so only Middle and End need the attribute; the viewer aligns by its
    // own glyph widths.
    if (anchor.horizontal != Align::Start) {
        out_ +=
            anchor.horizontal == Align::Middle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
    }
    paint("fill", colour);
    // Keeps runs of blanks, and those escaped() puts for control bytes, as textWidth counted them.
    out_ += " xml:space=\"preserve\">";
    escaped(out_, text);
    out_ += "</text>\n";
}

// Closes an open group first, since clips do not nest; the counter gives each clipPath a fresh id.
void SvgSurface::clip(const Rect& rect) {
    unclip();
    const std::string id = "clip" + std::to_string(++clips_);
    // Inside defs, so that a viewer of SVG Tiny, which has no clipping, draws no black box.
    out_ += "<defs><clipPath id=\"" + id + "\"><rect";
    attribute("x", rect.left);
    attribute("y", rect.top);
    attribute("width", rect.width);
    attribute("height", rect.height);
    out_ += "/></clipPath></defs>\n<g clip-path=\"url(#" + id + ")\">\n";
    clipped_ = true;
}

void SvgSurface::unclip() {
    if (clipped_) {
        out_ += "</g>\n";
        clipped_ = false;
    }
}

// Closes any clip group and the svg element, then moves the text out, leaving out_ moved from.
std::string SvgSurface::finish() {
    unclip();
    out_ += "</svg>\n";
    return std::move(out_);
}

// The surface is sized to the view, drawHydrograph makes all its calls, then the file is closed.
std::string svgPicture(const HydrographLines& lines, const PictureView& view) {
    SvgSurface surface(view.width, view.height);
    drawHydrograph(lines, view, surface);
    return surface.finish();
}

} // namespace zur
