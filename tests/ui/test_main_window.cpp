#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "ui/app_context.h"
#include "core/tracker.h"
#include "core/data_manager.h"
#include "ui/boards/kanban_board.h"
#include "ui/boards/matrix_board.h"
#include "ui/main_window.h"
#include "ui/pages/analytics_page.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/gantt_page.h"
#include "ui/pages/goals_page.h"
#include "ui/pages/matrix_page.h"
#include "ui/pages/projects_page.h"
#include "ui/pages/rules_page.h"
#include "ui/pages/tasks_page.h"
#include "ui/pixmaps.h"
#include "ui/theme.h"
#include "ui/tray_manager.h"
#include "utils/assets_b64.h"
#include "utils/config_manager.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The shell's window, with its parts found by object name.
struct Fixture : ShellWindow
{
    explicit Fixture(std::function<void(ConfigManager &)> configure = {})
        : ShellWindow(Options{false, std::move(configure), {}})
    {
    }
    template <typename T = QWidget>
    T *named(const char *name) const
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }
    QList<QAbstractButton *> nav_buttons() const { return menu_group()->buttons(); }
    QFrame *sidebar() const { return named<QFrame>("sidebar"); }
    QWidget *header() const { return named("header_container"); }
    QStackedWidget *pages() const { return named<QStackedWidget>("pages"); }
    QLabel *title() const { return named<QLabel>("page_title"); }
    QLabel *logo() const { return named<QLabel>("app_logo"); }
    QPushButton *support_button() const
    {
        for (QPushButton *b : sidebar()->findChildren<QPushButton *>(QStringLiteral("nav_btn")))
            if (b->text() == QStringLiteral("Поддержка"))
                return b;
        qFatal("no support button");
    }
    QPushButton *start() const { return header_button(QStringLiteral("btn_primary")); }
    QPushButton *stop() const { return header_button(QStringLiteral("btn_danger")); }
};

QImage icon_image(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frame_and_page_stack();
    void sidebar_as_built();
    void navigation_data();
    void navigation();
    void navigation_is_exclusive_and_support_stays_apart();
    void header_as_built();
    void start_and_stop_swap_the_header_buttons();
    void auto_start_starts_tracking_once();
    void colours_follow_the_stored_look_data();
    void colours_follow_the_stored_look();
    void stored_geometry_data();
    void stored_geometry();
    void log_pane_shows_text_as_text_data();
    void log_pane_shows_text_as_text();
    void shadow_and_scrollable_page();
    void pages_are_built_when_first_wanted();
    void analytics_page_follows_the_first_picture_data();
    void analytics_page_follows_the_first_picture();
    void lines_written_before_the_log_pane_data();
    void lines_written_before_the_log_pane();
};

