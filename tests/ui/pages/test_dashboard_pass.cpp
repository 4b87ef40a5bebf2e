// The dashboard's pass while the page is off screen and when it comes back,
// and the figures it keeps from storage: what reaches beyond the page (tray
// line, limit alert, streak notice, overlay) follows every pass, the page's
// widgets wait for one catch-up pass, and the stored figures are read once and
// again once after each change they depend on.
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "support/query_fixture.h"
#include "support/shell_window.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "ui/tray_manager.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/heatmap_cell.h"
#include "utils/config_manager.h"

#include <QAction>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <vector>

using Overlay = DashboardPage::OverlayUpdate;

namespace {

using json = ConfigManager::json;

// Monday 10 March 2025 (goals 8, 8, 8, 8, 8, 0, 0 by default).
const QDate kMonday(2025, 3, 10);

QString iso(const QDate &date, int hour, int minute = 0)
{
    return LocalDateTime(date, QTime(hour, minute), 0).to_iso();
}

TimelineEntry entry(const QString &category, bool productive, int start_h, int minutes)
{
    TimelineEntry e;
    e.start_time = LocalDateTime(kMonday, QTime(start_h, 0), 0);
    e.end_time = e.start_time.add_secs(minutes * 60);
    e.duration = minutes * 60.0;
    e.category = category;
    e.productive = productive;
    e.window_info.app_name = "code.exe";
    return e;
}

// A running record: `seconds` into a session of `category`, the day's totals.
CurrentStats record(const QString &category, bool productive, std::int64_t seconds, double prod, double eff,
                    std::vector<TimelineEntry> timeline)
{
    CurrentStats s;
    RunningSession session;
    session.session_id = QStringLiteral("sess_") + category;
    session.start_time = LocalDateTime(kMonday, QTime(14, 0), 0);
    session.window_info.app_name = productive ? "code.exe" : "chrome.exe";
    session.window_info.window_title = productive ? "main.cpp - Tempovia" : "Лента";
    session.category = category;
    session.productive = productive;
    session.duration = seconds;
    s.current_session = session;
    s.productive_time = prod;
    s.efficiency = eff;
    s.today_sessions = std::move(timeline);
    return s;
}

// A window over real storage with the page's test clock, the overlay's data
// recorded, Monday 15:00; shown, as the user has it.
struct Dash
{
    explicit Dash(std::function<void(ConfigManager &)> configure = {}, std::function<void(DataManager &)> seed = {})
        : sw([&] {
              ShellWindow::Options o;
              o.real_storage = true;
              o.real_classifier = true;
              o.configure = std::move(configure);
              if (seed)
                  o.seed = std::move(seed);
              return o;
          }())
    {
        page = sw.window->findChild<DashboardPage *>();
        page->set_overlay_target([this](const Overlay &update) { overlay.push_back(update); });
        sw.context->set_clock(&sw.fakes.clock);
        sw.fakes.clock.advance(sw.fakes.clock.now().secs_to(LocalDateTime(kMonday, QTime(15, 0), 0)));
        sw.storage->set_reference_date(kMonday);
        sw.window->show();
    }
    ~Dash() { sw.context->set_clock(nullptr); }

