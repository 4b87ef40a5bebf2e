// The window's actions that the frame connects but other parts of the shell
// carry out: the dashboard refresh, the theme switch, the support dialog and
// the reports.
#include "ui/main_window.h"

#include "core/current_stats.h"
#include "core/session_record.h"
#include "core/tracker.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/pages/dashboard_page.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"
#include "ui/pages/gantt_page.h"
#include "ui/pages/matrix_page.h"
#include "ui/pages/tasks_page.h"
#include "ui/dialogs/support_dialog.h"
#include "ui/reports/day_report.h"
#include "ui/reports/week_report.h"
#include "ui/focus_mode.h"
#include "ui/prompter.h"
#include "ui/quiet_passes.h"
#include "ui/theme.h"
#include "utils/config_manager.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

void MainWindow::update_dashboard(const CurrentStats &stats)
{
    // What the pass reads of the settings and the clock is at least as new
    // as these.
    const std::uint64_t generation = config->generation();
    TrackerClock &clock = context_.clock();
    const LocalDateTime pass_time = clock.now();
    // The record and the coach, focus mode, then the rest of the dashboard;
    // the other pages follow the context's signal.
    dashboard->update_dashboard_start(stats);
    focus_mode->on_stats(stats);
    dashboard->update_dashboard_rest(stats);
    context_.publish_stats(stats);
    _grant_quiet(stats, generation, clock, pass_time);
}

void MainWindow::_grant_quiet(const CurrentStats &stats, std::uint64_t generation, TrackerClock &clock,
                              const LocalDateTime &pass_time)
{
    if (!quiet_)
        return;
    // A focus session counts down on the button and shows its banner.
    if (stats.is_focus_mode || tracker->is_focus_mode()) {
        quiet_->withdraw();
        return;
    }
    QuietPasses::Terms terms;
    terms.seen = stats;
    terms.settings_generation = generation;
    terms.clock = &clock;
    terms.hour_start = QuietPasses::hour_of(pass_time);
    if (dashboard->quiet_terms(stats, terms))
        quiet_->grant(std::move(terms));
    else
        quiet_->withdraw();
}

void MainWindow::toggle_theme()
{
    const bool dark = !context_.is_dark();
    // The project and task timelines first, then the choice is stored at
    // once so that the next start opens in it.
    dashboard->set_dark_timelines(dark);
    config->set_is_dark_theme(dark);
    // The pages let go of what they make anew in the new look.
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (Page *page = built_page(i))
            page->before_look_change();
    // Style, palette and the global style sheet of the whole application.
    context_.set_theme(dark);
    const ColorTable &colors = context_.colors();
    // The other custom-painted charts carry their own palettes.
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (Page *page = built_page(i))
            page->set_dark_charts(dark);
    // The boards and the Gantt page restyle their frames and reload their
    // content; the dashboard re-colours its live card and its insights.
    // (Pages built later are made in the look in force.)
    for (Page *page : std::initializer_list<Page *>{page_tasks, page_matrix, page_gantt})
        if (page)
            page->update_colors(colors);
    dashboard->update_colors(colors);
    dashboard->update_heatmap();
    // The badges and the rank line (Achievements), the projects page and the
    // analytics page follow the context's themeChanged themselves: the
    // analytics page reloads its journal when shown (the switch's only
    // reload of up to 2,000 rows), else redraws its charts from the last
    // statistics.
    if (logo_label)
        logo_label->setText(logo_html(colors));
    if (sidebar_separator)
        sidebar_separator->setStyleSheet(separator_sheet(colors));
    // The header's buttons styled with the look they were built in: the
    // theme button's ring and the focus button's red follow.
    const ColorTable &other = dark ? ThemeColors::LIGHT : ThemeColors::DARK;
    if (btn_theme)
        btn_theme->setStyleSheet(QString(btn_theme->styleSheet()).replace(other.border, colors.border));
    if (btn_focus)
        btn_focus->setStyleSheet(QString(btn_focus->styleSheet()).replace(other.error, colors.error));
}

void MainWindow::show_support_dialog()
{
    SupportDialog dialog(context_.colors(), this);
    context_.prompter().run_dialog(dialog);
}

void MainWindow::show_day_report()
{
    DayReport(context_).show_day_report();
}

void MainWindow::show_weekly_report()
{
    WeekReport(context_).show_weekly_report();
}
