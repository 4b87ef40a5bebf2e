// The status snapshot (what the local API's /status shows) against today's
// full statistics taken at the same moment: every figure it carries must be
// the one get_current_stats reports, for the shapes of a day that change them.
#include "support/engine_fakes.h"
#include "support/engine_script.h"
#include "support/timeline_spec.h"

#include <QtTest>

class TestTrackerStatus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matches_current_stats_data();
    void matches_current_stats();
};

void TestTrackerStatus::matches_current_stats_data()
{
    QTest::addColumn<QString>("stored"); // today's stored sessions (timeline_spec.h)
    QTest::addColumn<QString>("script"); // then this runs (engine_script.h); the clock starts at 09:00
    QTest::addColumn<bool>("focus_mode");
    QTest::addColumn<double>("current_focus"); // to show the row reaches the case it names

    QTest::newRow("empty day") << "" << "" << false << 0.0;
    QTest::newRow("stored day, nothing running") << "P1200@07:00 U100 P300" << "" << false << 300.0;
    QTest::newRow("running productive after work and idle") << "P1200@07:00 I300" << "start A s1 +60" << true
                                                            << 1260.0;
    QTest::newRow("running unproductive ends the run") << "P1200@07:00 U100" << "start B s1 +61" << false << 0.0;
    QTest::newRow("running idle session is passed over")
        << "P3600@07:00" << "th:1 start A s1 +60 s0 +840" << false << 3600.0;
    QTest::newRow("relabelled idle, not productive") << "P100@07:00" << "start A s1 +30 cat:бездействие:0 +20"
                                                     << false << 100.0;
    QTest::newRow("relabelled unproductive") << "P100@07:00" << "start A s1 +30 cat:чтение:0 +20" << false << 0.0;
    QTest::newRow("paused through the API") << "P600@07:00" << "start A s1 +30 pause:api" << false << 630.0;
    QTest::newRow("a tracked day with switches")
        << "" << "th:1 start A s1 +30 in B s1 +50 in A s1 +40 in +100 s0 +30 B in s1 +20 in A2 s1 +40 in B2 s1 +5"
        << false << 0.0;
    QTest::newRow("past midnight") << "P600@07:00" << "start A s1 +3000 +51000" << false << 54000.0;
}

void TestTrackerStatus::matches_current_stats()
{
    QFETCH(QString, stored);
    QFETCH(QString, script);
    QFETCH(bool, focus_mode);
    QFETCH(double, current_focus);
    EngineFakes fakes;
    fakes.settings.projects = {{QStringLiteral("Alpha"), {QStringLiteral("main")}}};
    fakes.storage.today = timeline_from_spec(stored, fakes.clock.now().date());
    auto engine = fakes.make_engine();
    const QString failure = run_engine_script(*engine, fakes, script);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    engine->set_focus_mode(focus_mode);

    // The fake clock stands still between the two.
    const StatusSnapshot status = engine->get_status_snapshot();
    const CurrentStats stats = engine->get_current_stats();
    QCOMPARE(status.current_focus, current_focus);
    QCOMPARE(status.is_paused, stats.is_paused);
    QCOMPARE(status.is_focus_mode, stats.is_focus_mode);
    QCOMPARE(status.pause_reason, stats.pause_reason);
    QCOMPARE(status.productive_time, stats.productive_time);
    QCOMPARE(status.unproductive_time, stats.unproductive_time);
    QCOMPARE(status.efficiency, stats.efficiency);
    QCOMPARE(status.current_focus, stats.current_focus);
    QCOMPARE(status.distractions, stats.distractions);
    QCOMPARE(status.current_session.has_value(), stats.current_session.has_value());
    if (const auto &running = stats.current_session) {
        const StatusSnapshot::Session &s = *status.current_session;
        QCOMPARE(s.app_name, running->window_info.app_name);
        QCOMPARE(s.window_title, running->window_info.window_title);
        QCOMPARE(s.category, running->category);
        QCOMPARE(s.productive, running->productive);
        QCOMPARE(s.duration, running->duration);
        QCOMPARE(s.project, running->project);
    }
}

QTEST_GUILESS_MAIN(TestTrackerStatus)
#include "test_tracker_status.moc"
