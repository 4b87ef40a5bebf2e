#pragma once

#include <QPixmap>
#include <QSize>

// Turns one of the embedded images (utils/assets_b64.h, or any padded
// standard Base64 text of a PNG) into a pixmap; with a valid `fit`, scales it
// smoothly to fit inside that size keeping its aspect ratio (badges use
// 25 x 25, the support dialog's icons 20 x 20). A text that is no image gives
// a null pixmap. Needs a QGuiApplication.
QPixmap embedded_pixmap(const char *b64, QSize fit = QSize());
