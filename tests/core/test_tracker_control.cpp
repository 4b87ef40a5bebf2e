// Engine state and control: start, stop, pause, resume, the screen-lock
// listener's life, the page title, the manual task and the idle threshold.
#include "support/engine_fakes.h"
#include "support/engine_script.h"
#include "support/log_capture.h"
#include "support/temp_appdata.h"
#include "utils/config_manager.h"

#include <QtTest>

#include <thread>

class TestTrackerControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void start_and_stop_answers();
    void listener_runs_again_after_stop_and_start();
    void held_listener_starts_when_let_go_data();
    void held_listener_starts_when_let_go();
    void pause_and_resume_answers();
    void external_context();
    void manual_task_outside_tracking();
    void manual_task_leaves_the_own_window_out_data();
    void manual_task_leaves_the_own_window_out();
    void idle_threshold_boundary();
    void tasks_cache_and_habit_profile();
    void without_window_services();
    void follows_the_idle_threshold_setting();
    void announces_each_change_of_state();
};

void TestTrackerControl::start_and_stop_answers()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(!engine->is_tracking());
    // Stop while stopped: true, nothing else.
    QVERIFY(engine->stop_tracking());
    QCOMPARE(fakes.storage.flushes(), 0);
    QVERIFY(fakes.storage.audit().empty());
    QVERIFY(engine->start_tracking());
    QVERIFY(!engine->start_tracking());
    QCOMPARE(fakes.storage.audit(), std::vector<QString>{"TRACKER_STARTED:Tracking manually started"});
    QVERIFY(run_engine_script(*engine, fakes, "A s1 +12").isEmpty());
    QVERIFY(engine->stop_tracking());
    QVERIFY(!engine->is_tracking());
    QVERIFY(!engine->current_session());
    QCOMPARE(describe_records(fakes.storage.records()), QStringLiteral("dev:12"));
    QCOMPARE(fakes.storage.flushes(), 1);
    QCOMPARE(fakes.storage.audit().back(), QStringLiteral("TRACKER_STOPPED:Tracking manually stopped"));
    // Stop flushes also without a record.
    QVERIFY(engine->start_tracking());
    QVERIFY(engine->stop_tracking());
    QCOMPARE(fakes.storage.flushes(), 2);
}

void TestTrackerControl::listener_runs_again_after_stop_and_start()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(engine->lock_listener_running());
    QCOMPARE(fakes.platform->started_lock_monitors(), 1);
    engine->start_tracking();
    QCOMPARE(fakes.platform->started_lock_monitors(), 1); // already running
    engine->stop_tracking();
    QVERIFY(!engine->lock_listener_running());
    QCOMPARE(fakes.platform->started_lock_monitors(), 0);
    // A lock while stopped reaches no one.
    fakes.platform->lock_screen();
    QVERIFY(!engine->is_paused());
    engine->start_tracking();
    QVERIFY(engine->lock_listener_running());
    // A lock after stop and start still pauses tracking.
    QVERIFY(run_engine_script(*engine, fakes, "A s1 +5 lock").isEmpty());
    QVERIFY(engine->is_paused());
    QCOMPARE(describe_records(fakes.storage.records()), QStringLiteral("dev:5"));
    // A pause does not survive a stop: the next start tracks at once.
    engine->stop_tracking();
    engine->start_tracking();
    QVERIFY(!engine->is_paused());
    QCOMPARE(engine->pause_reason(), QString());
    QVERIFY(engine->check_window_change());
}

void TestTrackerControl::held_listener_starts_when_let_go_data()
{
    QTest::addColumn<bool>("tracking_when_let_go");
    QTest::newRow("tracking") << true;
    QTest::newRow("not tracking") << false;
}

void TestTrackerControl::held_listener_starts_when_let_go()
{
    QFETCH(bool, tracking_when_let_go);
    EngineFakes fakes;
    Tempovia::Services services = fakes.services();
    services.lock_listener_later = true;
    auto engine = std::make_unique<Tempovia>(services);
    engine->set_config(&fakes.settings);
    QVERIFY(!engine->lock_listener_running());
    QCOMPARE(fakes.platform->started_lock_monitors(), 0);
    if (tracking_when_let_go) {
        // A start of tracking leaves the held listener alone.
        engine->start_tracking();
        QVERIFY(!engine->lock_listener_running());
        fakes.platform->lock_screen();
        QVERIFY(!engine->is_paused());
        fakes.platform->unlock_screen();
    }
    engine->start_lock_listener();
    QCOMPARE(engine->lock_listener_running(), tracking_when_let_go);
    engine->start_lock_listener(); // once only
    QCOMPARE(fakes.platform->started_lock_monitors(), tracking_when_let_go ? 1 : 0);
    if (!tracking_when_let_go) {
        engine->start_tracking();
        QVERIFY(engine->lock_listener_running());
        QCOMPARE(fakes.platform->started_lock_monitors(), 1);
    }
    // From here a lock pauses tracking as with a listener started at once.
    QVERIFY(run_engine_script(*engine, fakes, "A s1 +5 lock").isEmpty());
    QVERIFY(engine->is_paused());
    QCOMPARE(describe_records(fakes.storage.records()), QStringLiteral("dev:5"));
}

