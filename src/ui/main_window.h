#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <QSystemTrayIcon>

#include "ui/shell_actions.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class Achievements;
class AnalyticsPage;
class AppContext;
class CategoryLimitAlerts;
class ConfigManager;
class ExitSequence;
class FloatingOverlay;
class FocusMode;
class FocusWarningWindow;
class GlobalHotkeyManager;
class IdleReturn;
class JobHandle;
class QCloseEvent;
class TrayManager;
class DashboardPage;
class GanttPage;
class GoalsPage;
class LocalAPIServer;
class MatrixPage;
class Page;
class ProjectsPage;
class QButtonGroup;
class QFrame;
class QGraphicsDropShadowEffect;
class QHBoxLayout;
class QLabel;
class QPoint;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QThread;
class QuietPasses;
class LocalDateTime;
class TrackerClock;
class RulesPage;
class TasksPage;
class Tempovia;
class TrackerWorker;
struct ColorTable;
struct CurrentStats;
struct SessionRecord;

// The one main window: a frame of a fixed-width sidebar, a header strip and a
// stack of eight pages, and the wiring of the tracker thread. Each page is a
// class of its own (src/ui/pages/) built on the application context; the
// window holds them by pointer and builds each when it is first wanted.
//
// The window's widgets and services are its own: pages, dialogs and the shell
// helpers reach the frame through AppContext::shell() (ShellActions, which the
// window provides) and the services through the context. Widgets carry object
// names (the selectors of the global style sheet, or their role), by which
// tests find them.
class MainWindow : public QMainWindow, public ShellActions
{
    Q_OBJECT
public:
    // The page indices (PAGE_DASHBOARD ... PAGE_GANTT) are ShellActions', also
    // the ids of the sidebar buttons and the argument of on_menu_click.

    // The context must outlive the window. The constructor returns with the
    // window hidden and the tracker thread running; it registers the window
    // as the context's shell until it goes.
    explicit MainWindow(AppContext &context);
    ~MainWindow() override;

    // The header title of each page, by index.
    static const QStringList &page_titles();

    // A card's drop shadow (one effect serves one widget).
    static QGraphicsDropShadowEffect *_create_shadow();
    // A scroll area holding `content` (named "scroll_content"): resizable, no
    // frame, vertical bar as needed, horizontal bar off. `scroll`, when given,
    // is the area `content` was built in (its viewport the parent).
    static QScrollArea *_create_scrollable_page(QWidget *content, QScrollArea *scroll = nullptr);
    // A page built inside a new scroll area of the page stack (`slot`): its
    // widgets take their place in the window once, instead of being styled
    // again when the finished page is moved into the area and the stack.
    template <class P> P *_build_scrolled(QScrollArea *&slot);
    // The logo's rich text with the accent colour of `colors`.
    static QString logo_html(const ColorTable &colors);
    // The sheet of the sidebar's line above "Поддержка" in the look of `colors`.
    static QString separator_sheet(const ColorTable &colors);

    AppContext &context() const { return context_; }

    // The log pane keeps this many of the newest lines.
    static constexpr int LOG_PANE_MAX_LINES = 500;

    // The page at `index` (nullptr out of range), built now if it was not
    // yet: the window builds the dashboard with itself, the analytics page
    // (the log pane) once its first picture is on screen (or when asked for
    // earlier), every other page when it is first shown or asked for.
    Page *page_at(int index);
    // The page at `index` if it was built; nullptr otherwise.
    Page *built_page(int index) const;

    // A balloon on the tray icon (nothing is seen where there is no tray).
    void show_tray_message(const QString &title, const QString &text,
                           QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information,
                           int msecs = 10000) override;
    // Stores the window's position and size (without the frame) as `window_geometry`.
    void _save_geometry();

    // Starts the server on `local_api_port` unless one runs; logs the outcome.
    void _start_local_api();
    // Stops the server and forgets it; nothing when there is none.
    void _stop_local_api();
    // The local REST server of the last start; none before the first start
    // and after a stop.
    const LocalAPIServer *local_api() const { return _local_api.get(); }

