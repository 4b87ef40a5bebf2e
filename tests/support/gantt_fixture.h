#pragma once

#include "support/engine_fakes.h"
#include "support/shell_window.h"
#include "ui/gantt/gantt_widget.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class GanttTaskBar;
class GanttDependencyArrow;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsTextItem;
class QScrollBar;

// A Gantt chart whose creation handlers only note what they were asked.
class RecordingGanttWidget : public GanttWidget
{
public:
    using GanttWidget::GanttWidget;

    struct Creation
    {
        bool milestone = false;
        std::optional<double> click_x;
    };
    std::vector<Creation> creations;

    void on_create_requested(std::optional<double> click_x) override { creations.push_back({false, click_x}); }
    void on_create_milestone_requested(std::optional<double> click_x) override
    {
        creations.push_back({true, click_x});
    }
};

// The chart as a window of its own over the window's services, at a fixed
// clock (Wednesday 2025-03-12, 12:00), built once and settled: the first
// rebuild has run (the chart starts on 2025-03-09) and the view has scrolled
// to the current time. Questions go to the scripted prompter unless
// `real_prompter` is set.
struct GanttChart
{
    static LocalDateTime default_now() { return LocalDateTime(QDate(2025, 3, 12), QTime(12, 0), 0); }

    explicit GanttChart(bool real_prompter = false, const QSize &size = QSize(1000, 560));
    ~GanttChart();

    // Runs pending rebuilds and the scroll to the current time that follows them.
    void settle();
    // Clicks a zoom button ("Час", "День", "Неделя", "Месяц") and settles.
    void zoom(const QString &text);

    // A bar placed as the chart's build places one: task id, start and
    // length in days from the chart's first day, table row; added to the
    // scene and to task_bars.
    GanttTaskBar *add_bar(int task_id, double start_day, double days, int row, const QString &color = "#6366f1",
                          bool milestone = false, const QString &title = QString(), std::int64_t spent_sec = 0,
                          std::int64_t estimate_sec = 0);
    GanttDependencyArrow *link(GanttTaskBar *from, GanttTaskBar *to);

    QGraphicsView *view() const;
    QWidget *viewport() const;
    QScrollBar *hbar() const;
    // A scene point in viewport coordinates.
    QPoint at(const QPointF &scene_pos) const;

    // Mouse on the viewport, in viewport coordinates.
    void hover(const QPoint &p);
    void drag(const QPoint &from, const QList<QPoint> &through, Qt::KeyboardModifiers modifiers = {});
    // A right click as the window system makes it: through the window, so
    // Qt makes the context-menu event (on the press here).
    void right_click(const QPoint &viewport_pos);

    // The grid's items (no parent, not a bar, link or current-time line).
    QList<QGraphicsTextItem *> labels() const;
    QList<QGraphicsLineItem *> grid_lines() const;
    QList<QGraphicsRectItem *> weekend_rects() const;

    FakeClock clock{default_now()};
    std::unique_ptr<ShellWindow> shell;
    ScriptedPrompter *script = nullptr;
    std::unique_ptr<RecordingGanttWidget> chart;
};
