// One engine used at once from every thread that uses it in the program: the
// tracker thread, a REST-like reader and controller, a GUI-like reader and
// controller, and the screen-lock listener; on the real storage. Run under ThreadSanitizer by
// test.sh (a build of its own); in the ordinary build it is a stress test of
// the same paths.
#include "support/engine_fakes.h"

#include <QtTest>

#include <atomic>
#include <thread>

class TestTrackerThreads : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void all_threads_against_one_engine();
};

void TestTrackerThreads::all_threads_against_one_engine()
{
    EngineFakes fakes(LocalDateTime(LocalDateTime::now().date(), QTime(9, 0, 0), 0));
    fakes.use_database();
    auto engine = fakes.make_engine();
    engine->set_idle_threshold(1);
    engine->start_tracking();
    const int rounds = 1500;
    std::atomic<bool> done{false};
    std::atomic<int> stats_seen{0};
    std::atomic<int> idle_periods{0};
    std::atomic<int> bad_snapshots{0}; // checked on the threads, reported here

    // The user: switches windows, types or goes idle; time passes.
    std::thread world([&] {
        for (int i = 0; i < rounds * 2 && !done; ++i) {
            switch (i % 7) {
            case 0: fakes.show("code.exe", "backend.cpp - Code", 100); break;
            case 1: fakes.show("chrome.exe", "Funny cats - YouTube", 200); break;
            case 2: fakes.show("chrome.exe", "Docs - " + std::to_string(i), 200); break;
            case 3: fakes.show("Teams.exe", "Daily", 300); break;
            default: break;
            }
            if (i % 11 == 0)
                fakes.wait(70); // long enough to count as idle
            else
                fakes.wait(0.7);
            if (i % 3 == 0)
                fakes.input();
            std::this_thread::yield();
        }
    });
    // The tracker thread.
    std::atomic<bool> others_done{false};
    std::thread tracker([&] {
        for (int i = 0; i < rounds || !others_done; ++i) {
            engine->check_window_change();
            const CurrentStats s = engine->get_current_stats();
            stats_seen += s.today_sessions.empty() ? 0 : 1;
            if (engine->take_last_finished_idle())
                ++idle_periods;
        }
    });
    // The REST thread: status, pause and resume, page titles, relabels.
    std::thread rest([&] {
        for (int i = 0; i < rounds; ++i) {
            const CurrentStats s = engine->get_current_stats();
            if (s.current_session && s.current_session->duration < 0)
                ++bad_snapshots;
            if (i % 17 == 0)
                engine->pause_tracking("api");
            if (i % 17 == 3)
                engine->resume_tracking();
            if (i % 5 == 0)
                engine->set_external_context(std::nullopt, std::nullopt, QStringLiteral("Page %1").arg(i));
            if (i % 13 == 0)
                engine->update_current_category(QStringLiteral("чтение"), true);
        }
    });
    // The GUI thread: manual tasks, the tasks cache, the threshold, restores, start and stop.
    std::thread gui([&] {
        for (int i = 0; i < rounds; ++i) {
            if (i % 9 == 0)
                engine->set_manual_task(1, "backend", "Backend", "Core");
            if (i % 9 == 4)
                engine->clear_manual_task();
            if (i % 50 == 0)
                engine->update_tasks_cache();
            if (i % 40 == 0)
                engine->_restore_today_history();
            if (i % 31 == 0)
                engine->set_idle_threshold(1 + i % 2);
            engine->set_focus_mode(i % 2 == 0);
            const auto current = engine->current_session();
            if (current && current->category.isEmpty())
                ++bad_snapshots;
            (void)engine->is_tracking();
            (void)engine->is_paused();
            if (i % 200 == 100) {
                engine->stop_tracking();
                engine->start_tracking();
            }
        }
    });
    // The screen-lock listener.
    std::thread listener([&] {
        for (int i = 0; i < rounds / 2; ++i) {
            if (i % 2 == 0)
                fakes.platform->lock_screen();
            else
                fakes.platform->unlock_screen();
            std::this_thread::yield();
        }
    });
    rest.join();
    gui.join();
    listener.join();
    others_done = true;
    tracker.join();
    done = true;
    world.join();
    // One more session whatever state the threads left behind.
    engine->start_tracking();
    engine->resume_tracking();
    fakes.input();
    fakes.show("code.exe", "final.cpp - Code", 100);
    engine->check_window_change();
    fakes.wait(5);
    engine->stop_tracking();

    // Whatever the interleaving, the stored sessions are whole ones.
    const auto records = fakes.stored();
    QVERIFY(!records.empty());
    for (const SessionRecord &r : records) {
        QVERIFY(r.duration >= 1);
        QVERIFY(!r.session_id.isEmpty());
        QVERIFY(r.start_time < r.end_time);
    }
    QVERIFY(stats_seen > 0);
    QCOMPARE(bad_snapshots.load(), 0);
}

QTEST_GUILESS_MAIN(TestTrackerThreads)
#include "test_tracker_threads.moc"
