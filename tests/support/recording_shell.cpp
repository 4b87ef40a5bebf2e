#include "support/recording_shell.h"

void RecordingShell::log_msg(const QString &text)
{
    log_lines << text;
    if (inner_)
        inner_->log_msg(text);
}

void RecordingShell::show_tray_message(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                                       int msecs)
{
    if (inner_)
        inner_->show_tray_message(title, text, icon, msecs);
}

void RecordingShell::start_tracking()
{
    if (inner_)
        inner_->start_tracking();
}

void RecordingShell::stop_tracking()
{
    if (inner_)
        inner_->stop_tracking();
}

void RecordingShell::show_page(int index)
{
    pages_shown.push_back(index);
    if (inner_)
        inner_->show_page(index);
}

void RecordingShell::open_page(int index)
{
    pages_opened.push_back(index);
    if (inner_)
        inner_->open_page(index);
}

void RecordingShell::reload_page(int index)
{
    pages_reloaded.push_back(index);
    if (inner_)
        inner_->reload_page(index);
}

QWidget *RecordingShell::window_widget()
{
    return inner_ ? inner_->window_widget() : window;
}

void RecordingShell::set_overlay_visible(bool visible)
{
    overlay_visible.push_back(visible);
    if (inner_)
        inner_->set_overlay_visible(visible);
}

void RecordingShell::setup_hotkeys()
{
    ++hotkey_setups;
    if (inner_)
        inner_->setup_hotkeys();
}

FloatingOverlay *RecordingShell::overlay()
{
    return inner_ ? inner_->overlay() : nullptr;
}

FocusWarningWindow *RecordingShell::focus_warning()
{
    return inner_ ? inner_->focus_warning() : nullptr;
}

void RecordingShell::refresh_history_views()
{
    ++history_refreshes;
    if (inner_)
        inner_->refresh_history_views();
}

void RecordingShell::exit_application()
{
    ++exits;
    if (inner_)
        inner_->exit_application();
}

void RecordingShell::start_local_api()
{
    if (inner_)
        inner_->start_local_api();
}

void RecordingShell::stop_local_api()
{
    if (inner_)
        inner_->stop_local_api();
}

bool RecordingShell::local_api_running() const
{
    return inner_ && inner_->local_api_running();
}
