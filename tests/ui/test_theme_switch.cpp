// The theme button's switch over a real window: the look flips and is
// stored at once, the application's style sheet and the logo follow, and a
// second switch gives the first look back.
#include "core/data_manager.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "support/test_files.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/main_window.h"
#include "ui/pages/analytics_page.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/project_details_html.h"
#include "ui/pages/projects_page.h"
#include "ui/theme.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/punch_card_widget.h"
#include "ui/widgets/task_timeline_widget.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

class TestThemeSwitch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switch_flips_stores_and_restyles();
    void insights_lose_every_inline_colour();
    void live_card_labels_take_the_new_look_data();
    void live_card_labels_take_the_new_look();
    void the_shown_page_decides_the_journal_reload_data();
    void the_shown_page_decides_the_journal_reload();
    void project_details_follow_the_look_data();
    void project_details_follow_the_look();
    void the_steps_run_in_their_order();
    void painted_charts_start_in_the_stored_look_data();
    void painted_charts_start_in_the_stored_look();
    void switched_pages_look_as_started_in_that_look();
};

namespace {

// Every page of a window with sessions and tasks stored, each chosen once
// and grabbed; `switches` theme switches are made after every page was built
// or, `lazy`, before any page but the first two was built. `own_sheet`, when
// given, tells whether the window carries a sheet of its own at the end.
std::vector<QImage> grab_pages(bool start_dark, int switches, bool lazy = false, bool *own_sheet = nullptr)
{
    ShellWindow::Options options;
    options.real_storage = true;
    options.lazy_pages = lazy;
    options.configure = [start_dark](ConfigManager &config) { config.set_is_dark_theme(start_dark); };
    ShellWindow w(options);
    const QString today = w.fakes.clock.now().date().toString("yyyy-MM-dd");
    w.storage->add_session_data(make_session_record(today + "T08:00:00", 600));
    w.storage->flush();
    for (int i = 0; i < 12; ++i)
        w.storage->add_task(QStringLiteral("Задача %1").arg(i), i % 2 ? QStringLiteral("Сайт") : QString(),
                            QStringLiteral("kw%1").arg(i), i % 3 ? 3600 : 0);
    w.window->show();
    const auto settle = [&w] {
        for (int round = 0; round < 3; ++round) {
            w.wait_for_jobs();
            QTest::qWait(20);
        }
    };
    for (int page = 0; page < (lazy ? 0 : ShellActions::PAGE_COUNT); ++page) {
        w.window->on_menu_click(page);
        settle();
    }
    for (int i = 0; i < switches; ++i) {
        w.window->toggle_theme();
        settle();
    }
    std::vector<QImage> shots;
    for (int page = 0; page < ShellActions::PAGE_COUNT; ++page) {
        w.window->on_menu_click(page);
        settle();
        shots.push_back(w.window->grab().toImage());
    }
    w.window->on_menu_click(ShellActions::PAGE_DASHBOARD);
    settle();
    if (own_sheet)
        *own_sheet = !w.window->styleSheet().isEmpty();
    return shots;
}

} // namespace

// A switch restyles every widget: after one, each page shows exactly what a
// window started in the new look shows, the boards' cards too, and so does a
// page first built after the switch.
void TestThemeSwitch::switched_pages_look_as_started_in_that_look()
{
    QStringList differing;
    for (const bool dark : {true, false}) {
        // Started as the program starts: that look's sheet on the application
        // alone (a switch puts the new look on the windows, over the first
        // look's sheet that stays on the application).
        qApp->setStyleSheet(build_style_sheet(dark ? ThemeColors::DARK : ThemeColors::LIGHT));
        bool own_sheet = true;
        const std::vector<QImage> started = grab_pages(dark, 0, false, &own_sheet);
        QVERIFY(!own_sheet);
        for (const bool lazy : {false, true}) {
            const std::vector<QImage> switched = grab_pages(!dark, 1, lazy);
            QCOMPARE(switched.size(), started.size());
            for (std::size_t page = 0; page < started.size(); ++page) {
                const QString name = QStringLiteral("%1-%2%3").arg(dark ? "dark" : "light").arg(page).arg(lazy ? "-built-later" : "");
                // THEME_SHOTS names a folder that receives both pictures of each page.
                if (const QString dir = qEnvironmentVariable("THEME_SHOTS"); !dir.isEmpty()) {
                    started[page].save(dir + QLatin1Char('/') + name + QStringLiteral("-started.png"));
                    switched[page].save(dir + QLatin1Char('/') + name + QStringLiteral("-switched.png"));
                }
                if (started[page] != switched[page])
                    differing << name;
            }
        }
    }
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral(", "))));
}

