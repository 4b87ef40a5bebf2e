#pragma once

#include <QGraphicsEllipseItem>
#include <QPointF>

// What a handle hands a link being drawn from it to (its bar): the press,
// each move and the release, in scene coordinates.
class LinkDrawing
{
public:
    virtual void start_drawing_dependency(const QPointF &scene_pos) = 0;
    virtual void update_drawing_dependency(const QPointF &scene_pos) = 0;
    virtual void finish_drawing_dependency(const QPointF &scene_pos) = 0;

protected:
    ~LinkDrawing() = default;
};

// The round handle on the middle of a bar's right end, from which the user
// drags a dependency link to another bar. A child of its bar, shown only
// while the pointer is over the bar; it grows a little while the pointer is
// over the handle itself. A left press starts the link (the bar underneath
// neither drags nor resizes); the handle then holds the mouse until the
// button is let go, and hands every move and the release to its bar
// (`drawing`, which owns the handle as its child item).
class ConnectorPoint : public QGraphicsEllipseItem
{
public:
    enum { Type = UserType + 2 };

    ConnectorPoint(QGraphicsItem *parent, LinkDrawing &drawing);

    int type() const override { return Type; }

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    LinkDrawing &drawing_;
};