    // ShellActions: a page switch from code and the dialogs' parent.
    void show_page(int index) override;
    void open_page(int index) override;
    QWidget *window_widget() override { return this; }
    void reload_page(int index) override;
    // The rank and the dashboard's period view after a deletion; the exit
    // sequence; the local REST server.
    void refresh_history_views() override;
    void exit_application() override { on_tray_exit(); }
    void start_local_api() override { _start_local_api(); }
    void stop_local_api() override { _stop_local_api(); }
    bool local_api_running() const override;

    // ShellActions: the overlay box and the hotkey box of the settings, and
    // the two windows the live statistics fill.
    void set_overlay_visible(bool visible) override;
    // Unregisters every combination, then, when `hotkeys_enabled` is set,
    // registers Ctrl+Alt+Shift+T, F, O and W (ids 1 to 4) and names the
    // refused ones in the log pane.
    void setup_hotkeys() override;
    FloatingOverlay *overlay() override { return overlay_.get(); }
    FocusWarningWindow *focus_warning() override { return focus_warning_.get(); }
    GlobalHotkeyManager *hotkey_manager() const { return hotkey_manager_.get(); }
    // The tracker thread's passes that the window lets it keep back.
    QuietPasses &quiet_passes() const { return *quiet_; }
    void set_tray_stats(const QString &line) override;

public Q_SLOTS:
    // Shows that page, sets the header title and reloads the page's data.
    void on_menu_click(int index);
    void start_tracking() override;
    void stop_tracking() override;
    // "[HH:MM] text" in the log pane of the analytics page; until the page
    // is built the newest LOG_PANE_MAX_LINES lines wait, stamped, and the
    // pane shows them first.
    void log_msg(const QString &text) override;
    // What waits for the window's first picture: the window's icon, the
    // tray's icon (unless something asked for it before), the analytics page
    // and its journal's first load (read in the background), then
    // start_finished.
    // The window runs it as the next step after its first exposure; start-up
    // runs it when the window starts hidden. Nothing the second time.
    void finish_start();
    // Each pass of the tracker thread: focus mode first, then the pages
    // through the context's statsUpdated.
    void update_dashboard(const CurrentStats &stats);
    void handle_idle_ended(const SessionRecord &session);
    void toggle_theme();
    void toggle_focus_mode();
    void show_support_dialog();
    void show_day_report();
    void show_weekly_report();
    void _on_task_play_toggled(int task_id, const QString &keyword, const QString &title,
                               const QString &project, bool is_playing);
    // The category menu of the overlay's right click at `pos` (global): the
    // rules' categories in table order, the running session's in bold; a
    // choice relabels the running session. No menu without a session.
    void show_overlay_context_menu(const QPoint &pos);
    // The hotkey actions of T and O (F is toggle_focus_mode, W showNormal).
    void _hotkey_toggle_tracking();
    void _hotkey_toggle_overlay();
    // The exit sequence: "Выход", the answer No to the close question, the
    // termination signals and the end of the desktop session.
    void on_tray_exit();

Q_SIGNALS:
    // Once, as finish_start() runs: what the program defers until the
    // window is on screen may start.
    void start_finished();

protected:
    // Watches for the first exposure of the window (finish_start follows it).
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Asks "Свернуть в трей?": Yes hides the window, No exits, anything else
    // keeps it. During the exit it closes without asking.
    void closeEvent(QCloseEvent *event) override;

private:
    void setup_ui();
    void _connect_pages();
    // Builds the page at `index` into its place in the stack (see page_at).
    void build_page(int index);
    // The analytics page's wiring once it is built: the drill-down of its
    // pie, the log pane's cap and the lines written until then, the
    // journal's first load.
    void _connect_analytics();
    QFrame *_create_sidebar();
    void _setup_header_content(QHBoxLayout *layout);
    void _apply_stored_geometry();
    void start_worker_thread();
    void stop_worker_thread();
    // Builds the tray, focus mode, the return from idle and the exit sequence.
    void _setup_shell();
    // The hotkey manager and its four actions, connected once.
    void _setup_hotkey_manager();
    // The overlay, hidden unless `show_overlay` is set.
    void _setup_overlay();
    // The focus warning banner, hidden, placed and shown by focus mode.
    void _setup_focus_warning();

