// The window's actions that the frame connects but other parts of the shell
// carry out: the dashboard refresh, the return from idle, the theme switch,
// focus mode, the support dialog, the reports and a task's play button.
#include "ui/main_window.h"

#include "core/current_stats.h"
#include "core/session_record.h"
#include "ui/pages/dashboard_page.h"

void MainWindow::update_dashboard(const CurrentStats &stats)
{
    dashboard->update_dashboard(stats);
}

void MainWindow::handle_idle_ended(const SessionRecord &session)
{
    Q_UNUSED(session);
}

void MainWindow::toggle_theme() {}

void MainWindow::toggle_focus_mode() {}

void MainWindow::show_support_dialog() {}

void MainWindow::show_day_report() {}

void MainWindow::show_weekly_report() {}

void MainWindow::_on_task_play_toggled(int task_id, const QString &keyword, const QString &title,
                                       const QString &project, bool is_playing)
{
    Q_UNUSED(task_id);
    Q_UNUSED(keyword);
    Q_UNUSED(title);
    Q_UNUSED(project);
    Q_UNUSED(is_playing);
}
