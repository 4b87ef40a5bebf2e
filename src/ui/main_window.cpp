#include "ui/main_window.h"

#include "core/current_stats.h"
#include "core/tracker.h"
#include "ui/achievements.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/category_limit_alerts.h"
#include "ui/exit_sequence.h"
#include "ui/idle_return.h"
#include "ui/pages/analytics_page.h"
#include "ui/pages/card.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/gantt_page.h"
#include "ui/pages/goals_page.h"
#include "ui/pages/matrix_page.h"
#include "ui/pages/projects_page.h"
#include "ui/pages/rules_page.h"
#include "ui/pages/tasks_page.h"
#include "ui/pixmaps.h"
#include "ui/theme.h"
#include "ui/widgets/floating_overlay.h"
#include "ui/widgets/focus_warning_window.h"
#include "ui/widgets/wrapped_label.h"
#include "ui/quiet_passes.h"
#include "ui/tracker_worker.h"
#include "ui/tray_manager.h"
#include "utils/assets_b64.h"
#include "utils/config_manager.h"
#include "utils/global_hotkey_manager.h"
#include "api/local_api_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <map>
#include <utility>

namespace {

// The report button's 16 x 16 bar chart.
const char REPORT_ICON_B64[] =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAMklEQVR42mNgGDng6zzu/yBMOwOS0z7+B+FRAxAGCOxs/"
    "A/CowYQacCUxTv+k4OpkkcAgSWqXzRTHVYAAAAASUVORK5CYII=";

struct NavEntry
{
    const char *text;
    QStyle::StandardPixmap icon;
};

// Sidebar buttons in id order; the ids are the page indices.
const NavEntry NAV_ENTRIES[MainWindow::PAGE_COUNT] = {
    {"Дашборд", QStyle::SP_ComputerIcon},
    {"Аналитика", QStyle::SP_FileDialogDetailedView},
    {"Цели", QStyle::SP_CommandLink},
    {"Правила", QStyle::SP_FileDialogListView},
    {"Проекты", QStyle::SP_DirIcon},
    {"Задачи", QStyle::SP_FileDialogToParent},
    {"Матрица", QStyle::SP_FileDialogDetailedView},
    {"Гант", QStyle::SP_FileDialogDetailedView},
};

// How long a shown window waits for its first exposure before it finishes
// its start all the same.
constexpr int kStartFinishedAtLatestMs = 1000;

} // namespace

const QStringList &MainWindow::page_titles()
{
    static const QStringList titles = {
        QStringLiteral("Обзор"),   QStringLiteral("Аналитика"), QStringLiteral("Мои Цели"),
        QStringLiteral("Правила"), QStringLiteral("Проекты"),   QStringLiteral("Задачи"),
        QStringLiteral("Матрица Эйзенхауэра"), QStringLiteral("Диаграмма Ганта")};
    return titles;
}

template <class P> P *MainWindow::_build_scrolled(QScrollArea *&slot)
{
    slot = new QScrollArea(pages);
    auto *page = new P(context_, slot->viewport());
    _create_scrollable_page(page, slot);
    return page;
}

