#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class AnalyticsPage;
class ConfigManager;
class DataManager;
class ExitSequence;
class FocusMode;
class IdleReturn;
class QAction;
class QCloseEvent;
class TrayManager;
class DashboardPage;
class GanttPage;
class GoalsPage;
class LocalAPIServer;
class MLCategoryClassifier;
class MatrixPage;
class Page;
class ProjectsPage;
class QApplication;
class QButtonGroup;
class QFrame;
class QGraphicsDropShadowEffect;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QThread;
class RulesPage;
class TasksPage;
class Tempovia;
class TrackerWorker;
struct ColorTable;
struct CurrentStats;
struct SessionRecord;

// The one main window: a frame of a fixed-width sidebar, a header strip and a
// stack of eight pages, and the wiring of the tracker thread. Each page is a
// class of its own (src/ui/pages/); the window holds them by pointer.
//
// Widgets that several parts of the program touch are public members with
// fixed names; their object names select the rules of the global style sheet.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The page indices: the position in `pages`, the id of the sidebar button
    // and the argument of on_menu_click.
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

    // None of the four is owned by the window; all must outlive it. The
    // constructor returns with the window hidden and the tracker thread running.
    // `data_manager`: the storage behind the engine, for what the window asks
    // of it directly (the idle split); may be null in tests that need none.
    MainWindow(Tempovia *tracker, MLCategoryClassifier *classifier, QApplication *app,
               ConfigManager *config, DataManager *data_manager = nullptr);
    ~MainWindow() override;

    // The header title of each page, by index.
    static const QStringList &page_titles();

    // A card's drop shadow (one effect serves one widget).
    static QGraphicsDropShadowEffect *_create_shadow();
    // A scroll area holding `content` (named "scroll_content"): resizable, no
    // frame, vertical bar as needed, horizontal bar off.
    static QScrollArea *_create_scrollable_page(QWidget *content);
    // The logo's rich text with the accent colour of `colors`.
    static QString logo_html(const ColorTable &colors);

    Tempovia *const tracker;
    MLCategoryClassifier *const classifier;
    QApplication *const app;
    ConfigManager *const config;
    DataManager *const data_manager;

    QIcon app_icon;
    bool is_dark = true;
    const ColorTable *colors = nullptr; // ThemeColors::DARK or ThemeColors::LIGHT

    // Sidebar.
    QFrame *sidebar = nullptr;
    QLabel *logo_label = nullptr;
    QLabel *lbl_rank = nullptr;
    QButtonGroup *menu_group = nullptr; // the eight navigation buttons, ids = page indices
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

    // The tracker thread and its polling worker.
    QThread *thread = nullptr;
    TrackerWorker *worker = nullptr;

    // The page at `index` as the frame sees it (nullptr out of range).
    Page *page_at(int index) const;

    // Tray, focus mode, the return from idle and the exit (src/ui/tray_manager,
    // focus_mode, idle_return, exit_sequence).
    TrayManager *tray_manager = nullptr;
    QSystemTrayIcon *tray = nullptr;
    QAction *tray_stat_action = nullptr; // the menu's first line: today's figures
    FocusMode *focus_mode = nullptr;
    QWidget *focus_warning = nullptr; // the focus warning banner, once it exists
    std::unique_ptr<IdleReturn> idle_return;
    std::unique_ptr<ExitSequence> exit_sequence;

    // The log pane keeps this many of the newest lines.
    static constexpr int LOG_PANE_MAX_LINES = 500;

    // A balloon on the tray icon (nothing is seen where there is no tray).
    void show_tray_message(const QString &title, const QString &text,
                           QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information,
                           int msecs = 10000);
    // Stores the window's position and size (without the frame) as `window_geometry`.
    void _save_geometry();

    // The local REST server of the last start; none before the first start
    // and after a stop.
    std::unique_ptr<LocalAPIServer> _local_api;
    // Starts the server on `local_api_port` unless one runs; logs the outcome.
    void _start_local_api();
    // Stops the server and forgets it; nothing when there is none.
    void _stop_local_api();

public Q_SLOTS:
    // Shows that page, sets the header title and reloads the page's data.
    void on_menu_click(int index);
    void start_tracking();
    void stop_tracking();
    // "[HH:MM] text" in the log pane of the analytics page.
    void log_msg(const QString &text);
    void update_dashboard(const CurrentStats &stats);
    void handle_idle_ended(const SessionRecord &session);
    void toggle_theme();
    void toggle_focus_mode();
    void show_support_dialog();
    void show_day_report();
    void show_weekly_report();
    void _on_task_play_toggled(int task_id, const QString &keyword, const QString &title,
                               const QString &project, bool is_playing);
    // The exit sequence: "Выход", the answer No to the close question, the
    // termination signals and the end of the desktop session.
    void on_tray_exit();

protected:
    // Asks "Свернуть в трей?": Yes hides the window, No exits, anything else
    // keeps it. During the exit it closes without asking.
    void closeEvent(QCloseEvent *event) override;

private:
    void setup_ui();
    QFrame *_create_sidebar();
    void _setup_header_content(QHBoxLayout *layout);
    void _apply_stored_geometry();
    void start_worker_thread();
    void stop_worker_thread();
    // Builds the tray, focus mode, the return from idle and the exit sequence.
    void _setup_shell();
};
