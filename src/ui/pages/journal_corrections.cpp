#include "ui/pages/journal_corrections.h"

#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/stored_texts.h"
#include "core/task_record.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/shell_actions.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QHash>
#include <QSet>
#include <QTableWidget>

#include <algorithm>

namespace {

using json = ConfigManager::json;

std::vector<std::int64_t> ids_of(const auto &targets)
{
    std::vector<std::int64_t> ids;
    ids.reserve(targets.size());
    for (const auto &t : targets)
        ids.push_back(t.id);
    return ids;
}

QString count_suffix(std::size_t rows)
{
    return rows > 1 ? QStringLiteral(" (") + QString::number(rows) + QStringLiteral(" зап.)") : QString();
}

} // namespace

const QString JournalCorrections::NO_PROJECT = QStringLiteral("[Без проекта]");
const QString JournalCorrections::NO_TASK = QStringLiteral("[Без задачи]");

std::vector<TaskChoice> task_choices(const std::vector<TaskRecord> &tasks)
{
    QHash<QString, int> title_count;
    for (const TaskRecord &task : tasks)
        ++title_count[task.title];

    std::vector<TaskChoice> choices;
    choices.push_back({JournalCorrections::NO_TASK, std::nullopt, QString()});
    QSet<QString> labels{JournalCorrections::NO_TASK};
    for (const TaskRecord &task : tasks) {
        QString label = task.title;
        if (title_count.value(task.title) > 1) {
            const QString number = QStringLiteral("#") + QString::number(task.id);
            label += QStringLiteral(" (")
                     + (task.project.isEmpty() ? number : task.project + QStringLiteral(", ") + number)
                     + QStringLiteral(")");
        }
        // A title that happens to read like another entry still names one task.
        while (labels.contains(label))
            label += QStringLiteral(" #") + QString::number(task.id);
        labels.insert(label);
        choices.push_back({label, task.id, task.title});
    }
    return choices;
}

JournalCorrections::JournalCorrections(AppContext &context, QTableWidget &table, const JournalColumns &columns,
                                       const QString &doubt_mark)
    : context_(context), table_(table), columns_(columns), doubt_mark_(doubt_mark)
{
}

QWidget *JournalCorrections::dialog_parent() const
{
    QWidget *window = context_.shell().window_widget();
    return window ? window : table_.window();
}

QString JournalCorrections::cell_text(int row, int column) const
{
    const QTableWidgetItem *item = table_.item(row, column);
    return item ? item->text() : QString();
}

QString JournalCorrections::category_of(const QString &cell) const
{
    return cell.startsWith(doubt_mark_) ? cell.mid(doubt_mark_.size()) : cell;
}

void JournalCorrections::show_context_menu(const QPoint &pos)
{
    const int clicked_row = table_.rowAt(pos.y());
    if (clicked_row < 0)
        return;

    // The selection (whole rows) when the clicked row is in it, else the
    // clicked row alone; the visible selection stays as it is.
    std::vector<int> rows;
    QSet<int> seen;
    for (const QModelIndex &index : table_.selectionModel()->selectedIndexes())
        if (!seen.contains(index.row())) {
            seen.insert(index.row());
            rows.push_back(index.row());
        }
    if (!seen.contains(clicked_row))
        rows = {clicked_row};
    std::sort(rows.begin(), rows.end());

    // What the rows show now: later writes go by record id.
    std::vector<Target> targets;
    for (const int row : rows) {
        const QTableWidgetItem *id_item = table_.item(row, columns_.id);
        const qlonglong id = id_item ? id_item->data(Qt::UserRole).toLongLong() : 0;
        if (id == 0)
            continue; // no session to write: neither written nor counted
        targets.push_back({id, cell_text(row, columns_.title), category_of(cell_text(row, columns_.category)),
                           cell_text(row, columns_.date)});
    }
    const Clicked clicked{category_of(cell_text(clicked_row, columns_.category)),
                          cell_text(clicked_row, columns_.project), cell_text(clicked_row, columns_.task)};

    const QString suffix = count_suffix(rows.size()) + QStringLiteral("...");
    const std::optional<int> choice = context_.prompter().menu(
        dialog_parent(), table_.viewport()->mapToGlobal(pos),
        {QStringLiteral("Изменить категорию") + suffix, QStringLiteral("Привязать к проекту") + suffix,
         QStringLiteral("Привязать к задаче") + suffix});
    if (!choice)
        return;
    switch (*choice) {
    case 0: change_category(targets, clicked); break;
    case 1: assign_project(targets, clicked); break;
    case 2: link_task(targets, clicked); break;
    default: break;
    }
}