MainWindow::MainWindow(AppContext &context)
    : QMainWindow(nullptr), context_(context), tracker(&context.engine()), config(&context.config())
{
    // Pages and helpers reach the frame through the context from here on.
    context_.set_shell(this);

    // The icon theme's index is read on a thread of the pool while the look,
    // the sidebar and the header are made: its first read takes a few ms.
    // Nothing on this thread asks the icon theme until the wait in setup_ui
    // (the sidebar's and the header's icons are looked up as they are
    // painted), and no other window of the program is being built meanwhile:
    // the first window of the process asks, the icon theme stays read.
    static bool icon_theme_asked = false;
    if (!std::exchange(icon_theme_asked, true))
        icon_theme_read_ = std::make_unique<JobHandle>(context_.jobs().run(
            [](const JobControl &) { QIcon::hasThemeIcon(QStringLiteral("folder")); }, BackgroundJobs::Cancel::never));

    // Decoded when first drawn; the window takes it once its first picture
    // is up (finish_start): the tray and the overlay hold it meanwhile.
    app_icon = deferred_embedded_icon(APP_ICON_B64);

    // The look exists before anything is built: the sidebar, the header and
    // the boards read the colour table.
    context_.set_theme(config->is_dark_theme());

    setWindowTitle(QStringLiteral("Tempovia"));
    resize(1200, 850);
    _apply_stored_geometry();

    setup_ui();
    _setup_hotkey_manager();
    setup_hotkeys();
    _setup_shell();
    _setup_overlay();

    dashboard->update_user_rank();
    // The engine's copy of the tasks (the keywords a session is matched by)
    // is read off the GUI thread, under the engine's lock.
    context_.jobs().run([engine = tracker](const JobControl &) { engine->update_tasks_cache(); });
    if (config->auto_start_enabled())
        start_tracking();
    // Any event of the GUI thread ends a grant of quiet passes and takes the
    // record kept last (ui/quiet_passes.h).
    quiet_ = std::make_unique<QuietPasses>(*config);
    quiet_guard_ = QuietPasses::make_guard(*quiet_, [this](const CurrentStats &kept) {
        dashboard->take_quiet_record(kept);
        context_.publish_stats(kept);
    });
    // Tracking may start before the thread does, so its first pass already tracks.
    start_worker_thread();
    dashboard->update_achievements_ui();
    // After the tracker thread, as the first statistics may want it.
    _setup_focus_warning();
    // The exit sequence stops the server after the overlay has closed.
    exit_sequence->stop_local_api = [this] {
        if (_local_api)
            _local_api->stop();
    };
    if (config->local_api_enabled())
        _start_local_api();
}

MainWindow::~MainWindow()
{
    quiet_guard_.reset();
    if (&context_.shell() == this)
        context_.set_shell(nullptr);
    // The server calls the engine: it stops before the engine can go.
    _stop_local_api();
    stop_worker_thread();
}

void MainWindow::_start_local_api()
{
    if (_local_api && _local_api->is_running())
        return;
    const int port = config->local_api_port();
    _local_api = std::make_unique<LocalAPIServer>(tracker, tracker->data_manager, config, port);
    if (_local_api->start())
        log_msg(QStringLiteral("🌐 LocalAPI запущен: ") + _local_api->base_url());
    else
        log_msg(QStringLiteral("❌ LocalAPI: не удалось запустить (порт занят?)"));
}

void MainWindow::_stop_local_api()
{
    if (!_local_api)
        return;
    _local_api->stop();
    _local_api.reset();
    log_msg(QStringLiteral("🌐 LocalAPI остановлен"));
}

void MainWindow::_apply_stored_geometry()
{
    // A stored geometry that cannot be applied is ignored: the window keeps 1200 x 850.
    const ConfigManager::json geometry = config->window_geometry();
    if (!geometry.is_object() || geometry.empty())
        return;
    int values[4] = {0, 0, 0, 0};
    const char *keys[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        const auto it = geometry.find(keys[i]);
        if (it == geometry.end() || !it->is_number_integer())
            return;
        const auto value = it->get<long long>();
        if (value < -100000 || value > 100000)
            return;
        values[i] = int(value);
    }
    // A window of no size could never be seen again.
    if (values[2] <= 0 || values[3] <= 0)
        return;
    setGeometry(values[0], values[1], values[2], values[3]);
}

void MainWindow::setup_ui()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *central_layout = new QHBoxLayout(central);
    central_layout->setContentsMargins(0, 0, 0, 0);
    central_layout->setSpacing(0);

    sidebar = _create_sidebar();
    central_layout->addWidget(sidebar);

    auto *content_area = new QWidget(central);
    content_area->setObjectName(QStringLiteral("content_area"));
    auto *content_layout = new QVBoxLayout(content_area);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);

    header_container = new QWidget(content_area);
    header_container->setObjectName(QStringLiteral("header_container"));
    header_container->setFixedHeight(60);
    // Lets the style sheet paint the header's background on a plain QWidget.
    header_container->setAttribute(Qt::WA_StyledBackground, true);
    auto *header_layout = new QHBoxLayout(header_container);
    header_layout->setContentsMargins(20, 0, 20, 0);
    _setup_header_content(header_layout);
    content_layout->addWidget(header_container);

    pages = new QStackedWidget(content_area);
    pages->setObjectName(QStringLiteral("pages"));

    // The pages may ask the icon theme from here on.
    if (icon_theme_read_) {
        icon_theme_read_->wait();
        icon_theme_read_.reset();
    }

    // The dashboard shows first. The other pages are built when they are
    // first wanted (build_page), the analytics page (the log pane) at the
    // latest once the window is on screen (finish_start): their places in
    // the stack hold empty widgets until then.
    dashboard = _build_scrolled<DashboardPage>(page_dash);
    pages->addWidget(page_dash);
    for (int i = PAGE_ANALYTICS; i < PAGE_COUNT; ++i) {
        auto *placeholder = new QWidget;
        placeholder->setObjectName(QStringLiteral("page_placeholder"));
        pages->addWidget(placeholder);
    }
    pages->setCurrentIndex(PAGE_DASHBOARD);

    content_layout->addWidget(pages);
    central_layout->addWidget(content_area);

    _connect_pages();
}

