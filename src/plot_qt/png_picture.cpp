// SPDX-License-Identifier: Apache-2.0
#include "plot_qt/png_picture.h"

#include "plot/png_file.h"
#include "plot_qt/qpainter_surface.h"

#include <QImage>

namespace zur {

// Draws on a white 32-bit RGB image of the view's size, then encodes that image's pixels as the
// PNG bytes returned.
std::string pngPicture(const HydrographLines& lines, const PictureView& view) {
    QImage image(view.width, view.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so it is destroyed, ending its painting on the image,
        // before the pixels are read for encoding.
        QPainter painter(&image);
        QPainterSurface surface(painter);
        drawHydrograph(lines, view, surface);
    }
    // An RGB32 pixel is one 32-bit word, so byte counts divided by 4 give the pixel count and the
    // row stride in pixels: 400 bytes a line gives a stride of 100.
    const std::string bytes =
        pngFile(image.width(), image.height(),
                std::span(reinterpret_cast<const std::uint32_t*>(image.constBits()),
                          static_cast<std::size_t>(image.sizeInBytes()) / 4),
                static_cast<std::size_t>(image.bytesPerLine()) / 4);
    return bytes;
}

} // namespace zur
