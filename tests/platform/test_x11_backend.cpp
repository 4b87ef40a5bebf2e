#include "platform/platform.h"
#include "platform/screen_lock_listener.h"
#include "platform/window_probe.h"
#include "platform/x11/x11_window_reader.h"
#include "support/temp_appdata.h"
#include "support/fixture_windows.h"
#include "support/xvfb_session.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

// The real Linux backend against a private Xvfb with openbox and a private
// session bus; the windows come from the fixture program.
namespace {


// Just enough of logind on a private "system" bus: it names our session and
// announces its properties.
class FakeLogind : public QDBusVirtualObject
{
public:
    static constexpr const char *session_path = "/org/freedesktop/login1/session/_31";
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("GetSessionByPID"))
            return false;
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(session_path)))));
        return true;
    }
};

QString fixture_path()
{
    return QFileInfo(QStringLiteral(FIXTURE_WINDOW)).canonicalFilePath();
}

} // namespace

class TestX11Backend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void probe_reads_window_data();
    void probe_reads_window();
    void retitle_and_switch_give_new_identity();
    void unchanged_window_is_not_asked_again_data();
    void unchanged_window_is_not_asked_again();
    void probe_after_watch_stopped_reads_afresh();
    void nothing_in_front_gives_stable_fallback();
    void input_focus_without_window_manager();
    void input_resets_idle_time_data();
    void input_resets_idle_time();
    void lock_signals_reach_callbacks();
    void logind_session_lock_reaches_callbacks();
    void second_instance_refused();
    void hotkey_press_reaches_handler();
    void hotkey_held_by_other_client_refused();

private:
    bool activate(std::uint64_t window);
    std::unique_ptr<XvfbSession> x_;
    std::shared_ptr<platform::PlatformServices> services_;
};

void TestX11Backend::initTestCase()
{
    x_ = std::make_unique<XvfbSession>();
    XVFB_SESSION_OR_SKIP(*x_);
    x_->apply_to_process();
    services_ = platform::create_native_services();
    QCOMPARE(services_->backend_name(), std::string("x11"));
    QVERIFY(services_->window_services_available());
}

void TestX11Backend::cleanupTestCase()
{
    services_.reset();
    x_.reset();
}

bool TestX11Backend::activate(std::uint64_t window)
{
    return x_->run({"xdotool", "windowactivate", "--sync", QString::number(window)}) == 0;
}

void TestX11Backend::probe_reads_window_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("title");
    QTest::newRow("latin, _NET_WM_NAME") << QStringList{} << "Quarterly report - Editor";
    QTest::newRow("cyrillic, _NET_WM_NAME") << QStringList{} << "Отчёт за квартал — Редактор";
    QTest::newRow("cyrillic, WM_NAME only") << QStringList{"--wm-name-only"} << "Привет, мир";
    QTest::newRow("no _NET_WM_PID: X-Resource") << QStringList{"--no-pid"} << "Без PID";
    QTest::newRow("untitled") << QStringList{} << "";
}

void TestX11Backend::probe_reads_window()
{
    QFETCH(QStringList, options);
    QFETCH(QString, title);
    FixtureWindows w;
    QVERIFY(w.start(*x_, QStringLiteral(FIXTURE_WINDOW), options + QStringList{"--title", title}));
    QVERIFY(activate(w.id(0)));

    platform::ForegroundProbe probe;
    QVERIFY(XvfbSession::wait_for([&] {
        probe = services_->read_foreground_window();
        return probe.status == platform::ForegroundProbe::Status::window && probe.window.handle == w.id(0);
    }));
    QCOMPARE(QString::fromStdString(probe.window.title), title);
    QCOMPARE(probe.window.pid, w.pid());
    QCOMPARE(QString::fromStdString(probe.window.app_name), QStringLiteral("platform_fixture_window"));
    QCOMPARE(QString::fromStdString(probe.window.app_path), fixture_path());

    WindowProbe window_probe(services_);
    const auto info = window_probe.get_active_window_info();
    QVERIFY(info);
    QCOMPARE(QString::fromStdString(info->window_title), title);
    QCOMPARE(info->pid, std::int64_t(w.pid()));
    QCOMPARE(info->window_id, WindowProbe::window_id_for("platform_fixture_window", title.toStdString(), w.pid()));
    QVERIFY(!window_probe.is_own_window(*info));
}

