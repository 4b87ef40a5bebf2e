// The task suggestion of the dashboard ("✨ Что поделать?").
#include "ui/pages/dashboard_coach.h"

#include "core/storage/task_store.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/pages/dashboard_page.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"

#include <QMessageBox>

namespace coach {

std::optional<TaskSuggestion> suggest_task(const std::map<int, QString> &habit, int hour,
                                           const std::vector<TaskRecord> &tasks)
{
    TaskSuggestion suggestion;
    suggestion.hour = hour;
    if (const auto it = habit.find(hour); it != habit.end())
        suggestion.typical_category = it->second;

    const TaskRecord *matched = nullptr;
    const TaskRecord *oldest = nullptr;
    const QString category = suggestion.typical_category.toLower();
    // The oldest task's creation text; a task without one sorts after every date.
    auto created = [](const TaskRecord &t) { return t.created_at.isEmpty() ? QStringLiteral("9999") : t.created_at; };
    QString oldest_created;
    for (const TaskRecord &task : tasks) {
        if (task.status != QLatin1String("todo"))
            continue;
        // The project is looked for inside the category, not the reverse.
        if (!matched && !category.isEmpty() && !task.project.isEmpty() && category.contains(task.project.toLower()))
            matched = &task;
        const QString task_created = created(task);
        if (!oldest || task_created < oldest_created) {
            oldest = &task;
            oldest_created = task_created;
        }
    }
    if (!oldest)
        return std::nullopt;
    suggestion.task = matched ? *matched : *oldest;
    return suggestion;
}

QString suggestion_message(const TaskSuggestion &suggestion)
{
    QString message = QStringLiteral("Сейчас ") + QString::number(suggestion.hour) + QStringLiteral(":00.\n");
    if (!suggestion.typical_category.isEmpty())
        message += QStringLiteral("Обычно в это время вы сфокусированы на: <b>")
                   + suggestion.typical_category.toHtmlEscaped() + QStringLiteral("</b>.<br><br>");
    message += QStringLiteral("💡 <b>Рекомендую взять в работу:</b><br>«") + suggestion.task.title.toHtmlEscaped()
               + QStringLiteral("»");
    if (!suggestion.task.project.isEmpty())
        message += QStringLiteral(" (Проект: ") + suggestion.task.project.toHtmlEscaped() + QStringLiteral(")");
    message += QStringLiteral("<br><br>Взять эту задачу в работу прямо сейчас?");
    return message;
}

} // namespace coach

void DashboardPage::_on_ai_suggest_clicked()
{
    AppContext &ctx = context();
    const int hour = ctx.clock().now().time().hour();
    const std::map<int, QString> habit = ctx.engine().habit_profile();
    std::vector<TaskRecord> tasks;
    if (TaskStore *storage = ctx.tasks())
        tasks = storage->get_all_tasks_with_time();
    const std::optional<coach::TaskSuggestion> suggestion = coach::suggest_task(habit, hour, tasks);

    ShellActions &shell = ctx.shell();
    QWidget *parent = shell.window_widget();
    if (!suggestion) {
        ctx.prompter().information(parent, QStringLiteral("AI Coach"),
                                   QStringLiteral("У вас нет открытых задач в колонке 'Сделать'.\n"
                                                  "Самое время отдохнуть или запланировать новые дела!"));
        return;
    }

    // A question in rich text (the prompter's boxes show plain text).
    QMessageBox box(QMessageBox::Question, QStringLiteral("✨ AI Рекомендация"), coach::suggestion_message(*suggestion),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("ai_suggestion_box"));
    box.setTextFormat(Qt::RichText);
    if (ctx.prompter().run_dialog(box) != QMessageBox::Yes)
        return;

    const TaskRecord &task = suggestion->task;
    // A failed update is logged by storage; the task is taken all the same.
    if (TaskStore *storage = ctx.tasks())
        storage->update_task_status(task.id, QStringLiteral("in_progress"));
    ctx.engine().set_manual_task(task.id, task.keyword, task.title, task.project);
    if (!ctx.engine().is_tracking())
        shell.start_tracking();
    shell.open_page(ShellActions::PAGE_TASKS);
    shell.log_msg(QStringLiteral("AI Coach: Задача '") + task.title + QStringLiteral("' взята в работу."));
}