// The window builds the dashboard with itself, the analytics page (the log
// pane) once it is on screen, every other page when it is first chosen, in
// its own place of the stack, knowing what happened before it existed.
void TestMainWindow::pages_are_built_when_first_wanted()
{
    ShellWindow::Options options;
    options.real_storage = true;
    options.lazy_pages = true;
    // Stored before the window: the engine's copy of the tasks has it once
    // the window's background read has landed.
    std::int64_t stored_before = 0;
    options.seed = [&](DataManager &dm) {
        stored_before = dm.add_task(QStringLiteral("Заранее"), QString(), QStringLiteral("before"), 0);
    };
    ShellWindow w(options);
    MainWindow &win = *w.window;
    auto *pages = win.findChild<QStackedWidget *>(QStringLiteral("pages"));
    QCOMPARE(pages->count(), 8);
    QVERIFY(win.built_page(MainWindow::PAGE_DASHBOARD));
    for (int i = MainWindow::PAGE_ANALYTICS; i < MainWindow::PAGE_COUNT; ++i)
        QVERIFY2(!win.built_page(i), qPrintable(QString::number(i)));
    win.show();
    QTRY_VERIFY(win.built_page(MainWindow::PAGE_ANALYTICS));
    QCOMPARE(pages->currentIndex(), int(MainWindow::PAGE_DASHBOARD));
    for (int i = MainWindow::PAGE_GOALS; i < MainWindow::PAGE_COUNT; ++i)
        QVERIFY2(!win.built_page(i), qPrintable(QString::number(i)));
    QVERIFY(!win.findChild<TasksPage *>());
    const auto engine_has = [&](std::int64_t id) {
        const std::vector<TrackerTask> cached = w.engine->active_tasks_cache();
        return std::any_of(cached.begin(), cached.end(), [&](const TrackerTask &t) { return t.id == id; });
    };
    QTRY_VERIFY(engine_has(stored_before));

    // Before the boards exist: a task is stored (the engine's copy of the
    // tasks follows) and tracked by hand (the boards show it when built).
    const std::int64_t id = w.storage->add_task(QStringLiteral("Ранняя"), QString(), QStringLiteral("early"), 0);
    QTRY_VERIFY(engine_has(id));
    win._on_task_play_toggled(int(id), QStringLiteral("early"), QStringLiteral("Ранняя"), QString(), true);

    for (int i = MainWindow::PAGE_GOALS; i < MainWindow::PAGE_COUNT; ++i) {
        QTest::mouseClick(w.menu_group()->button(i), Qt::LeftButton);
        QCoreApplication::processEvents();
        Page *page = win.built_page(i);
        QVERIFY(page);
        QCOMPARE(pages->count(), 8);
        QCOMPARE(pages->currentIndex(), i);
        auto *scroll = qobject_cast<QScrollArea *>(pages->currentWidget());
        QCOMPARE(scroll ? scroll->widget() : pages->currentWidget(), static_cast<QWidget *>(page));
        QCOMPARE(win.findChild<QLabel *>(QStringLiteral("page_title"))->text(), MainWindow::page_titles().at(i));
        QVERIFY(page->isVisible());
    }
    QVERIFY(!win.findChild<QWidget *>(QStringLiteral("page_placeholder")));
    auto *tasks = qobject_cast<TasksPage *>(win.built_page(MainWindow::PAGE_TASKS));
    auto *matrix = qobject_cast<MatrixPage *>(win.built_page(MainWindow::PAGE_MATRIX));
    QCOMPARE(tasks->board()->active_task_id(), std::optional<std::int64_t>(id));
    QCOMPARE(matrix->board()->active_task_id(), std::optional<std::int64_t>(id));
    // Chosen again: the same page object.
    Page *goals = win.built_page(MainWindow::PAGE_GOALS);
    QTest::mouseClick(w.menu_group()->button(MainWindow::PAGE_GOALS), Qt::LeftButton);
    QCOMPARE(win.built_page(MainWindow::PAGE_GOALS), goals);
}

void TestMainWindow::frame_and_page_stack()
{
    Fixture f;
    MainWindow &w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Tempovia"));
    QVERIFY(!w.isVisible()); // start-up shows it
    QCOMPARE(w.size(), QSize(1200, 850));
    QCOMPARE(f.sidebar()->minimumWidth(), 240);
    QCOMPARE(f.sidebar()->maximumWidth(), 240);
    QCOMPARE(f.header()->height(), 60);
    QCOMPARE(f.header()->parentWidget()->objectName(), QStringLiteral("content_area"));

    QStackedWidget *pages = f.pages();
    QCOMPARE(pages->count(), 8);
    QCOMPARE(pages->currentIndex(), 0);
    // The page classes in index order; the first five scroll.
    auto content = [&](int i) {
        auto *scroll = qobject_cast<QScrollArea *>(pages->widget(i));
        return scroll ? scroll->widget() : pages->widget(i);
    };
    QVERIFY(qobject_cast<DashboardPage *>(content(0)));
    QVERIFY(qobject_cast<AnalyticsPage *>(content(1)));
    QVERIFY(qobject_cast<GoalsPage *>(content(2)));
    QVERIFY(qobject_cast<RulesPage *>(content(3)));
    QVERIFY(qobject_cast<ProjectsPage *>(content(4)));
    QVERIFY(qobject_cast<TasksPage *>(content(5)));
    QVERIFY(qobject_cast<MatrixPage *>(content(6)));
    QVERIFY(qobject_cast<GanttPage *>(content(7)));
    for (int i = 0; i < 8; ++i) {
        const bool scrolls = qobject_cast<QScrollArea *>(pages->widget(i)) != nullptr;
        QCOMPARE(scrolls, i < 5);
        QCOMPARE(static_cast<QWidget *>(w.page_at(i)), content(i));
    }
    QCOMPARE(pages->widget(5)->layout()->contentsMargins(), QMargins(25, 25, 25, 25));
    QCOMPARE(pages->widget(6)->layout()->contentsMargins(), QMargins(25, 25, 25, 25));
    QCOMPARE(pages->widget(7)->layout()->contentsMargins(), QMargins(0, 0, 0, 0));

    // The tracker thread runs whether tracking does or not.
    QVERIFY(f.tracker_thread() && f.tracker_thread()->isRunning());
    QVERIFY(!f.engine->is_tracking());
}

