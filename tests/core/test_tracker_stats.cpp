// Today's statistics: totals and efficiency with a running session, focus
// runs, peak hour and top time eater, and the restore of today's history.
#include "support/engine_fakes.h"
#include "support/engine_script.h"
#include "support/log_capture.h"
#include "support/timeline_spec.h"

#include "core/data_manager.h"

#include <QtTest>

class TestTrackerStats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void current_stats_data();
    void current_stats();
    void restore_data();
    void restore();
    void live_and_restored_figures();
    void snapshot_is_a_copy();
    void timeline_is_shared_until_an_entry_is_added();
    void pass_asks_idle_time_once_data();
    void pass_asks_idle_time_once();
    void pause_and_stop_let_the_window_watch_go();
    void pause_state_and_task_title();
};

void TestTrackerStats::current_stats_data()
{
    QTest::addColumn<QString>("stored");  // today's stored sessions (timeline_spec.h)
    QTest::addColumn<QString>("script");  // then this runs (engine_script.h); the clock starts at 09:00
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("efficiency");
    QTest::addColumn<double>("current_focus");
    QTest::addColumn<double>("longest_focus");
    QTest::addColumn<int>("peak_hour"); // -1: none
    QTest::addColumn<QString>("eater");

    QTest::newRow("empty day") << "" << "" << 0.0 << 0.0 << 0.0 << 0.0 << -1 << "";
    QTest::newRow("productive session running 600 s") << "" << "start A s1 +600" << 600.0 << 0.0 << 600.0 << 600.0
                                                      << 9 << "";
    QTest::newRow("unproductive running: 60 %") << "P3600@07:00 U1800" << "start B s1 +600" << 6000.0 << 60.0
                                                << 0.0 << 3600.0 << 7 << "app.exe";
    QTest::newRow("running idle counts in the denominator")
        << "P3600@07:00" << "th:1 start A s1 +60 s0 +840" << 4500.0 << 80.0 << 3600.0 << 3600.0 << 7 << "";
    // A stored idle entry is unproductive time once restored.
    QTest::newRow("idle entry does not end the run") << "P1200@07:00 I300" << "start A s1 +60" << 1560.0
                                                     << 1200.0 / 1560 * 100 << 1260.0 << 1260.0 << 7 << "";
    QTest::newRow("unproductive entry ends the run") << "P1200@07:00 U100" << "start A s1 +60" << 1360.0
                                                     << 1200.0 / 1360 * 100 << 60.0 << 1200.0 << 7 << "app.exe";
    QTest::newRow("whole entry goes to its start hour") << "P4800@07:50 P600@08:00" << "" << 5400.0 << 100.0
                                                        << 5400.0 << 5400.0 << 7 << "";
    QTest::newRow("equal hours: first in list order") << "P600@08:00 U10 P600@07:00" << "" << 1210.0
                                                      << 1200.0 / 1210 * 100 << 600.0 << 600.0 << 8 << "app.exe";
    QTest::newRow("eater counted after productive work only")
        << "P100/A U100/B I100 U100/C P100/D U100/B" << "" << 600.0 << 200.0 / 600 * 100 << 0.0 << 100.0 << 8
        << "B";
    QTest::newRow("idle between work and the switch") << "P100/A I100 U100/C" << "" << 300.0 << 100.0 / 300 * 100
                                                      << 0.0 << 100.0 << 8 << "C";
    QTest::newRow("eater ties go to the first counted") << "P1/A U1/C P1/A U1/B P1/A U1/B P1/A U1/C" << "" << 8.0
                                                        << 50.0 << 0.0 << 1.0 << 8 << "C";
    // The running session counts last, on top of the day's figures.
    QTest::newRow("running session becomes the peak hour") << "P600@07:00" << "start A s1 +700" << 1300.0
                                                           << 600.0 / 1300 * 100 << 1300.0 << 1300.0 << 9 << "";
    QTest::newRow("running session short of the peak hour") << "P600@07:00" << "start A s1 +500" << 1100.0
                                                            << 600.0 / 1100 * 100 << 1100.0 << 1100.0 << 7 << "";
    QTest::newRow("running switch ties: first counted") << "P1/A U1/C P1/A U1/C P1/A U1/chrome.exe"
                                                        << "start A s1 +5 B s1 +5" << 16.0 << 50.0 << 0.0 << 5.0 << 9
                                                        << "C";
    QTest::newRow("running switch breaks the tie") << "P1/A U1/C P1/A U1/chrome.exe" << "start A s1 +5 B s1 +5"
                                                   << 14.0 << 50.0 << 0.0 << 5.0 << 9 << "chrome.exe";
    QTest::newRow("closed and running switches") << "" << "start A s1 +60 B s1 +30 A s1 +60 B s1 +5" << 155.0
                                                 << 120.0 / 155 * 100 << 0.0 << 60.0 << 9 << "chrome.exe";
}

