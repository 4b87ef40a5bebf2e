// End to end on Linux: the real X11 backend under Xvfb with openbox and a
// private session bus, the fixture program's windows switched with xdotool,
// the polling worker on its own thread, the rules classifier and a real
// database file. The sessions are read back from the file.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/tracker.h"
#include "support/engine_fakes.h"
#include "support/temp_appdata.h"
#include "support/fixture_windows.h"
#include "support/xvfb_session.h"
#include "ui/tracker_worker.h"
#include "utils/config_manager.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtTest>

namespace {


} // namespace

class TestTrackerX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void window_switches_become_stored_sessions();

private:
    bool activate(std::uint64_t window) const
    {
        return x_->run({"xdotool", "windowactivate", "--sync", QString::number(window)}) == 0;
    }
    bool send_lock(bool locked) const
    {
        return x_->run({"dbus-send", "--session", "--type=signal", "/org/freedesktop/ScreenSaver",
                        "org.freedesktop.ScreenSaver.ActiveChanged",
                        locked ? "boolean:true" : "boolean:false"}) == 0;
    }
    bool wait_for_title(Tempovia &engine, const std::string &title) const
    {
        return XvfbSession::wait_for([&] {
            const auto s = engine.current_session();
            return s && s->window_info.window_title == title;
        }, 10000);
    }

    std::unique_ptr<XvfbSession> x_;
    std::unique_ptr<TempAppData> appdata_;
    std::shared_ptr<platform::PlatformServices> services_;
};

void TestTrackerX11::initTestCase()
{
    x_ = std::make_unique<XvfbSession>();
    XVFB_SESSION_OR_SKIP(*x_);
    x_->apply_to_process();
    appdata_ = std::make_unique<TempAppData>();
    services_ = platform::create_native_services();
    QCOMPARE(services_->backend_name(), std::string("x11"));
    QVERIFY(services_->window_services_available());
}

void TestTrackerX11::cleanupTestCase()
{
    services_.reset();
    appdata_.reset();
    x_.reset();
}

void TestTrackerX11::window_switches_become_stored_sessions()
{
    const QString report = QStringLiteral("Отчёт за май.xlsx - Excel");
    FixtureWindows windows;
    QVERIFY(windows.start_titled(*x_, QStringLiteral(FIXTURE_WINDOW), {report, QStringLiteral("second window")}));

    ConfigManager config;
    DataManager data_manager;
    MLCategoryClassifier classifier;
    Tempovia engine(classifier, data_manager, services_);
    engine.set_config(&config);
    QCOMPARE(engine.data_manager, &data_manager);

    TrackerWorker worker(&engine);
    worker.set_interval(std::chrono::milliseconds(200));
    QThread thread;
    worker.moveToThread(&thread);
    connect(&thread, &QThread::started, &worker, &TrackerWorker::run);
    thread.start();
    const auto stop_worker = qScopeGuard([&] {
        worker.stop();
        thread.quit();
        thread.wait(2000);
    });

    QVERIFY(engine.start_tracking());
    QVERIFY(activate(windows.id(0)));
    QVERIFY(wait_for_title(engine, report.toStdString()));
    QThread::msleep(1300);
    QVERIFY(activate(windows.id(1)));
    QVERIFY(wait_for_title(engine, "second window"));
    QThread::msleep(1300);
    QVERIFY(windows.retitle(1, QStringLiteral("renamed window")));
    QVERIFY(wait_for_title(engine, "renamed window"));
    QThread::msleep(1300);

    // A screen lock closes the session and writes the buffer out at once.
    QVERIFY(send_lock(true));
    QVERIFY(XvfbSession::wait_for([&] { return engine.is_paused(); }, 10000));
    QCOMPARE(engine.pause_reason(), QStringLiteral("screen_lock"));
    std::vector<SessionRecord> rows;
    // The handler pauses first, then hands the record over and flushes.
    QVERIFY(XvfbSession::wait_for([&] { return (rows = read_activities(data_manager)).size() == 3; }, 5000));
    QCOMPARE(rows[0].window_title, report);
    QCOMPARE(rows[1].window_title, QStringLiteral("second window"));
    QCOMPARE(rows[2].window_title, QStringLiteral("renamed window"));
    const QString app = QFileInfo(QStringLiteral(FIXTURE_WINDOW)).fileName();
    for (const SessionRecord &r : rows) {
        QCOMPARE(r.app_name, app);
        QVERIFY(r.duration >= 1);
        QCOMPARE(r.classifier_type, QStringLiteral("Правила"));
        QCOMPARE(r.productive, classifier.is_productive(r.category) ? QStringLiteral("Да") : QStringLiteral("Нет"));
        QVERIFY(r.window_id.startsWith("win_"));
        QCOMPARE(r.date_str, r.end_time.left(10));
    }
    QVERIFY(rows[1].window_id != rows[2].window_id); // a retitle is a new window
    QCOMPARE(rows[1].app_path, rows[2].app_path);

    // Unlock: tracking goes on with the window in front.
    QVERIFY(send_lock(false));
    QVERIFY(XvfbSession::wait_for([&] { return !engine.is_paused(); }, 10000));
    QVERIFY(wait_for_title(engine, "renamed window"));
    QThread::msleep(1300);
    QVERIFY(engine.stop_tracking());
    rows = read_activities(data_manager);
    QCOMPARE(rows.size(), std::size_t(4));
    QCOMPARE(rows[3].window_title, QStringLiteral("renamed window"));
    // The statistics saw the same sessions.
    const CurrentStats stats = engine.get_current_stats();
    QCOMPARE(stats.today_sessions.size(), std::size_t(4));
}

QTEST_GUILESS_MAIN(TestTrackerX11)
#include "test_tracker_x11.moc"