void TestMainWindow::sidebar_as_built()
{
    Fixture f;
    MainWindow &w = *f.window;
    QLabel *logo = f.logo();
    QCOMPARE(logo->parentWidget(), f.sidebar());
    QCOMPARE(logo->textFormat(), Qt::RichText);
    QCOMPARE(logo->text(), QStringLiteral("Kel<span style=\"color:#6366f1;\">varn</span>"));
    QVERIFY(logo->styleSheet().contains("font-size: 18px; font-weight: 800;"));
    QLabel *rank = f.named<QLabel>("app_subtitle");
    QCOMPARE(rank->parentWidget(), f.sidebar());
    // Its first text and tooltip ("ЗАГРУЗКА...") gave way to the rank as the window was built.
    QVERIFY2(rank->text().contains(QStringLiteral("НОВИЧОК ФОКУСА")), qPrintable(rank->text()));
    QVERIFY(rank->toolTip().startsWith(QStringLiteral("<b>Новичок фокуса</b>")));

    const QStringList texts = {"Дашборд", "Аналитика", "Цели", "Правила",
                               "Проекты", "Задачи",    "Матрица", "Гант"};
    const QStyle::StandardPixmap icons[] = {
        QStyle::SP_ComputerIcon, QStyle::SP_FileDialogDetailedView, QStyle::SP_CommandLink,
        QStyle::SP_FileDialogListView, QStyle::SP_DirIcon, QStyle::SP_FileDialogToParent,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogDetailedView};
    const auto buttons = f.nav_buttons();
    QCOMPARE(buttons.size(), 8);
    QButtonGroup *group = f.menu_group();
    QVERIFY(group->exclusive());
    QCOMPARE(group->parent(), &w);
    for (int id = 0; id < 8; ++id) {
        QAbstractButton *b = buttons[id];
        QCOMPARE(group->id(b), id);
        QCOMPARE(b->text(), texts[id]);
        QCOMPARE(b->objectName(), QStringLiteral("nav_btn"));
        QVERIFY(b->isCheckable());
        QCOMPARE(b->isChecked(), id == 0);
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(icon_image(b->icon()), icon_image(w.style()->standardIcon(icons[id])));
    }
    QPushButton *support = f.support_button();
    QVERIFY(!support->isCheckable());
    QCOMPARE(group->id(support), -1);
}

void TestMainWindow::navigation_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("Дашборд") << 0 << "Обзор";
    QTest::newRow("Аналитика") << 1 << "Аналитика";
    QTest::newRow("Цели") << 2 << "Мои Цели";
    QTest::newRow("Правила") << 3 << "Правила";
    QTest::newRow("Проекты") << 4 << "Проекты";
    QTest::newRow("Задачи") << 5 << "Задачи";
    QTest::newRow("Матрица") << 6 << "Матрица Эйзенхауэра";
    QTest::newRow("Гант") << 7 << "Диаграмма Ганта";
}