    // A pass and the storage reads it started (they redraw when done).
    void pass(const CurrentStats &stats)
    {
        sw.window->update_dashboard(stats);
        QVERIFY(sw.wait_for_jobs());
    }
    // Rows written behind the program's back: storage has not announced them.
    void write_unannounced(const std::vector<StoredSession> &rows) { store_sessions(sw.storage->db_name(), rows); }
    // Storage's announcement of a write, as it reaches the window (queued).
    void announce()
    {
        sw.storage->change_listeners().notify(StorageChange::sessions_written);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void click_page(int id)
    {
        auto *menu = sw.window->findChild<QButtonGroup *>(QStringLiteral("menu_group"));
        QVERIFY(menu);
        menu->button(id)->click();
    }
    // Today's heat-map cell once the background reads started so far have
    // come (the map is read off the GUI thread).
    QString today_cell()
    {
        if (!sw.wait_for_jobs())
            return QStringLiteral("(reads still running)");
        return numbered<HeatmapCell>(page, QStringLiteral("heatmap_day_%1"), 14).last()->toolTip();
    }
    QStringList balloon_texts() const
    {
        QStringList texts;
        for (const auto &b : sw.balloons)
            texts << b.title + QStringLiteral(" | ") + b.text.section(QLatin1Char('\n'), 0, 0);
        return texts;
    }
    // What the user sees of the page.
    QStringList widgets()
    {
        return {named<QLabel>(page, "lbl_app_name")->text(),
                named<QLabel>(page, "lbl_window_title")->text(),
                named<QLabel>(page, "lbl_category")->text(),
                named<QLabel>(page, "lbl_timer")->text(),
                named<QLabel>(page, "lbl_prod_time")->text(),
                named<QLabel>(page, "lbl_time_to_goal")->text(),
                named<QLabel>(page, "lbl_insights")->text(),
                QString::number(named<CircularProgress>(page, "circular_progress")->value()),
                QString::number(named<ActivityTimeline>(page, "timeline")->events().size()),
                today_cell()};
    }

    ShellWindow sw;
    DashboardPage *page = nullptr;
    std::vector<Overlay> overlay;
};

void configure_outside(ConfigManager &c)
{
    c.set_show_overlay(true);
    c.set_notification_enabled(true);
    c.set_notification_minutes(5);
    c.set_category_limits(json::parse(R"({"соцсети": {"limit_min": 10, "days": [0,1,2,3,4,5,6],
                                           "all_day": true, "start_time": "09:00", "end_time": "18:00"}})"));
}

void seed_morning(DataManager &dm)
{
    store_sessions(dm.db_name(), {productive_session(iso(kMonday, 9), 3600)});
}

// One hour of work, shown; then 20 minutes of social media over the limit, 8
// minutes into the running one.
CurrentStats working() { return record("разработка", true, 10, 3600, 50.0, {entry("разработка", true, 9, 60)}); }
CurrentStats scrolling()
{
    return record("соцсети", false, 500, 7500, 78.9, {entry("разработка", true, 9, 60), entry("соцсети", false, 13, 20)});
}

enum class Away { tray, minimized, other_page };

void go_away(Dash &d, Away how)
{
    switch (how) {
    case Away::tray: d.sw.window->hide(); break;
    case Away::minimized: d.sw.window->showMinimized(); break;
    case Away::other_page: d.click_page(ShellActions::PAGE_GOALS); break;
    }
    QCoreApplication::processEvents();
}

void come_back(Dash &d, Away how)
{
    switch (how) {
    case Away::tray: d.sw.window->show(); break;
    case Away::minimized: d.sw.window->showNormal(); break;
    case Away::other_page: d.click_page(ShellActions::PAGE_DASHBOARD); break;
    }
    QCoreApplication::processEvents();
}

void add_ways()
{
    QTest::addColumn<int>("away");
    QTest::newRow("hidden in the tray") << int(Away::tray);
    QTest::newRow("minimized") << int(Away::minimized);
    QTest::newRow("another page shown") << int(Away::other_page);
}

} // namespace

class TestDashboardPass : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void off_screen_pass_keeps_the_widgets_and_the_outside_current_data() { add_ways(); }
    void off_screen_pass_keeps_the_widgets_and_the_outside_current();
    void tray_line_follows_its_figures_while_away_data() { add_ways(); }
    void tray_line_follows_its_figures_while_away();
    void on_screen_again_one_catch_up_pass_data();
    void on_screen_again_one_catch_up_pass();
    void stored_figures_are_read_again_once_per_change_data();
    void stored_figures_are_read_again_once_per_change();
    void heat_map_shows_stored_days_before_any_record_data();
    void heat_map_shows_stored_days_before_any_record();
    void stopped_tracking_shows_the_stored_day_data();
    void stopped_tracking_shows_the_stored_day();
};

void TestDashboardPass::off_screen_pass_keeps_the_widgets_and_the_outside_current()
{
    QFETCH(int, away);
    Dash d(configure_outside, seed_morning);
    d.pass(working());
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:00:10"));
    QVERIFY2(d.today_cell().contains(QStringLiteral("Продуктивно: 1ч 0м")), qPrintable(d.today_cell()));
    const QStringList shown = d.widgets();
    go_away(d, static_cast<Away>(away));
    QVERIFY(!d.page->is_on_screen());

    // Storage changes and a pass comes while nobody sees the page.
    d.write_unannounced({productive_session(iso(kMonday, 11), 1800)});
    d.announce();
    d.sw.balloons.clear();
    d.pass(scrolling());

    QCOMPARE(d.widgets(), shown);
    // The tray line, the limit alert, the streak notice and the overlay follow.
    QCOMPARE(d.sw.tray_manager()->stat_action()->text(), QStringLiteral("Продуктивно: 2ч 5м | КПД: 78%"));
    QCOMPARE(d.sw.tray_manager()->tray()->toolTip(), QStringLiteral("Tempovia\nПродуктивно: 2ч 5м | КПД: 78%"));
    const QStringList balloons = d.balloon_texts();
    QVERIFY2(balloons.filter(QStringLiteral("соцсети")).size() == 2, qPrintable(balloons.join(QLatin1String(" / "))));
    QVERIFY(balloons.filter(QStringLiteral("Уже 8 мин в непродуктивной активности")).size() == 1);
    QVERIFY(!d.overlay.empty());
    QCOMPARE(d.overlay.back(), (Overlay{false, QStringLiteral("08:20"), QStringLiteral("СОЦСЕТИ"), 0.0, QString()}));
}