void TestX11Backend::retitle_and_switch_give_new_identity()
{
    FixtureWindows w;
    QVERIFY(w.start(*x_, QStringLiteral(FIXTURE_WINDOW), {"--title", "Почта — Входящие", "--title", "Second window"}));
    QVERIFY(activate(w.id(0)));
    WindowProbe probe(services_);
    std::optional<WindowInfo> first;
    QVERIFY(XvfbSession::wait_for([&] {
        first = probe.get_active_window_info();
        return first && first->window_title == "Почта — Входящие";
    }));
    QCOMPARE(probe.get_active_window_info()->window_id, first->window_id); // unchanged window, same identity

    QVERIFY(w.retitle(0, "Почта — Отправленные"));
    std::optional<WindowInfo> retitled;
    QVERIFY(XvfbSession::wait_for([&] {
        retitled = probe.get_active_window_info();
        return retitled && retitled->window_title == "Почта — Отправленные";
    }));
    QVERIFY(retitled->window_id != first->window_id);
    QCOMPARE(retitled->pid, first->pid);
    QCOMPARE(retitled->app_name, first->app_name);

    QVERIFY(activate(w.id(1)));
    QVERIFY(XvfbSession::wait_for([&] {
        auto info = probe.get_active_window_info();
        return info && info->window_title == "Second window" && info->window_id != retitled->window_id;
    }));
}

void TestX11Backend::unchanged_window_is_not_asked_again_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("_NET_WM_NAME") << QStringList{};
    QTest::newRow("WM_NAME only") << QStringList{"--wm-name-only"};
}

void TestX11Backend::unchanged_window_is_not_asked_again()
{
    QFETCH(QStringList, options);
    FixtureWindows w;
    QVERIFY(w.start(*x_, QStringLiteral(FIXTURE_WINDOW),
                    options + QStringList{"--title", "Первое окно", "--title", "Второе окно"}));
    QVERIFY(activate(w.id(0)));
    X11WindowReader reader;
    auto in_front = [&](std::uint64_t handle, const QString &title) {
        const platform::ForegroundProbe probe = reader.read_foreground_window();
        return probe.status == platform::ForegroundProbe::Status::window && probe.window.handle == handle
               && QString::fromStdString(probe.window.title) == title && probe.window.pid == w.pid()
               && probe.window.app_name == "platform_fixture_window";
    };
    QVERIFY(XvfbSession::wait_for([&] { return in_front(w.id(0), QStringLiteral("Первое окно")); }));

    // The same window, title and pid: answered without asking the server,
    // also after another window changed its title.
    const std::uint64_t reads = reader.server_reads();
    for (int i = 0; i < 3; ++i)
        QVERIFY(in_front(w.id(0), QStringLiteral("Первое окно")));
    QVERIFY(w.retitle(1, "Второе окно, новое"));
    QVERIFY(in_front(w.id(0), QStringLiteral("Первое окно")));
    QCOMPARE(reader.server_reads(), reads);

    // A new title of the window in front, then another window in front.
    QVERIFY(w.retitle(0, "Первое окно, новое"));
    QVERIFY(XvfbSession::wait_for([&] { return in_front(w.id(0), QStringLiteral("Первое окно, новое")); }));
    QVERIFY(reader.server_reads() > reads);
    QVERIFY(activate(w.id(1)));
    QVERIFY(XvfbSession::wait_for([&] { return in_front(w.id(1), QStringLiteral("Второе окно, новое")); }));
    const std::uint64_t after_switch = reader.server_reads();
    QVERIFY(in_front(w.id(1), QStringLiteral("Второе окно, новое")));
    QCOMPARE(reader.server_reads(), after_switch);

    // The window closes: what is in front is asked again.
    w.quit();
    QVERIFY(XvfbSession::wait_for([&] {
        return reader.read_foreground_window().status != platform::ForegroundProbe::Status::window;
    }));
    QVERIFY(reader.server_reads() > after_switch);
}