void TestMainWindow::navigation()
{
    QFETCH(int, id);
    QFETCH(QString, title);
    Fixture f;
    MainWindow &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Start elsewhere so that the dashboard row also shows a switch.
    w.on_menu_click(id == 3 ? 4 : 3);

    QSignalSpy clicked(f.menu_group(), &QButtonGroup::idClicked);
    QTest::mouseClick(f.nav_buttons()[id], Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked[0][0].toInt(), id);
    QCOMPARE(f.pages()->currentIndex(), id);
    QCOMPARE(f.pages()->currentWidget(), f.pages()->widget(id));
    QCOMPARE(f.title()->text(), title);
    QVERIFY(f.nav_buttons()[id]->isChecked());

    // The page already shown: clicked again, it is chosen (and reloaded) again.
    QTest::mouseClick(f.nav_buttons()[id], Qt::LeftButton);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(f.pages()->currentIndex(), id);
}

void TestMainWindow::navigation_is_exclusive_and_support_stays_apart()
{
    Fixture f;
    MainWindow &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto checked_ids = [&] {
        QList<int> ids;
        for (QAbstractButton *b : f.nav_buttons())
            if (b->isChecked())
                ids << f.menu_group()->id(b);
        return ids;
    };
    QCOMPARE(checked_ids(), QList<int>{0});
    QTest::mouseClick(f.nav_buttons()[5], Qt::LeftButton);
    QCOMPARE(checked_ids(), QList<int>{5});
    // The support dialog opens and is closed at once.
    QString opened;
    f.script().answer_dialog([&opened](QDialog &dialog) {
        opened = dialog.windowTitle();
        return std::optional<int>(QDialog::Accepted);
    });
    QTest::mouseClick(f.support_button(), Qt::LeftButton);
    QCOMPARE(opened, QStringLiteral("Служба поддержки Kelvarn"));
    QVERIFY(!f.support_button()->isChecked());
    QCOMPARE(checked_ids(), QList<int>{5});
    QCOMPARE(f.pages()->currentIndex(), 5);
    // Out of range ids change nothing.
    w.on_menu_click(8);
    w.on_menu_click(-1);
    QCOMPARE(f.pages()->currentIndex(), 5);
    QCOMPARE(f.title()->text(), QStringLiteral("Задачи"));
}

void TestMainWindow::header_as_built()
{
    Fixture f([](ConfigManager &c) { c.set_focus_duration_min(40); });
    QPushButton *theme = f.header_button("btn_theme");
    QPushButton *report = f.header_button("btn_report");
    QCOMPARE(f.title()->text(), QStringLiteral("Обзор"));
    QCOMPARE(theme->size(), QSize(32, 32));
    QVERIFY(theme->text().isEmpty());
    QCOMPARE(report->text(), QStringLiteral(" Отчёт"));
    QCOMPARE(report->iconSize(), QSize(16, 16));
    QVERIFY(!report->icon().isNull());
    QCOMPARE(f.header_button("btn_weekly_report")->text(), QStringLiteral("📅 Отчёт недели"));
    QCOMPARE(f.header_button("btn_focus")->text(), QStringLiteral("🍅 Фокус 40 мин"));
    // Start and stop carry the style sheet's primary and danger names.
    QCOMPARE(f.start()->text(), QStringLiteral("Старт"));
    QCOMPARE(f.stop()->text(), QStringLiteral("Стоп"));
    QVERIFY(f.start()->isEnabled());
    QVERIFY(!f.stop()->isEnabled());

    // Left to right: title, stretch, theme, report, week report, focus, start, stop.
    QLayout *layout = f.header()->layout();
    QCOMPARE(layout->contentsMargins(), QMargins(20, 0, 20, 0));
    QList<QWidget *> order;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *widget = layout->itemAt(i)->widget())
            order << widget;
    QCOMPARE(order, (QList<QWidget *>{f.title(), theme, report, f.header_button("btn_weekly_report"),
                                      f.header_button("btn_focus"), f.start(), f.stop()}));
}

