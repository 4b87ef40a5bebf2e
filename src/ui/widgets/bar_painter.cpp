#include "ui/widgets/bar_painter.h"

#include "ui/widgets/bar_sprites.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOverhang = 16.0; // past the widget's edge; more than twice any corner radius
constexpr double kJoinOverlap = 1.0;

} // namespace

bool paints_one_to_one(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) &&
           painter.device() && painter.device()->devicePixelRatioF() == 1.0;
}

BarPainter::BarPainter(QPainter &painter, int top, int height, double radius, int widget_width)
    : painter_(painter)
    , top_(top)
    , height_(height)
    , radius_(radius)
    , limit_(widget_width + kOverhang)
    , one_to_one_(paints_one_to_one(painter))
{
    painter_.setPen(Qt::NoPen);
}

void BarPainter::add(double x, double width, const QColor &color)
{
    if (x >= limit_ - kOverhang)
        return; // wholly past the widget's edge
    const double right = std::min(x + width, limit_);
    if (open_ && color == color_ && x >= left_ && x < right_ - kJoinOverlap) {
        right_ = std::max(right_, right);
        return;
    }
    flush();
    open_ = true;
    left_ = x;
    right_ = right;
    color_ = color;
}

void BarPainter::flush()
{
    if (!open_)
        return;
    open_ = false;
    const double width = right_ - left_;
    if (one_to_one_ && width <= BarSprites::kMaxWidth && std::abs(left_) < 1e6) {
        double cell = std::floor(left_);
        double phase = left_ - cell;
        if (phase >= 15.0 / 16) { // the nearest eighth is the next pixel's edge
            cell += 1;
            phase = 0;
        }
        painter_.drawImage(QPointF(cell, top_), BarSprites::shared().sprite(phase, width, height_, radius_, color_));
        return;
    }
    painter_.setBrush(color_);
    painter_.drawRoundedRect(QRectF(left_, top_, width, height_), radius_, radius_);
}