void TestDashboardPass::tray_line_follows_its_figures_while_away()
{
    QFETCH(int, away);
    Dash d(configure_outside, seed_morning);
    go_away(d, static_cast<Away>(away));
    QAction *line = d.sw.tray_manager()->stat_action();
    QSignalSpy written(line, &QAction::changed);

    // Passes a second apart: the whole minutes and the efficiency stay.
    CurrentStats stats = working();
    d.pass(stats);
    QCOMPARE(line->text(), QStringLiteral("Продуктивно: 1ч 0м | КПД: 50%"));
    const qsizetype first = written.size();
    for (int i = 0; i < 3; ++i) {
        stats.productive_time += 1;
        stats.efficiency += 0.1;
        d.pass(stats);
    }
    QCOMPARE(written.size(), first);
    // A minute more, then a point of efficiency more: written each time.
    stats.productive_time = 3660;
    d.pass(stats);
    QCOMPARE(line->text(), QStringLiteral("Продуктивно: 1ч 1м | КПД: 50%"));
    stats.efficiency = 51.0;
    d.pass(stats);
    QCOMPARE(line->text(), QStringLiteral("Продуктивно: 1ч 1м | КПД: 51%"));
    QCOMPARE(d.sw.tray_manager()->tray()->toolTip(), QStringLiteral("Tempovia\nПродуктивно: 1ч 1м | КПД: 51%"));
    QCOMPARE(written.size(), first + 2);
}

void TestDashboardPass::on_screen_again_one_catch_up_pass_data()
{
    QTest::addColumn<int>("away");
    QTest::addColumn<bool>("paused_last"); // a pause began while the page was away
    for (const bool paused : {false, true}) {
        for (const auto &[name, how] : {std::pair{"hidden in the tray", Away::tray},
                                        std::pair{"minimized", Away::minimized},
                                        std::pair{"another page shown", Away::other_page}})
            QTest::addRow("%s%s", name, paused ? ", paused meanwhile" : "") << int(how) << paused;
    }
}

void TestDashboardPass::on_screen_again_one_catch_up_pass()
{
    QFETCH(int, away);
    QFETCH(bool, paused_last);
    Dash d(configure_outside, seed_morning);
    d.pass(working());
    go_away(d, static_cast<Away>(away));
    d.write_unannounced({productive_session(iso(kMonday, 11), 1800)});
    d.announce();
    d.pass(scrolling());
    if (paused_last) {
        CurrentStats paused = scrolling();
        paused.is_paused = true;
        paused.pause_reason = QStringLiteral("manual");
        paused.current_session.edit().duration = 900;
        d.pass(paused);
    }
    const std::size_t overlay_before = d.overlay.size();
    const std::size_t balloons_before = d.sw.balloons.size();
    const QString tray_before = d.sw.tray_manager()->stat_action()->text();

    come_back(d, static_cast<Away>(away));
    QVERIFY(d.page->is_on_screen());
    // The page as the passes would have left it: the last running record's
    // card (under the pause texts when a pause followed), its figures, its
    // timeline, the heat map read again after the announced write.
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:08:20"));
    QCOMPARE(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("Google Chrome"));
    QCOMPARE(named<QLabel>(d.page, "lbl_category")->text(),
             paused_last ? QStringLiteral("⏸ ПАУЗА") : QStringLiteral("СОЦСЕТИ"));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_time")->text(), QStringLiteral("2ч 5м"));
    QCOMPARE(named<CircularProgress>(d.page, "circular_progress")->value(), 78);
    QCOMPARE(named<ActivityTimeline>(d.page, "timeline")->events().size(), std::size_t(2));
    QVERIFY2(d.today_cell().contains(QStringLiteral("Продуктивно: 1ч 30м")), qPrintable(d.today_cell()));
    // Only the page: no check, notice or overlay update runs again.
    QCOMPARE(d.overlay.size(), overlay_before);
    QCOMPARE(d.sw.balloons.size(), balloons_before);
    QCOMPARE(d.sw.tray_manager()->stat_action()->text(), tray_before);

    // Once: away and back with no pass in between changes nothing.
    named<QLabel>(d.page, "lbl_timer")->setText(QStringLiteral("marker"));
    go_away(d, static_cast<Away>(away));
    come_back(d, static_cast<Away>(away));
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("marker"));
}

