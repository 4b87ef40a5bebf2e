// The window-change step: scenarios of windows, time, input, locks and pauses,
// checked by the session rows that reach the database file.
#include "support/engine_fakes.h"
#include "support/engine_script.h"
#include "support/log_capture.h"

#include <QtTest>

class TestTrackerStep : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scenarios_data();
    void scenarios();
    void browser_names_data();
    void browser_names();
    void meeting_names_data();
    void meeting_names();
    void gate_skips_the_probe();
    void screen_lock_flushes_only_with_a_record();
    void classifier_failure_keeps_the_closed_session();
    void idle_record_left_for_the_worker_once();
    void midnight_rollover();
    void idle_found_after_midnight_ends_the_session_before_it();
    void clock_change_cuts_at_the_change();
    void rollover_while_stopped_or_paused();
};

void TestTrackerStep::scenarios_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("records");

    QTest::newRow("same window refreshes") << "start A s1 +5 s0 +5 s0 stop" << "dev:10";
    QTest::newRow("new window cuts") << "start A s1 +10 B s1 +4 stop" << "dev:10 video:4";
    QTest::newRow("title change cuts") << "start A s1 +7 A2 s1 +3 stop" << "dev:7 dev:3";
    QTest::newRow("own window adds to the running session")
        << "th:1 start A s1 +3 OWN s0 +3600 s0 B in s1 +2 stop" << "dev:3603 video:2";
    QTest::newRow("idle starts threshold before now, same window after")
        << "th:1 start A s1 +540 in +61 s0 +100 s0 in s0 +5 stop" << "dev:541 idle:160 dev:5";
    QTest::newRow("idle ends on another window") << "th:1 start A s1 +61 s0 B in s1 +3 stop"
                                                 << "dev:1 idle:60 video:3";
    QTest::newRow("idle time equal to the threshold is idle") << "th:1 start A s1 +60 s0 +1 stop" << "idle:61";
    QTest::newRow("just below the threshold is active") << "th:1 start A s1 +59 s0 +1 stop" << "dev:60";
    QTest::newRow("session begun after the last input is dropped")
        << "th:1 start +30 A s1 +31 s0 +10 stop" << "idle:70";
    QTest::newRow("idle with no session starts nothing") << "th:1 start +61 A s0 +10 s0 in s1 +2 stop" << "dev:2";
    QTest::newRow("window changes are not followed while idle")
        << "th:1 start A s1 +61 s0 B s0 A2 s0 +9 in A2 s1 +1 stop" << "dev:1 idle:69 dev:1";
    QTest::newRow("meeting app counts as input") << "th:1 start TEAMS s1 +120 s0 +120 s0 stop" << "meet:240";
    QTest::newRow("threshold 0 is idle at every step") << "th:1 start A s1 +5 th:0 in s0 +5 in s0 stop" << "dev:5 idle:5";
    QTest::newRow("screen lock closes, unlock resumes") << "start A s1 +10 lock +100 s0 unlock s1 +5 stop"
                                                        << "dev:10 dev:5";
    QTest::newRow("lock while paused by api, unlock resumes")
        << "start A s1 +4 pause:api +5 lock s0 unlock s1 +2 stop" << "dev:4 dev:2";
    QTest::newRow("pause and resume") << "start A s1 +10 pause +50 s0 resume s1 +5 stop" << "dev:10 dev:5";
    QTest::newRow("pause in the first second drops the session") << "start A s1 +0.5 pause resume s1 +2 stop"
                                                                  << "dev:2";
    QTest::newRow("0.8 s session dropped, 1.0 s kept") << "start A s1 +0.8 B s1 +1 A s1 +1 stop"
                                                       << "video:1 dev:1";
    QTest::newRow("stop and start ends a pause") << "start A s1 pause stop start s1 +3 stop" << "dev:3";
    QTest::newRow("manual task cuts at once") << "start A s1 +10 task:7:main +5 stop" << "dev:10 dev:5";
    QTest::newRow("page title 1.5 s old binds and relabels")
        << "start B s1 +1 ctx:Docs_page +1.5 s0 +5 stop" << "video:7@api";
    QTest::newRow("page title 2.5 s old is ignored") << "start B s1 +1 ctx:Docs_page +2.5 s0 +5 stop" << "video:8";
    QTest::newRow("page title bound 4 s into the session cuts")
        << "start B s1 +3 ctx:Docs_page +1 s1 +2 stop" << "video:4 video:2@api";
    QTest::newRow("binding holds while the browser title stays")
        << "start B s1 +1 ctx:Docs_page +1 s0 +1 s0 +1 s0 stop" << "video:4@api";
    QTest::newRow("another tab ends the binding") << "start B s1 +1 ctx:Docs_page +1 s0 B2 +1 s1 +1 stop"
                                                  << "video:3@api video:1";
    QTest::newRow("page title for a non-browser is kept for the browser")
        << "start A s1 ctx:Docs_page +1 s0 B +0.5 s1 +4 stop" << "dev:1 video:4@api";
    QTest::newRow("relabelled idle category is not an idle period")
        << "start A s1 +10 cat:бездействие:0 +1 s0 +1 s0 +1 s0 stop" << "idle:13";
    QTest::newRow("failed probe changes nothing") << "start A s1 +5 NONE +5 s0 A +5 s0 stop" << "dev:15";
    QTest::newRow("failed classification keeps the closed session")
        << "start A s1 +10 CRASH s0 +5 A s0 +3 stop" << "dev:10 dev:3";
    // The wall clock changed (by hand, the time service, daylight saving):
    // the running session ends at the change and goes on from the new time,
    // each part as long as the time that really passed.
    QTest::newRow("clock set back an hour") << "start A s1 +300 clock:-3600 in s0 +200 in stop" << "dev:300 dev:200";
    QTest::newRow("clock set forward a day") << "start A s1 +300 clock:86400 in s0 +200 in stop" << "dev:300 dev:200";
    QTest::newRow("clock moved for daylight saving, then a new window")
        << "start A s1 +300 clock:3600 B in s1 +60 stop" << "dev:300 video:60";
    QTest::newRow("idle period across a clock change")
        << "th:1 start A s1 +61 s0 +100 clock:-3600 s0 +50 in s0 +5 in stop" << "dev:1 idle:160 idle:50 dev:5";
    QTest::newRow("change seen first by the statistics")
        << "start A s1 +300 clock:-3600 stats in s0 +200 in stop" << "dev:300 dev:200";
    QTest::newRow("a few seconds are no change") << "start A s1 +300 clock:4 in s0 +200 in stop" << "dev:504";
}