void TestTrackerControl::pause_and_resume_answers()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(!engine->pause_tracking());
    QVERIFY(!engine->resume_tracking());
    engine->start_tracking();
    QVERIFY(!engine->resume_tracking());
    QVERIFY(engine->pause_tracking("api"));
    QVERIFY(!engine->pause_tracking());
    QCOMPARE(engine->pause_reason(), QStringLiteral("api"));
    QVERIFY(engine->resume_tracking());
    QVERIFY(!engine->is_paused());
    QVERIFY(engine->pause_tracking());
    QCOMPARE(engine->pause_reason(), QStringLiteral("manual"));
    // Pause hands the record over without a flush.
    QVERIFY(engine->resume_tracking());
    QVERIFY(run_engine_script(*engine, fakes, "A s1 +3 pause").isEmpty());
    QCOMPARE(fakes.storage.records().size(), std::size_t(1));
    QCOMPARE(fakes.storage.flushes(), 0);
}

void TestTrackerControl::external_context()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(!engine->set_external_context("P", "T", QStringLiteral("Page")));
    engine->start_tracking();
    QVERIFY(engine->set_external_context("P", "T", std::nullopt));
    QVERIFY(run_engine_script(*engine, fakes, "B s1 +1 s0").isEmpty());
    QCOMPARE(engine->current_session()->window_info.window_title, "Funny cats - YouTube");
    // Accepted while paused; project and task hint change nothing.
    engine->pause_tracking();
    QVERIFY(engine->set_external_context("P", "T", QStringLiteral("Страница — док")));
    engine->resume_tracking();
    QVERIFY(engine->check_window_change());
    const auto s = engine->current_session();
    QCOMPARE(s->window_info.window_title, "Страница — док");
    QCOMPARE(s->window_info.window_id, Tempovia::api_window_id("Страница — док"));
    QCOMPARE(s->window_info.window_id.size(), 16);
    QCOMPARE(s->classifier, QStringLiteral("Local API"));
    QVERIFY(!s->project);
    QCOMPARE(s->task_hint, QString());
    // The identity is the MD5 of the UTF-8 title.
    QCOMPARE(Tempovia::api_window_id("hello"), "api_5d41402abc4b");
}

void TestTrackerControl::manual_task_outside_tracking()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    engine->set_manual_task(4, "", "Report", "Pr");
    QCOMPARE(engine->manual_task_id(), std::optional<std::int64_t>(4));
    QCOMPARE(fakes.platform->foreground_reads(), 0);
    QVERIFY(run_engine_script(*engine, fakes, "start A s1 +5 pause").isEmpty());
    engine->clear_manual_task();
    engine->set_manual_task(5, "kw", "Other", "");
    QCOMPARE(fakes.storage.records().size(), std::size_t(1));
    QCOMPARE(fakes.storage.records()[0].task_id, std::optional<std::int64_t>(4));
    QCOMPARE(fakes.storage.records()[0].project, std::optional<QString>("Pr"));
    // The manual task survives stop and start.
    QVERIFY(run_engine_script(*engine, fakes, "stop start s1").isEmpty());
    QCOMPARE(engine->current_session()->task_id, std::optional<std::int64_t>(5));
    QCOMPARE(engine->current_session()->task_hint, QStringLiteral("kw"));
    // Clearing while a session runs cuts it and starts one without the task.
    fakes.clock.advance(3);
    engine->clear_manual_task();
    QVERIFY(!engine->current_session()->task_id);
    QCOMPARE(engine->manual_task_title(), QString());
    QCOMPARE(fakes.storage.records().back().task_id, std::optional<std::int64_t>(5));
}

void TestTrackerControl::manual_task_leaves_the_own_window_out_data()
{
    QTest::addColumn<QString>("before");    // the script up to the task's start, the program in front
    QTest::addColumn<QString>("stored");    // the records once back in A and stopped
    QTest::addColumn<QString>("task_rows"); // the titles of the records bound to task 7
    // The session before goes on under the task: the time in the program
    // is its time, and back in its window nothing is cut.
    QTest::newRow("after a session") << "start A s1 +10 OWN s0 +5" << "dev:15 dev:25" << "main.py - VS Code";
    // After an idle period there is no window to go on with: the step
    // starts the task's session when a window of the user comes.
    QTest::newRow("after an idle period") << "th:1 start A s1 +61 s0 OWN" << "dev:1 idle:60 dev:5"
                                          << "main.py - VS Code";
}

void TestTrackerControl::manual_task_leaves_the_own_window_out()
{
    QFETCH(QString, before);
    QFETCH(QString, stored);
    QFETCH(QString, task_rows);
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, before).isEmpty());
    engine->set_manual_task(7, "", "Отчёт", "");
    const QString failure = run_engine_script(*engine, fakes, "+20 in s0 A in s0 +5 stop");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const auto records = fakes.storage.records();
    QCOMPARE(describe_records(records), stored);
    QStringList bound;
    for (const SessionRecord &r : records) {
        QVERIFY2(r.app_name != QStringLiteral("tempovia"), qPrintable(r.window_title));
        if (r.task_id == std::optional<std::int64_t>(7))
            bound << r.window_title;
    }
    QCOMPARE(bound.join(QLatin1Char('|')), task_rows);
}

