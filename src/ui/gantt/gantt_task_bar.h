#pragma once

#include "ui/gantt/connector_point.h"
#include "ui/gantt/gantt_dependency_arrow.h"
#include "ui/gantt/gantt_signals.h"

#include <QGraphicsRectItem>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class GanttTitles;
class Prompter;
class QGraphicsPathItem;
class QGraphicsPolygonItem;
class QGraphicsTextItem;
class QPoint;

// One task on the Gantt chart: a bar from the task's start, as long as its
// duration, in its row of the scene; or, for a milestone, a diamond one day
// wide. It shows the task's colour, its progress against the estimate, the
// priority mark and the title, slides along its row and stretches or shrinks
// from either end, snaps the result to the zoom's grid and reports it, offers
// the link handle and the task's context menu.
//
// The bar never touches storage: everything the user does leaves it as a
// signal of its own GanttSignals. The chart builds the bars, connects their
// signals and rebuilds itself after each stored change, which replaces every
// bar. The chart's view opens the menu (show_menu) on a right click over the
// bar or one of its children.
//
// Geometry: the rectangle is (0, 0, width, ROW_HEIGHT - 10) in the bar's own
// coordinates, and the bar stands at (x, y + 5) for a row whose top is y.
class GanttTaskBar : public QGraphicsRectItem, public LinkDrawing, public LinkEnd
{
public:
    enum { Type = UserType + 1 };

    // `x`: the start in pixels from the chart's first day at midnight; `y`:
    // the top of the row; `width`: the duration in pixels (positive);
    // `color`: "#rrggbb"; `day_width`: pixels per day of the zoom. With
    // `titles` the title's layout comes from that cache (the chart's build
    // passes its own), else the bar lays its title out itself.
    GanttTaskBar(int task_id, const QString &title, double x, double y, double width, const QString &color,
                 int day_width, std::int64_t spent_sec = 0, std::int64_t estimate_sec = 0, bool is_milestone = false,
                 const QString &priority = QStringLiteral("medium"), QGraphicsItem *parent = nullptr,
                 GanttTitles *titles = nullptr);
    ~GanttTaskBar() override;

    int type() const override { return Type; }

    // The task's context menu at the screen position `screen_pos`, asked
    // through `prompter`; emits the chosen entry's signal once, nothing when
    // the menu is closed without a choice.
    void show_menu(const QPoint &screen_pos, Prompter &prompter);
    // The menu's entries, in order, and the entries a separator follows.
    static const QStringList &menu_entries();
    static const QList<int> &menu_separators();

    // The links ending at and starting from this bar (the chart registers
    // them), recomputed after every change of the bar's geometry.
    void add_arrow_in(GanttDependencyArrow *arrow) { arrows_in_.append(arrow); }
    void add_arrow_out(GanttDependencyArrow *arrow) { arrows_out_.append(arrow); }
    void update_arrows();
    // The links go (before a rebuild clears them off the scene).
    void forget_arrows()
    {
        arrows_in_.clear();
        arrows_out_.clear();
    }
    // Neither pressed, dragged, drawing a link, selected nor under the
    // pointer: a rebuild may keep the bar as it stands.
    bool at_rest() const;

    // Drawing a link from the handle (its press, each move, its release), in
    // scene coordinates: a dashed curve follows the pointer; the release
    // removes it and reports a link onto the first other bar under the point.
    void start_drawing_dependency(const QPointF &scene_pos) override;
    void update_drawing_dependency(const QPointF &scene_pos) override;
    void finish_drawing_dependency(const QPointF &scene_pos) override;

    GanttTaskBar *link_bar() override { return this; }
    QRectF link_rect() const override { return sceneBoundingRect(); }

    int task_id() const { return task_id_; }
    int day_width() const { return day_width_; }
    // The grid step in pixels: one hour at the hour zoom, one day otherwise.
    int snap_step() const { return snap_step_; }
    bool is_milestone() const { return is_milestone_; }
    GanttSignals *signals() const { return signals_.get(); }
    double progress_pct() const { return progress_pct_; }
    QGraphicsRectItem *progress_rect() const { return progress_rect_; }
    QGraphicsPolygonItem *diamond() const { return diamond_; }
    QGraphicsTextItem *text_item() const { return text_item_; }
    ConnectorPoint *connector() const { return connector_; }
    const QList<GanttDependencyArrow *> &arrows_in() const { return arrows_in_; }
    const QList<GanttDependencyArrow *> &arrows_out() const { return arrows_out_; }
    // The curve of a link being drawn from this bar; null otherwise.
    QGraphicsPathItem *temp_path() const { return temp_path_; }

    // The priority's mark: "🚩" high, "💤" low, "🔹" otherwise.
    static QString priority_mark(const QString &priority);

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    void set_width(double width); // rectangle, handle and progress fill
    void drop_temp_path();
    double nearest_step(double x) const;

    int task_id_;
    int day_width_;
    int snap_step_;
    bool is_milestone_;
    std::unique_ptr<GanttSignals> signals_;
    double progress_pct_ = 0.0;
    QGraphicsRectItem *progress_rect_ = nullptr;
    QGraphicsPolygonItem *diamond_ = nullptr;
    QGraphicsTextItem *text_item_ = nullptr;
    ConnectorPoint *connector_ = nullptr;
    QList<GanttDependencyArrow *> arrows_in_;
    QList<GanttDependencyArrow *> arrows_out_;
    QGraphicsPathItem *temp_path_ = nullptr; // owned by the scene while it exists
    bool resizing_left_ = false;
    bool resizing_right_ = false;
    // Position and width at the last left press; no position before the first.
    std::optional<QPointF> initial_pos_;
    double initial_width_ = 0.0;
};
