#pragma once

#include <QGraphicsEllipseItem>

class GanttTaskBar;

// The round handle on the middle of a bar's right end, from which the user
// drags a dependency link to another bar. A child of its bar, shown only
// while the pointer is over the bar; it grows a little while the pointer is
// over the handle itself. A left press starts the link (the bar underneath
// neither drags nor resizes); the handle then holds the mouse until the
// button is let go, and hands every move and the release to its bar.
class ConnectorPoint : public QGraphicsEllipseItem
{
public:
    enum { Type = UserType + 2 };

    explicit ConnectorPoint(GanttTaskBar *parent);

    int type() const override { return Type; }
    GanttTaskBar *bar() const;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
};
