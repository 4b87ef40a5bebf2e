// The passes the tracker thread keeps back while the window's pass would
// change nothing: run second by second beside the same seconds handed to
// the window every time, every balloon and tray line comes at the same
// second; a record that matters is never kept; what withdraws the grant.
#include "core/current_stats.h"
#include "support/shell_window.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/category_limit_alerts.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "ui/quiet_passes.h"
#include "ui/tray_manager.h"
#include "utils/config_manager.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using json = ConfigManager::json;

// Monday 10 March 2025 (goals 8 h on weekdays by default).
const QDate kMonday(2025, 3, 10);

LocalDateTime at(const QDate &date, int hour, int minute, int second = 0)
{
    return LocalDateTime(date, QTime(hour, minute, second), 0);
}

TimelineEntry closed(const QString &category, bool productive, const LocalDateTime &start, double seconds)
{
    TimelineEntry e;
    e.start_time = start;
    e.end_time = start.add_secs(seconds);
    e.duration = seconds;
    e.category = category;
    e.productive = productive;
    return e;
}

// A running session over a day's closed entries that stay the same list, as
// the engine hands them out second after second.
struct Day
{
    QString category = QStringLiteral("соцсети");
    bool productive = false;
    std::int64_t into_session = 0; // the session's seconds at the first second
    std::optional<QString> coach;
    std::shared_ptr<const SharedTimeline::List> entries = std::make_shared<const SharedTimeline::List>();
    double productive_time = 0;
    double unproductive_time = 0;

    CurrentStats at_second(const LocalDateTime &first, int second) const
    {
        const LocalDateTime now = first.add_secs(second);
        RunningSession session;
        session.start_time = first.add_secs(-static_cast<double>(into_session));
        session.session_id = QStringLiteral("sess_") + QString::number(session.start_time.usecs());
        session.window_info.app_name = productive ? "code.exe" : "chrome.exe";
        session.window_info.window_title = productive ? "main.cpp" : "Лента";
        session.category = category;
        session.productive = productive;
        session.ai_coach_msg = coach;
        session.duration = into_session + second;
        auto running = std::make_shared<TimelineEntry>();
        running->start_time = session.start_time;
        running->end_time = now;
        running->productive = productive;
        running->category = category;
        running->window_info = session.window_info;

        CurrentStats s;
        s.current_session = session;
        s.today_sessions = SharedTimeline(entries, running);
        s.productive_time = productive_time;
        s.unproductive_time = unproductive_time;
        s.total_time = productive_time + unproductive_time + session.start_time.secs_to(now);
        s.efficiency = s.total_time > 0 ? productive_time / s.total_time * 100 : 0.0;
        s.category_stats.add(QStringLiteral("разработка"), productive_time);
        s.current_focus = productive ? session.start_time.secs_to(now) : 0.0;
        s.longest_focus = s.current_focus;
        return s;
    }
};

// One window, hidden in the tray, on the test clock; its balloons and tray
// line recorded per second.
struct Hidden
{
    explicit Hidden(std::function<void(ConfigManager &)> configure)
        : sw([&] {
              ShellWindow::Options o;
              o.configure = std::move(configure);
              return o;
          }())
    {
        page = sw.window->findChild<DashboardPage *>();
        sw.context->set_clock(&sw.fakes.clock);
        sw.window->show();
        sw.window->hide();
        QCoreApplication::processEvents();
    }
    ~Hidden() { sw.context->set_clock(nullptr); }

    void clock_to(const LocalDateTime &t) { sw.fakes.clock.advance(sw.fakes.clock.now().secs_to(t)); }
    QuietPasses &quiet() { return sw.window->quiet_passes(); }
    QString tray_line() { return sw.tray_manager()->stat_action()->text(); }

    ShellWindow sw;
    DashboardPage *page = nullptr;
};

struct Row
{
    std::function<void(ConfigManager &)> configure;
    Day day;
    LocalDateTime first;
    int seconds = 0;
    // Something done on the window's side before the pass of second `at`
    // (delivered as an event, as a click is).
    int act_at = -1;
    std::function<void(Hidden &)> act;
};