// What the pages reach of each other: the game layer and the limit alerts,
// the dashboard's drill-downs into the journal (the pages built later are
// wired as they are built, see build_page).
void MainWindow::_connect_pages()
{
    // The game layer fills the dashboard's strip and the sidebar's rank line;
    // the dashboard reaches it through its hooks.
    achievements = new Achievements(context_, this);
    achievements->set_strip(dashboard->badge_strip());
    achievements->set_rank_label(lbl_rank);
    limit_alerts = new CategoryLimitAlerts(context_, this);
    dashboard->set_gamification(achievements, limit_alerts);

    // The dashboard's drill-downs open the journal (building the page when
    // it was not yet); Today chosen again runs the pass on the last record.
    dashboard->set_analytics_page([this] { return static_cast<AnalyticsPage *>(page_at(PAGE_ANALYTICS)); });
    connect(dashboard, &DashboardPage::today_refresh_requested, this, [this] {
        if (dashboard->last_stats) {
            const CurrentStats stats = *dashboard->last_stats;
            update_dashboard(stats);
        }
    });

    // The custom-painted charts are created dark; give them the look in force.
    dashboard->set_dark_charts(context_.is_dark());

    // Until the Kanban board is built, the engine's copy of the tasks follows
    // storage's changes from here (the board does it once it exists).
    connect(&context_, &AppContext::tasksChanged, this, [this] {
        if (page_tasks || tasks_cache_pending_)
            return;
        tasks_cache_pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                tasks_cache_pending_ = false;
                if (!page_tasks)
                    tracker->update_tasks_cache();
            },
            Qt::QueuedConnection);
    });
}

Page *MainWindow::page_at(int index)
{
    if (index < 0 || index >= PAGE_COUNT)
        return nullptr;
    if (!built_page(index))
        build_page(index);
    return built_page(index);
}

void MainWindow::build_page(int index)
{
    QWidget *slot = nullptr;
    Page *page = nullptr;
    switch (index) {
    case PAGE_ANALYTICS:
        page = analytics = _build_scrolled<AnalyticsPage>(page_analytics);
        slot = page_analytics;
        break;
    case PAGE_GOALS:
        page = goals = _build_scrolled<GoalsPage>(page_goals);
        goals->set_limit_alerts(limit_alerts);
        slot = page_goals;
        break;
    case PAGE_RULES:
        page = rules = _build_scrolled<RulesPage>(page_rules);
        slot = page_rules;
        break;
    case PAGE_PROJECTS:
        page = projects = _build_scrolled<ProjectsPage>(page_projects);
        slot = page_projects;
        break;
    case PAGE_TASKS:
        slot = page = page_tasks = new TasksPage(context_, pages);
        connect(page_tasks, &TasksPage::task_play_state_changed, this, &MainWindow::_on_task_play_toggled);
        page_tasks->set_active_task(active_task_);
        break;
    case PAGE_MATRIX:
        slot = page = page_matrix = new MatrixPage(context_, pages);
        connect(page_matrix, &MatrixPage::task_play_state_changed, this, &MainWindow::_on_task_play_toggled);
        page_matrix->set_active_task(active_task_);
        break;
    case PAGE_GANTT:
        slot = page = page_gantt = new GanttPage(context_, pages);
        connect(page_gantt, &GanttPage::task_play_requested, this, &MainWindow::_on_task_play_toggled);
        break;
    default: return;
    }
    page->set_dark_charts(context_.is_dark());
    QWidget *placeholder = pages->widget(index);
    const int current = pages->currentIndex();
    pages->insertWidget(index, slot);
    pages->removeWidget(placeholder);
    delete placeholder;
    pages->setCurrentIndex(current);
    if (index == PAGE_ANALYTICS)
        _connect_analytics();
}

