#pragma once

#include "core/task_record.h"
#include "ui/dialogs/task_dialog.h"

#include <vector>

class QTableView;

// "Карточка задачи: <title>": the task form of TaskDialog filled from one
// stored task, with a tab "История времени" between "Основное" and
// "Чек-лист" that lists the task's productive sessions, and "Сохранить
// изменения" in place of "Создать". Like the new-task form it only
// collects: the caller reads the history (newest first) and hands it over,
// runs the form and stores get_data() (keys in the edit form's order).
//
// Filled as stored: a date alone opens at 09:00 (start) or 18:00 (end), a
// missing or unreadable date at `now`; the estimate in whole hours, at most
// 1000; a project no longer configured, or none, as "[Без проекта]"; an
// unknown priority as "🔹 Средний"; the predecessors that still exist, the
// task itself never (so saving rewrites `depends_on` as such a list).
//
// Object names: those of TaskDialog, "btn_accept" ("Сохранить изменения")
// and "history_table" (columns "Дата", "Время", "Длит.", "Окно").
class TaskEditDialog : public TaskDialog
{
    Q_OBJECT
public:
    TaskEditDialog(const TaskRecord &task, const QStringList &projects, const std::vector<TaskRecord> &tasks,
                   std::vector<TaskTimeHistoryRow> history, const LocalDateTime &now, QWidget *parent = nullptr);

    // A session's duration as the history shows it: "45с", "2м 5с", "62м 5с"
    // (minutes are never carried into hours).
    static QString duration_text(std::int64_t seconds);

    // Fills the checklist from a stored text, up to its first unreadable entry.
    void _load_checklist(const QString &checklist);

private:
    void _prefill(const TaskRecord &task, const LocalDateTime &now);
    QWidget *_build_history_tab(std::vector<TaskTimeHistoryRow> history);

    QTableView *history_table = nullptr;
};
