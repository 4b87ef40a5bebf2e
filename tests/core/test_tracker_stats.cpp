// Today's statistics: totals and efficiency with a running session, focus
// runs, peak hour and top time eater, and the restore of today's history.
#include "support/engine_fakes.h"
#include "support/engine_script.h"
#include "support/log_capture.h"
#include "support/timeline_spec.h"

#include "core/data_manager.h"

#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

class TestTrackerStats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void current_stats_data();
    void current_stats();
    void restore_data();
    void restore();
    void restore_in_background_data();
    void restore_in_background();
    void live_and_restored_figures();
    void snapshot_is_a_copy();
    void timeline_is_shared_until_an_entry_is_added();
    void pass_asks_idle_time_at_most_once_data();
    void pass_asks_idle_time_at_most_once();
    void idle_state_flips_at_the_second_with_few_reads_data();
    void idle_state_flips_at_the_second_with_few_reads();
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

void TestTrackerStats::restore_in_background_data()
{
    QTest::addColumn<QString>("stored"); // today's stored sessions (timeline_spec.h)
    QTest::addColumn<QString>("script"); // runs while the restore is held (engine_script.h)

    QTest::newRow("nothing stored, a session closes") << "" << "start A s1 +60 B s1 +30 A s1 +5";
    QTest::newRow("stored day, a session closes") << "P600@07:00 U300 I100" << "start A s1 +60 B s1 +30 A s1 +5";
    QTest::newRow("stored day, a distraction after stored work") << "P1200@07:00" << "start B s1 +40 A s1 +20";
    QTest::newRow("stored day, an idle period closes")
        << "P300@07:00 U60" << "th:1 start A s1 +30 in +100 s0 +30 B in s1 +20";
    QTest::newRow("stored day, tracking started and stopped") << "P300@07:00" << "start A s1 +50 stop";
    QTest::newRow("stored day, nothing runs") << "P300@07:00 U60#X" << "";
}

