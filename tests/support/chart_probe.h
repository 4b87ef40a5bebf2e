#pragma once

#include "core/timeline_entry.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

// Tools for the custom-painted chart tests: a transparent host to grab a chart
// with exact alpha, and hovering with real mouse events read back from the
// real tooltip.

// A shown parent window without a background of its own; the chart is placed
// in it at (0, 0) at the given size, so grab() leaves every pixel the chart
// does not paint fully transparent. Placing the chart again resizes it (after
// set_data changed its height). Offscreen, a hover reaches the window on top:
// keep one host on screen at a time.
class ChartHost
{
public:
    ChartHost();
    ~ChartHost();

    // Takes ownership of `chart`, sizes it (a fixed height stays) and shows the host.
    template <class Chart>
    Chart &place(Chart *chart, int width, int height = -1)
    {
        adopt(chart, width, height);
        return *chart;
    }

    QImage grab() const;
    QWidget &window() { return *window_; }

private:
    void adopt(QWidget *chart, int width, int height);

    std::unique_ptr<QWidget> window_;
    QWidget *chart_ = nullptr;
};

// What a hover left on screen.
inline const QString kTooltipHidden = QStringLiteral("<hidden>");
inline const QString kTooltipUnchanged = QStringLiteral("<unchanged>");

// Shows a marker tooltip, moves the pointer over `widget` to `pos` with a real
// mouse event and answers the tooltip's text afterwards: kTooltipHidden when
// the widget hid it, kTooltipUnchanged when it left the marker alone.
QString hover_tooltip(QWidget &widget, const QPoint &pos);

// "#rrggbb" of a pixel, with "/aaa" (alpha 0..255) appended unless opaque;
// "none" for a fully transparent pixel.
QString pixel_text(const QImage &image, int x, int y);
QString color_text(const QColor &color);

// The charts' test day.
inline const QDate kChartDay(2025, 3, 10);

// A finished session of kChartDay (or of the day `day_offset` days from it)
// starting at `start` ("HH:MM" or "HH:MM:SS") and lasting `seconds`: it has
// both `duration` and `end_time`, no project and no task.
TimelineEntry chart_entry(const QString &start, double seconds, const QString &app = QStringLiteral("code.exe"),
                          const QString &category = QStringLiteral("разработка"), bool productive = true,
                          int day_offset = 0);
