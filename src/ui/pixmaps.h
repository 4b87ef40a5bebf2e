#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QStyle>

#include <functional>

// Turns one of the embedded images (utils/assets_b64.h, or any padded
// standard Base64 text of a PNG) into a pixmap; with a valid `fit`, scales it
// smoothly to fit inside that size keeping its aspect ratio (badges use
// 25 x 25, the support dialog's icons 20 x 20). A text that is no image gives
// a null pixmap. Needs a QGuiApplication.
QPixmap embedded_pixmap(const char *b64, QSize fit = QSize());

// An icon made when it is first drawn, asked its sizes or shown as a
// window's icon: `make` runs once then, on the GUI thread, and every copy
// of the icon draws what it made, exactly as the made icon draws. Until
// then the icon counts as not null, so a button lays out with its icon's
// room before anything is decoded or looked up. For icons the first
// picture can do without (a window's icon), or whose look-up would
// otherwise hold the window back before it is shown.
QIcon deferred_icon(std::function<QIcon()> make);

// One of the embedded PNGs as an icon, decoded when first drawn.
QIcon deferred_embedded_icon(const char *b64);

// The style's standard icon `which`, looked up when first drawn: the style
// of `widget` then (of the application once `widget` is gone).
QIcon deferred_standard_icon(QStyle::StandardPixmap which, const QWidget *widget);
