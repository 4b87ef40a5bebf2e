// The analytics page's three exports of the chosen period: the target file
// (and for the timesheet the projects) are asked, storage's exporter writes
// the file, and the outcome is shown. The exporters run on the GUI thread;
// the CSV and timesheet exports show the wait cursor while they write.
#include "core/storage/export_store.h"
#include "ui/app_context.h"
#include "ui/dialogs/project_export_dialog.h"
#include "ui/pages/analytics_page.h"
#include "ui/prompter.h"
#include "ui/shell_actions.h"
#include "ui/wait_cursor.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"

#include <QDialog>

void AnalyticsPage::export_csv()
{
    ExportStore *storage = context().exports();
    if (!storage)
        return;
    const auto [start, end] = period();
    Prompter &prompter = context().prompter();
    QWidget *parent = dialog_parent();
    const QString path = prompter.save_file_name(parent, QStringLiteral("Сохранить"),
                                                 QStringLiteral("report_") + start + QStringLiteral("_") + end
                                                     + QStringLiteral(".csv"),
                                                 QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    std::pair<bool, QString> result;
    {
        const WaitCursor wait;
        result = storage->export_to_csv_range(start, end, path);
    }
    prompter.information(parent, QStringLiteral("Экспорт"),
                         result.first ? result.second : QStringLiteral("Ошибка: ") + result.second);
}

void AnalyticsPage::export_timesheet()
{
    ExportStore *storage = context().exports();
    if (!storage)
        return;
    const auto [start, end] = period();
    Prompter &prompter = context().prompter();
    QWidget *parent = dialog_parent();

    QStringList projects;
    for (const config_values::ProjectEntry &entry : config_values::project_entries(context().config().projects()))
        projects << QString::fromStdString(entry.name);
    if (projects.isEmpty()) {
        prompter.warning(parent, QStringLiteral("Пусто"), QStringLiteral("У вас нет созданных проектов."));
        return;
    }

    ProjectExportDialog dialog(projects, prompter, parent);
    if (prompter.run_dialog(dialog) != QDialog::Accepted)
        return;
    const QStringList selection = dialog.selected_projects;

    const QString path = prompter.save_file_name(parent, QStringLiteral("Сохранить Таймшит"),
                                                 QStringLiteral("Timesheet_") + start + QStringLiteral("_") + end
                                                     + QStringLiteral(".xlsx"),
                                                 QStringLiteral("Excel Files (*.xlsx)"));
    if (path.isEmpty())
        return;
    std::pair<bool, QString> result;
    {
        const WaitCursor wait;
        result = storage->export_timesheet_excel(start, end, path, selection);
    }
    prompter.information(parent, QStringLiteral("Таймшит"),
                         result.first ? result.second : QStringLiteral("Ошибка: ") + result.second);
    if (result.first)
        context().shell().log_msg(QStringLiteral("Таймшит сохранен: ") + path);
}

void AnalyticsPage::export_ics()
{
    ExportStore *storage = context().exports();
    if (!storage)
        return;
    const auto [start, end] = period();
    Prompter &prompter = context().prompter();
    QWidget *parent = dialog_parent();
    const QString path = prompter.save_file_name(parent, QStringLiteral("Сохранить календарь"),
                                                 QStringLiteral("calendar_") + start + QStringLiteral("_") + end
                                                     + QStringLiteral(".ics"),
                                                 QStringLiteral("iCalendar (*.ics)"));
    if (path.isEmpty())
        return;
    const auto [ok, message] = storage->export_to_ics_range(start, end, path);
    if (ok) {
        prompter.information(parent, QStringLiteral("Экспорт в Календарь"), message);
        context().shell().log_msg(QStringLiteral("Календарь сохранен: ") + path);
    } else {
        prompter.warning(parent, QStringLiteral("Ошибка экспорта"), message);
        context().shell().log_msg(QStringLiteral("Ошибка экспорта ICS: ") + message);
    }
}
