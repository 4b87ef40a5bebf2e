#pragma once

#include "core/task_record.h"
#include "utils/local_time.h"

#include <QFrame>
#include <QMetaType>
#include <QString>

class QPushButton;
struct ColorTable;

// One task on a board: tag strips, a header with the priority icon, the
// title and the edit and delete buttons, the project and keyword, the time
// spent against the estimate, the checklist's progress and, unless the task
// is done, a play button. An open task created three or more days before
// `now` with less than ten minutes spent on it is marked as gathering dust.
//
// Everything is decided in the constructor: a card is never updated, the
// board makes it anew (or keeps it while its content_key stays the same). Its buttons only emit; the board decides what they
// mean. Texts from the task are shown as plain text.
//
// Object names of its parts: "task_card" (the frame), "task_tags" (the strip
// row's first strip is "task_tag"), "task_priority", "task_title",
// "btn_task_edit", "btn_task_delete", "task_meta", "task_progress",
// "task_time", "task_checklist", "btn_task_play", "task_dust".
class TaskCard : public QFrame
{
    Q_OBJECT
public:
    // `is_active`: this task is the one tracked by hand. `now`: the present
    // moment the dust mark is measured against.
    TaskCard(const TaskRecord &task, const ColorTable &colors, bool is_active, const LocalDateTime &now,
             QWidget *parent = nullptr);

    // What the card made of these arguments shows and carries (every field
    // of the record), as one text: two cards of the same key look and act
    // alike, so a board may keep the one it has.
    static QString content_key(const TaskRecord &task, const ColorTable &colors, bool is_active,
                               const LocalDateTime &now);
    // The same without the look: what the card's size depends on (the
    // looks differ in colours only).
    static QString shape_key(const TaskRecord &task, bool is_active, const LocalDateTime &now);

    const TaskRecord &task() const { return task_; }
    bool is_active() const { return is_active_; }

Q_SIGNALS:
    // The play button: start or stop, as the receiver knows (same payload either way).
    void play_toggled(qint64 task_id, const QString &keyword, const QString &title, const QString &project);
    void delete_requested(qint64 task_id);
    // The edit button, with the very record the card was made from.
    void edit_requested(const TaskRecord &task);

private:
    void _add_tag_strips();
    void _add_header(const ColorTable &colors);
    void _add_meta(const ColorTable &colors);
    void _add_time(const ColorTable &colors);
    void _add_checklist(const ColorTable &colors);
    void _add_play_button(const ColorTable &colors);
    void _mark_dust(const ColorTable &colors, qint64 age_days);

    TaskRecord task_;
    bool is_active_;
    QString background_;
    class QVBoxLayout *layout_ = nullptr;
    class QLabel *title_ = nullptr;
    QPushButton *btn_play_ = nullptr;
};

Q_DECLARE_METATYPE(TaskRecord)