void TestX11Backend::probe_after_watch_stopped_reads_afresh()
{
    FixtureWindows w;
    QVERIFY(w.start(*x_, QStringLiteral(FIXTURE_WINDOW), {"--title", "До паузы", "--title", "Другое окно"}));
    QVERIFY(activate(w.id(0)));
    X11WindowReader reader;
    auto in_front = [&](std::uint64_t handle, const QString &title) {
        const platform::ForegroundProbe probe = reader.read_foreground_window();
        return probe.status == platform::ForegroundProbe::Status::window && probe.window.handle == handle
               && QString::fromStdString(probe.window.title) == title;
    };
    QVERIFY(XvfbSession::wait_for([&] { return in_front(w.id(0), QStringLiteral("До паузы")); }));

    // While nobody probes the window in front changes its title and then
    // another window comes in front: no event told of it, yet the next
    // probes see both, and an unchanged window is kept again afterwards.
    reader.stop_watching();
    QVERIFY(w.retitle(0, "Во время паузы"));
    QVERIFY(XvfbSession::wait_for([&] { return in_front(w.id(0), QStringLiteral("Во время паузы")); }));
    reader.stop_watching();
    QVERIFY(activate(w.id(1)));
    QVERIFY(XvfbSession::wait_for([&] { return in_front(w.id(1), QStringLiteral("Другое окно")); }));
    const std::uint64_t reads = reader.server_reads();
    QVERIFY(in_front(w.id(1), QStringLiteral("Другое окно")));
    QCOMPARE(reader.server_reads(), reads);
}

void TestX11Backend::nothing_in_front_gives_stable_fallback()
{
    WindowProbe probe(services_);
    {
        FixtureWindows w;
        QVERIFY(w.start(*x_, QStringLiteral(FIXTURE_WINDOW), {"--title", "Closing soon"}));
        QVERIFY(activate(w.id(0)));
        QVERIFY(XvfbSession::wait_for([&] {
            auto info = probe.get_active_window_info();
            return info && info->window_title == "Closing soon";
        }));
        w.quit();
    }
    std::optional<WindowInfo> first;
    QVERIFY(XvfbSession::wait_for([&] {
        first = probe.get_active_window_info();
        return first && first->app_name == "Unknown";
    }));
    QVERIFY(QByteArray::fromStdString(first->window_id).startsWith("fallback_"));
    QCOMPARE(first->window_title, std::string("Unknown Window"));
    QTest::qWait(1100);
    const auto later = probe.get_active_window_info();
    QVERIFY(later);
    QCOMPARE(later->window_id, first->window_id);
}

void TestX11Backend::input_focus_without_window_manager()
{
    XvfbSession::Options bare;
    bare.window_manager = false;
    bare.session_bus = false;
    XvfbSession plain(bare);
    XVFB_SESSION_OR_SKIP(plain);
    FixtureWindows w;
    QVERIFY(w.start(plain, QStringLiteral(FIXTURE_WINDOW), {"--title", "Фокус без WM"}));

    // The backend opens its display on first use, from $DISPLAY.
    const QByteArray old_display = qgetenv("DISPLAY");
    qputenv("DISPLAY", plain.display().toLocal8Bit());
    auto services = platform::create_native_services();
    QVERIFY(services->window_services_available());
    qputenv("DISPLAY", old_display);

    // Nothing has the focus yet (PointerRoot): nothing in front.
    QCOMPARE(services->read_foreground_window().status, platform::ForegroundProbe::Status::no_window);
    QCOMPARE(plain.run({"xdotool", "windowfocus", "--sync", QString::number(w.id(0))}), 0);
    const auto probe = services->read_foreground_window();
    QCOMPARE(probe.status, platform::ForegroundProbe::Status::window);
    QCOMPARE(probe.window.handle, w.id(0));
    QCOMPARE(QString::fromStdString(probe.window.title), QStringLiteral("Фокус без WM"));
    QCOMPARE(probe.window.pid, w.pid());
}