void TestTrackerStats::current_stats()
{
    QFETCH(QString, stored);
    QFETCH(QString, script);
    QFETCH(double, total);
    QFETCH(double, efficiency);
    QFETCH(double, current_focus);
    QFETCH(double, longest_focus);
    QFETCH(int, peak_hour);
    QFETCH(QString, eater);
    EngineFakes fakes;
    fakes.storage.today = timeline_from_spec(stored, fakes.clock.now().date());
    auto engine = fakes.make_engine();
    const QString failure = run_engine_script(*engine, fakes, script);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const CurrentStats s = engine->get_current_stats();
    QCOMPARE(s.total_time, total);
    QCOMPARE(s.efficiency, efficiency);
    QCOMPARE(s.current_focus, current_focus);
    QCOMPARE(s.longest_focus, longest_focus);
    QCOMPARE(s.peak_hour.value_or(-1), peak_hour);
    QCOMPARE(s.top_time_eater.value_or(QString()), eater);
    QCOMPARE(s.current_session.has_value(), !script.isEmpty());
    if (s.current_session) {
        QVERIFY(!s.today_sessions.back().duration);
        QCOMPARE(double(s.current_session->duration), std::floor(s.today_sessions.back().length()));
    }
}

void TestTrackerStats::restore_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("productive");
    QTest::addColumn<double>("unproductive");
    QTest::addColumn<double>("idle_in_categories");
    QTest::addColumn<int>("distractions");
    QTest::addColumn<double>("longest");
    QTest::addColumn<double>("project_a");

    // The restore counts stored idle time as unproductive time under
    // "бездействие"; it neither ends a productive run nor hides a distraction.
    QTest::newRow("idle does not end the run") << "P1800 I600 P1200" << 3000.0 << 600.0 << 600.0 << 0 << 3000.0
                                               << 0.0;
    QTest::newRow("idle between work and a switch") << "P100 I100 U100" << 100.0 << 200.0 << 100.0 << 1 << 100.0
                                                    << 0.0;
    QTest::newRow("two distractions") << "P600 U300 I400 U200 P900 U100" << 1500.0 << 1000.0 << 400.0 << 2
                                      << 900.0 << 0.0;
    QTest::newRow("first run is the longest") << "P1000 U10 P500" << 1500.0 << 10.0 << 0.0 << 1 << 1000.0 << 0.0;
    QTest::newRow("projects") << "P100#A P50#A U20 P10" << 160.0 << 20.0 << 0.0 << 1 << 150.0 << 150.0;
    QTest::newRow("across midnight counts whole") << "P1800@00:00" << 1800.0 << 0.0 << 0.0 << 0 << 1800.0 << 0.0;
}

void TestTrackerStats::restore()
{
    QFETCH(QString, stored);
    QFETCH(double, productive);
    QFETCH(double, unproductive);
    QFETCH(double, idle_in_categories);
    QFETCH(int, distractions);
    QFETCH(double, longest);
    QFETCH(double, project_a);
    EngineFakes fakes;
    fakes.storage.today = timeline_from_spec(stored, fakes.clock.now().date());
    fakes.storage.yesterday_productive = 777;
    LogCapture log;
    auto engine = fakes.make_engine();
    QCOMPARE(log.matching(QStringLiteral("📥 Восстановлено %1 сессий за сегодня").arg(fakes.storage.today.size())).size(), 1);
    for (int round = 0; round < 2; ++round) { // the same figures twice
        const CurrentStats s = engine->get_current_stats();
        QCOMPARE(s.productive_time, productive);
        QCOMPARE(s.unproductive_time, unproductive);
        QCOMPARE(s.efficiency, productive / (productive + unproductive) * 100);
        QCOMPARE(s.category_stats.value("бездействие"), idle_in_categories);
        QCOMPARE(s.category_stats.contains("бездействие"), idle_in_categories > 0);
        QCOMPARE(s.distractions, distractions);
        QCOMPARE(s.longest_focus, longest);
        QCOMPARE(s.project_stats.value("A"), project_a);
        QCOMPARE(s.yesterday_productive_sec, 777.0);
        QCOMPARE(s.today_sessions.size(), fakes.storage.today.size());
        engine->_restore_today_history();
    }
}