void TestTrackerControl::idle_threshold_boundary()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QCOMPARE(engine->idle_threshold(), 300.0);
    engine->set_idle_threshold(2);
    QCOMPARE(engine->idle_threshold(), 120.0);
    fakes.wait(119.5);
    QVERIFY(engine->_is_user_active());
    fakes.wait(0.5);
    QCOMPARE(engine->_get_idle_time(), 120.0);
    QVERIFY(!engine->_is_user_active());
    engine->set_idle_threshold(0);
    fakes.input();
    QVERIFY(!engine->_is_user_active());
}

void TestTrackerControl::tasks_cache_and_habit_profile()
{
    EngineFakes fakes;
    fakes.storage.habit = {{10, "разработка"}};
    fakes.storage.tasks = {{1, "A", "", "a", "done"}, {2, "B", "", "b", "todo"}};
    auto engine = fakes.make_engine();
    // The start reads no history for the profile: it is read when first
    // wanted, once.
    QCOMPARE(fakes.storage.habit_reads, 0);
    QCOMPARE(engine->habit_profile(), fakes.storage.habit);
    QCOMPARE(engine->habit_profile(), fakes.storage.habit);
    QCOMPARE(fakes.storage.habit_reads, 1);
    QVERIFY(engine->active_tasks_cache().empty());
    engine->update_tasks_cache();
    QCOMPARE(engine->active_tasks_cache().size(), std::size_t(2)); // every status is kept
}

void TestTrackerControl::without_window_services()
{
    EngineFakes fakes;
    fakes.platform->set_window_services_available(false);
    fakes.platform->set_lock_events_available(false);
    LogCapture log;
    auto engine = fakes.make_engine();
    QCOMPARE(log.matching("⚠️ Win32 libraries not found. Tracking will be limited.").size(), 1);
    QVERIFY(!engine->lock_listener_running());
    // Every probe gives the fallback window, which stays one session while it lasts.
    QVERIFY(run_engine_script(*engine, fakes, "start s1 +5 s0 +5 s0 stop").isEmpty());
    const auto records = fakes.storage.records();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records[0].app_name, QStringLiteral("Unknown"));
    QCOMPARE(records[0].window_title, QStringLiteral("Unknown Window"));
    QVERIFY(records[0].window_id.startsWith("fallback_"));
    QCOMPARE(records[0].duration, 10);
}

void TestTrackerControl::follows_the_idle_threshold_setting()
{
    // No window involved: the engine takes the threshold from its settings
    // and follows every change, from whichever thread makes it.
    TempAppData env;
    auto config = std::make_unique<ConfigManager>();
    config->set_idle_threshold_min(3);
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QCOMPARE(engine->idle_threshold(), 300.0); // the fakes' settings have none
    engine->set_config(config.get());
    QCOMPARE(engine->idle_threshold(), 180.0);

    fakes.wait(200);
    QVERIFY(!engine->_is_user_active());
    config->set_idle_threshold_min(5);
    QCOMPARE(engine->idle_threshold(), 300.0);
    QVERIFY(engine->_is_user_active());
    std::thread rest([&] { config->set_idle_threshold_min(2); });
    rest.join();
    QCOMPARE(engine->idle_threshold(), 120.0);
    // Other settings leave it alone.
    config->set_focus_duration_min(50);
    QCOMPARE(engine->idle_threshold(), 120.0);

    // Settings that are no longer the engine's move nothing.
    engine->set_config(&fakes.settings);
    config->set_idle_threshold_min(9);
    QCOMPARE(engine->idle_threshold(), 120.0);
    engine->set_config(config.get());
    QCOMPARE(engine->idle_threshold(), 540.0);
    // An engine that is gone hears nothing more.
    engine.reset();
    config->set_idle_threshold_min(4);
}

void TestTrackerControl::announces_each_change_of_state()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QStringList heard;
    auto subscription = engine->state_listeners().subscribe([&] {
        // Called with the engine lock released: the state can be read.
        heard << (engine->is_tracking() ? (engine->is_paused() ? "paused:" + engine->pause_reason() : "tracking")
                                        : "stopped");
    });
    QVERIFY(engine->start_tracking());
    QVERIFY(!engine->start_tracking());
    QVERIFY(engine->pause_tracking(QStringLiteral("api")));
    QVERIFY(!engine->pause_tracking());
    QVERIFY(engine->resume_tracking());
    QVERIFY(!engine->resume_tracking());
    fakes.platform->lock_screen();
    fakes.platform->unlock_screen();
    QVERIFY(engine->stop_tracking());
    QVERIFY(engine->stop_tracking()); // already stopped: no change
    fakes.platform->lock_screen();    // not tracking: no change
    QCOMPARE(heard, (QStringList{"tracking", "paused:api", "tracking", "paused:screen_lock", "tracking",
                                 "stopped"}));
}

QTEST_GUILESS_MAIN(TestTrackerControl)
#include "test_tracker_control.moc"
