#pragma once

#include <QGraphicsPathItem>
#include <QRectF>
#include <QString>

class GanttTaskBar;
class QGraphicsPolygonItem;

// One end of a link as its arrow sees it: a bar, and where it stands.
class LinkEnd
{
public:
    virtual GanttTaskBar *link_bar() = 0;
    // The bar's rectangle in scene coordinates.
    virtual QRectF link_rect() const = 0;

protected:
    ~LinkEnd() = default;
};

// One dependency on the chart: a curve with a head from the right end of the
// predecessor's bar (the source) to the left end of the dependent task's bar.
// It lies under the bars, at the scene's origin, so its path is in scene
// coordinates. Its creator registers it with both bars (add_arrow_out on the
// source, add_arrow_in on the destination) and adds it to the scene, which
// then owns it; the bars recompute it whenever they move or change width.
class GanttDependencyArrow : public QGraphicsPathItem
{
public:
    enum { Type = UserType + 3 };

    // Both bars must already stand where they belong: the curve is taken
    // from their scene rectangles at once.
    GanttDependencyArrow(LinkEnd *source_bar, LinkEnd *dest_bar, const QString &color);

    int type() const override { return Type; }

    // Recomputes the curve and the head from the bars' current scene rectangles.
    void update_position();

    GanttTaskBar *source_bar() const { return source_bar_ ? source_bar_->link_bar() : nullptr; }
    GanttTaskBar *dest_bar() const { return dest_bar_ ? dest_bar_->link_bar() : nullptr; }
    QGraphicsPolygonItem *arrow_head() const { return arrow_head_; }

private:
    LinkEnd *source_bar_;
    LinkEnd *dest_bar_;
    QGraphicsPolygonItem *arrow_head_;
};