void TestThemeSwitch::insights_lose_every_inline_colour()
{
    const QString before = QStringLiteral("🔥 Фокус: <b style='color:#10b981;'>2ч 5м</b><br>"
                                          "<span style=\"color: #ef4444\">Отвлечения</span>: <b>3</b>");
    const QString after = recolour_insights(before, ThemeColors::LIGHT);
    QCOMPARE(after, QStringLiteral("<span style='color:#0f172a;'>🔥 Фокус: <b>2ч 5м</b><br>Отвлечения: <b>3</b></span>"));
    // A second switch keeps one span.
    QCOMPARE(recolour_insights(after, ThemeColors::DARK),
             QStringLiteral("<span style='color:#f8fafc;'>🔥 Фокус: <b>2ч 5м</b><br>Отвлечения: <b>3</b></span>"));
}

void TestThemeSwitch::switch_flips_stores_and_restyles()
{
    ShellWindow w;
    MainWindow &win = *w.window;
    const bool first = w.context->is_dark();
    QSignalSpy theme_changes(w.context.get(), &AppContext::themeChanged);
    auto *logo = win.findChild<QLabel *>(QStringLiteral("app_logo"));
    QVERIFY(logo);
    const auto stored = [&w] {
        return nlohmann::ordered_json::parse(read_bytes(w.config->config_path()).toStdString())["is_dark_theme"]
            .get<bool>();
    };

    for (const bool expected : {!first, first}) {
        win.toggle_theme();
        QCOMPARE(w.context->is_dark(), expected);
        QCOMPARE(stored(), expected);
        const ColorTable &colors = expected ? ThemeColors::DARK : ThemeColors::LIGHT;
        QCOMPARE(&w.context->colors(), &colors);
        QCOMPARE(look_sheet_of(win), build_style_sheet(colors));
        QCOMPARE(logo->text(), MainWindow::logo_html(colors));
        auto *timer = win.findChild<QLabel *>(QStringLiteral("lbl_timer"));
        QVERIFY(timer->styleSheet().endsWith(QStringLiteral("color:") + colors.text_main + QStringLiteral(";")));
        auto *insights = win.findChild<QLabel *>(QStringLiteral("lbl_insights"));
        QCOMPARE(insights->styleSheet(),
                 QStringLiteral("color:") + colors.text_main + QStringLiteral("; font-size: 13px; line-height: 1.5;"));
        // The dashboard's figures, captions, separators and the icon's box
        // (built, or last styled by a pass, in the other look) show none of
        // the other look's colours.
        auto *dashboard = win.findChild<DashboardPage *>();
        const ColorTable &other = expected ? ThemeColors::LIGHT : ThemeColors::DARK;
        for (QFrame *frame : dashboard->findChildren<QFrame *>()) {
            if (!qobject_cast<QLabel *>(frame) && frame->frameShape() != QFrame::VLine)
                continue;
            for (const QString &colour : {other.text_main, other.text_dim, other.success, other.error, other.border,
                                          other.bg_app})
                QVERIFY2(!frame->styleSheet().contains(colour, Qt::CaseInsensitive),
                         qPrintable(frame->objectName() + ": " + frame->styleSheet()));
        }
        QVERIFY(named<QLabel>(dashboard, "lbl_time_to_goal")->styleSheet().contains(colors.text_main));
        QVERIFY(named<QLabel>(dashboard, "lbl_icon")->styleSheet().contains(colors.bg_app));
        // The header's theme button ring and focus button in the new look.
        QVERIFY(win.findChild<QPushButton *>(QStringLiteral("btn_theme"))->styleSheet().contains(colors.border));
        QVERIFY(win.findChild<QPushButton *>(QStringLiteral("btn_focus"))->styleSheet().contains(colors.error));
    }
    QTRY_COMPARE(theme_changes.size(), 2);
}

void TestThemeSwitch::live_card_labels_take_the_new_look_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The colour goes between the two pieces; main or dimmed text.
    QTest::newRow("app name") << "lbl_app_name" << "font-size:16px;font-weight:700;color:" << ";main";
    QTest::newRow("window title") << "lbl_window_title" << "font-size:12px;color:" << ";dim";
    QTest::newRow("category") << "lbl_category" << "color:"
                              << ";font-weight:700;font-size:11px;padding-right:15px;dim";
}

