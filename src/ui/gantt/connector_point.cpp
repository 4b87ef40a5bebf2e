#include "ui/gantt/connector_point.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

ConnectorPoint::ConnectorPoint(QGraphicsItem *parent, LinkDrawing &drawing)
    : QGraphicsEllipseItem(-6, -6, 12, 12, parent), drawing_(drawing)
{
    setBrush(QColor(QStringLiteral("#6366f1")));
    setPen(QPen(QColor(QStringLiteral("#ffffff")), 2));
    setCursor(Qt::CrossCursor);
    setAcceptHoverEvents(true);
    hide();
}

void ConnectorPoint::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    // About the item's origin, the circle's centre: it grows in place.
    setScale(1.3);
    QGraphicsEllipseItem::hoverEnterEvent(event);
}

void ConnectorPoint::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    setScale(1.0);
    QGraphicsEllipseItem::hoverLeaveEvent(event);
}

void ConnectorPoint::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Only the left button draws a link. Taking any other press would make the
    // handle the scene's mouse grabber: the context menu opens on the press,
    // and the next left press anywhere would then start a link from here.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    drawing_.start_drawing_dependency(event->scenePos());
    event->accept();
}

void ConnectorPoint::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    drawing_.update_drawing_dependency(event->scenePos());
    event->accept();
}

void ConnectorPoint::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Another button let go during the drag does not end it.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    event->accept();
    // Last: the link's handler may show a box, and nothing of this item is
    // touched after it.
    drawing_.finish_drawing_dependency(event->scenePos());
}