void TestMainWindow::start_and_stop_swap_the_header_buttons()
{
    Fixture f;
    MainWindow &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Before tracking starts, "Стоп" cannot be clicked.
    QTest::mouseClick(f.stop(), Qt::LeftButton);
    QVERIFY(!f.log_text().contains("Трекинг остановлен."));

    QTest::mouseClick(f.start(), Qt::LeftButton);
    QVERIFY(f.engine->is_tracking());
    QVERIFY(!f.start()->isEnabled());
    QVERIFY(f.stop()->isEnabled());
    QVERIFY(f.log_text().contains(QRegularExpression(R"(^\[\d\d:\d\d\] Трекинг запущен\.$)",
                                                     QRegularExpression::MultilineOption)));

    QTest::mouseClick(f.stop(), Qt::LeftButton);
    QVERIFY(!f.engine->is_tracking());
    QVERIFY(f.start()->isEnabled());
    QVERIFY(!f.stop()->isEnabled());
    QVERIFY(f.log_text().contains(QRegularExpression(R"(^\[\d\d:\d\d\] Трекинг остановлен\.$)",
                                                     QRegularExpression::MultilineOption)));

    // A start the engine refuses changes nothing.
    QVERIFY(f.engine->start_tracking());
    w.start_tracking();
    QVERIFY(f.start()->isEnabled());
    QCOMPARE(f.log_text().count("Трекинг запущен."), 1);
}

void TestMainWindow::auto_start_starts_tracking_once()
{
    Fixture f([](ConfigManager &c) { c.set_auto_start_enabled(true); });
    QVERIFY(f.engine->is_tracking());
    QVERIFY(!f.start()->isEnabled());
    QVERIFY(f.stop()->isEnabled());
    QCOMPARE(f.log_text().count("Трекинг запущен."), 1);
    const auto audit = f.fakes.storage.audit();
    QCOMPARE(std::count_if(audit.begin(), audit.end(),
                           [](const QString &a) { return a.startsWith("TRACKER_STARTED"); }),
             1);
    QVERIFY(f.tracker_thread()->isRunning());
}

void TestMainWindow::colours_follow_the_stored_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

void TestMainWindow::colours_follow_the_stored_look()
{
    QFETCH(bool, dark);
    Fixture f([dark](ConfigManager &c) { c.set_is_dark_theme(dark); });
    const ColorTable &table = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    QCOMPARE(f.context->is_dark(), dark);
    QCOMPARE(&f.context->colors(), &table);
    QCOMPARE(look_sheet_of(*f.window), build_style_sheet(table));
    QVERIFY(f.logo()->text().contains("color:" + table.accent));
    QCOMPARE(f.header_button("btn_theme")->styleSheet(),
             "background:transparent;border:1px solid " + table.border + ";border-radius:16px;");
    QCOMPARE(f.header_button("btn_focus")->styleSheet(),
             "background-color: " + table.error
                 + "; color: white; font-weight: bold; border: none; padding: 6px 15px; border-radius: 6px;");
    bool separator_found = false;
    for (QFrame *frame : f.sidebar()->findChildren<QFrame *>()) {
        if (frame->frameShape() == QFrame::HLine) {
            QCOMPARE(frame->styleSheet(), "color: " + table.border + "; margin: 10px 15px;");
            separator_found = true;
        }
    }
    QVERIFY(separator_found);
}

void TestMainWindow::stored_geometry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("expected"); // null: the default 1200 x 850
    QTest::newRow("none") << "null" << QRect();
    QTest::newRow("empty record") << "{}" << QRect();
    QTest::newRow("without h") << R"({"x": 10, "y": 20, "w": 900})" << QRect();
    QTest::newRow("text in place of numbers") << R"({"x": "a", "y": 20, "w": 900, "h": 700})" << QRect();
    QTest::newRow("no size") << R"({"x": 10, "y": 20, "w": 0, "h": 700})" << QRect();
    QTest::newRow("complete") << R"({"x": 10, "y": 20, "w": 900, "h": 700})" << QRect(10, 20, 900, 700);
}

