// The main window's tracking controls that go beyond start and stop (focus
// mode, a task's play button), the return from idle, the tray, the close
// question and the exit sequence. The work is done by the classes named in
// main_window.h; this file wires them to the window.
#include "ui/main_window.h"

#include "core/session_record.h"
#include "core/tracker.h"
#include "ui/app_context.h"
#include "ui/exit_sequence.h"
#include "ui/focus_mode.h"
#include "ui/idle_return.h"
#include "ui/pages/matrix_page.h"
#include "ui/pages/rules_page.h"
#include "ui/pages/tasks_page.h"
#include "ui/prompter.h"
#include "ui/tray_manager.h"
#include "ui/tracker_worker.h"
#include "utils/config_manager.h"
#include "utils/global_hotkey_manager.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

void MainWindow::_setup_shell()
{
    tray_manager = new TrayManager(*this, app_icon);
    connect(tray_manager, &TrayManager::exit_requested, this, &MainWindow::on_tray_exit);

    focus_mode = new FocusMode(context_, *this);
    connect(focus_mode, &FocusMode::button_text_changed, btn_focus, &QPushButton::setText);
    btn_focus->setText(focus_mode->idle_text());

    idle_return = new IdleReturn(context_, *this);

    exit_sequence = new ExitSequence(context_, this);
    exit_sequence->save_geometry = [this] { _save_geometry(); };
    exit_sequence->unregister_hotkeys = [this] {
        if (hotkey_manager_)
            hotkey_manager_->unregister_all();
    };
    exit_sequence->end_focus = [this](int wait_ms) { focus_mode->end_quietly(wait_ms); };
    exit_sequence->stop_worker = [this](int wait_ms) {
        if (worker)
            worker->stop();
        if (!thread)
            return true;
        thread->quit();
        return thread->wait(wait_ms);
    };
    exit_sequence->hide_window = [this] { hide(); };
    // A training of the learnt classifier runs on to its end: its thread
    // is never destroyed while it runs.
    // (A training starts from the rules page only: none without it.)
    exit_sequence->wait_training = [this](int wait_ms) {
        return !rules || rules->finish_training_before_exit(wait_ms);
    };
}

void MainWindow::show_tray_message(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                                   int msecs)
{
    if (tray_manager)
        tray_manager->show_message(title, text, icon, msecs);
}

void MainWindow::toggle_focus_mode()
{
    focus_mode->toggle();
}

void MainWindow::handle_idle_ended(const SessionRecord &session)
{
    idle_return->handle(session);
}

void MainWindow::_on_task_play_toggled(int task_id, const QString &keyword, const QString &title,
                                       const QString &project, bool is_playing)
{
    if (is_playing) {
        tracker->set_manual_task(task_id, keyword, title, project);
        log_msg(QStringLiteral("▶ Ручной трекинг задачи: ") + title);
        if (!tracker->is_tracking())
            start_tracking();
    } else {
        tracker->clear_manual_task();
        log_msg(QStringLiteral("⏹ Ручной трекинг остановлен"));
    }
    // The boards' marks of the tracked task; a changed mark rebuilds its board.
    const std::optional<std::int64_t> active = is_playing ? std::optional<std::int64_t>(task_id) : std::nullopt;
    active_task_ = active;
    if (page_tasks)
        page_tasks->set_active_task(active);
    if (page_matrix)
        page_matrix->set_active_task(active);
}

void MainWindow::_save_geometry()
{
    const QRect g = geometry();
    config->set_window_geometry(ConfigManager::json{{"x", g.x()}, {"y", g.y()}, {"w", g.width()}, {"h", g.height()}});
}

void MainWindow::on_tray_exit()
{
    exit_sequence->run();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (exit_sequence && exit_sequence->running()) {
        event->accept();
        return;
    }
    const auto answer = context_.prompter().question(this, QStringLiteral("Закрытие"),
                                                     QStringLiteral("Свернуть в трей?"),
                                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                     QMessageBox::NoButton);
    if (answer == QMessageBox::Yes) {
        event->ignore();
        hide();
        show_tray_message(QStringLiteral("Tempovia"), QStringLiteral("Работает в фоне"));
        return;
    }
    if (answer == QMessageBox::No) {
        on_tray_exit();
        event->accept();
        return;
    }
    event->ignore();
}

void MainWindow::set_tray_stats(const QString &line)
{
    if (tray_manager)
        tray_manager->set_stats_line(line);
}
