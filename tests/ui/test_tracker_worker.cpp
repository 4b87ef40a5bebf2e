// The polling worker on its own thread: what it sends per pass, idle periods
// once, failures as log lines, and a prompt stop.
#include "core/tracker.h"
#include "support/engine_fakes.h"
#include "support/engine_script.h"
#include "ui/tracker_worker.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

class TestTrackerWorker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void stopped_tracker_sends_nothing();
    void tracking_passes_send_stats_then_idle_once();
    void failed_pass_is_logged_and_the_loop_goes_on();
    void stop_returns_well_inside_the_exit_budget();
    void stop_before_run();
    void thread_scope_lives_on_the_tracker_thread();
    void platform_thread_services_by_default();

private:
    void start_worker(std::chrono::milliseconds interval, TrackerWorker::ThreadScopeFactory scope = {});
    void stop_worker();

    std::unique_ptr<EngineFakes> fakes;
    std::unique_ptr<Tempovia> engine;
    std::unique_ptr<TrackerWorker> worker;
    std::unique_ptr<QThread> thread;
};

void TestTrackerWorker::init()
{
    fakes = std::make_unique<EngineFakes>();
    engine = fakes->make_engine();
}

void TestTrackerWorker::cleanup()
{
    stop_worker();
    engine.reset();
    fakes.reset();
}

void TestTrackerWorker::start_worker(std::chrono::milliseconds interval, TrackerWorker::ThreadScopeFactory scope)
{
    worker = std::make_unique<TrackerWorker>(engine.get(), std::move(scope));
    worker->set_interval(interval);
    thread = std::make_unique<QThread>();
    worker->moveToThread(thread.get());
    connect(thread.get(), &QThread::started, worker.get(), &TrackerWorker::run);
}

void TestTrackerWorker::stop_worker()
{
    if (!thread)
        return;
    worker->stop();
    thread->quit();
    QVERIFY(thread->wait(2000));
    worker.reset();
    thread.reset();
}

void TestTrackerWorker::stopped_tracker_sends_nothing()
{
    start_worker(std::chrono::milliseconds(10));
    QSignalSpy stats(worker.get(), &TrackerWorker::stats_updated);
    QSignalSpy log(worker.get(), &TrackerWorker::log_message);
    thread->start();
    QTRY_COMPARE(log.count(), 1);
    QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("🚀 Фоновый поток трекера запущен"));
    QTest::qWait(100);
    QCOMPARE(stats.count(), 0);
    QCOMPARE(log.count(), 1);
    QCOMPARE(fakes->platform->foreground_reads(), 0);
    stop_worker();
    QCOMPARE(log.count(), 2);
    QCOMPARE(log.at(1).at(0).toString(), QStringLiteral("🛑 Фоновый поток остановлен"));
}

void TestTrackerWorker::tracking_passes_send_stats_then_idle_once()
{
    engine->set_idle_threshold(1);
    QVERIFY(run_engine_script(*engine, *fakes, "start A s1 +100 s0 +30 in").isEmpty());
    start_worker(std::chrono::milliseconds(10));
    QStringList order;
    QList<SessionRecord> idles;
    QObject receiver; // disconnects before the locals go
    connect(worker.get(), &TrackerWorker::stats_updated, &receiver, [&](const CurrentStats &) { order << "stats"; });
    connect(worker.get(), &TrackerWorker::idle_ended, &receiver, [&](const SessionRecord &r) {
        order << "idle";
        idles << r;
    });
    thread->start();
    QTRY_VERIFY(order.size() >= 5);
    stop_worker();
    QCoreApplication::processEvents();
    QCOMPARE(idles.size(), 1);
    QCOMPARE(order.mid(0, 3), QStringList({"stats", "idle", "stats"}));
    QCOMPARE(idles[0].duration, 90);
    QCOMPARE(idles[0].category, Tempovia::kIdleCategory);
}

void TestTrackerWorker::failed_pass_is_logged_and_the_loop_goes_on()
{
    QVERIFY(run_engine_script(*engine, *fakes, "start A s1").isEmpty());
    fakes->storage.fail_habit_reads = true;
    fakes->clock.advance(24 * 3600); // the day rollover reads the habit profile and fails
    start_worker(std::chrono::milliseconds(10));
    QSignalSpy stats(worker.get(), &TrackerWorker::stats_updated);
    QSignalSpy log(worker.get(), &TrackerWorker::log_message);
    thread->start();
    QTRY_VERIFY(stats.count() >= 2); // the next passes run normally
    stop_worker();
    QCOMPARE(log.at(1).at(0).toString(), QStringLiteral("❌ Ошибка в потоке: habit profile unreadable"));
    QCOMPARE(log.count(), 3);
}

void TestTrackerWorker::stop_returns_well_inside_the_exit_budget()
{
    engine->start_tracking();
    start_worker(std::chrono::milliseconds(1000));
    QSignalSpy stats(worker.get(), &TrackerWorker::stats_updated);
    thread->start();
    QTRY_COMPARE(stats.count(), 1); // now asleep in its one-second pause
    QElapsedTimer timer;
    timer.start();
    worker->stop();
    thread->quit();
    QVERIFY(thread->wait(2000));
    QVERIFY2(timer.elapsed() < 300, qPrintable(QString::number(timer.elapsed())));
    worker.reset();
    thread.reset();
}

void TestTrackerWorker::stop_before_run()
{
    start_worker(std::chrono::milliseconds(1000));
    QSignalSpy log(worker.get(), &TrackerWorker::log_message);
    worker->stop();
    thread->start();
    thread->quit();
    QVERIFY(thread->wait(500));
    QVERIFY(!worker->is_running());
    QCOMPARE(log.count(), 0);
}

void TestTrackerWorker::thread_scope_lives_on_the_tracker_thread()
{
    std::atomic<QThread *> made_on{nullptr};
    std::atomic<bool> released{false};
    start_worker(std::chrono::milliseconds(10), [&] {
        made_on = QThread::currentThread();
        return std::shared_ptr<void>(nullptr, [&](void *) { released = true; });
    });
    QThread *worker_thread = thread.get();
    thread->start();
    QTRY_VERIFY(made_on.load() != nullptr);
    QCOMPARE(made_on.load(), worker_thread);
    QVERIFY(!released);
    stop_worker();
    QVERIFY(released);
}

void TestTrackerWorker::platform_thread_services_by_default()
{
    start_worker(std::chrono::milliseconds(10));
    QCOMPARE(fakes->platform->worker_threads_alive(), 0);
    thread->start();
    QTRY_COMPARE(fakes->platform->worker_threads_alive(), 1);
    stop_worker();
    QCOMPARE(fakes->platform->worker_threads_alive(), 0);
}

QTEST_GUILESS_MAIN(TestTrackerWorker)
#include "test_tracker_worker.moc"