void TestTrackerStats::restore_in_background()
{
    QFETCH(QString, stored);
    QFETCH(QString, script);

    // The reference: today restored by the constructor, then the script.
    EngineFakes reference;
    reference.storage.today = timeline_from_spec(stored, reference.clock.now().date());
    reference.storage.yesterday_productive = 321;
    auto expected_engine = reference.make_engine();
    QVERIFY(run_engine_script(*expected_engine, reference, script).isEmpty());
    const CurrentStats expected = expected_engine->get_current_stats();

    // The same day restored on the engine's own thread, held inside its read
    // of today while the script's records arrive on another thread.
    EngineFakes fakes;
    fakes.storage.today = reference.storage.today;
    fakes.storage.yesterday_productive = 321;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> reading{false};
    fakes.storage.on_today_read = [&] {
        reading = true;
        released.wait();
    };
    Tempovia::Services services = fakes.services();
    services.restore_later = true;
    Tempovia engine(services);
    engine.set_config(&fakes.settings);
    const bool read_early = reading;
    engine.restore_today_in_background();

    std::atomic<bool> script_done{false};
    QString failure;
    std::thread records;
    bool released_once = false;
    const auto let_go = [&] {
        if (!released_once)
            release.set_value();
        released_once = true;
        if (records.joinable())
            records.join();
    };
    auto cleanup = qScopeGuard(let_go); // a failed check never leaves the restore held
    QVERIFY(!read_early); // nothing read before it is asked for
    QTRY_VERIFY(reading.load());
    records = std::thread([&] {
        failure = run_engine_script(engine, fakes, script);
        script_done = true;
    });
    // What takes no lock answers meanwhile; the records wait for the day.
    (void)engine.is_tracking();
    QTest::qWait(50);
    const bool waited = !script_done || script.isEmpty();
    const bool none_stored = fakes.storage.records().empty();
    let_go();
    QVERIFY(waited);
    QVERIFY(none_stored);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const CurrentStats s = engine.get_current_stats();
    QCOMPARE(s.productive_time, expected.productive_time);
    QCOMPARE(s.unproductive_time, expected.unproductive_time);
    QCOMPARE(s.total_time, expected.total_time);
    QCOMPARE(s.category_stats, expected.category_stats);
    QCOMPARE(s.project_stats, expected.project_stats);
    QCOMPARE(s.distractions, expected.distractions);
    QCOMPARE(s.longest_focus, expected.longest_focus);
    QCOMPARE(s.current_focus, expected.current_focus);
    QCOMPARE(s.yesterday_productive_sec, 321.0);
    QCOMPARE(s.today_sessions.size(), expected.today_sessions.size());
    for (std::size_t i = 0; i < s.today_sessions.size(); ++i) {
        QCOMPARE(s.today_sessions[i].category, expected.today_sessions[i].category);
        QCOMPARE(s.today_sessions[i].length(), expected.today_sessions[i].length());
    }
    // Every closed session stored once, none lost.
    QCOMPARE(describe_records(fakes.storage.records()), describe_records(reference.storage.records()));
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
    QCOMPARE(before.category_stats.value("dev"), 10.0);
    QCOMPARE(engine->get_current_stats().category_stats.value("video"), 10.0);

    // Copies of a record share its session and lists; a copy changed keeps
    // the change to itself.
    CurrentStats copy = before;
    copy.current_session.edit().duration = 99;
    copy.category_stats.add("video", 1);
    QCOMPARE(before.current_session->duration, 5);
    QCOMPARE(before.category_stats.value("video"), 0.0);
    QCOMPARE(copy.current_session->duration, 99);
    QCOMPARE(copy.category_stats.value("video"), 1.0);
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

void TestTrackerStats::pass_asks_idle_time_at_most_once_data()
{
    QTest::addColumn<QString>("setup");   // the engine's state before the pass (engine_script.h)
    QTest::addColumn<bool>("step_reads"); // the step itself asks for the idle time
    QTest::addColumn<bool>("pass_reads"); // the pass asks at all
    QTest::addColumn<bool>("is_idle");

    // The last answer was 0 at the first step; the counter cannot have
    // reached the threshold before it has passed since.
    QTest::newRow("window in front") << "start A s1 +5" << false << false << false;
    QTest::newRow("window in front, user away") << "th:1 start A s1 +120" << true << true << true;
    QTest::newRow("own window in front") << "start A s1 +5 OWN" << false << false << false;
    QTest::newRow("own window in front, user away") << "th:1 start A s1 +120 OWN" << false << true << true;
    QTest::newRow("probe failed") << "start A s1 +5 NONE" << false << false << false;
    QTest::newRow("paused") << "th:1 start A s1 pause +120" << false << true << true;
    QTest::newRow("stopped") << "th:1 start A s1 stop +120" << false << true << true;
}

void TestTrackerStats::pass_asks_idle_time_at_most_once()
{
    QFETCH(QString, setup);
    QFETCH(bool, step_reads);
    QFETCH(bool, pass_reads);
    QFETCH(bool, is_idle);
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, setup).isEmpty());

    // One pass: the step, then its statistics.
    int before = fakes.platform->idle_reads();
    engine->check_window_change();
    QCOMPARE(fakes.platform->idle_reads() - before, step_reads ? 1 : 0);
    const CurrentStats pass = engine->get_pass_stats();
    QCOMPARE(fakes.platform->idle_reads() - before, pass_reads ? 1 : 0);
    QCOMPARE(pass.is_idle, is_idle);

    // The step's reading serves its own pass only: the next pass asks again
    // when the user may be away. The REST thread's statistics always ask.
    before = fakes.platform->idle_reads();
    QCOMPARE(engine->get_pass_stats().is_idle, is_idle);
    QCOMPARE(fakes.platform->idle_reads() - before, is_idle ? 1 : 0);
    QCOMPARE(engine->get_current_stats().is_idle, is_idle);
    QCOMPARE(fakes.platform->idle_reads() - before, is_idle ? 2 : 1);
}

