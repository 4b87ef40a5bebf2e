#include "ui/pixmaps.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

QPixmap embedded_pixmap(const char *b64, QSize fit)
{
    QByteArray data = QByteArray::fromBase64(QByteArray(b64));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The images are PNG, which Qt decodes itself. Without this, a reader
    // told the format still loads every image-format plugin first (SVG, JPEG,
    // GIF, ICO and their libraries) to ask whether one of them reads it.
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    if (!pixmap.isNull() && fit.isValid())
        pixmap = pixmap.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}
