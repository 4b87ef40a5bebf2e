#pragma once

#include "core/storage/task_store.h"
#include "core/task_record.h"
#include "utils/local_time.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppContext;
class PageFreshness;
class GanttDependencyArrow;
class GanttTaskBar;
class GanttTitles;
class QButtonGroup;
class QCheckBox;
class QGraphicsItem;
class QGraphicsLineItem;
class QGraphicsScene;
class QGraphicsView;
class QHBoxLayout;
class QSplitter;
class QTableWidget;
class QTimer;
struct ColorTable;

// The Gantt chart: a row of zoom buttons and the switch for shifting
// dependent tasks; below, a splitter with the task table on the left and the
// chart (a graphics view on one scene) on the right, scrolling together
// vertically row for row.
//
// The scene: x is the time since midnight of `start_date` in days times
// `day_width` (480, 40, 15 or 5 px per day); table row r lies at scene y =
// (r + 1) * ROW_HEIGHT, the first band carrying the date scale. The grid
// covers the chart's whole range (the scene rectangle), but its day columns,
// labels, weekend shading and hour lines exist only for the part of the chart
// in view plus one view width on either side, and its row lines only for the
// rows in view plus one view height above and below, drawn again as the view
// scrolls or changes size: a range of thousands of years, or thousands of
// rows, cost what a week of ten rows does. The current-time line stays wherever the view is, moved
// by a minute timer.
//
// Content comes only from a rebuild (`reload_data`, which merges all requests
// of one pass of the event loop into one). Every edit is stored first and then
// asks for a rebuild; nothing on the scene is patched, and items leave the
// scene only in the rebuild, never inside their own event handlers.
//
// Shown again (`show_again`, the page chosen in the sidebar), the chart is
// centred on the current time at once; it reads only when the tasks or the
// sessions (the time spent on each task) changed since its last read, or the
// day did, and then in the background (the context's jobs), the chart shown
// so far staying until the answer arrives; it is built again only when the
// answer differs from what it shows. A chart with a bar at the current time
// (a task without a readable start) is built again, without a read, when
// the clock has moved to another minute.
class GanttWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GanttWidget(AppContext &context, QWidget *parent = nullptr);
    ~GanttWidget() override;

    AppContext &context() const { return context_; }
    // The colour table in force (the last update_colors).
    const ColorTable &colors() const { return *colors_; }

    // --- Frame -------------------------------------------------------------------
    // A zoom button's id: pixels per day. Rebuilds at that scale (also when
    // the button was already checked).
    void set_zoom(int width);
    // Restyles view and table from `colors` and rebuilds in them.
    void update_colors(const ColorTable &colors);
    // Clears the scene (grid, bars and links alike: the one place that clears
    // it, so that `today_line`, `task_bars` and `dependency_arrows` never
    // outlive their items) and lays out the grid for
    // `days_count` day columns from `start_date` and `rows_count` rows;
    // columns and rows reach at least the edges of the view. Called by the
    // rebuild before it adds anything else.
    void draw_grid(int days_count, int rows_count);
    // The minute timer: moves the current-time line to the clock's time.
    void update_current_time_line();
    // The view's context menu at `pos` (viewport coordinates): a bar's own
    // menu over a bar or one of its parts, else the menu that creates a task
    // or a milestone on the clicked day.
    void show_view_context_menu(const QPoint &pos);

    // --- Build (gantt_build.cpp) ------------------------------------------------------
    // Asks for one rebuild on the next pass of the event loop: any number of
    // requests within one pass give one rebuild. Also follows tasksChanged
    // (while the chart is hidden, the next showing rebuilds).
    void reload_data();
    // The page was chosen: centres the chart on the current time, and brings
    // it up to date as the class comment says.
    void show_again();
    // Folds a project's rows away, or unfolds them, and rebuilds.
    void toggle_project(const QString &proj_name);
    // The rebuild's work after its read of storage: table, range, grid,
    // bars and links laid out anew from `tasks` (in storage's order).
    void build_from(const std::vector<TaskRecord> &tasks);

    // --- Handlers of the bars' signals and of task creation (gantt_handlers.cpp) -------
    // Each stores its change and asks for a rebuild.
    void on_task_date_changed(int task_id, double offset_days, double duration_days);
    void on_dependency_created(int source_id, int target_id);
    void on_task_deleted(int task_id);
    void on_status_changed(int task_id, const QString &new_status);
    void on_tracking_started(int task_id);
    void on_links_cleared(int task_id);
    void on_move_requested(int task_id, const QString &direction);
    // `click_x`: the scene x of a right click on the chart's empty area,
    // whose day the form then presets; none from a bar's menu. (Virtual: a
    // test may stand in for the forms.)
    virtual void on_create_requested(std::optional<double> click_x = std::nullopt);
    virtual void on_create_milestone_requested(std::optional<double> click_x = std::nullopt);
    void on_duplicate_requested(int task_id);
    void on_edit_requested(int task_id);

    // --- State ------------------------------------------------------------------------
    // Set at construction and by every build; read by the grid, the
    // handlers and the tests.
    QSet<QString> collapsed_projects; // groups whose task rows are folded away
    // The chart's first day: midnight of it is scene x 0. Today minus 14 days
    // until the first build, which sets it before it draws the grid.
    QDate start_date;
    int day_width = 40; // the zoom: pixels per day
    std::map<int, GanttTaskBar *> task_bars; // the bars of the last build, by task id
    QList<GanttDependencyArrow *> dependency_arrows;
    // The current-time line of the last grid; null when today lies outside
    // its columns, and whenever the scene was cleared.
    QGraphicsLineItem *today_line = nullptr;

    QButtonGroup *btn_group = nullptr; // the zoom buttons; ids are pixels per day
    QCheckBox *chk_auto_shift = nullptr;
    QSplitter *splitter = nullptr;
    QTableWidget *table = nullptr;
    QGraphicsScene *scene = nullptr;
    QGraphicsView *view = nullptr;
    QTimer *time_timer = nullptr;

