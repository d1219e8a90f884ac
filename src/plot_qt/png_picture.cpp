#include "plot_qt/png_picture.h"

#include "plot_qt/qpainter_surface.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace zur {

std::string pngPicture(const HydrographLines& lines, const PictureView& view) {
    QImage image(view.width, view.height, QImage::Format_RGB32); // no alpha: less to encode
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QPainterSurface surface(painter);
        drawHydrograph(lines, view, surface);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: the default level spent several times as long as all the drawing, for
    // a file a third smaller.
    if (!image.save(&buffer, "PNG", 80)) {
        return {};
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace zur