void TestThemeSwitch::live_card_labels_take_the_new_look()
{
    QFETCH(QString, label);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const bool dim = after.endsWith("dim");
    after.chop(dim ? 3 : 4);
    ShellWindow w;
    auto *target = w.window->findChild<QLabel *>(label);
    QVERIFY(target);
    for (int i = 0; i < 2; ++i) {
        w.window->toggle_theme();
        const ColorTable &colors = w.context->colors();
        QCOMPARE(target->styleSheet(), before + (dim ? colors.text_dim : colors.text_main) + after);
    }
}

void TestThemeSwitch::the_shown_page_decides_the_journal_reload_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("rows_after");
    // Shown: the journal is read again and finds the new session; any other
    // page leaves it as it was.
    QTest::newRow("analytics shown") << int(ShellActions::PAGE_ANALYTICS) << 2;
    QTest::newRow("dashboard shown") << int(ShellActions::PAGE_DASHBOARD) << 1;
}

void TestThemeSwitch::the_shown_page_decides_the_journal_reload()
{
    QFETCH(int, page);
    QFETCH(int, rows_after);
    ShellWindow::Options options;
    options.real_storage = true;
    ShellWindow w(options);
    w.window->show();
    // The page's period ends on the engine clock's day.
    const QString today = w.fakes.clock.now().date().toString("yyyy-MM-dd");
    w.storage->add_session_data(make_session_record(today + "T08:00:00", 600));
    w.storage->flush();
    auto *analytics = qobject_cast<AnalyticsPage *>(w.window->page_at(ShellActions::PAGE_ANALYTICS));
    w.window->on_menu_click(ShellActions::PAGE_ANALYTICS);
    // The selection reads in the background.
    QTRY_COMPARE(analytics->log_table->rowCount(), 1);
    w.window->on_menu_click(page);
    w.storage->add_session_data(make_session_record(today + "T08:20:00", 600));
    w.storage->flush();
    QCoreApplication::processEvents();

    w.window->toggle_theme();
    QCoreApplication::processEvents();
    QTRY_COMPARE(w.context->jobs().running(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(analytics->log_table->rowCount(), rows_after);
}

void TestThemeSwitch::project_details_follow_the_look_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("no project selected") << false;
    QTest::newRow("a project selected and shown") << true;
}

void TestThemeSwitch::project_details_follow_the_look()
{
    QFETCH(bool, selected);
    ShellWindow::Options options;
    options.real_storage = true;
    options.configure = [](ConfigManager &config) {
        ConfigManager::json projects = ConfigManager::json::object();
        projects["Сайт"] = {{"keywords", {"site"}}, {"budget", 2}};
        config.set_projects(projects);
    };
    ShellWindow w(options);
    SessionRecord worked = make_session_record(QDate::currentDate().toString("yyyy-MM-dd") + "T09:00:00", 1800);
    worked.project = QStringLiteral("Сайт");
    w.storage->add_session_data(worked);
    w.storage->flush();
    w.window->show();
    auto *projects = qobject_cast<ProjectsPage *>(w.window->page_at(ShellActions::PAGE_PROJECTS));
    w.window->on_menu_click(ShellActions::PAGE_PROJECTS);
    QCOMPARE(projects->projects_table->rowCount(), 1);
    if (selected) {
        QTableWidget *t = projects->projects_table;
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 0)).center());
        QVERIFY(projects->lbl_proj_details->text().contains("Сайт"));
    }
    const QString sheet = projects->lbl_proj_details->styleSheet();
    const QString text = projects->lbl_proj_details->text();

    w.window->toggle_theme();
    const ColorTable &colors = w.context->colors();
    if (selected) {
        // Rendered again in the new colours; the base sheet is left alone.
        QTRY_VERIFY(projects->lbl_proj_details->text() != text);
        QCOMPARE(projects->lbl_proj_details->text(),
                 project_details_html("Сайт", 2, w.storage->get_project_details("Сайт", 30), colors));
        QCOMPARE(projects->lbl_proj_details->styleSheet(), sheet);
    } else {
        QTRY_COMPARE(projects->lbl_proj_details->styleSheet(),
                     QStringLiteral("color:") + colors.text_main + QStringLiteral("; font-size: 14px;"));
        QCOMPARE(projects->lbl_proj_details->text(), ProjectsPage::DETAILS_HINT);
    }
}

