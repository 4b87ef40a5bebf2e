#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class AppContext;
class QTableWidget;
class QWidget;
struct TaskRecord;

// Where the journal keeps what the corrections read and write: the record id
// of each row's session as item data (Qt::UserRole) of column `id`, and the
// columns of the date, the shown title, the category (maybe behind the doubt
// mark), the project, the task title and the productive mark.
struct JournalColumns
{
    int id = 0;
    int date = 0;
    int title = 3;
    int category = 5;
    int project = 6;
    int task = 7;
    int productive = 8;
};

// The entries of the task choice: "[Без задачи]" first (no task), then every
// task once, in storage's order. A title that several tasks share is told
// apart by the task's project and number, so each entry names one task.
struct TaskChoice
{
    QString label;
    std::optional<std::int64_t> id;
    QString title; // what the journal's task cell shows once linked (empty: none)
};
std::vector<TaskChoice> task_choices(const std::vector<TaskRecord> &tasks);

// The journal's right-click: corrects the category, the project or the task
// of the clicked row, or of the selection when the clicked row is in it.
// The target rows are read when the menu opens as (record id, title,
// category, date); each correction is one storage call for all of them, and
// the cells of the rows that show the changed ids are updated, whatever the
// journal's sort order. Every question goes through the context's Prompter;
// the outcome goes to the log pane. GUI thread only.
class JournalCorrections
{
public:
    JournalCorrections(AppContext &context, QTableWidget &table, const JournalColumns &columns,
                       const QString &doubt_mark);

    // `pos` in the coordinates of the table's viewport.
    void show_context_menu(const QPoint &pos);

    static const QString NO_PROJECT; // "[Без проекта]"
    static const QString NO_TASK;    // "[Без задачи]"

private:
    struct Target
    {
        std::int64_t id = 0;
        QString title;
        QString category; // without the doubt mark
        QString date;
    };
    struct Clicked
    {
        QString category; // without the doubt mark
        QString project;
        QString task;
    };

    void change_category(const std::vector<Target> &targets, const Clicked &clicked);
    void assign_project(const std::vector<Target> &targets, const Clicked &clicked);
    void link_task(const std::vector<Target> &targets, const Clicked &clicked);
    void offer_keyword(const QString &project, const QString &title);

    QString cell_text(int row, int column) const;
    QString category_of(const QString &cell) const;
    // Calls `update(row)` for each row that shows one of `ids`, with sorting
    // held off meanwhile, so that a changed cell moves no row under it.
    template <typename F>
    void for_rows_of(const std::vector<std::int64_t> &ids, F update);
    // A changed row of today: the engine counts today again from storage.
    void refresh_today(const std::vector<Target> &targets, const std::vector<std::int64_t> &changed);
    QWidget *dialog_parent() const;

    AppContext &context_;
    QTableWidget &table_;
    JournalColumns columns_;
    QString doubt_mark_;
};