// "second: what came" for every balloon and every new tray line.
QStringList run(const Row &row, bool keep_back, int *kept = nullptr)
{
    Hidden h(row.configure);
    h.clock_to(row.first);
    QStringList seen;
    QString line = h.tray_line();
    std::size_t balloons = 0;
    for (int s = 0; s < row.seconds; ++s) {
        if (s > 0)
            h.sw.fakes.clock.advance(1);
        if (s == row.act_at && row.act) {
            QMetaObject::invokeMethod(h.sw.window.get(), [&] { row.act(h); }, Qt::QueuedConnection);
            QCoreApplication::processEvents();
        }
        const CurrentStats stats = row.day.at_second(row.first, s);
        if (keep_back && h.quiet().keep(stats)) {
            if (kept)
                ++*kept;
        } else {
            h.sw.window->update_dashboard(stats);
        }
        QCoreApplication::processEvents();
        for (; balloons < h.sw.balloons.size(); ++balloons)
            seen << QString::number(s) + QStringLiteral(": ") + h.sw.balloons[balloons].title;
        if (h.tray_line() != line) {
            line = h.tray_line();
            seen << QString::number(s) + QStringLiteral(": ") + line;
        }
    }
    return seen;
}

void no_game(ConfigManager &c)
{
    c.set_gamification_enabled(false);
    c.set_notification_enabled(false);
}

} // namespace

class TestQuietPasses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hidden_passes_kept_back_change_nothing_of_what_comes_data();
    void hidden_passes_kept_back_change_nothing_of_what_comes();
    void every_record_goes_to_the_window_data();
    void every_record_goes_to_the_window();
    void shown_again_the_page_has_the_newest_record();
};

void TestQuietPasses::hidden_passes_kept_back_change_nothing_of_what_comes_data()
{
    QTest::addColumn<std::shared_ptr<Row>>("row");
    QTest::addColumn<QStringList>("expected"); // the balloons and lines that must come

    auto add = [](const char *name, Row row, QStringList expected) {
        QTest::newRow(name) << std::make_shared<Row>(std::move(row)) << expected;
    };
    Day scrolling;
    scrolling.into_session = 240;
    add("streak notice at five minutes",
        {[](ConfigManager &c) {
             no_game(c);
             c.set_notification_enabled(true);
             c.set_notification_minutes(5);
         },
         scrolling, at(kMonday, 15, 10), 130},
        {QStringLiteral("0: Продуктивно: 0ч 0м | КПД: 0%"), QStringLiteral("60: ⚠️ Tempovia")});
    add("notice minutes lowered meanwhile",
        {[](ConfigManager &c) {
             no_game(c);
             c.set_notification_enabled(true);
             c.set_notification_minutes(30);
         },
         scrolling, at(kMonday, 15, 10), 40, 20,
         [](Hidden &h) { h.sw.config->set_notification_minutes(4); }},
        {QStringLiteral("0: Продуктивно: 0ч 0м | КПД: 0%"), QStringLiteral("20: ⚠️ Tempovia")});

    Day video = scrolling;
    video.category = QStringLiteral("видео");
    video.into_session = 530;
    auto limits = [](ConfigManager &c) {
        no_game(c);
        c.set_category_limits(json::parse(R"({"видео": {"limit_min": 10, "all_day": true}})"));
    };
    add("limit warning, then the limit", {limits, video, at(kMonday, 15, 10), 90},
        {QStringLiteral("0: Продуктивно: 0ч 0м | КПД: 0%"), QStringLiteral("10: ⚠️ Лимит близко!"),
         QStringLiteral("70: 🛑 Лимит исчерпан!")});
    Day windowed = video;
    windowed.into_session = 3600;
    add("limit within a window of the day",
        {[](ConfigManager &c) {
             no_game(c);
             c.set_category_limits(json::parse(
                 R"({"видео": {"limit_min": 10, "all_day": false, "start_time": "15:00", "end_time": "18:00"}})"));
         },
         windowed, at(kMonday, 15, 8), 150},
        {QStringLiteral("0: Продуктивно: 0ч 0м | КПД: 0%"), QStringLiteral("60: ⚠️ Лимит близко!"),
         QStringLiteral("120: 🛑 Лимит исчерпан!")});
    Day long_video = video;
    long_video.into_session = 4000;
    add("a used-up limit alerts again on a new day", {limits, long_video, at(kMonday, 23, 59), 90},
        {QStringLiteral("0: 🛑 Лимит исчерпан!"), QStringLiteral("0: Продуктивно: 0ч 0м | КПД: 0%"),
         QStringLiteral("60: 🛑 Лимит исчерпан!")});
    add("a limit let go again from the window", {limits, long_video, at(kMonday, 15, 10), 30, 12,
                                                 [](Hidden &h) { h.page->limit_alerts()->rearm(QStringLiteral("видео")); }},
        {QStringLiteral("0: 🛑 Лимит исчерпан!"), QStringLiteral("0: Продуктивно: 0ч 0м | КПД: 0%"),
         QStringLiteral("12: 🛑 Лимит исчерпан!")});

    Day after_work = scrolling;
    after_work.productive_time = 3600;
    after_work.unproductive_time = 3500;
    after_work.into_session = 60;
    after_work.entries = std::make_shared<const SharedTimeline::List>(
        SharedTimeline::List{closed(QStringLiteral("разработка"), true, at(kMonday, 9, 0), 3600),
                             closed(QStringLiteral("соцсети"), false, at(kMonday, 10, 0), 3500)});
    add("tray line's efficiency falls a point", {no_game, after_work, at(kMonday, 15, 10), 80},
        {QStringLiteral("0: Продуктивно: 1ч 0м | КПД: 50%"), QStringLiteral("41: Продуктивно: 1ч 0м | КПД: 49%")});

    Day coding;
    coding.category = QStringLiteral("разработка");
    coding.productive = true;
    coding.into_session = 7170;
    add("deep-work award at two hours of focus", {{}, coding, at(kMonday, 15, 10), 60},
        {QStringLiteral("0: Продуктивно: 0ч 0м | КПД: 0%"), QStringLiteral("30: 🏆 Достижение!")});
    Day early = coding;
    early.into_session = 100;
    add("early-bird award at five", {{}, early, at(kMonday.addDays(1), 4, 58, 30), 150},
        {QStringLiteral("0: Продуктивно: 0ч 0м | КПД: 0%"), QStringLiteral("90: 🏆 Достижение!")});
    Day coached = coding;
    coached.into_session = 100;
    coached.coach = QStringLiteral("Пора размяться");
    add("the coach at a new hour", {no_game, coached, at(kMonday, 15, 59), 120},
        {QStringLiteral("0: 🤖 AI Coach"), QStringLiteral("0: Продуктивно: 0ч 0м | КПД: 0%"),
         QStringLiteral("60: 🤖 AI Coach")});
}

