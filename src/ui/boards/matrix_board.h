#pragma once

#include "core/task_record.h"
#include "utils/local_time.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class AppContext;
class MatrixListWidget;
class QFrame;
class QGridLayout;
class PageFreshness;
class QLabel;
struct ColorTable;

// The Eisenhower matrix: every task that is not done, as a card in one of
// four quadrants by importance (priority "high") and urgency (tagged
// "urgent", or due within `urgency_threshold_days` of today, overdue
// included). Dragging a card into another quadrant stores that quadrant's
// priority and, where it needs one, a new deadline; the card then shows
// wherever the stored fields put it. Each card's ✎ opens the edit form
// (task_actions), × deletes after a question, play hands manual tracking
// to the window (`task_play_state_changed`).
//
// Empty until the first reload_matrix (the page calls it when shown); from
// then on the board follows tasksChanged with one rebuild per turn of the
// event loop while it is on screen, and rebuilds once when it shows again
// otherwise. "Today" and "tomorrow" come from the context's clock.
//
// Object names: "lbl_title", the quadrant frames "matrix_quadrant_<id>"
// with their titles "matrix_title_<id>", subtitles "matrix_desc_<id>",
// lines "matrix_line_<id>" and lists "matrix_list_<id>" (id 1..4).
class MatrixBoardWidget : public QWidget
{
    Q_OBJECT
public:
    struct Quadrant
    {
        int id;
        QString title;
        QString subtitle;
        const char *colour; // the name of its colour in the colour table
        int row;
        int column;
    };
    // The four quadrants: 1 important and urgent, 2 important, 3 urgent, 4 neither.
    static const std::array<Quadrant, 4> &quadrants_data();

    // The quadrant a task belongs in on `today` with the threshold `days`;
    // none for a done task (never shown). An end date that cannot be read
    // makes no task urgent.
    static std::optional<int> quadrant_of(const TaskRecord &task, const QDate &today, int days);

    explicit MatrixBoardWidget(AppContext &context, QWidget *parent = nullptr);

    // Reads storage now and shows what it holds: the cards whose content did
    // not change stay, the others are made anew.
    void reload_matrix();
    // reload_matrix, unless nothing it shows can have changed since the last
    // one: no change of the tasks or sessions announced, the same day and
    // urgency threshold, no dust mark due to appear or grow.
    void reload_when_changed();
    // One rebuild on the next turn of the event loop (or when the board shows
    // again); nothing before the first reload_matrix.
    void request_rebuild();
    // The look changed: restyles the frames and makes the cards anew.
    void update_colors(const ColorTable &colors);
    // The cards go at once (before a change of the look, which makes them
    // anew): the board makes them again in update_colors or when it shows.
    void drop_cards();
    // The style sheets of the title, frames, labels and lines, nothing rebuilt.
    void apply_theme_colors();

    // The task under manual tracking as far as the board knows; never stored.
    std::optional<std::int64_t> active_task_id() const { return active_task_id_; }
    // Set by the window's play handler; a change rebuilds the board.
    void set_active_task(std::optional<std::int64_t> task_id);

    // A card dropped on the quadrant `new_quadrant_id` (1..4): writes its
    // priority and deadline (nothing when the task is gone).
    void on_task_dropped(qint64 task_id, int new_quadrant_id);
    // A card's ×: asks, then deletes. Deleting the task under manual
    // tracking stops that tracking.
    void delete_task(qint64 task_id);
    // A card's play button: stops the active task, or starts this one (its
    // status becomes "in_progress").
    void toggle_play(qint64 task_id, const QString &keyword, const QString &title, const QString &project);
    // A card's ✎: the edit form.
    void edit_task(const TaskRecord &task);

Q_SIGNALS:
    // Manual tracking of the task starts (true) or stops (false).
    void task_play_state_changed(qint64 task_id, const QString &keyword, const QString &title,
                                 const QString &project, bool is_playing);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _setup_ui();
    const TaskRecord *_listed(std::int64_t task_id) const;
    void _note_dust_change(const TaskRecord &task, const LocalDateTime &now);

    AppContext &context_;
    const ColorTable *colors_;
    std::optional<std::int64_t> active_task_id_;
    bool loaded_ = false;       // reloaded once: changes are followed from then
    bool rebuild_pending_ = false;
    bool stale_ = false;        // changed while the board was not on screen
    std::vector<TaskRecord> tasks_; // as the last rebuild read them
    PageFreshness *freshness_ = nullptr;
    std::optional<LocalDateTime> next_dust_change_; // the first moment a card's dust mark changes

    QLabel *lbl_title = nullptr;
    QGridLayout *grid = nullptr;
    std::map<int, MatrixListWidget *> lists;
    std::vector<QFrame *> quadrant_frames;
    std::vector<QLabel *> quadrant_titles;
    std::vector<QLabel *> quadrant_descs;
    std::vector<QFrame *> lines;
};
