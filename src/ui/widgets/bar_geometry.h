#pragma once

#include <algorithm>

// The width to paint of a bar that starts at `x` and is `width` long in a
// widget `widget_width` wide. Bars run past the widget's right edge; what lies
// beyond it is never seen, so the part painted ends a little past the edge
// (far enough for the rounded corners to stay outside). That keeps a bar of a
// huge length within coordinates the rasteriser handles. 0 for a bar that
// begins past the edge.
inline double visible_bar_width(double x, double width, int widget_width)
{
    constexpr double kOverhang = 16.0;
    if (x > widget_width)
        return 0.0;
    return std::min(width, widget_width + kOverhang - x);
}