template <typename F>
void JournalCorrections::for_rows_of(const std::vector<std::int64_t> &ids, F update)
{
    if (ids.empty())
        return;
    const QSet<qlonglong> wanted(ids.cbegin(), ids.cend());
    const bool sorting = table_.isSortingEnabled();
    table_.setSortingEnabled(false);
    for (int row = 0; row < table_.rowCount(); ++row) {
        const QTableWidgetItem *id_item = table_.item(row, columns_.id);
        if (id_item && wanted.contains(id_item->data(Qt::UserRole).toLongLong()))
            update(row);
    }
    // Sorted again by the header's choice, with the new texts.
    table_.setSortingEnabled(sorting);
}

void JournalCorrections::refresh_today(const std::vector<Target> &targets, const std::vector<std::int64_t> &changed)
{
    const QString today = context_.clock().now().date_str();
    const QSet<qlonglong> done(changed.cbegin(), changed.cend());
    const bool of_today = std::any_of(targets.cbegin(), targets.cend(), [&](const Target &t) {
        return t.date == today && done.contains(t.id);
    });
    // The dashboard's figures and the limit alerts count today from the
    // engine's own totals: they follow the corrected history at once.
    if (of_today)
        context_.engine()._restore_today_history();
}

void JournalCorrections::change_category(const std::vector<Target> &targets, const Clicked &clicked)
{
    const MLCategoryClassifier *classifier = context_.classifier();
    DataManager *storage = context_.storage();
    if (!classifier || !storage)
        return;
    const QStringList categories = classifier->category_patterns()->names();
    const int current = std::max<qsizetype>(0, categories.indexOf(clicked.category));
    const std::optional<QString> chosen =
        context_.prompter().item(dialog_parent(), QStringLiteral("Коррекция истории"),
                                 QStringLiteral("Выберите правильную категорию:"), categories, int(current), false);
    if (!chosen || chosen->isEmpty())
        return;

    const bool productive = classifier->is_productive(*chosen);
    const std::vector<std::int64_t> changed = storage->update_sessions_category(ids_of(targets), *chosen, productive);

    const ColorTable &colors = context_.colors();
    for_rows_of(changed, [&](int row) {
        if (QTableWidgetItem *category = table_.item(row, columns_.category)) {
            if (category->text().startsWith(doubt_mark_)) {
                category->setForeground(QColor(colors.text_main));
                category->setToolTip(QString()); // the doubt is settled
            }
            category->setText(*chosen);
        }
        if (QTableWidgetItem *mark = table_.item(row, columns_.productive)) {
            mark->setText(stored_text::productive_mark(productive));
            mark->setForeground(QColor(productive ? colors.success : colors.error));
        }
    });
    if (changed.empty())
        return;
    context_.shell().log_msg(QStringLiteral("Категория обновлена для ") + QString::number(changed.size())
                             + QStringLiteral(" записей."));
    refresh_today(targets, changed);
}

void JournalCorrections::assign_project(const std::vector<Target> &targets, const Clicked &clicked)
{
    DataManager *storage = context_.storage();
    if (!storage)
        return;
    QStringList entries{NO_PROJECT};
    const json projects = context_.config().projects();
    if (projects.is_object())
        for (auto it = projects.begin(); it != projects.end(); ++it)
            entries << QString::fromStdString(it.key());
    const QString current = clicked.project.isEmpty() ? NO_PROJECT : clicked.project;
    const int preselected = std::max<qsizetype>(0, entries.indexOf(current));
    const std::optional<QString> chosen = context_.prompter().item(
        dialog_parent(), QStringLiteral("Привязка к проекту"), QStringLiteral("Выберите проект:"), entries,
        preselected, false);
    if (!chosen || chosen->isEmpty())
        return;

    const QString project = *chosen == NO_PROJECT ? QString() : *chosen;
    const bool real = !project.isEmpty();
    // A real project is a correction by hand: each row becomes productive
    // under the category it shows. No project leaves the rest as it was.
    std::vector<std::int64_t> changed;
    if (real) {
        std::vector<CorrectionStore::ShownCategory> rows;
        rows.reserve(targets.size());
        for (const Target &t : targets)
            rows.push_back({t.id, t.category});
        changed = storage->bind_sessions_to_project(rows, project);
    } else {
        changed = storage->update_sessions_project(ids_of(targets), project, false);
    }

    const ColorTable &colors = context_.colors();
    for_rows_of(changed, [&](int row) {
        if (QTableWidgetItem *cell = table_.item(row, columns_.project))
            cell->setText(project);
        if (real)
            if (QTableWidgetItem *mark = table_.item(row, columns_.productive)) {
                mark->setText(stored_text::kYes);
                mark->setForeground(QColor(colors.success));
            }
    });
    if (changed.empty())
        return;
    context_.shell().log_msg(QStringLiteral("Проект обновлен для ") + QString::number(changed.size())
                             + QStringLiteral(" записей."));
    refresh_today(targets, changed);

    if (!real)
        return;
    const QSet<qlonglong> done(changed.cbegin(), changed.cend());
    QSet<QString> titles;
    QString title;
    for (const Target &t : targets)
        if (done.contains(t.id)) {
            titles.insert(t.title);
            title = t.title;
        }
    if (titles.size() == 1)
        offer_keyword(project, title);
}