void TestX11Backend::input_resets_idle_time_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::newRow("key") << QStringList{"xdotool", "key", "shift"};
    QTest::newRow("mouse move") << QStringList{"xdotool", "mousemove_relative", "--", "7", "5"};
    QTest::newRow("click") << QStringList{"xdotool", "click", "1"};
}

void TestX11Backend::input_resets_idle_time()
{
    QFETCH(QStringList, input);
    QCOMPARE(x_->run({"xdotool", "mousemove", "300", "300"}), 0);
    QTest::qWait(1600);
    const double before = services_->idle_seconds();
    QVERIFY2(before >= 1.5, qPrintable(QString::number(before)));
    QElapsedTimer since_input;
    since_input.start();
    QCOMPARE(x_->run(input), 0);
    const double after = services_->idle_seconds();
    const double bound = since_input.elapsed() / 1000.0;
    // Only the time since the input remains, however long running xdotool
    // took; without the reset it would be at least before + bound.
    QVERIFY2(after <= bound + 0.1,
             qPrintable(QStringLiteral("idle %1 s, input sent within the last %2 s").arg(after).arg(bound)));
}

void TestX11Backend::lock_signals_reach_callbacks()
{
    std::atomic<int> locks{0}, unlocks{0};
    std::mutex m;
    std::vector<std::thread::id> threads;
    auto note = [&] {
        std::lock_guard lock(m);
        threads.push_back(std::this_thread::get_id());
    };
    ScreenLockListener listener([&] { ++locks; note(); }, [&] { ++unlocks; note(); }, services_);
    listener.start();
    QVERIFY(listener.is_running());

    auto send = [&](const QString &iface, const QString &path, bool active) {
        return x_->run({"dbus-send", "--session", "--type=signal", path, iface + ".ActiveChanged",
                        active ? "boolean:true" : "boolean:false"});
    };
    QCOMPARE(send("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", true), 0);
    QVERIFY(XvfbSession::wait_for([&] { return locks == 1; }));
    // The same lock from a second screen saver is reported once.
    QCOMPARE(send("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", true), 0);
    QCOMPARE(send("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", false), 0);
    QVERIFY(XvfbSession::wait_for([&] { return unlocks == 1; }));
    QCOMPARE(locks.load(), 1);
    for (const char *name : {"org.mate.ScreenSaver", "org.cinnamon.ScreenSaver"}) {
        const QString iface = QString::fromLatin1(name);
        const QString path = "/" + QString(iface).replace('.', '/');
        const int l = locks, u = unlocks;
        QCOMPARE(send(iface, path, true), 0);
        QVERIFY(XvfbSession::wait_for([&] { return locks == l + 1; }));
        QCOMPARE(send(iface, path, false), 0);
        QVERIFY(XvfbSession::wait_for([&] { return unlocks == u + 1; }));
    }
    {
        std::lock_guard lock(m);
        for (auto id : threads)
            QVERIFY(id != std::this_thread::get_id()); // the listener's own thread
    }

    // After stop, nothing more arrives; a new start listens again.
    listener.stop();
    QVERIFY(!listener.is_running());
    const int l = locks;
    QCOMPARE(send("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", true), 0);
    QTest::qWait(300);
    QCOMPARE(locks.load(), l);
    listener.start();
    QCOMPARE(send("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", true), 0);
    QVERIFY(XvfbSession::wait_for([&] { return locks == l + 1; }));
}

