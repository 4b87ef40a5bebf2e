#pragma once

#include <QString>
#include <QSystemTrayIcon>

class FloatingOverlay;
class FocusWarningWindow;
class QWidget;

// What pages, boards, dialogs and the shell helpers may ask of the window
// frame, through AppContext::shell(). The main window provides it; a context
// without a window (a page tested on its own) has one that does nothing.
// GUI thread only.
class ShellActions
{
public:
    virtual ~ShellActions() = default;

    // The page indices: the position in the window's page stack, the id of
    // the sidebar button and the argument of show_page and open_page.
    enum PageIndex {
        PAGE_DASHBOARD = 0,
        PAGE_ANALYTICS = 1,
        PAGE_GOALS = 2,
        PAGE_RULES = 3,
        PAGE_PROJECTS = 4,
        PAGE_TASKS = 5,
        PAGE_MATRIX = 6,
        PAGE_GANTT = 7,
        PAGE_COUNT = 8
    };

    // "[HH:MM] text" in the log pane.
    virtual void log_msg(const QString &text) = 0;
    // A balloon on the tray icon (nothing is seen where there is no tray).
    virtual void show_tray_message(const QString &title, const QString &text,
                                   QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information,
                                   int msecs = 10000) = 0;
    // Tracking as the header's Start and Stop do it (their buttons and log line).
    virtual void start_tracking() = 0;
    virtual void stop_tracking() = 0;
    // Shows page `index` from code: the page stack, the title and the checked
    // sidebar button; the page's data is not reloaded (the caller does that).
    virtual void show_page(int index) = 0;
    // Shows page `index` from code as show_page does and reloads its data
    // (the page's on_page_selected), as a click on its sidebar button would.
    virtual void open_page(int index) = 0;
    // The window that dialogs and message boxes belong to (null without one).
    virtual QWidget *window_widget() = 0;
    // Reloads page `index`'s data (its on_page_selected) without showing it:
    // a change made elsewhere that the page does not follow by itself.
    virtual void reload_page(int index) = 0;
    // Shows or hides the floating overlay (the caller stores `show_overlay`).
    virtual void set_overlay_visible(bool visible) = 0;
    // Registers the global hotkeys anew as `hotkeys_enabled` says; names
    // refused combinations in the log pane.
    virtual void setup_hotkeys() = 0;
    // The floating overlay and the focus warning banner (null without them),
    // for the live statistics that fill and place them.
    virtual FloatingOverlay *overlay() = 0;
    virtual FocusWarningWindow *focus_warning() = 0;
    // The tray's line of the day ("Продуктивно: 2ч 5м | КПД: 78%"): the text
    // of the tray menu's statistics entry and, under "Tempovia", the icon's
    // tooltip. Nothing where there is no tray.
    virtual void set_tray_stats(const QString &line) { Q_UNUSED(line); }
    // Stored history was deleted: the rank line and the dashboard's period
    // view are computed again.
    virtual void refresh_history_views() = 0;
    // The exit sequence, as "Выход" in the tray menu runs it.
    virtual void exit_application() = 0;
    // The local REST server: started on the stored port unless one runs,
    // stopped and forgotten; whether one runs now.
    virtual void start_local_api() = 0;
    virtual void stop_local_api() = 0;
    virtual bool local_api_running() const = 0;
};

// The frame of a context that has no window.
class NoShell final : public ShellActions
{
public:
    void log_msg(const QString &) override {}
    void show_tray_message(const QString &, const QString &, QSystemTrayIcon::MessageIcon, int) override {}
    void start_tracking() override {}
    void stop_tracking() override {}
    void show_page(int) override {}
    void open_page(int) override {}
    QWidget *window_widget() override { return nullptr; }
    void reload_page(int) override {}
    void set_overlay_visible(bool) override {}
    void setup_hotkeys() override {}
    FloatingOverlay *overlay() override { return nullptr; }
    FocusWarningWindow *focus_warning() override { return nullptr; }
    void refresh_history_views() override {}
    void exit_application() override {}
    void start_local_api() override {}
    void stop_local_api() override {}
    bool local_api_running() const override { return false; }
};