void TestMainWindow::stored_geometry()
{
    QFETCH(QString, stored);
    QFETCH(QRect, expected);
    Fixture f([&](ConfigManager &c) {
        c.set_window_geometry(ConfigManager::json::parse(stored.toStdString()));
    });
    if (expected.isNull())
        QCOMPARE(f.window->size(), QSize(1200, 850));
    else
        QCOMPARE(f.window->geometry(), expected);
}

void TestMainWindow::log_pane_shows_text_as_text_data()
{
    // Window titles and categories reach the pane: every line reads as typed,
    // whether or not it looks like markup.
    QTest::addColumn<QString>("text");
    QTest::newRow("tags") << "Категория изменена на: <b>видео</b> & <i>ещё</i>";
    QTest::newRow("ampersand only") << "Tom & Jerry";
    QTest::newRow("quotes") << "Открыт \"отчёт\" и 'план'";
    QTest::newRow("greater than") << "a > b";
    QTest::newRow("an entity as typed") << "&amp; stays &amp;";
}

void TestMainWindow::log_pane_shows_text_as_text()
{
    QFETCH(QString, text);
    Fixture f;
    f.window->log_msg(QStringLiteral("first line"));
    f.window->log_msg(text);
    const QStringList lines = f.log_text().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].mid(8), text); // after "[HH:MM] "
}

void TestMainWindow::shadow_and_scrollable_page()
{
    std::unique_ptr<QGraphicsDropShadowEffect> shadow(MainWindow::_create_shadow());
    QCOMPARE(shadow->blurRadius(), 15.0);
    QCOMPARE(shadow->offset(), QPointF(0, 2));
    QCOMPARE(shadow->color(), QColor(0, 0, 0, 30));
    QVERIFY(!shadow->parent());

    auto *content = new QWidget;
    std::unique_ptr<QScrollArea> area(MainWindow::_create_scrollable_page(content));
    QVERIFY(area->widgetResizable());
    QCOMPARE(area->frameShape(), QFrame::NoFrame);
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area->widget(), content);
    QCOMPARE(content->objectName(), QStringLiteral("scroll_content"));
}

void TestMainWindow::analytics_page_follows_the_first_picture_data()
{
    // How the window's start goes on: shown and left alone, its analytics
    // page chosen before the window was ever painted, or never shown
    // (started into the tray, start-up finishes the start itself).
    QTest::addColumn<QString>("start");
    QTest::newRow("shown, left alone") << "shown";
    QTest::newRow("analytics chosen before the first picture") << "chosen";
    QTest::newRow("never shown") << "hidden";
    QTest::newRow("a balloon before the first picture") << "balloon";
}