void TestX11Backend::logind_session_lock_reaches_callbacks()
{
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(bus.waitForStarted());
    while (!bus.canReadLine())
        QVERIFY(bus.waitForReadyRead(60000));
    const QString address = QString::fromLocal8Bit(bus.readLine().trimmed());
    auto stop_bus = qScopeGuard([&] {
        bus.terminate();
        bus.waitForFinished(3000);
    });

    // The fake logind answers from a thread of its own, since the monitor's
    // start waits for its call.
    QThread logind_thread;
    auto *logind = new FakeLogind;
    logind->moveToThread(&logind_thread);
    logind_thread.start();
    QDBusConnection conn = QDBusConnection::connectToBus(address, QStringLiteral("fake_logind"));
    auto stop_logind = qScopeGuard([&] {
        conn.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake_logind"));
        logind_thread.quit();
        logind_thread.wait();
        delete logind;
    });
    QVERIFY(conn.isConnected());
    QVERIFY(conn.registerService(QStringLiteral("org.freedesktop.login1")));
    QVERIFY(conn.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), logind));

    const QByteArray old = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLocal8Bit());
    std::atomic<int> locks{0}, unlocks{0};
    ScreenLockListener listener([&] { ++locks; }, [&] { ++unlocks; }, services_);
    listener.start();
    if (old.isEmpty())
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    else
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", old);
    QVERIFY(listener.is_running());

    auto announce = [&](const QVariantMap &changed) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(FakeLogind::session_path),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.freedesktop.login1.Session") << changed << QStringList();
        QVERIFY(conn.send(signal));
    };
    announce({{"LockedHint", true}});
    QVERIFY(XvfbSession::wait_for([&] { return locks == 1; }));
    // Back on the seat but the screen still locked: no unlock yet.
    announce({{"Active", false}});
    announce({{"Active", true}});
    QTest::qWait(300);
    QCOMPARE(unlocks.load(), 0);
    announce({{"LockedHint", false}});
    QVERIFY(XvfbSession::wait_for([&] { return unlocks == 1; }));
    // Another session takes the seat (user switch): lock, and unlock on return.
    announce({{"Active", false}});
    QVERIFY(XvfbSession::wait_for([&] { return locks == 2; }));
    announce({{"Active", true}});
    QVERIFY(XvfbSession::wait_for([&] { return unlocks == 2; }));
    // Other properties and other interfaces change nothing.
    announce({{"IdleHint", true}});
    QDBusMessage other = QDBusMessage::createSignal(QString::fromLatin1(FakeLogind::session_path),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("PropertiesChanged"));
    other << QStringLiteral("org.freedesktop.login1.Seat") << QVariantMap{{"LockedHint", true}} << QStringList();
    QVERIFY(conn.send(other));
    QTest::qWait(300);
    QCOMPARE(locks.load(), 2);
}

void TestX11Backend::second_instance_refused()
{
    TempAppData env;
    const std::string dir = env.data_dir().toStdString();
    const std::string name = "Tempovia_Unique_Mutex_v3_Production";
    {
        auto first = services_->acquire_single_instance(name, dir);
        QCOMPARE(first->status(), platform::InstanceGuard::Status::acquired);
        auto second = services_->acquire_single_instance(name, dir);
        QCOMPARE(second->status(), platform::InstanceGuard::Status::already_running);
    }
    // Released with its holder.
    QCOMPARE(services_->acquire_single_instance(name, dir)->status(), platform::InstanceGuard::Status::acquired);

    // Across processes; a holder that died without cleaning up leaves no guard.
    auto start = [&](QProcess &p) {
        p.start(QStringLiteral(FIXTURE_INSTANCE), {QString::fromStdString(name), env.data_dir()});
        return p.waitForStarted(30000) && XvfbSession::wait_for([&] { return p.canReadLine(); }, 60000);
    };
    QProcess a, b, c;
    QVERIFY(start(a));
    QCOMPARE(a.readLine().trimmed(), QByteArray("acquired"));
    QVERIFY(start(b));
    QCOMPARE(b.readLine().trimmed(), QByteArray("already_running"));
    b.closeWriteChannel();
    QVERIFY(b.waitForFinished());
    ::kill(static_cast<pid_t>(a.processId()), SIGKILL);
    QVERIFY(a.waitForFinished());
    QVERIFY(start(c));
    QCOMPARE(c.readLine().trimmed(), QByteArray("acquired"));
    c.closeWriteChannel();
    QVERIFY(c.waitForFinished());
}

