#pragma once

#include <QColor>
#include <QHash>
#include <QImage>

#include <cstdint>

// Ready-made pictures of narrow rounded bars, kept between paints and shared
// by the charts (all of them paint on the GUI thread).
//
// A busy day has thousands of sessions, most of them only a few pixels wide
// on the axis, and an antialiased rounded rectangle costs some twenty times
// what copying its small picture does. The pictures are drawn exactly as the
// bar would be, for its width and for where its left edge falls within a
// pixel, both to an eighth of a pixel.
class BarSprites
{
public:
    static constexpr double kMaxWidth = 32.0; // wider bars are painted directly

    static BarSprites &shared();

    // The bar `width` px wide (at most kMaxWidth) and `height` px high with
    // corner radius `radius`, its left edge `phase` px (0 <= phase < 1) right
    // of the picture's left edge. Both are taken to an eighth of a pixel.
    const QImage &sprite(double phase, double width, int height, double radius, const QColor &color);

private:
    QHash<std::uint64_t, QImage> images_;
};