Q_SIGNALS:
    // Tracking of a task is to start: its id, keyword, title, project, and true.
    void task_play_requested(int task_id, const QString &keyword, const QString &title, const QString &project,
                             bool is_playing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the grid was last drawn for; the part in view is drawn from it.
    struct Grid
    {
        bool valid = false;
        int days_count = 0;
        int rows_count = 0;
        int day_width = 40;
        QDate start;
        QDate today;     // the clock's date when the grid was drawn
        int seconds = 0; // and its time of day
        int columns = 0; // day columns of the range, reaching the view's right edge
        double max_x = 0;
        double max_y = 0;
        int drawn_first = 0; // the columns drawn around the view
        int drawn_last = -1;
        double drawn_top = 0; // and the scene y of the first and the last row line drawn
        double drawn_bottom = -1;
    };

    // Where the last build drew a task's bar, in days from `start_date`,
    // and the span of its stored dates (end minus start, as the build read
    // them): the date handler tells a move from an end drag by it.
    struct BarPlacement
    {
        double offset_days = 0;
        double duration_days = 0;
        double stored_span_secs = 0;
    };

    void _do_reload_data();
    void _on_tasks_changed();
    // Reads the tasks in the background; the answer is built unless it is
    // what the chart shows (or a later read or rebuild came meanwhile).
    void _reload_in_background();
    // The current-time line moved to the clock's time and the view centred on it.
    void _centre_on_now();
    // The tasks that depend on the moved one, directly or not, each moved by
    // `delta_days` in its own form: their new dates, appended to `writes`
    // in the order of the walk.
    void _shift_dependent_tasks(int root_task_id, int delta_days, const std::vector<TaskRecord> &all_tasks,
                                std::vector<TaskDates> &writes);
    void safe_scroll_to_today();
    void _keep_bars_at_rest();
    void _add_group_row(int row, const QString &name, bool collapsed);
    void _add_task_row(int row, const TaskRecord &task, const LocalDateTime &now, const LocalDateTime &origin);
    void _add_links(const std::vector<TaskRecord> &tasks);

    void layout_grid();
    void layout_grid_once();
    QHBoxLayout *_build_zoom_row();
    QSplitter *_build_table_and_chart();
    void draw_grid_window(bool force);
    struct GridLook;
    // The drawn window already holds every column and row line of `visible`.
    bool _grid_window_covers(const QRectF &visible, double last_row_line) const;
    // The day column `i`: its weekend shade, lines, hour marks and date.
    void _draw_grid_day(int i, const GridLook &look);
    void clear_grid_window();

    AppContext &context_;
    const ColorTable *colors_;
    bool _reload_scheduled = false; // a rebuild waits on the event loop

    Grid grid_;
    bool laying_out_ = false;
    bool relayout_again_ = false;

    std::unique_ptr<GanttTitles> titles_; // the bars' laid-out titles
    // What each bar of the last build was made of (its task's fields, place,
    // colour, tooltip), by task id; and, during a build, the bars taken off
    // the scene that a row may keep.
    std::map<int, QString> bar_keys_;
    struct KeptBar
    {
        std::unique_ptr<GanttTaskBar> bar;
        QString key;
    };
    std::map<int, KeptBar> kept_bars_;
    std::map<int, BarPlacement> placements_; // of the bars of the last build, by task id
    bool stale_ = false; // storage changed while the chart was hidden
    bool redraw_owed_ = false; // the look changed while it was hidden
    PageFreshness *freshness_ = nullptr; // of the tasks shown (by their read)
    std::vector<TaskRecord> shown_tasks_; // what the last build laid out
    LocalDateTime built_at_; // the clock's time at the last build
    bool uses_now_ = false;  // a bar of the last build stands at the build's time
    quint64 load_serial_ = 0; // of the newest read or rebuild
    bool reading_ = false;    // the newest background read has not answered yet
    // The scroll value that last centred the view on the current time.
    std::optional<int> centred_at_;
};
