#pragma once

#include <QRect>
#include <QString>

#include <optional>

class XvfbSession;

// What xwininfo tells of one window on a test display: its position on the
// screen, its size and its map state ("IsViewable", "IsUnMapped", "IsUnviewable").
struct XWindowInfo
{
    unsigned long id = 0;
    QRect geometry; // absolute upper-left corner, width and height
    QString map_state;
    bool viewable() const { return map_state == QLatin1String("IsViewable"); }
};

// The window with this id; none when xwininfo does not know it.
std::optional<XWindowInfo> x_window_info(const XvfbSession &x, unsigned long window);
// The window named exactly `name` (mapped or not); none when there is none.
std::optional<XWindowInfo> x_window_named(const XvfbSession &x, const QString &name);
