#pragma once

#include "core/task_record.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class AppContext;
class KanbanListWidget;
class PageFreshness;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QSpinBox;
struct ColorTable;

// The Kanban board: every stored task as a card in the column of its status
// ("СДЕЛАТЬ", "В РАБОТЕ", "ГОТОВО"), a mark on the "in progress" column when
// it holds more cards than the WIP limit, a project filter, status changes by
// dragging a card into another column, deletion after a question, and the
// cards' play buttons, which hand manual tracking of a task to the window
// (`task_play_state_changed`).
//
// Reads and writes tasks only through the task store (context().tasks();
// without one the board stays empty). Every rebuild makes all cards anew
// from storage in storage's order and then refreshes the engine's task cache,
// but for the constructor's (the window fills the cache once it is built).
// The board follows tasksChanged with one rebuild per turn of the event loop
// (while it is on screen; else when it shows again); a drop and a deletion
// only write, the rebuild follows from the change.
//
// The WIP limit is a mark only: nothing is refused over it. It is the stored
// `kanban_wip_limit` taken within 1..20, for the spin box and the mark alike.
//
// Object names: "spin_wip", "filter_project", "btn_primary" ("+ Новая
// задача"), the column frames "kanban_column_<status>", their headers
// "kanban_header_<status>" and lists "kanban_list_<status>".
class KanbanBoardWidget : public QWidget
{
    Q_OBJECT
public:
    // The status keys of the three columns, in column order.
    static const std::vector<QString> &statuses();

    // With `build_now` false the cards are made when the board first shows
    // (the tasks page: the window is built before any of its pages shows).
    explicit KanbanBoardWidget(AppContext &context, QWidget *parent = nullptr, bool build_now = true);

    // Rebuilds all three columns from storage now.
    void reload_board();
    // The opening of the tasks page: when anything the cards show may have
    // changed since the last rebuild (a task, the time tracked on tasks, the
    // day, the look), reads the tasks in the background (the context's jobs)
    // and rebuilds when they arrive, the cards shown so far staying
    // meanwhile; else leaves the cards as they are.
    void reload_when_changed();
    // Asks for one rebuild on the next turn of the event loop; any number of
    // requests before it (or a rebuild now) make it one. While the board is
    // not on screen, it is rebuilt when it shows, and only the engine's task
    // cache is refreshed meanwhile.
    void request_rebuild();
    // The look changed: restyles the columns and makes the cards anew (when
    // the board shows, if it is not on screen).
    void update_colors(const ColorTable &colors);
    // The cards go at once (before a change of the look, which makes them
    // anew): the board makes them again in update_colors or when it shows.
    void drop_cards();
    // The base style sheets on every column frame and header.
    void apply_theme_colors();

    // The task under manual tracking as far as the board knows; never stored.
    std::optional<std::int64_t> active_task_id() const { return active_task_id_; }
    // Set by the window's play handler; a change rebuilds the board.
    void set_active_task(std::optional<std::int64_t> task_id);
    // The WIP limit in force: the stored value within 1..20.
    int wip_limit() const;

    // "+ Новая задача" and a card's ✎: the task forms open here.
    void show_add_dialog();
    void edit_task(const TaskRecord &task);

    // A card dropped on the column of `new_status`: stores the status.
    void on_task_dropped(qint64 task_id, const QString &new_status);
    // A card's ×: asks, then deletes the task (its sessions stay in the
    // journal). Deleting the task under manual tracking stops that tracking.
    void delete_task(qint64 task_id);
    // A card's play button: stops the active task, or starts this one (its
    // status becomes "in_progress"). Starting another task switches at once.
    void toggle_play(qint64 task_id, const QString &keyword, const QString &title, const QString &project);

Q_SIGNALS:
    // Manual tracking of the task starts (true) or stops (false).
    void task_play_state_changed(qint64 task_id, const QString &keyword, const QString &title,
                                 const QString &project, bool is_playing);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _build_top_row(class QVBoxLayout *layout);
    void _build_columns(class QVBoxLayout *layout);
    void _on_wip_changed(int value);
    // The column "В РАБОТЕ" with `count` cards (after the project filter).
    void _update_wip_mark(int count);
    void _reload_in_background();
    // The rebuild's work after its read: the columns from `tasks`.
    void _show_tasks(std::vector<TaskRecord> tasks);
    const TaskRecord *_listed(std::int64_t task_id) const;

    AppContext &context_;
    const ColorTable *colors_;
    std::optional<std::int64_t> active_task_id_;
    bool constructing_ = true;
    bool rebuild_pending_ = false;
    bool stale_ = false; // changed while the board was not on screen
    PageFreshness *freshness_ = nullptr; // the tracked time (sessions) and the day
    bool cache_refresh_pending_ = false;
    bool reading_ = false;    // the newest background read has not answered yet
    quint64 load_serial_ = 0; // of the newest read
    std::vector<TaskRecord> tasks_; // as the last rebuild read them, all of them

    QLabel *wip_label_ = nullptr;
    QSpinBox *spin_wip = nullptr;
    QComboBox *filter_project = nullptr;
    QHBoxLayout *board_layout = nullptr;
    std::map<QString, KanbanListWidget *> lists;
    std::vector<QFrame *> col_frames;
    std::vector<QLabel *> col_labels;
};