void TestTrackerStats::live_and_restored_figures()
{
    // A day tracked live into the database, then the program starts again on
    // the same file. The two count by their own rules: the live step keeps
    // idle time out of the totals and takes an idle period between work and
    // a switch as the end of the work; the restore counts the stored idle
    // session as unproductive time and passes over it for distractions.
    EngineFakes fakes(LocalDateTime(LocalDateTime::now().date(), QTime(9, 0, 0), 0));
    fakes.use_database();
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes,
                              "th:1 start A s1 +30 in B s1 +50 in A s1 +40 in +100 s0 +30 B in s1 +20 in A2 s1 "
                              "+40 in B2 s1 +5 pause")
                .isEmpty());
    const CurrentStats live = engine->get_current_stats();
    QCOMPARE(describe_records(fakes.stored()), QStringLiteral("dev:30 video:50 dev:80 idle:90 video:20 dev:40 video:5"));
    QCOMPARE(live.distractions, 2);
    QCOMPARE(live.longest_focus, 80.0);
    QCOMPARE(live.productive_time, 150.0);
    QCOMPARE(live.unproductive_time, 75.0);
    QVERIFY(!live.category_stats.contains(Tempovia::kIdleCategory));
    engine->stop_tracking();
    engine.reset();

    // The restart: a new storage object on the same file, a new engine.
    fakes.database_storage.reset();
    fakes.data_manager = std::make_unique<DataManager>();
    fakes.database_storage = std::make_unique<DataManagerTrackerStorage>(*fakes.data_manager);
    fakes.storage_in_use = fakes.database_storage.get();
    auto restarted = fakes.make_engine();
    SecondsByName categories = live.category_stats;
    categories.add(Tempovia::kIdleCategory, 90.0);
    for (int round = 0; round < 2; ++round) {
        const CurrentStats restored = restarted->get_current_stats();
        QCOMPARE(restored.productive_time, live.productive_time);
        QCOMPARE(restored.unproductive_time, live.unproductive_time + 90.0);
        QCOMPARE(restored.efficiency, 150.0 / 315.0 * 100);
        QCOMPARE(restored.category_stats, categories);
        QCOMPARE(restored.distractions, 3);
        QCOMPARE(restored.longest_focus, live.longest_focus);
        QCOMPARE(restored.current_focus, live.current_focus);
        QCOMPARE(restored.peak_hour, live.peak_hour);
        QCOMPARE(restored.top_time_eater, live.top_time_eater);
        QCOMPARE(restored.today_sessions.size(), live.today_sessions.size());
        restarted->_restore_today_history();
    }
}

void TestTrackerStats::snapshot_is_a_copy()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, "start A s1 +10 B s1 +5").isEmpty());
    const CurrentStats before = engine->get_current_stats();
    QVERIFY(run_engine_script(*engine, fakes, "+5 A s1 +5").isEmpty());
    engine->update_current_category("other", false);
    QCOMPARE(before.today_sessions.size(), std::size_t(2));
    QCOMPARE(before.current_session->category, QStringLiteral("video"));
    QCOMPARE(before.current_session->duration, 5);
    QCOMPARE(before.category_stats.value("video"), 0.0);
}

void TestTrackerStats::timeline_is_shared_until_an_entry_is_added()
{
    EngineFakes fakes;
    fakes.storage.today = timeline_from_spec("P600@07:00 U60", fakes.clock.now().date());
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, "start A s1 +10").isEmpty());

    // Two records of the same session share the closed entries; each has
    // its own running entry.
    const CurrentStats first = engine->get_current_stats();
    QVERIFY(run_engine_script(*engine, fakes, "+5 s0").isEmpty());
    const CurrentStats second = engine->get_current_stats();
    QVERIFY(first.today_sessions.shared_entries());
    QCOMPARE(second.today_sessions.shared_entries(), first.today_sessions.shared_entries());
    QCOMPARE(first.today_sessions.size(), std::size_t(3));
    QCOMPARE(first.today_sessions.back().end_time.secs_to(second.today_sessions.back().end_time), 5.0);
    const CurrentStats copied = second; // the queued signal's copy
    QVERIFY(copied.today_sessions.same_parts(second.today_sessions));

    // A closed session makes a new list; the records already out keep theirs.
    QVERIFY(run_engine_script(*engine, fakes, "B s1 +3").isEmpty());
    const CurrentStats third = engine->get_current_stats();
    QVERIFY(third.today_sessions.shared_entries() != second.today_sessions.shared_entries());
    QCOMPARE(third.today_sessions.size(), std::size_t(4));
    QCOMPARE(third.today_sessions[2].category, QStringLiteral("dev"));
    QCOMPARE(third.today_sessions[2].duration.value(), 15.0);
    QCOMPARE(third.today_sessions.back().category, QStringLiteral("video"));
    QCOMPARE(second.today_sessions.size(), std::size_t(3));
    QCOMPARE(second.today_sessions.back().category, QStringLiteral("dev"));
    QVERIFY(!second.today_sessions.back().duration);

    // A restore reads today again: a list of its own with what storage holds.
    fakes.storage.today = timeline_from_spec("P60@07:00", fakes.clock.now().date());
    engine->_restore_today_history();
    const CurrentStats restored = engine->get_current_stats();
    QVERIFY(restored.today_sessions.shared_entries() != third.today_sessions.shared_entries());
    QCOMPARE(restored.today_sessions.size(), std::size_t(2));
    QCOMPARE(restored.peak_hour, std::optional<int>(7));
    QCOMPARE(third.today_sessions.size(), std::size_t(4));
}