void TestDashboardPass::stored_figures_are_read_again_once_per_change_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("deep_work_after"); // the deep-work card after the change's pass
    QTest::addColumn<QString>("today_cell_after");
    // 25 min of deep work at 9:00; 50 more at 11:00 written unannounced.
    QTest::newRow("storage announces a write") << "storage" << "1ч 15м" << "Продуктивно: 1ч 15м";
    // Unannounced rows of the next day are that day's figures.
    QTest::newRow("the day changes") << "day" << "0ч 50м" << "Продуктивно: 0ч 50м";
    // A deep-work setting: the metrics again, the heat map kept.
    QTest::newRow("a deep-work setting changes") << "setting" << "1ч 15м" << "Продуктивно: 0ч 25м";
}

void TestDashboardPass::stored_figures_are_read_again_once_per_change()
{
    QFETCH(QString, change);
    QFETCH(QString, deep_work_after);
    QFETCH(QString, today_cell_after);
    Dash d([](ConfigManager &c) { c.set_deep_work_categories(json::array({"разработка"})); },
           [](DataManager &dm) { store_sessions(dm.db_name(), {productive_session(iso(kMonday, 9), 1500)}); });
    const CurrentStats stats = record("разработка", true, 10, 1500, 100.0, {});
    d.pass(stats);
    QCOMPARE(named<QLabel>(d.page, "lbl_longest_focus")->text(), QStringLiteral("0ч 25м"));
    QVERIFY2(d.today_cell().contains(QStringLiteral("Продуктивно: 0ч 25м")), qPrintable(d.today_cell()));

    // Kept from pass to pass: rows nobody announced are not seen.
    const QDate day = change == QLatin1String("day") ? kMonday.addDays(1) : kMonday;
    d.write_unannounced({productive_session(iso(day, 11), 3000)});
    d.pass(stats);
    QCOMPARE(named<QLabel>(d.page, "lbl_longest_focus")->text(), QStringLiteral("0ч 25м"));
    QVERIFY(d.today_cell().contains(QStringLiteral("Продуктивно: 0ч 25м")));

    if (change == QLatin1String("storage")) {
        d.announce();
    } else if (change == QLatin1String("day")) {
        d.sw.fakes.clock.advance(24 * 3600);
        d.sw.storage->set_reference_date(day);
    } else {
        d.sw.config->set_deep_work_projects(json::array({"Сайт"}));
        QCoreApplication::processEvents();
    }
    d.pass(stats);
    QCOMPARE(named<QLabel>(d.page, "lbl_longest_focus")->text(), deep_work_after);
    QVERIFY2(d.today_cell().contains(today_cell_after), qPrintable(d.today_cell()));
    if (change == QLatin1String("day"))
        QVERIFY(d.today_cell().startsWith(QStringLiteral("Сегодня")));

    // Once: the next unannounced rows wait for the next change.
    d.write_unannounced({productive_session(iso(day, 13), 1200)});
    d.pass(stats);
    d.pass(stats);
    QCOMPARE(named<QLabel>(d.page, "lbl_longest_focus")->text(), deep_work_after);
    QVERIFY(d.today_cell().contains(today_cell_after));
}

void TestDashboardPass::heat_map_shows_stored_days_before_any_record_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("the window shows") << "nothing";
    QTest::newRow("storage announces a write") << "storage";
    QTest::newRow("written while another page shows") << "away";
}

void TestDashboardPass::heat_map_shows_stored_days_before_any_record()
{
    QFETCH(QString, then);
    // Tracking does not run: no record comes. The heat map shows stored
    // days, as a switch of the look draws them.
    Dash d({}, seed_morning);
    QCoreApplication::processEvents();
    QVERIFY2(d.today_cell().contains(QStringLiteral("Продуктивно: 1ч 0м")), qPrintable(d.today_cell()));
    // What only a record shows: the live card (the first four).
    auto of_the_record = [&d] { return d.widgets().mid(0, 4); };
    const QStringList shown = of_the_record();

    if (then != QLatin1String("nothing")) {
        d.write_unannounced({productive_session(iso(kMonday, 11), 1800)});
        if (then == QLatin1String("away")) {
            go_away(d, Away::other_page);
            d.announce();
            QVERIFY(d.today_cell().contains(QStringLiteral("Продуктивно: 1ч 0м")));
            come_back(d, Away::other_page);
            QCoreApplication::processEvents();
        } else {
            d.announce();
        }
        QVERIFY2(d.today_cell().contains(QStringLiteral("Продуктивно: 1ч 30м")), qPrintable(d.today_cell()));
    }
    // The live card waits for the first record.
    QCOMPARE(of_the_record(), shown);
}