void MainWindow::_connect_analytics()
{
    connect(analytics, &AnalyticsPage::category_drilldown_requested, dashboard, &DashboardPage::_drilldown_category);
    // The pane would otherwise grow for as long as the program runs; the
    // lines written before it existed come first, as they were stamped.
    analytics->log_text->document()->setMaximumBlockCount(LOG_PANE_MAX_LINES);
    std::deque<QString> waiting;
    waiting.swap(pending_log_lines_);
    for (const QString &line : waiting)
        analytics->append_log_line(line);
    // Read off the GUI thread: the page was not asked for yet, or is shown
    // with its old-content rule (an empty journal) until the answer comes.
    analytics->load_journal_in_background();
}

void MainWindow::finish_start()
{
    if (start_finished_)
        return;
    start_finished_ = true;
    setWindowIcon(app_icon);
    // The tray's icon appears now unless a balloon or the day's line asked
    // for it already (a start into the tray shows its balloon at once).
    tray_manager->show_icon();
    page_at(PAGE_ANALYTICS);
    Q_EMIT start_finished();
}

bool MainWindow::event(QEvent *event)
{
    // The native window exists once the window is first shown: its first
    // exposure is watched there. A window the system never exposes (shown
    // on another desktop) finishes its start a second later.
    if (event->type() == QEvent::Show && !start_finished_ && !watching_exposure_ && windowHandle()) {
        watching_exposure_ = true;
        windowHandle()->installEventFilter(this);
        QTimer::singleShot(kStartFinishedAtLatestMs, this, &MainWindow::finish_start);
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The first picture is painted while the exposure is handled: the
    // deferred work is the step after it, so the user sees the window first.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &MainWindow::finish_start, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

Page *MainWindow::built_page(int index) const
{
    switch (index) {
    case PAGE_DASHBOARD: return dashboard;
    case PAGE_ANALYTICS: return analytics;
    case PAGE_GOALS: return goals;
    case PAGE_RULES: return rules;
    case PAGE_PROJECTS: return projects;
    case PAGE_TASKS: return page_tasks;
    case PAGE_MATRIX: return page_matrix;
    case PAGE_GANTT: return page_gantt;
    default: return nullptr;
    }
}

QString MainWindow::separator_sheet(const ColorTable &colors)
{
    return QStringLiteral("color: ") + colors.border + QStringLiteral("; margin: 10px 15px;");
}

QString MainWindow::logo_html(const ColorTable &colors)
{
    return QStringLiteral("Kel<span style=\"color:%1;\">varn</span>").arg(colors.accent);
}

QFrame *MainWindow::_create_sidebar()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("sidebar"));
    frame->setFixedWidth(240);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(15, 30, 15, 30);
    layout->setSpacing(8);

    logo_label = new QLabel(frame);
    logo_label->setObjectName(QStringLiteral("app_logo"));
    logo_label->setStyleSheet(QStringLiteral(
        "font-family: 'Inter', 'Segoe UI', sans-serif; font-size: 18px; font-weight: 800; "
        "letter-spacing: -0.5px; padding-left: 10px;"));
    logo_label->setTextFormat(Qt::RichText);
    logo_label->setText(logo_html(context_.colors()));

    lbl_rank = new WrappedLabel(QStringLiteral("ЗАГРУЗКА..."), frame);
    lbl_rank->setObjectName(QStringLiteral("app_subtitle"));
    lbl_rank->setToolTip(QStringLiteral("Ваш ранг зависит от часов Глубокой работы за всё время."));

    layout->addWidget(logo_label);
    layout->addWidget(lbl_rank);
    layout->addSpacing(30);

    menu_group = new QButtonGroup(this);
    menu_group->setObjectName(QStringLiteral("menu_group"));
    menu_group->setExclusive(true);
    connect(menu_group, &QButtonGroup::idClicked, this, &MainWindow::on_menu_click);

    // Three entries share an icon: each is looked up in the icon theme once,
    // as the sidebar is first painted (after the window is shown).
    std::map<QStyle::StandardPixmap, QIcon> icons;
    for (int id = 0; id < PAGE_COUNT; ++id) {
        auto *button = new QPushButton(QString::fromUtf8(NAV_ENTRIES[id].text), frame);
        button->setObjectName(QStringLiteral("nav_btn"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        auto icon = icons.find(NAV_ENTRIES[id].icon);
        if (icon == icons.end())
            icon = icons.emplace(NAV_ENTRIES[id].icon, deferred_standard_icon(NAV_ENTRIES[id].icon, this)).first;
        button->setIcon(icon->second);
        if (id == PAGE_DASHBOARD)
            button->setChecked(true);
        menu_group->addButton(button, id);
        layout->addWidget(button);
    }

    sidebar_separator = new QFrame(frame);
    sidebar_separator->setObjectName(QStringLiteral("sidebar_separator"));
    sidebar_separator->setFrameShape(QFrame::HLine);
    sidebar_separator->setStyleSheet(separator_sheet(context_.colors()));
    layout->addWidget(sidebar_separator);

    btn_support = new QPushButton(QStringLiteral("Поддержка"), frame);
    btn_support->setObjectName(QStringLiteral("nav_btn"));
    btn_support->setCursor(Qt::PointingHandCursor);
    btn_support->setIcon(deferred_standard_icon(QStyle::SP_MessageBoxInformation, this));
    connect(btn_support, &QPushButton::clicked, this, &MainWindow::show_support_dialog);
    layout->addWidget(btn_support);

    layout->addStretch();
    return frame;
}

void MainWindow::_setup_header_content(QHBoxLayout *layout)
{
    QWidget *parent = layout->parentWidget();

    lbl_page_title = new QLabel(page_titles().at(PAGE_DASHBOARD), parent);
    lbl_page_title->setObjectName(QStringLiteral("page_title"));
    layout->addWidget(lbl_page_title);
    layout->addStretch();

    btn_theme = new QPushButton(parent);
    btn_theme->setObjectName(QStringLiteral("btn_theme"));
    btn_theme->setFixedSize(32, 32);
    btn_theme->setIcon(deferred_standard_icon(QStyle::SP_BrowserReload, this));
    btn_theme->setCursor(Qt::PointingHandCursor);
    // An icon alone: the tooltip and screen readers say what it does.
    btn_theme->setToolTip(QStringLiteral("Сменить тему"));
    btn_theme->setAccessibleName(QStringLiteral("Сменить тему"));
    btn_theme->setStyleSheet(QStringLiteral("background:transparent;border:1px solid ") + context_.colors().border
                             + QStringLiteral(";border-radius:16px;"));
    connect(btn_theme, &QPushButton::clicked, this, &MainWindow::toggle_theme);
    layout->addWidget(btn_theme);
    layout->addSpacing(15);

    btn_report = new QPushButton(QStringLiteral(" Отчёт"), parent);
    btn_report->setObjectName(QStringLiteral("btn_report"));
    btn_report->setCursor(Qt::PointingHandCursor);
    btn_report->setIcon(deferred_embedded_icon(REPORT_ICON_B64));
    btn_report->setIconSize(QSize(16, 16));
    connect(btn_report, &QPushButton::clicked, this, &MainWindow::show_day_report);
    layout->addWidget(btn_report);
    layout->addSpacing(8);

    btn_weekly_report = new QPushButton(QStringLiteral("📅 Отчёт недели"), parent);
    btn_weekly_report->setObjectName(QStringLiteral("btn_weekly_report"));
    btn_weekly_report->setCursor(Qt::PointingHandCursor);
    connect(btn_weekly_report, &QPushButton::clicked, this, &MainWindow::show_weekly_report);
    layout->addWidget(btn_weekly_report);
    layout->addSpacing(8);

    // Its text follows focus mode (FocusMode::button_text_changed).
    btn_focus = new QPushButton(parent);
    btn_focus->setObjectName(QStringLiteral("btn_focus"));
    btn_focus->setCursor(Qt::PointingHandCursor);
    btn_focus->setStyleSheet(QStringLiteral("background-color: ") + context_.colors().error
                             + QStringLiteral("; color: white; font-weight: bold; border: none; "
                                              "padding: 6px 15px; border-radius: 6px;"));
    connect(btn_focus, &QPushButton::clicked, this, &MainWindow::toggle_focus_mode);
    layout->addWidget(btn_focus);
    layout->addSpacing(8);

    btn_start = new QPushButton(QStringLiteral("Старт"), parent);
    btn_start->setObjectName(QStringLiteral("btn_primary"));
    btn_start->setCursor(Qt::PointingHandCursor);
    connect(btn_start, &QPushButton::clicked, this, &MainWindow::start_tracking);
    layout->addWidget(btn_start);

    btn_stop = new QPushButton(QStringLiteral("Стоп"), parent);
    btn_stop->setObjectName(QStringLiteral("btn_danger"));
    btn_stop->setCursor(Qt::PointingHandCursor);
    btn_stop->setEnabled(false);
    connect(btn_stop, &QPushButton::clicked, this, &MainWindow::stop_tracking);
    layout->addWidget(btn_stop);
}

QGraphicsDropShadowEffect *MainWindow::_create_shadow()
{
    return make_card_shadow();
}

QScrollArea *MainWindow::_create_scrollable_page(QWidget *content, QScrollArea *scroll)
{
    if (!scroll)
        scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setObjectName(QStringLiteral("scroll_content"));
    scroll->setWidget(content);
    return scroll;
}

void MainWindow::on_menu_click(int index)
{
    // Built here when it is first chosen.
    Page *page = page_at(index);
    if (!page)
        return;
    pages->setCurrentIndex(index);
    lbl_page_title->setText(page_titles().at(index));
    page->on_page_selected();
}

void MainWindow::show_page(int index)
{
    if (!page_at(index))
        return;
    pages->setCurrentIndex(index);
    lbl_page_title->setText(page_titles().at(index));
    // Checking the button from code runs no navigation.
    if (QAbstractButton *button = menu_group->button(index))
        button->setChecked(true);
}

void MainWindow::open_page(int index)
{
    Page *page = page_at(index);
    if (!page)
        return;
    show_page(index);
    page->on_page_selected();
}

void MainWindow::reload_page(int index)
{
    // A page not built yet reads everything when it is first shown.
    if (Page *page = built_page(index))
        page->on_page_selected();
}

void MainWindow::refresh_history_views()
{
    // The rank is recomputed from the remaining deep-work hours; the
    // dashboard's Today, Week or Month view is computed again. Both read
    // afresh now: storage's own announcement of the deletion comes later.
    dashboard->forget_stored_figures();
    dashboard->update_user_rank();
    dashboard->_on_period_changed(dashboard->checked_period());
}

bool MainWindow::local_api_running() const
{
    return _local_api && _local_api->is_running();
}

void MainWindow::start_tracking()
{
    if (tracker->start_tracking()) {
        btn_start->setEnabled(false);
        btn_stop->setEnabled(true);
        log_msg(QStringLiteral("Трекинг запущен."));
    }
}

void MainWindow::stop_tracking()
{
    // A focus session never outlives tracking.
    if (tracker->is_focus_mode())
        toggle_focus_mode();
    if (tracker->stop_tracking()) {
        btn_start->setEnabled(true);
        btn_stop->setEnabled(false);
        log_msg(QStringLiteral("Трекинг остановлен."));
    }
}

void MainWindow::log_msg(const QString &text)
{
    // Window titles and categories reach this pane: shown as text, never as markup.
    const QString line = QStringLiteral("[") + QTime::currentTime().toString(QStringLiteral("HH:mm"))
                         + QStringLiteral("] ") + text;
    if (analytics) {
        analytics->append_log_line(line.toHtmlEscaped());
        return;
    }
    pending_log_lines_.push_back(line.toHtmlEscaped());
    if (pending_log_lines_.size() > std::size_t(LOG_PANE_MAX_LINES))
        pending_log_lines_.pop_front();
}

void MainWindow::start_worker_thread()
{
    thread = new QThread(this);
    thread->setObjectName(QStringLiteral("tracker_thread"));
    worker = new TrackerWorker(tracker);
    worker->set_quiet_passes(quiet_.get());
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &TrackerWorker::run);
    connect(worker, &TrackerWorker::stats_updated, this, &MainWindow::update_dashboard);
    connect(worker, &TrackerWorker::log_message, this, &MainWindow::log_msg);
    connect(worker, &TrackerWorker::idle_ended, this, &MainWindow::handle_idle_ended);
    thread->start();
}

void MainWindow::stop_worker_thread()
{
    // A window destroyed without the exit sequence must not leave its thread
    // running over an engine that is about to go away.
    if (!thread)
        return;
    if (worker)
        worker->stop();
    thread->quit();
    thread->wait();
    delete worker;
    worker = nullptr;
}
