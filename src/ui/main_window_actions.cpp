// The window's actions that the frame connects but other parts of the shell
// carry out: the dashboard refresh, the theme switch, the support dialog and
// the reports.
#include "ui/main_window.h"

#include "core/current_stats.h"
#include "core/session_record.h"
#include "ui/app_context.h"
#include "ui/focus_mode.h"
#include "ui/pages/dashboard_page.h"

void MainWindow::update_dashboard(const CurrentStats &stats)
{
    // The record and the coach, focus mode, then the rest of the dashboard;
    // the other pages follow the context's signal.
    dashboard->update_dashboard_start(stats);
    focus_mode->on_stats(stats);
    dashboard->update_dashboard_rest(stats);
    context_.publish_stats(stats);
}

void MainWindow::toggle_theme() {}

void MainWindow::show_support_dialog() {}

void MainWindow::show_day_report() {}

void MainWindow::show_weekly_report() {}