void TestTrackerStats::pause_and_stop_let_the_window_watch_go()
{
    // No probe comes while paused or stopped: the platform stops following
    // the window in front, so its change events do not pile up unread.
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, "start A s1 +5").isEmpty());
    QCOMPARE(fakes.platform->watch_stops(), 0);
    QVERIFY(engine->pause_tracking(QStringLiteral("manual")));
    QCOMPARE(fakes.platform->watch_stops(), 1);
    QVERIFY(!engine->pause_tracking(QStringLiteral("manual")));
    QVERIFY(engine->resume_tracking());
    QCOMPARE(fakes.platform->watch_stops(), 1);
    QVERIFY(engine->stop_tracking());
    QCOMPARE(fakes.platform->watch_stops(), 2);
}

void TestTrackerStats::pass_asks_idle_time_once_data()
{
    QTest::addColumn<QString>("setup");   // the engine's state before the pass (engine_script.h)
    QTest::addColumn<double>("idle");     // seconds without input at the pass
    QTest::addColumn<bool>("step_reads"); // the step itself asks for the idle time
    QTest::addColumn<bool>("is_idle");

    QTest::newRow("window in front") << "start A s1 +5" << 10.0 << true << false;
    QTest::newRow("window in front, user away") << "th:1 start A s1 +5" << 120.0 << true << true;
    QTest::newRow("own window in front") << "start A s1 +5 OWN" << 10.0 << false << false;
    QTest::newRow("probe failed") << "start A s1 +5 NONE" << 120.0 << false << false;
    QTest::newRow("paused") << "th:1 start A s1 pause" << 120.0 << false << true;
    QTest::newRow("stopped") << "th:1 start A s1 stop" << 120.0 << false << true;
}

void TestTrackerStats::pass_asks_idle_time_once()
{
    QFETCH(QString, setup);
    QFETCH(double, idle);
    QFETCH(bool, step_reads);
    QFETCH(bool, is_idle);
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, setup).isEmpty());
    fakes.platform->set_idle_seconds(idle);

    // One pass: the step, then its statistics.
    int before = fakes.platform->idle_reads();
    engine->check_window_change();
    QCOMPARE(fakes.platform->idle_reads() - before, step_reads ? 1 : 0);
    const CurrentStats pass = engine->get_pass_stats();
    QCOMPARE(fakes.platform->idle_reads() - before, 1);
    QCOMPARE(pass.is_idle, is_idle);

    // The step's reading serves its own pass only; the REST thread's
    // statistics ask for themselves.
    before = fakes.platform->idle_reads();
    QCOMPARE(engine->get_pass_stats().is_idle, is_idle);
    QCOMPARE(engine->get_current_stats().is_idle, is_idle);
    QCOMPARE(fakes.platform->idle_reads() - before, 2);
}

void TestTrackerStats::pause_state_and_task_title()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    engine->set_manual_task(3, "", "Write report", "");
    engine->set_focus_mode(true);
    QVERIFY(run_engine_script(*engine, fakes, "start A s1 +5 pause:api").isEmpty());
    CurrentStats s = engine->get_current_stats();
    QVERIFY(s.is_paused);
    QCOMPARE(s.pause_reason, QStringLiteral("api"));
    QCOMPARE(s.active_task_title, QStringLiteral("Write report"));
    QVERIFY(s.is_focus_mode);
    QVERIFY(!s.current_session);
    QVERIFY(!s.is_idle);
    engine->set_idle_threshold(1);
    fakes.wait(60);
    QVERIFY(engine->get_current_stats().is_idle);
    QVERIFY(engine->resume_tracking());
    s = engine->get_current_stats();
    QVERIFY(!s.is_paused);
    QCOMPARE(s.pause_reason, QString());
}

QTEST_GUILESS_MAIN(TestTrackerStats)
#include "test_tracker_stats.moc"
