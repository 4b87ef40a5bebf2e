#include "platform/fake/fake_platform.h"
#include "platform/platform.h"
#include "platform/screen_lock_listener.h"
#include "platform/window_probe.h"
#include "platform/x11/xdg_autostart.h"
#include "support/temp_appdata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

// The parts of the platform layer that need no display: the Linux backend
// without one, XDG autostart, the process-wide services, and the screen-lock
// listener and hotkeys against the fake.
class TestPlatformServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linux_backend_without_display();
    void autostart_exec_quoting_data();
    void autostart_exec_quoting();
    void autostart_entry_written_and_removed();
    void installed_services_replace_the_native_ones();
    void listener_reports_lock_and_unlock();
    void listener_without_lock_source_logs_warning();
    void fake_hotkeys_refuse_taken_combinations();
};

void TestPlatformServices::linux_backend_without_display()
{
    const QByteArray old = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    auto services = platform::create_native_services();
    QVERIFY(!services->window_services_available());
    QCOMPARE(services->read_foreground_window().status, platform::ForegroundProbe::Status::no_window);
    QCOMPARE(services->idle_seconds(), 0.0);
    auto hotkeys = services->create_hotkey_service([](int) {});
    QVERIFY(!hotkeys->register_hotkey(1, platform::mod_control | platform::mod_alt | platform::mod_shift, 'T'));
    hotkeys->unregister_all();
    QCOMPARE(services->set_notifications_suppressed(true).status, platform::NotificationResult::Status::unsupported);
    QVERIFY(!services->set_application_identity("Kelvarn.Tempovia"));
    QVERIFY(services->init_worker_thread());

    WindowProbe probe(services);
    const auto info = probe.get_active_window_info();
    QVERIFY(info);
    QCOMPARE(info->window_title, std::string("Unknown Window"));
    QCOMPARE(probe.own_pid(), std::int64_t(QCoreApplication::applicationPid()));
    if (!old.isEmpty())
        qputenv("DISPLAY", old);
}

void TestPlatformServices::autostart_exec_quoting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/tempovia/tempovia" << "\"/opt/tempovia/tempovia\" --minimized";
    QTest::newRow("space") << "/home/u/My Apps/tempovia" << "\"/home/u/My Apps/tempovia\" --minimized";
    QTest::newRow("quote and dollar") << "/a\"b$c/t" << "\"/a\\\\\"b\\\\$c/t\" --minimized";
    QTest::newRow("backslash") << "/a\\b/t" << "\"/a\\\\\\\\b/t\" --minimized";
    QTest::newRow("percent") << "/100%/t" << "\"/100%%/t\" --minimized";
    QTest::newRow("cyrillic") << "/home/пользователь/t" << "\"/home/пользователь/t\" --minimized";
}

void TestPlatformServices::autostart_exec_quoting()
{
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(QString::fromStdString(xdg_autostart::exec_value(path.toStdString())), exec);
}

void TestPlatformServices::autostart_entry_written_and_removed()
{
    using Status = platform::AutostartResult::Status;
    QTemporaryDir config;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    auto services = platform::create_native_services();
    const QString entry = config.path() + "/autostart/Tempovia.desktop";
    QCOMPARE(QString::fromStdString(xdg_autostart::entry_path("Tempovia")), entry);

    QVERIFY(!services->autostart_registered("Tempovia"));
    QCOMPARE(services->set_autostart("Tempovia", true, "/opt/My Apps/tempovia").status, Status::enabled);
    QVERIFY(services->autostart_registered("Tempovia"));
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    QVERIFY(text.contains("\nExec=\"/opt/My Apps/tempovia\" --minimized\n"));

    // Enabling again rewrites the entry for the new path.
    QCOMPARE(services->set_autostart("Tempovia", true, "/usr/bin/tempovia").status, Status::enabled);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("\nExec=\"/usr/bin/tempovia\" --minimized\n"));
    f.close();

    QCOMPARE(services->set_autostart("Tempovia", false, {}).status, Status::disabled);
    QVERIFY(!QFile::exists(entry));
    QCOMPARE(services->set_autostart("Tempovia", false, {}).status, Status::was_absent);

    // A path that would add lines to the entry is refused, nothing is written.
    const auto bad = services->set_autostart("Tempovia", true, "/tmp/x\nExec=/bin/evil");
    QCOMPARE(bad.status, Status::failed);
    QVERIFY(!bad.error.empty());
    QVERIFY(!QFile::exists(entry));

    // An autostart folder that cannot be created is a failure with a reason.
    QVERIFY(QDir(config.path() + "/autostart").removeRecursively());
    QFile blocker(config.path() + "/autostart");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto blocked = services->set_autostart("Tempovia", true, "/usr/bin/tempovia");
    QCOMPARE(blocked.status, Status::failed);
    QVERIFY(!blocked.error.empty());

    if (old.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
}