void JournalCorrections::offer_keyword(const QString &project, const QString &title)
{
    const std::optional<QString> typed = context_.prompter().text(
        dialog_parent(), QStringLiteral("Автоматизация проекта"),
        QStringLiteral("Добавить это окно в правила проекта '") + project
            + QStringLiteral("'?\nОтредактируйте ключевое слово (оставьте самое важное):"),
        title, QLineEdit::Normal);
    if (!typed || typed->trimmed().isEmpty())
        return;
    const QString keyword = typed->trimmed().toLower();

    ConfigManager &config = context_.config();
    json projects = config.projects();
    if (!projects.is_object())
        projects = json::object();
    json &record = projects[project.toStdString()];
    if (!record.is_object())
        record = json::object();
    json &keywords = record["keywords"];
    if (!keywords.is_array())
        keywords = json::array();
    for (const json &existing : keywords)
        if (existing.is_string()
            && QString::fromStdString(existing.get<std::string>()).compare(keyword, Qt::CaseInsensitive) == 0)
            return; // already there, in whatever case
    keywords.push_back(keyword.toStdString());
    // The projects page follows the setting and shows the new keyword.
    config.set_projects(projects);
    context_.shell().log_msg(QStringLiteral("Ключевое слово '") + keyword + QStringLiteral("' добавлено в проект '")
                             + project + QStringLiteral("'."));
}

void JournalCorrections::link_task(const std::vector<Target> &targets, const Clicked &clicked)
{
    DataManager *storage = context_.storage();
    if (!storage)
        return;
    const std::vector<TaskChoice> choices = task_choices(storage->get_all_tasks_with_time());
    QStringList labels;
    int preselected = 0;
    for (const TaskChoice &choice : choices) {
        if (preselected == 0 && !clicked.task.isEmpty() && choice.id && choice.title == clicked.task)
            preselected = int(labels.size());
        labels << choice.label;
    }
    const std::optional<QString> chosen = context_.prompter().item(
        dialog_parent(), QStringLiteral("Привязка к задаче"), QStringLiteral("Выберите задачу:"), labels,
        preselected, false);
    if (!chosen || chosen->isEmpty())
        return;
    const qsizetype index = labels.indexOf(*chosen);
    if (index < 0)
        return;
    const TaskChoice &choice = choices[std::size_t(index)];

    const std::vector<std::int64_t> changed = storage->update_sessions_task(ids_of(targets), choice.id);

    const ColorTable &colors = context_.colors();
    for_rows_of(changed, [&](int row) {
        if (QTableWidgetItem *cell = table_.item(row, columns_.task))
            cell->setText(choice.title);
        if (choice.id)
            if (QTableWidgetItem *mark = table_.item(row, columns_.productive)) {
                mark->setText(stored_text::kYes);
                mark->setForeground(QColor(colors.success));
            }
    });
    if (changed.empty())
        return;
    context_.shell().log_msg(QStringLiteral("Задача обновлена для ") + QString::number(changed.size())
                             + QStringLiteral(" записей."));
    // The board shows each task's time; the engine books sessions by its open tasks.
    context_.shell().reload_page(ShellActions::PAGE_TASKS);
    context_.engine().update_tasks_cache();
    refresh_today(targets, changed);
}
