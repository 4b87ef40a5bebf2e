#pragma once

#include "core/db/connection.h"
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
class DataManager;
class GanttPage;
class KanbanBoardWidget;
class MatrixBoardWidget;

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

// A task as a test stores it, every column as the database holds it (a
// `depends_on` of 7 is the integer, "[7]" the text).
struct GanttTask
{
    GanttTask() = default;
    GanttTask(QString title_, QString project_, QString status_, db::Value start, db::Value end)
        : title(std::move(title_)), project(std::move(project_)), status(std::move(status_)),
          start_date(std::move(start)), end_date(std::move(end))
    {
    }

    QString title;
    QString project;
    QString status = QStringLiteral("todo");
    db::Value start_date; // NULL unless given
    db::Value end_date;
    db::Value depends_on;
    QString tags = QStringLiteral("[]");
    db::Value priority = QStringLiteral("medium");
    std::int64_t estimate_sec = 0;
    std::int64_t spent_sec = 0; // booked as one productive session
};

// Stores `task` as the `index`-th of a test's tasks (each created a minute
// before the one stored before it, so they list in the order stored) and
// answers its id; its time booked as one productive session.
std::int64_t store_gantt_task(DataManager &dm, const GanttTask &task, int index);

// The chart as a window of its own over the window's services, at a fixed
// clock (Wednesday 2025-03-12, 12:00), built once and settled: the first
// rebuild has run (the chart starts on 2025-03-09) and the view has scrolled
// to the current time. Questions go to the scripted prompter unless
// `real_prompter` is set. With `real_storage` the window's services stand on
// a database of their own (empty at first).
struct GanttChart
{
    static LocalDateTime default_now() { return LocalDateTime(QDate(2025, 3, 12), QTime(12, 0), 0); }

    explicit GanttChart(bool real_prompter = false, const QSize &size = QSize(1000, 560), bool real_storage = false);
    ~GanttChart();

    // Real storage: stores the task (each one listed after those stored
    // before it) and answers its id.
    std::int64_t store(const GanttTask &task);
    // Real storage: every task and session gone, ids counted from 1 again;
    // nothing asked so far; the chart unfolded, with the shift on, at the day
    // zoom, in the window's look, rebuilt.
    void reset();
    // Asks the chart for a rebuild and settles.
    void rebuild();
    // The bar of a task in the last build; null when it has none.
    GanttTaskBar *bar(std::int64_t task_id) const;
    // Viewport points on a bar: at `fraction` of its width, `dy` below its
    // top; the view scrolled first so that the whole bar (or its first
    // 600 px) is in view.
    QPoint on_bar(std::int64_t task_id, double fraction, double dy = 8);
    // The stored start and end texts of a task, as "start | end" ("NULL"
    // for a missing one).
    QString dates_of(std::int64_t task_id) const;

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
    int stored = 0;
    std::unique_ptr<ShellWindow> shell;
    ScriptedPrompter *script = nullptr;
    std::unique_ptr<RecordingGanttWidget> chart;
};

// The window's own Gantt page on real storage (empty at first), shown at a
// fixed clock and settled; questions go to the scripted prompter. What a
// user does goes through the window: right clicks on the chart's view, the
// menus answered by the script.
struct GanttWindow
{
    explicit GanttWindow(const LocalDateTime &now, bool dark = true);
    ~GanttWindow();

    std::int64_t store(const GanttTask &task);
    // Every task and session gone, ids counted from 1 again, nothing asked
    // so far; the chart at the day zoom, rebuilt.
    void reset();
    // Asks the chart for a rebuild and settles.
    void rebuild();
    void settle();
    GanttTaskBar *bar(std::int64_t task_id) const;
    // The task ids of the chart's bars from top to bottom.
    QList<std::int64_t> bars_top_down() const;
    // A viewport point on the bar of a task (scrolled into view), or on the
    // chart at scene point `scene_pos` (scrolled so that it shows).
    QPoint on_bar(std::int64_t task_id, double fraction = 0.5);
    QPoint on_scene(const QPointF &scene_pos);
    // A right click on the view's viewport as the window system makes it,
    // with menu entry `entry` (or no choice) scripted for the menu it opens;
    // settles after.
    void choose(const QPoint &viewport_pos, std::optional<int> entry);

    QGraphicsView *view() const;

    FakeClock clock;
    int stored = 0;
    std::unique_ptr<ShellWindow> shell;
    ScriptedPrompter *script = nullptr;
    GanttPage *page = nullptr;
    GanttWidget *chart = nullptr;
    KanbanBoardWidget *kanban = nullptr;
    MatrixBoardWidget *matrix = nullptr;
};
