#include "support/log_capture.h"
#include "ui/background_jobs.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Processes events until `done` or `ms` have passed.
template <typename F>
bool settle(F done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

class TestBackgroundJobs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void result_arrives_on_the_gui_thread();
    void nothing_is_delivered_for_cancelled_failed_or_orphaned_jobs();
    void exit_cancels_what_it_may_and_waits();
};

void TestBackgroundJobs::result_arrives_on_the_gui_thread()
{
    BackgroundJobs jobs;
    QThread *gui = QThread::currentThread();
    QThread *worked_on = nullptr;
    QThread *delivered_on = nullptr;
    int result = 0;
    jobs.run(
        [&](const JobControl &) {
            worked_on = QThread::currentThread();
            return 6 * 7;
        },
        [&](int value) {
            delivered_on = QThread::currentThread();
            result = value;
        });
    QCOMPARE(jobs.running(), 1);
    // Never delivered inside run(): only once the event loop turns.
    QCOMPARE(result, 0);
    QVERIFY(settle([&] { return result != 0; }));
    QCOMPARE(result, 42);
    QVERIFY(worked_on && worked_on != gui);
    QCOMPARE(delivered_on, gui);
    QCOMPARE(jobs.running(), 0);

    bool void_done = false;
    jobs.run([](const JobControl &) {}, [&] { void_done = true; });
    QVERIFY(settle([&] { return void_done; }));
}

void TestBackgroundJobs::nothing_is_delivered_for_cancelled_failed_or_orphaned_jobs()
{
    LogCapture log;
    BackgroundJobs jobs;
    int delivered = 0;

    // Cancelled while it runs: the work sees it and stops early.
    std::atomic<bool> started{false}, saw_cancel{false};
    JobHandle handle = jobs.run(
        [&](const JobControl &control) {
            started = true;
            while (!control.cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            saw_cancel = true;
            return 1;
        },
        [&](int) { ++delivered; });
    QVERIFY(settle([&] { return started.load(); }));
    handle.cancel();
    QVERIFY(settle([&] { return jobs.running() == 0; }));
    QVERIFY(saw_cancel);

    // A job that throws: logged, nothing delivered, the loop goes on.
    jobs.run([](const JobControl &) -> int { throw std::runtime_error("disk gone"); }, [&](int) { ++delivered; });
    QVERIFY(settle([&] { return jobs.running() == 0; }));
    QCOMPARE(log.matching("disk gone"), QStringList{"ERROR | ❌ Ошибка фоновой задачи (job): disk gone"});

    // The receiver went before the result came.
    auto receiver = std::make_unique<QObject>();
    jobs.run(
        [](const JobControl &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return 1;
        },
        [&](int) { ++delivered; }, receiver.get());
    receiver.reset();
    QVERIFY(settle([&] { return jobs.running() == 0; }));

    // A done handler that throws never reaches the event loop.
    jobs.run([](const JobControl &) { return 1; }, [](int) { throw std::runtime_error("page gone"); });
    QVERIFY(settle([&] { return jobs.running() == 0; }));
    QCOMPARE(log.matching("page gone").size(), 1);
    QCOMPARE(delivered, 0);
}

void TestBackgroundJobs::exit_cancels_what_it_may_and_waits()
{
    auto jobs = std::make_unique<BackgroundJobs>();
    std::atomic<bool> report_stopped{false}, setting_given_back{false}, late_job_ended{false};
    jobs->run([&](const JobControl &control) {
        while (!control.cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        report_stopped = true;
    });
    jobs->run(
        [&](const JobControl &control) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            setting_given_back = !control.cancelled();
        },
        BackgroundJobs::Cancel::never);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    jobs->cancel_all();
    QVERIFY(jobs->wait_all(5000));
    QVERIFY(report_stopped);
    QVERIFY(setting_given_back);

    // The helper's end waits for what still runs.
    jobs->run([&](const JobControl &) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        late_job_ended = true;
    }, BackgroundJobs::Cancel::never);
    jobs.reset();
    QVERIFY(late_job_ended);
}

QTEST_GUILESS_MAIN(TestBackgroundJobs)
#include "test_background_jobs.moc"
