#pragma once

#include "ui/shell_actions.h"

#include <QString>
#include <QStringList>

#include <vector>

// A ShellActions that records what is asked of the window frame and hands
// every call on to `inner` (the window) when there is one; without one, every
// call does nothing but record, and window_widget() is `window` (the parent
// of the dialogs of a page tested without the main window). Install it with
// AppContext::set_shell.
class RecordingShell final : public ShellActions
{
public:
    explicit RecordingShell(ShellActions *inner = nullptr) : inner_(inner) {}

    QStringList log_lines;             // log_msg texts, in order
    std::vector<bool> overlay_visible; // set_overlay_visible arguments, in order
    int hotkey_setups = 0;             // setup_hotkeys calls
    int history_refreshes = 0;         // refresh_history_views calls
    int exits = 0;                     // exit_application calls
    std::vector<int> pages_shown;      // show_page arguments
    std::vector<int> pages_opened;     // open_page arguments
    std::vector<int> pages_reloaded;   // reload_page arguments
    QWidget *window = nullptr;         // window_widget() without an inner frame

    void log_msg(const QString &text) override;
    void show_tray_message(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                           int msecs) override;
    void start_tracking() override;
    void stop_tracking() override;
    void show_page(int index) override;
    void open_page(int index) override;
    QWidget *window_widget() override;
    void reload_page(int index) override;
    void set_overlay_visible(bool visible) override;
    void setup_hotkeys() override;
    FloatingOverlay *overlay() override;
    FocusWarningWindow *focus_warning() override;
    void refresh_history_views() override;
    void exit_application() override;
    void start_local_api() override;
    void stop_local_api() override;
    bool local_api_running() const override;

private:
    ShellActions *inner_;
};