void TestMainWindow::analytics_page_follows_the_first_picture()
{
    QFETCH(QString, start);
    ShellWindow::Options options;
    options.lazy_pages = true;
    ShellWindow w(options);
    MainWindow &win = *w.window;
    QSignalSpy finished(&win, &MainWindow::start_finished);
    auto *pages = win.findChild<QStackedWidget *>(QStringLiteral("pages"));
    auto *title = win.findChild<QLabel *>(QStringLiteral("page_title"));
    win.log_msg(QStringLiteral("до окна"));
    // The window and the tray take the application's icon once the first
    // picture is up; a balloon asked for before (a start into the tray)
    // makes the tray's icon at once, holding the application's.
    const QImage app_icon = icon_image(QIcon(embedded_pixmap(APP_ICON_B64)));
    QVERIFY(!win.findChild<QSystemTrayIcon *>());
    QVERIFY(icon_image(win.windowIcon()) != app_icon);

    if (start == QLatin1String("balloon")) {
        win.show_tray_message(QStringLiteral("Tempovia"), QStringLiteral("в трее"));
        auto *early = win.findChild<QSystemTrayIcon *>();
        QVERIFY(early);
        QVERIFY(early->isVisible());
        QCOMPARE(icon_image(early->icon()), app_icon);
        QCOMPARE(w.balloons.size(), std::size_t(1));
        QVERIFY(icon_image(win.windowIcon()) != app_icon);
    }
    if (start == QLatin1String("hidden") || start == QLatin1String("balloon")) {
        QTest::qWait(50);
        QVERIFY(!win.built_page(MainWindow::PAGE_ANALYTICS));
        QCOMPARE(finished.count(), 0);
        win.finish_start();
    } else {
        win.show();
        if (start == QLatin1String("chosen")) {
            // Built at once for the click: the selection shows it as it
            // would a page built before.
            QTest::mouseClick(w.menu_group()->button(MainWindow::PAGE_ANALYTICS), Qt::LeftButton);
            QVERIFY(win.built_page(MainWindow::PAGE_ANALYTICS));
            QCOMPARE(finished.count(), 0);
        }
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QTRY_COMPARE(finished.count(), 1);
    }
    Page *analytics = win.built_page(MainWindow::PAGE_ANALYTICS);
    QVERIFY(analytics);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(icon_image(win.windowIcon()), app_icon);
    const QList<QSystemTrayIcon *> trays = win.findChildren<QSystemTrayIcon *>();
    QCOMPARE(trays.size(), 1);
    QVERIFY(trays.first()->isVisible());
    QCOMPARE(icon_image(trays.first()->icon()), app_icon);
    QCOMPARE(trays.first()->contextMenu(), w.tray_manager()->menu());
    const int shown = start == QLatin1String("chosen") ? MainWindow::PAGE_ANALYTICS : MainWindow::PAGE_DASHBOARD;
    QCOMPARE(pages->count(), 8);
    QCOMPARE(pages->currentIndex(), shown);
    QCOMPARE(title->text(), MainWindow::page_titles().at(shown));
    QVERIFY(w.menu_group()->button(shown)->isChecked());
    auto *scroll = qobject_cast<QScrollArea *>(pages->widget(MainWindow::PAGE_ANALYTICS));
    QVERIFY(scroll);
    QCOMPARE(scroll->widget(), static_cast<QWidget *>(analytics));
    QCOMPARE(analytics->isVisible(), start == QLatin1String("chosen"));
    // The line written before the page comes first (the tracker thread's
    // start line may follow it).
    QCOMPARE(w.log_lines().value(0), QStringLiteral("до окна"));
    QCOMPARE(w.log_lines().filter(QStringLiteral("до окна")).size(), 1);

    // Finished once: neither a later exposure nor a second call builds again.
    win.finish_start();
    win.hide();
    win.show();
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(win.built_page(MainWindow::PAGE_ANALYTICS), analytics);
}

void TestMainWindow::lines_written_before_the_log_pane_data()
{
    // Lines written before the pane exists wait, stamped as they came; the
    // pane then shows the newest it keeps, markup as text, and goes on.
    QTest::addColumn<int>("written");
    QTest::newRow("a few") << 3;
    QTest::newRow("exactly what the pane keeps") << MainWindow::LOG_PANE_MAX_LINES;
    QTest::newRow("more than the pane keeps") << MainWindow::LOG_PANE_MAX_LINES + 120;
}

void TestMainWindow::lines_written_before_the_log_pane()
{
    QFETCH(int, written);
    ShellWindow::Options options;
    options.lazy_pages = true;
    ShellWindow w(options);
    MainWindow &win = *w.window;
    for (int i = 0; i < written; ++i)
        win.log_msg(QStringLiteral("<b>строка</b> %1 & ещё").arg(i));
    QVERIFY(!win.findChild<QTextEdit *>(QStringLiteral("log_text")));
    win.finish_start();

    QStringList expected;
    for (int i = std::max(0, written - MainWindow::LOG_PANE_MAX_LINES); i < written; ++i)
        expected << QStringLiteral("<b>строка</b> %1 & ещё").arg(i);
    QCOMPARE(w.log_lines(), expected);
    QVERIFY(w.log_text().startsWith(QLatin1Char('[')));

    // After the build the pane keeps its own count.
    win.log_msg(QStringLiteral("после"));
    expected << QStringLiteral("после");
    while (expected.size() > MainWindow::LOG_PANE_MAX_LINES)
        expected.removeFirst();
    QCOMPARE(w.log_lines(), expected);
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
