#include "ui/pixmaps.h"

#include <QByteArray>

QPixmap embedded_pixmap(const char *b64, QSize fit)
{
    QPixmap pixmap;
    pixmap.loadFromData(QByteArray::fromBase64(QByteArray(b64)), "PNG");
    if (!pixmap.isNull() && fit.isValid())
        pixmap = pixmap.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}