void TestTrackerStats::idle_state_flips_at_the_second_with_few_reads_data()
{
    // One pass a second from second 0 to `last`, with the idle threshold of
    // `minutes` (changed to `later_minutes` at second `change_at`), input at
    // the `inputs` seconds and the wall clock set by `clock_by` seconds at
    // second 30. The user is away at each pass exactly when the seconds
    // since the last input reach the threshold (as if asked every pass);
    // the system is asked `reads` times instead of `last` + 1.
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QList<int>>("inputs");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("change_at"); // -1: none
    QTest::addColumn<int>("later_minutes");
    QTest::addColumn<double>("clock_by");
    QTest::addColumn<int>("away_from"); // -1: never
    QTest::addColumn<int>("back_at");   // -1: not back by `last`
    QTest::addColumn<int>("reads");

    // Asked at 0 (0 s) and 60; away from 60, asked every pass 60..70.
    QTest::newRow("no input") << 1 << QList<int>{} << 70 << -1 << 0 << 0.0 << 60 << -1 << 12;
    // Asked at 0, 60 (30 s: input at 30), 90 (60 s): away at 90, asked 90..100.
    QTest::newRow("input in between") << 1 << QList<int>{30} << 100 << -1 << 0 << 0.0 << 90 << -1 << 13;
    // Away from 60, asked every pass; the input at 75 is seen at 75, then
    // nothing is asked up to 100.
    QTest::newRow("back on the first input") << 1 << QList<int>{75} << 100 << -1 << 0 << 0.0 << 60 << 75 << 17;
    // Back at 75, away again at 135.
    QTest::newRow("away again") << 1 << QList<int>{75} << 140 << -1 << 0 << 0.0 << 60 << 75 << 23;
    // 120 s at first; lowered to 60 s at 70: asked at once, away at once.
    QTest::newRow("threshold lowered") << 2 << QList<int>{} << 75 << 70 << 1 << 0.0 << 70 << -1 << 7;
    // Raised to 120 s at 50: the counter reaches it at 120.
    QTest::newRow("threshold raised") << 1 << QList<int>{} << 125 << 50 << 2 << 0.0 << 120 << -1 << 7;
    // The wall clock set back an hour at 30: the steady clock still counts.
    QTest::newRow("wall clock set back") << 1 << QList<int>{} << 65 << -1 << 0 << -3600.0 << 60 << -1 << 7;
    // Set forward an hour (as after a suspend): asked at once; 30 s so far.
    QTest::newRow("wall clock set forward") << 1 << QList<int>{} << 65 << -1 << 0 << 3600.0 << 60 << -1 << 8;
}

void TestTrackerStats::idle_state_flips_at_the_second_with_few_reads()
{
    QFETCH(int, minutes);
    QFETCH(QList<int>, inputs);
    QFETCH(int, last);
    QFETCH(int, change_at);
    QFETCH(int, later_minutes);
    QFETCH(double, clock_by);
    QFETCH(int, away_from);
    QFETCH(int, back_at);
    QFETCH(int, reads);
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    engine->set_idle_threshold(minutes);
    fakes.show("code.exe", "main.cpp", 100);
    QVERIFY(engine->start_tracking());

    const int before = fakes.platform->idle_reads();
    int first_away = -1;
    int first_back = -1;
    for (int second = 0; second <= last; ++second) {
        if (second > 0)
            fakes.wait(1);
        if (second == 30 && clock_by != 0.0)
            fakes.clock.set_by(clock_by);
        if (second == change_at)
            engine->set_idle_threshold(later_minutes);
        if (inputs.contains(second))
            fakes.input();
        engine->check_window_change();
        const CurrentStats pass = engine->get_pass_stats();
        const bool away = fakes.idle >= engine->idle_threshold();
        QVERIFY2(pass.is_idle == away, qPrintable(QStringLiteral("second %1").arg(second)));
        const std::optional<RunningSession> session = engine->current_session();
        QVERIFY(session);
        QVERIFY2(session->is_idle_period == away, qPrintable(QStringLiteral("second %1").arg(second)));
        if (away && first_away < 0)
            first_away = second;
        if (!away && first_away >= 0 && first_back < 0)
            first_back = second;
    }
    QCOMPARE(first_away, away_from);
    QCOMPARE(first_back, back_at);
    QCOMPARE(fakes.platform->idle_reads() - before, reads);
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