void TestX11Backend::hotkey_press_reaches_handler()
{
    std::mutex m;
    std::vector<int> pressed;
    auto hotkeys = services_->create_hotkey_service([&](int id) {
        std::lock_guard lock(m);
        pressed.push_back(id);
    });
    const unsigned mods = platform::mod_control | platform::mod_alt | platform::mod_shift;
    QVERIFY(hotkeys->register_hotkey(1, mods, 'T'));
    QVERIFY(hotkeys->register_hotkey(4, mods, 'W'));
    QVERIFY(!hotkeys->register_hotkey(1, mods, 'F')); // id in use
    auto count = [&] {
        std::lock_guard lock(m);
        return pressed.size();
    };

    QCOMPARE(x_->run({"xdotool", "key", "ctrl+alt+shift+t"}), 0);
    QVERIFY(XvfbSession::wait_for([&] { return count() == 1; }));
    QCOMPARE(x_->run({"xdotool", "key", "ctrl+alt+shift+w"}), 0);
    QVERIFY(XvfbSession::wait_for([&] { return count() == 2; }));
    {
        std::lock_guard lock(m);
        QCOMPARE(pressed, (std::vector<int>{1, 4}));
    }
    // With CapsLock on the combination still works.
    QCOMPARE(x_->run({"xdotool", "key", "Caps_Lock"}), 0);
    QCOMPARE(x_->run({"xdotool", "key", "ctrl+alt+shift+t"}), 0);
    QVERIFY(XvfbSession::wait_for([&] { return count() == 3; }));
    QCOMPARE(x_->run({"xdotool", "key", "Caps_Lock"}), 0);

    // Other modifiers, or after unregistering: nothing.
    QCOMPARE(x_->run({"xdotool", "key", "ctrl+alt+t"}), 0);
    hotkeys->unregister_hotkey(1);
    QCOMPARE(x_->run({"xdotool", "key", "ctrl+alt+shift+t"}), 0);
    QTest::qWait(300);
    QCOMPARE(count(), std::size_t(3));
    // Registering again works, once per press.
    QVERIFY(hotkeys->register_hotkey(1, mods, 'T'));
    QCOMPARE(x_->run({"xdotool", "key", "ctrl+alt+shift+t"}), 0);
    QVERIFY(XvfbSession::wait_for([&] { return count() == 4; }));
    QTest::qWait(200);
    QCOMPARE(count(), std::size_t(4));
}

void TestX11Backend::hotkey_held_by_other_client_refused()
{
    FixtureWindows holder;
    // Control (0x04) + Shift (0x01) + Mod1/Alt (0x08) on "o".
    QVERIFY(holder.start(*x_, QStringLiteral(FIXTURE_WINDOW), {"--grab", "o:0x0D"}));
    QCOMPARE(holder.grab_line(), QByteArray("grabbed"));

    std::atomic<int> presses{0};
    auto hotkeys = services_->create_hotkey_service([&](int) { ++presses; });
    const unsigned mods = platform::mod_control | platform::mod_alt | platform::mod_shift;
    QVERIFY(!hotkeys->register_hotkey(3, mods, 'O'));
    QVERIFY(hotkeys->register_hotkey(2, mods, 'F'));
    QCOMPARE(x_->run({"xdotool", "key", "ctrl+alt+shift+f"}), 0);
    QVERIFY(XvfbSession::wait_for([&] { return presses == 1; }));

    // Two services of ours compete like two programs.
    auto other = services_->create_hotkey_service([](int) {});
    QVERIFY(!other->register_hotkey(2, mods, 'F'));
    hotkeys->unregister_all();
    // The release goes out on the first service's connection: the server may
    // still handle the second one's request before it.
    QVERIFY(XvfbSession::wait_for([&] { return other->register_hotkey(2, mods, 'F'); }));

    // Once the holder is gone the key is free.
    holder.quit();
    QVERIFY(XvfbSession::wait_for([&] { return hotkeys->register_hotkey(3, mods, 'O'); }));
}

QTEST_GUILESS_MAIN(TestX11Backend)
#include "test_x11_backend.moc"