    AppContext &context_;
    Tempovia *const tracker;     // the context's engine
    ConfigManager *const config; // the context's settings

    // The application's icon (decoded when first drawn): the overlay's, and
    // the window's and the tray's from finish_start on.
    QIcon app_icon;

    // Sidebar.
    QFrame *sidebar = nullptr;
    QLabel *logo_label = nullptr;
    QLabel *lbl_rank = nullptr;
    QButtonGroup *menu_group = nullptr; // the eight navigation buttons, ids = page indices
    QFrame *sidebar_separator = nullptr;
    QPushButton *btn_support = nullptr;

    // Header.
    QWidget *header_container = nullptr;
    QLabel *lbl_page_title = nullptr;
    QPushButton *btn_theme = nullptr;
    QPushButton *btn_report = nullptr;
    QPushButton *btn_weekly_report = nullptr;
    QPushButton *btn_focus = nullptr;
    QPushButton *btn_start = nullptr;
    QPushButton *btn_stop = nullptr;

    // The page stack. page_dash .. page_projects are the scroll areas that hold
    // the scrolling pages; the pages themselves are dashboard .. projects.
    QStackedWidget *pages = nullptr;
    QScrollArea *page_dash = nullptr;
    QScrollArea *page_analytics = nullptr;
    QScrollArea *page_goals = nullptr;
    QScrollArea *page_rules = nullptr;
    QScrollArea *page_projects = nullptr;
    TasksPage *page_tasks = nullptr;
    MatrixPage *page_matrix = nullptr;
    GanttPage *page_gantt = nullptr;
    DashboardPage *dashboard = nullptr;
    AnalyticsPage *analytics = nullptr;
    GoalsPage *goals = nullptr;
    RulesPage *rules = nullptr;
    ProjectsPage *projects = nullptr;

    // The task under manual tracking, for the boards built later.
    std::optional<std::int64_t> active_task_;
    bool tasks_cache_pending_ = false;

    // The log lines written before the analytics page exists, oldest first.
    std::deque<QString> pending_log_lines_;
    bool start_finished_ = false;
    // The first read of the icon theme, while the frame is built.
    std::unique_ptr<JobHandle> icon_theme_read_;
    bool watching_exposure_ = false;

    // The tracker thread and its polling worker.
    QThread *thread = nullptr;
    TrackerWorker *worker = nullptr;
    // The records the tracker thread keeps back while the pass would change
    // nothing (ui/quiet_passes.h), and what withdraws its grant at every
    // event of the GUI thread; both outlive the thread.
    std::unique_ptr<QuietPasses> quiet_;
    std::unique_ptr<QObject> quiet_guard_;
    void _grant_quiet(const CurrentStats &stats, std::uint64_t generation, TrackerClock &clock,
                      const LocalDateTime &pass_time);

    // Tray, focus mode, the return from idle and the exit (src/ui/tray_manager,
    // focus_mode, idle_return, exit_sequence).
    TrayManager *tray_manager = nullptr;
    FocusMode *focus_mode = nullptr;
    IdleReturn *idle_return = nullptr;
    ExitSequence *exit_sequence = nullptr;

    // The game layer (src/ui/achievements, category_limit_alerts): the
    // dashboard's strip and the sidebar's rank, and the limit alerts.
    Achievements *achievements = nullptr;
    CategoryLimitAlerts *limit_alerts = nullptr;

    // The local REST server of the last start.
    std::unique_ptr<LocalAPIServer> _local_api;

    // Top-level windows of their own (no parent), owned here.
    std::unique_ptr<FloatingOverlay> overlay_;
    std::unique_ptr<FocusWarningWindow> focus_warning_;
    std::unique_ptr<GlobalHotkeyManager> hotkey_manager_;
};