void TestTrackerStep::scenarios()
{
    QFETCH(QString, script);
    QFETCH(QString, records);
    EngineFakes fakes;
    fakes.use_database();
    auto engine = fakes.make_engine();
    const QString failure = run_engine_script(*engine, fakes, script);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(describe_records(fakes.stored()), records);
}

void TestTrackerStep::browser_names_data()
{
    // Application names as each system reports them: a page title from the
    // browser extension binds to a listed browser by its whole name, ".exe"
    // and case aside.
    QTest::addColumn<QString>("app");
    QTest::addColumn<bool>("binds");
    QTest::newRow("chrome.exe") << "chrome.exe" << true;
    QTest::newRow("chrome on Linux") << "chrome" << true;
    QTest::newRow("firefox on Linux") << "firefox" << true;
    QTest::newRow("Brave, capitalised") << "Brave" << true;
    QTest::newRow("MSEDGE.EXE") << "MSEDGE.EXE" << true;
    QTest::newRow("chromium is not listed") << "chromium" << false;
    QTest::newRow("a longer name") << "chrome_crashpad_handler" << false;
}

void TestTrackerStep::browser_names()
{
    QFETCH(QString, app);
    QFETCH(bool, binds);
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    fakes.show(app.toStdString(), "New Tab", 200);
    engine->start_tracking();
    QVERIFY(engine->check_window_change());
    QVERIFY(engine->set_external_context(std::nullopt, std::nullopt, QStringLiteral("Docs page")));
    fakes.wait(1);
    engine->check_window_change();
    fakes.wait(5);
    engine->stop_tracking();
    const auto records = fakes.storage.records();
    QCOMPARE(records.size(), std::size_t(1)); // bound: relabelled in place
    QCOMPARE(records[0].window_title, binds ? QStringLiteral("Docs page") : QStringLiteral("New Tab"));
    QCOMPARE(records[0].classifier_type == QStringLiteral("Local API"), binds);
}

void TestTrackerStep::meeting_names_data()
{
    // A meeting program in front keeps the user active without input: its
    // name contains a listed one, ".exe" and case aside.
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("records");
    QTest::newRow("Teams.exe") << "Teams.exe" << "meet:240";
    QTest::newRow("zoom on Linux") << "zoom" << "other:240";
    QTest::newRow("teams on Linux") << "teams" << "other:240";
    QTest::newRow("ms-teams on Linux") << "ms-teams" << "other:240";
    QTest::newRow("Discord") << "Discord" << "other:240";
    QTest::newRow("not a meeting program") << "zoomer" << "other:60 idle:180";
}

void TestTrackerStep::meeting_names()
{
    QFETCH(QString, app);
    QFETCH(QString, records);
    EngineFakes fakes;
    fakes.use_database();
    auto engine = fakes.make_engine();
    engine->set_idle_threshold(1);
    fakes.show(app.toStdString(), "Daily call", 300);
    engine->start_tracking();
    engine->check_window_change();
    fakes.wait(120);
    engine->check_window_change();
    fakes.wait(120);
    engine->check_window_change();
    engine->stop_tracking();
    QCOMPARE(describe_records(fakes.stored()).replace(QStringLiteral("Разное"), QStringLiteral("other")), records);
}

