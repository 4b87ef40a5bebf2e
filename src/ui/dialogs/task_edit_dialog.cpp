#include "ui/dialogs/task_edit_dialog.h"

#include "ui/boards/task_fields.h"
#include "utils/app_mapper.h"
#include "utils/code_points.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr std::int64_t kMaxHours = 1000;

// The history rows as the table shows them, each text made when a row is
// drawn: a long history opens at once.
class HistoryModel final : public QAbstractTableModel
{
public:
    HistoryModel(std::vector<TaskTimeHistoryRow> rows, QObject *parent)
        : QAbstractTableModel(parent), rows_(std::move(rows))
    {
    }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 4; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const TaskTimeHistoryRow &row = rows_[std::size_t(index.row())];
        switch (index.column()) {
        case 0: return row.date_str;
        case 1: return row.time_str;
        case 2: return TaskEditDialog::duration_text(row.duration);
        default: return get_friendly_app_name(row.app_name) + QStringLiteral(": ") + row.window_title;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QString headers[] = {QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Длит."),
                                          QStringLiteral("Окно")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return headers[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    std::vector<TaskTimeHistoryRow> rows_;
};

// A stored planned date for its editor: a date alone at `day_hour`, an
// empty, missing or unreadable one at `now`.
LocalDateTime opening_date(const std::optional<QString> &stored, int day_hour, const LocalDateTime &now)
{
    if (!stored || stored->isEmpty())
        return now;
    const std::optional<task_fields::TaskDate> date = task_fields::read_task_date(*stored);
    if (!date)
        return now;
    if (!date->has_time)
        return LocalDateTime(date->value.date(), QTime(day_hour, 0), 0);
    return date->value;
}

} // namespace

TaskEditDialog::TaskEditDialog(const TaskRecord &task, const QStringList &projects,
                               const std::vector<TaskRecord> &tasks, std::vector<TaskTimeHistoryRow> history,
                               const LocalDateTime &now, QWidget *parent)
    : TaskDialog(projects, tasks, task.id, TaskFormData::Form::editing, parent)
{
    setObjectName(QStringLiteral("task_edit_dialog"));
    setWindowTitle(QStringLiteral("Карточка задачи: ") + first_code_points(task.title, 30));
    tabs->insertTab(1, _build_history_tab(std::move(history)), QStringLiteral("История времени"));
    btn_accept->setText(QStringLiteral("Сохранить изменения"));
    btn_accept->setStyleSheet(QStringLiteral(
        "background-color: #10b981; color: white; font-weight: bold; padding: 6px; border-radius: 4px;"));
    _prefill(task, now);
    _load_checklist(task.checklist.isNull() ? QStringLiteral("[]") : task.checklist);
}

void TaskEditDialog::_prefill(const TaskRecord &task, const LocalDateTime &now)
{
    inp_title->setText(task.title);
    if (!task.project.isEmpty()) {
        // A project no longer configured leaves "[Без проекта]".
        const int index = combo_project->findText(task.project, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            combo_project->setCurrentIndex(index);
    }
    inp_keyword->setText(task.keyword);
    // Whole hours, cut towards zero, within the box's range.
    spin_estimate->setValue(int(std::clamp<std::int64_t>(task.estimate_sec / 3600, 0, kMaxHours)));

    const QString priority = task.priority.isEmpty() ? task_fields::kDefaultPriority : task.priority;
    const int priority_index = combo_priority->findData(priority);
    combo_priority->setCurrentIndex(priority_index >= 0 ? priority_index : 1);

    inp_desc->setPlainText(task.description);

    const QStringList tags = task_fields::read_tags(task.tags);
    for (std::size_t i = 0; i < tag_boxes.size(); ++i)
        tag_boxes[i]->setChecked(tags.contains(task_fields::tags()[i].key));

    set_period(opening_date(task.start_date, 9, now), opening_date(task.end_date, 18, now));

    // Only tasks that are still offered (never this one): a deleted
    // predecessor, or the task itself, is dropped when the form is saved.
    for (const std::int64_t id : task_dependency_ids(task.depends_on)) {
        const auto it = task_map.find(id);
        if (it != task_map.end())
            _append_dependency(id, it->second);
    }
}

QWidget *TaskEditDialog::_build_history_tab(std::vector<TaskTimeHistoryRow> history)
{
    QWidget *tab = _new_tab_page();
    auto *column = new QVBoxLayout(tab);
    history_table = new QTableView(tab);
    history_table->setObjectName(QStringLiteral("history_table"));
    history_table->setModel(new HistoryModel(std::move(history), history_table));
    history_table->horizontalHeader()->setStretchLastSection(true);
    history_table->verticalHeader()->setVisible(false);
    history_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // What was tracked is shown, not edited here.
    history_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    history_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    history_table->setColumnWidth(0, 90);
    history_table->setColumnWidth(1, 70);
    history_table->setColumnWidth(2, 80);
    column->addWidget(history_table);
    return tab;
}

QString TaskEditDialog::duration_text(std::int64_t seconds)
{
    // Floor division, so that the seconds left are never negative.
    std::int64_t minutes = seconds / 60;
    if (seconds % 60 < 0)
        --minutes;
    const std::int64_t rest = seconds - minutes * 60;
    if (minutes > 0)
        return QString::number(minutes) + QStringLiteral("м ") + QString::number(rest) + QStringLiteral("с");
    return QString::number(rest) + QStringLiteral("с");
}

void TaskEditDialog::_load_checklist(const QString &checklist)
{
    for (const task_fields::ChecklistItem &item : task_fields::read_checklist_leading(checklist))
        _create_list_item(item.text, item.checked);
}