void TestPlatformServices::installed_services_replace_the_native_ones()
{
    auto fake = std::make_shared<platform::FakePlatform>();
    platform::install_services(fake);
    QCOMPARE(platform::services().backend_name(), std::string("fake"));
    QCOMPARE(platform::services_ptr(), std::static_pointer_cast<platform::PlatformServices>(fake));
    platform::install_services(nullptr);
    QCOMPARE(platform::services().backend_name(), std::string("x11"));
}

void TestPlatformServices::listener_reports_lock_and_unlock()
{
    auto fake = std::make_shared<platform::FakePlatform>();
    int locks = 0, unlocks = 0;
    ScreenLockListener listener([&] { ++locks; }, [&] { ++unlocks; }, fake);
    fake->lock_screen(); // not started: nothing
    QCOMPARE(locks, 0);
    listener.stop(); // stop before start: harmless
    listener.start();
    QVERIFY(listener.is_running());
    fake->lock_screen();
    fake->lock_screen(); // repeated: once
    fake->unlock_screen();
    QCOMPARE(locks, 1);
    QCOMPARE(unlocks, 1);
    listener.stop();
    fake->lock_screen();
    QCOMPARE(locks, 1);
    QCOMPARE(fake->started_lock_monitors(), 0);
    listener.start(); // listens again after a stop
    fake->lock_screen();
    QCOMPARE(locks, 2);
}

void TestPlatformServices::listener_without_lock_source_logs_warning()
{
    std::ostringstream out;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", sink));

    auto fake = std::make_shared<platform::FakePlatform>();
    fake->set_lock_events_available(false);
    int locks = 0;
    ScreenLockListener listener([&] { ++locks; }, [] {}, fake);
    listener.start();
    QVERIFY(!listener.is_running());
    fake->lock_screen();
    QCOMPARE(locks, 0);
    spdlog::set_default_logger(previous);
    QVERIFY2(out.str().find("ScreenLockListener loop error: no source of lock events") != std::string::npos,
             out.str().c_str());
}

void TestPlatformServices::fake_hotkeys_refuse_taken_combinations()
{
    auto fake = std::make_shared<platform::FakePlatform>();
    const unsigned mods = platform::mod_control | platform::mod_alt | platform::mod_shift;
    fake->hold_hotkey_elsewhere(mods, 'O');
    std::vector<int> pressed;
    auto hotkeys = fake->create_hotkey_service([&](int id) { pressed.push_back(id); });
    QVERIFY(hotkeys->register_hotkey(1, mods, 'T'));
    QVERIFY(!hotkeys->register_hotkey(3, mods, 'O'));
    QVERIFY(!hotkeys->register_hotkey(1, mods, 'F')); // id in use
    auto other = fake->create_hotkey_service([](int) {});
    QVERIFY(!other->register_hotkey(9, mods, 'T'));
    QVERIFY(fake->press_hotkey(mods, 'T'));
    QVERIFY(!fake->press_hotkey(mods, 'O'));
    QVERIFY(!fake->press_hotkey(platform::mod_control | platform::mod_alt, 'T'));
    QCOMPARE(pressed, std::vector<int>{1});
    hotkeys->unregister_all();
    QVERIFY(!fake->press_hotkey(mods, 'T'));
    QVERIFY(fake->registered_hotkeys().empty());
}

QTEST_GUILESS_MAIN(TestPlatformServices)
#include "test_platform_services.moc"