void TestTrackerStep::gate_skips_the_probe()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, "A s0 +5 s0").isEmpty());
    QCOMPARE(fakes.platform->foreground_reads(), 0);
    QVERIFY(run_engine_script(*engine, fakes, "start s1 pause +5 s0 s0").isEmpty());
    QCOMPARE(fakes.platform->foreground_reads(), 1);
    QVERIFY(fakes.storage.records().empty());
}

void TestTrackerStep::screen_lock_flushes_only_with_a_record()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    LogCapture log;
    // No session yet: paused, nothing written or flushed, the line logged.
    QVERIFY(run_engine_script(*engine, fakes, "start lock").isEmpty());
    QVERIFY(engine->is_paused());
    QCOMPARE(engine->pause_reason(), QStringLiteral("screen_lock"));
    QCOMPARE(fakes.storage.flushes(), 0);
    QCOMPARE(log.matching("⏸ Трекинг приостановлен (блокировка экрана)").size(), 1);
    // A lock while paused changes nothing and logs nothing.
    QVERIFY(run_engine_script(*engine, fakes, "lock").isEmpty());
    QCOMPARE(log.matching("⏸ Трекинг приостановлен").size(), 1);
    QVERIFY(run_engine_script(*engine, fakes, "unlock A s1 +10 lock").isEmpty());
    QCOMPARE(log.matching("▶️ Трекинг возобновлён (экран разблокирован)").size(), 1);
    QCOMPARE(fakes.storage.records().size(), std::size_t(1));
    QCOMPARE(fakes.storage.flushes(), 1);
    // Unlock while tracking and not paused: nothing, no line.
    QVERIFY(run_engine_script(*engine, fakes, "unlock unlock").isEmpty());
    QCOMPARE(log.matching("▶️ Трекинг возобновлён").size(), 2);
}

void TestTrackerStep::classifier_failure_keeps_the_closed_session()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    LogCapture log;
    QVERIFY(run_engine_script(*engine, fakes, "start A s1 +10 CRASH s0").isEmpty());
    const auto records = fakes.storage.records();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records[0].category, QStringLiteral("dev"));
    QCOMPARE(records[0].duration, 10);
    QVERIFY(!engine->current_session());
    QCOMPARE(log.matching("⚠️ Критическая ошибка в check_window_change: classifier failed").size(), 1);
    // Once the window classifies again, tracking goes on.
    QVERIFY(run_engine_script(*engine, fakes, "+1 A s0").isEmpty());
    QVERIFY(engine->current_session());
}

void TestTrackerStep::idle_record_left_for_the_worker_once()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, "th:1 start A s1 +400 s0 +200 in s0").isEmpty());
    const auto idle = engine->take_last_finished_idle();
    QVERIFY(idle);
    QCOMPARE(idle->category, Tempovia::kIdleCategory);
    QCOMPARE(idle->duration, 260); // from 400 - 60 to 600
    QVERIFY(idle->session_id.startsWith("idle_"));
    QVERIFY(!engine->take_last_finished_idle());
    // Ordinary steps leave nothing; the next idle period leaves its own record.
    QVERIFY(run_engine_script(*engine, fakes, "+5 in s0 +5 in s0").isEmpty());
    QVERIFY(!engine->take_last_finished_idle());
    QVERIFY(run_engine_script(*engine, fakes, "+100 s0 +10 in s0").isEmpty());
    QCOMPARE(engine->take_last_finished_idle()->duration, 70);
}

void TestTrackerStep::midnight_rollover()
{
    EngineFakes fakes(LocalDateTime(QDate(2025, 3, 10), QTime(23, 0, 0), 0));
    auto engine = fakes.make_engine();
    LogCapture log;
    // An hour of work yesterday, then a session from 23:59:30 across midnight.
    QVERIFY(run_engine_script(*engine, fakes, "start A s1 +3570 in B s1 +29 in s0").isEmpty());
    QCOMPARE(engine->get_current_stats().productive_time, 3570.0);
    QCOMPARE(fakes.storage.habit_reads, 1); // read for the coach's hint on B
    QVERIFY(run_engine_script(*engine, fakes, "+11 in s0").isEmpty());
    CurrentStats stats = engine->get_current_stats();
    QCOMPARE(stats.productive_time, 0.0);
    QCOMPARE(stats.unproductive_time, 0.0);
    QCOMPARE(stats.yesterday_productive_sec, 3570.0);
    QCOMPARE(stats.today_sessions.size(), std::size_t(1)); // only the running entry
    QCOMPARE(fakes.storage.habit_reads, 2); // the new day reads it again
    QCOMPARE(log.matching("🔄 Новый день: сброс статистики (2025-03-11)").size(), 1);
    // The running session is not cut at midnight; it counts whole on the new day.
    QVERIFY(run_engine_script(*engine, fakes, "A in s1").isEmpty());
    const auto records = fakes.storage.records();
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[1].date_str, QStringLiteral("2025-03-11"));
    QCOMPARE(records[1].time_str, QStringLiteral("00:00:10"));
    QCOMPARE(records[1].start_time, QStringLiteral("2025-03-10T23:59:30"));
    QCOMPARE(records[1].duration, 40);
    stats = engine->get_current_stats();
    QCOMPARE(stats.unproductive_time, 40.0);
    QCOMPARE(stats.category_stats.value("video"), 40.0);
}