// Looks at the window when the application's palette changes, that is when
// the new look is put on the application.
class PaletteWitness : public QObject
{
public:
    std::function<void()> seen;
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
            ++count;
            seen();
        }
        return false;
    }
};

void TestThemeSwitch::the_steps_run_in_their_order()
{
    ShellWindow w;
    auto *dashboard = qobject_cast<DashboardPage *>(w.window->page_at(ShellActions::PAGE_DASHBOARD));
    auto *logo = w.window->findChild<QLabel *>(QStringLiteral("app_logo"));
    const bool dark = !w.context->is_dark();
    const ColorTable &old_colors = w.context->colors();
    // The timelines' colours of the new look, taken from a pair of their own.
    ProjectTimelineWidget project_probe;
    TaskTimelineWidget task_probe;
    project_probe.update_colors(dark);
    task_probe.update_colors(dark);
    QVERIFY(named<ProjectTimelineWidget>(dashboard, "project_timeline")->text_color() != project_probe.text_color());

    bool stored = false, timelines = false, logo_old = false, timer_old = false;
    PaletteWitness witness;
    witness.seen = [&] {
        // The timelines and the stored choice come before the look ...
        stored = nlohmann::ordered_json::parse(read_bytes(w.config->config_path()).toStdString())["is_dark_theme"]
                     .get<bool>()
                 == dark;
        timelines
            = named<ProjectTimelineWidget>(dashboard, "project_timeline")->text_color() == project_probe.text_color()
              && named<TaskTimelineWidget>(dashboard, "task_timeline")->text_color() == task_probe.text_color();
        // ... the live card's labels and the logo after it.
        logo_old = logo->text() == MainWindow::logo_html(old_colors);
        timer_old = w.window->findChild<QLabel *>(QStringLiteral("lbl_timer"))->styleSheet().contains(old_colors.text_main);
    };
    qApp->installEventFilter(&witness);
    w.window->toggle_theme();
    qApp->removeEventFilter(&witness);
    QCOMPARE(witness.count, 1);
    QVERIFY(stored);
    QVERIFY(timelines);
    QVERIFY(logo_old);
    QVERIFY(timer_old);
}

void TestThemeSwitch::painted_charts_start_in_the_stored_look_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

// The six custom-painted charts of a window built under a stored look carry
// that look's palette from the start, as a chart switched to it would.
void TestThemeSwitch::painted_charts_start_in_the_stored_look()
{
    QFETCH(bool, dark);
    ShellWindow::Options o;
    o.configure = [dark](ConfigManager &c) { c.set_is_dark_theme(dark); };
    ShellWindow w(o);
    QCOMPARE(w.context->is_dark(), dark);
    auto *dashboard = w.window->findChild<DashboardPage *>();
    auto *analytics = w.window->findChild<AnalyticsPage *>();
    QVERIFY(dashboard && analytics);

    const auto in_look = [dark](auto &chart) {
        chart.update_colors(!dark);
        chart.update_colors(dark);
    };
    CircularProgress ring;
    in_look(ring);
    for (const CircularProgress *r : {named<CircularProgress>(dashboard, "circular_progress"),
                                      named<CircularProgress>(dashboard, "goal_progress_circle")}) {
        QCOMPARE(r->track_color(), ring.track_color());
        QCOMPARE(r->text_color(), ring.text_color());
    }
    ActivityTimeline strip;
    in_look(strip);
    QCOMPARE(named<ActivityTimeline>(dashboard, "timeline")->grid_color(), strip.grid_color());
    QCOMPARE(named<ActivityTimeline>(dashboard, "timeline")->text_color(), strip.text_color());
    ProjectTimelineWidget projects;
    in_look(projects);
    QCOMPARE(named<ProjectTimelineWidget>(dashboard, "project_timeline")->grid_color(), projects.grid_color());
    QCOMPARE(named<ProjectTimelineWidget>(dashboard, "project_timeline")->text_color(), projects.text_color());
    TaskTimelineWidget tasks;
    in_look(tasks);
    QCOMPARE(named<TaskTimelineWidget>(dashboard, "task_timeline")->grid_color(), tasks.grid_color());
    QCOMPARE(named<TaskTimelineWidget>(dashboard, "task_timeline")->text_color(), tasks.text_color());
    PunchCardWidget punch;
    in_look(punch);
    QCOMPARE(analytics->punch_card->text_color(), punch.text_color());
    QCOMPARE(analytics->punch_card->empty_color(), punch.empty_color());
}

QTEST_MAIN(TestThemeSwitch)
#include "test_theme_switch.moc"