void TestQuietPasses::hidden_passes_kept_back_change_nothing_of_what_comes()
{
    QFETCH(std::shared_ptr<Row>, row);
    QFETCH(QStringList, expected);
    const QStringList every = run(*row, false);
    QCOMPARE(every.join(QLatin1String(" / ")), expected.join(QLatin1String(" / ")));
    int kept = 0;
    QCOMPARE(run(*row, true, &kept), every);
    // Most seconds are kept back: the window woke only where something came.
    QVERIFY2(kept >= row->seconds * 3 / 4, qPrintable(QString::number(kept)));
}

void TestQuietPasses::every_record_goes_to_the_window_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("the dashboard on screen") << 0;
    QTest::newRow("the overlay shown") << 1;
    QTest::newRow("a focus session") << 2;
    QTest::newRow("another record") << 3;
}

void TestQuietPasses::every_record_goes_to_the_window()
{
    QFETCH(int, how);
    Hidden h([how](ConfigManager &c) { c.set_show_overlay(how == 1); });
    h.clock_to(at(kMonday, 15, 10));
    if (how == 0) {
        h.sw.window->show();
        QCoreApplication::processEvents();
    }
    Day day;
    day.into_session = 30;
    CurrentStats first = day.at_second(at(kMonday, 15, 10), 0);
    first.is_focus_mode = how == 2;
    h.sw.window->update_dashboard(first);
    h.sw.fakes.clock.advance(1);
    CurrentStats next = day.at_second(at(kMonday, 15, 10), 1);
    if (how == 3) {
        QVERIFY(h.quiet().granted());
        next.distractions += 1;
    }
    QVERIFY(!h.quiet().keep(next));
}

void TestQuietPasses::shown_again_the_page_has_the_newest_record()
{
    Hidden h(no_game);
    h.clock_to(at(kMonday, 15, 10));
    Day day;
    day.into_session = 30;
    h.sw.window->update_dashboard(day.at_second(at(kMonday, 15, 10), 0));
    for (int s = 1; s <= 20; ++s) {
        h.sw.fakes.clock.advance(1);
        QVERIFY(h.quiet().keep(day.at_second(at(kMonday, 15, 10), s)));
    }
    h.sw.window->show();
    QCoreApplication::processEvents();
    QVERIFY(!h.quiet().granted());
    QCOMPARE(named<QLabel>(h.page, "lbl_timer")->text(), QStringLiteral("00:00:50"));
    QCOMPARE(h.sw.context->last_stats()->current_session->duration, std::int64_t(50));
}

QTEST_MAIN(TestQuietPasses)
#include "test_quiet_passes.moc"