void TestTrackerStep::idle_found_after_midnight_ends_the_session_before_it()
{
    // Input stops at 23:59; the idle period is found at 00:04, so the session
    // ends at 23:59 and is stored under the 10th: it counts for yesterday,
    // not in today's figures.
    EngineFakes fakes(LocalDateTime(QDate(2025, 3, 10), QTime(23, 58, 0), 0));
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, "start A s1 +60 in s0 +300 s0").isEmpty());
    const auto records = fakes.storage.records();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records[0].date_str, QStringLiteral("2025-03-10"));
    QCOMPARE(records[0].duration, 60);
    const CurrentStats stats = engine->get_current_stats();
    QCOMPARE(stats.productive_time, 0.0);
    QVERIFY(stats.category_stats.empty());
    QCOMPARE(stats.yesterday_productive_sec, 60.0);
    QCOMPARE(stats.today_sessions.size(), std::size_t(1)); // the idle period, running since 23:59
    QCOMPARE(stats.today_sessions[0].category, Tempovia::kIdleCategory);
}

void TestTrackerStep::clock_change_cuts_at_the_change()
{
    // Daylight saving ends at 03:00, which becomes 02:00 again, while a
    // session runs; later the clock is set a day forward.
    EngineFakes fakes(LocalDateTime(QDate(2025, 10, 26), QTime(2, 50, 0), 0));
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, "start A s1 +599 in s0 +1 clock:-3600 in s0 +300 in s0").isEmpty());
    auto records = fakes.storage.records();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records[0].start_time, QStringLiteral("2025-10-26T02:50:00"));
    QCOMPARE(records[0].end_time, QStringLiteral("2025-10-26T03:00:00"));
    QCOMPARE(records[0].duration, 600);
    QCOMPARE(engine->current_session()->start_time.to_iso(), QStringLiteral("2025-10-26T02:00:00"));
    QCOMPARE(engine->get_current_stats().productive_time, 600.0);

    // At 02:05 the clock goes a day forward: the part before counts on the
    // 26th, and today starts afresh.
    QVERIFY(run_engine_script(*engine, fakes, "clock:86400 in s0").isEmpty());
    records = fakes.storage.records();
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[1].start_time, QStringLiteral("2025-10-26T02:00:00"));
    QCOMPARE(records[1].end_time, QStringLiteral("2025-10-26T02:05:00"));
    QCOMPARE(records[1].date_str, QStringLiteral("2025-10-26"));
    QCOMPARE(records[1].duration, 300);
    CurrentStats stats = engine->get_current_stats();
    QCOMPARE(stats.productive_time, 0.0);
    QCOMPARE(stats.yesterday_productive_sec, 900.0);
    QVERIFY(run_engine_script(*engine, fakes, "+600 in stop").isEmpty());
    records = fakes.storage.records();
    QCOMPARE(records.size(), std::size_t(3));
    QCOMPARE(records[2].start_time, QStringLiteral("2025-10-27T02:05:00"));
    QCOMPARE(records[2].duration, 600);
    QCOMPARE(engine->get_current_stats().productive_time, 600.0);
}

void TestTrackerStep::rollover_while_stopped_or_paused()
{
    for (const char *state : {"stop", "pause"}) {
        EngineFakes fakes(LocalDateTime(QDate(2025, 3, 10), QTime(23, 50, 0), 0));
        auto engine = fakes.make_engine();
        QVERIFY(run_engine_script(*engine, fakes, QStringLiteral("start A s1 +300 in B s1 +60 ") + state).isEmpty());
        QCOMPARE(engine->get_current_stats().total_time, 360.0);
        fakes.clock.advance(600); // past midnight, no tracking step runs
        const CurrentStats stats = engine->get_current_stats();
        QCOMPARE(stats.total_time, 0.0);
        QCOMPARE(stats.yesterday_productive_sec, 300.0);
        QVERIFY(stats.today_sessions.empty());
        QCOMPARE(stats.distractions, 0);
    }
}

QTEST_GUILESS_MAIN(TestTrackerStep)
#include "test_tracker_step.moc"