void TestDashboardPass::stopped_tracking_shows_the_stored_day_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("prod_after");
    QTest::addColumn<int>("sessions_after");
    QTest::newRow("nothing more") << "nothing" << "1ч 0м" << 2;
    QTest::newRow("storage announces a write") << "storage" << "1ч 30м" << 3;
    QTest::newRow("written while another page shows") << "away" << "1ч 30м" << 3;
    // Shown again on the next day: that day's rows (one unannounced).
    QTest::newRow("the day changes") << "day" << "0ч 30м" << 1;
}

void TestDashboardPass::stopped_tracking_shows_the_stored_day()
{
    QFETCH(QString, then);
    QFETCH(QString, prod_after);
    QFETCH(int, sessions_after);
    // Tracking does not run: no record comes. Today is shown from storage,
    // against yesterday, in the wording of a period.
    Dash d({}, [](DataManager &dm) {
        store_sessions(dm.db_name(), {productive_session(iso(kMonday, 9), 3600),
                                      unproductive_session(iso(kMonday, 13), 1200),
                                      productive_session(iso(kMonday.addDays(-1), 9), 7200)});
    });
    QVERIFY(d.sw.wait_for_jobs());
    QCoreApplication::processEvents();
    QVERIFY(d.sw.wait_for_jobs());
    auto prod = [&d] { return named<QLabel>(d.page, "lbl_prod_time")->text(); };
    auto sessions = [&d] { return int(named<ActivityTimeline>(d.page, "timeline")->events().size()); };
    QCOMPARE(prod(), QStringLiteral("1ч 0м"));
    QVERIFY2(named<QLabel>(d.page, "lbl_unprod_time")->text().startsWith(QStringLiteral("0ч 20м (")),
             qPrintable(named<QLabel>(d.page, "lbl_unprod_time")->text()));
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->text(), QStringLiteral("▼ -50.0% к прошлому периоду"));
    QCOMPARE(named<QLabel>(d.page, "lbl_time_to_goal")->text(), QStringLiteral("7ч 0м"));
    QCOMPARE(named<CircularProgress>(d.page, "goal_progress_circle")->title(), QStringLiteral("ЦЕЛЬ ДНЯ"));
    QVERIFY2(named<QLabel>(d.page, "lbl_insights")->text().contains(QStringLiteral("Недостаточно данных за этот период.")),
             qPrintable(named<QLabel>(d.page, "lbl_insights")->text()));
    QCOMPARE(sessions(), 2);
    // Nothing is running: the live card keeps its waiting texts.
    QCOMPARE(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("Нет активности"));

    const QDate day = then == QLatin1String("day") ? kMonday.addDays(1) : kMonday;
    d.write_unannounced({productive_session(iso(day, 11), 1800)});
    if (then == QLatin1String("storage")) {
        d.announce();
    } else if (then == QLatin1String("away")) {
        go_away(d, Away::other_page);
        d.announce();
        QVERIFY(d.sw.wait_for_jobs());
        come_back(d, Away::other_page);
        QCoreApplication::processEvents();
    } else if (then == QLatin1String("day")) {
        d.sw.fakes.clock.advance(24 * 3600);
        d.sw.storage->set_reference_date(day);
        go_away(d, Away::tray);
        come_back(d, Away::tray);
    }
    QVERIFY(d.sw.wait_for_jobs());
    QCOMPARE(prod(), prod_after);
    QCOMPARE(sessions(), sessions_after);

    // Once: rows nobody announced wait for the next change.
    d.write_unannounced({productive_session(iso(day, 14), 600)});
    go_away(d, Away::other_page);
    come_back(d, Away::other_page);
    QVERIFY(d.sw.wait_for_jobs());
    QCOMPARE(prod(), prod_after);
    QCOMPARE(sessions(), sessions_after);

    // A record takes over, and later changes leave the day to the passes.
    d.pass(working());
    // (The record has no yesterday: the stored day's comparison goes.)
    QCOMPARE(named<QLabel>(d.page, "lbl_prod_trend")->text(), QStringLiteral("Нет данных за вчера"));
    QCOMPARE(sessions(), 1);
    const QString by_record = prod();
    d.announce();
    QVERIFY(d.sw.wait_for_jobs());
    QCOMPARE(prod(), by_record);
    QCOMPARE(sessions(), 1);
    QCOMPARE(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("VS Code"));
}

QTEST_MAIN(TestDashboardPass)
#include "test_dashboard_pass.moc"
