#include "ui/gantt/gantt_dependency_arrow.h"

#include <QBrush>
#include <QColor>
#include <QGraphicsPolygonItem>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>

GanttDependencyArrow::GanttDependencyArrow(LinkEnd *source_bar, LinkEnd *dest_bar, const QString &color)
    : QGraphicsPathItem(nullptr), source_bar_(source_bar), dest_bar_(dest_bar)
{
    const QColor colour(color);
    QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap);
    setPen(pen);
    // Under the bars, which keep the default 0.
    setZValue(-1);
    arrow_head_ = new QGraphicsPolygonItem(this);
    arrow_head_->setBrush(colour);
    arrow_head_->setPen(Qt::NoPen);
    update_position();
}

void GanttDependencyArrow::update_position()
{
    if (!source_bar_ || !dest_bar_)
        return;
    const QRectF from = source_bar_->link_rect();
    const QRectF to = dest_bar_->link_rect();
    const QPointF start(from.right(), from.center().y());
    const QPointF end(to.left(), to.center().y());
    const double sx = start.x(), sy = start.y();
    const double ex = end.x(), ey = end.y();
    const double dx = ex - sx;

    QPainterPath path(start);
    if (dx > 10) {
        // The destination begins well after the source ends: one smooth S.
        const double ctrl_offset = std::max(20.0, dx / 2.0);
        path.cubicTo(QPointF(sx + ctrl_offset, sy), QPointF(ex - ctrl_offset, ey), end);
    } else {
        // It begins before (or just after) the source ends: leave rightwards,
        // turn back 20 px below the source (above when the destination is
        // higher), run left, and enter the destination from its left.
        const double y_offset = ey >= sy ? 20.0 : -20.0;
        path.cubicTo(QPointF(sx + 30, sy), QPointF(sx + 30, sy + y_offset), QPointF(sx, sy + y_offset));
        path.lineTo(QPointF(ex - 30, sy + y_offset));
        path.cubicTo(QPointF(ex - 30, ey), QPointF(ex - 30, ey), end);
    }
    setPath(path);

    // The head always points right, its tip on the destination's left edge.
    arrow_head_->setPolygon(QPolygonF({end, QPointF(ex - 8, ey - 4), QPointF(ex - 8, ey + 4)}));
}
