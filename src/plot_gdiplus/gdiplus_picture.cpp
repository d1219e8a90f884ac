// SPDX-License-Identifier: Apache-2.0
#include "plot_gdiplus/gdiplus_picture.h"

#include "plot/png_file.h"
#include "plot_gdiplus/gdiplus_surface.h"

#include <span>

namespace zur {

std::string gdiplusPngPicture(const HydrographLines& lines, const PictureView& view,
                              double textScale) {
    // Declared first, the session is destroyed last, after the bitmap, graphics and surface below.
    const GdiplusSession session;
    if (!session.started() || view.width <= 0 || view.height <= 0) {
        return {};
    }
    Gdiplus::Bitmap bitmap(view.width, view.height, PixelFormat32bppRGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
        GdiplusSurface surface(graphics, textScale);
        drawHydrograph(lines, view, surface);
    }
    // Written by the project's own PNG writer, as on every platform: the rows as they are.
    Gdiplus::BitmapData rows{};
    Gdiplus::Rect whole(0, 0, view.width, view.height);
    if (bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &rows) !=
        Gdiplus::Ok) {
        return {};
    }
    // Stride is in bytes; a quarter of it is the row distance in 32-bit pixels, as pngFile counts
    // it.
    const std::size_t stride = static_cast<std::size_t>(rows.Stride) / 4;
    std::string bytes = pngFile(
        view.width, view.height,
        std::span(static_cast<const std::uint32_t*>(rows.Scan0), stride * rows.Height), stride);
    bitmap.UnlockBits(&rows);
    return bytes;
}

} // namespace zur
