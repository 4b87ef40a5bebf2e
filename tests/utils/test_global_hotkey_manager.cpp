#include "platform/fake/fake_platform.h"
#include "platform/platform.h"
#include "support/log_capture.h"
#include "utils/global_hotkey_manager.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

constexpr unsigned MASK = hotkeys::MOD_TRACKER;

// The presses each signal has seen so far, in the order of the four signals.
struct Presses
{
    explicit Presses(GlobalHotkeyManager &m)
        : tracking(&m, &GlobalHotkeyManager::sig_toggle_tracking), focus(&m, &GlobalHotkeyManager::sig_toggle_focus),
          overlay(&m, &GlobalHotkeyManager::sig_toggle_overlay), window(&m, &GlobalHotkeyManager::sig_show_window)
    {
    }
    QList<int> counts() const { return {int(tracking.count()), int(focus.count()), int(overlay.count()), int(window.count())}; }
    QSignalSpy tracking, focus, overlay, window;
};

void register_all(GlobalHotkeyManager &m)
{
    for (const auto &b : GlobalHotkeyManager::tracker_hotkeys())
        m.register_hotkey(b.id, MASK, b.vk_code, b.signal);
}

} // namespace

class TestGlobalHotkeyManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void the_four_combinations();
    void each_press_emits_its_signal_once_on_the_gui_thread();
    void refused_combination_is_logged_with_its_id();
    void unregister_all_releases_everything();
    void no_display_refuses_each_id_once();
    void press_queued_when_the_manager_goes();
};

void TestGlobalHotkeyManager::the_four_combinations()
{
    auto fake = std::make_shared<platform::FakePlatform>();
    GlobalHotkeyManager manager(*fake);
    LogCapture log;
    register_all(manager);
    QCOMPARE(manager.registered_ids(), (std::vector<int>{1, 2, 3, 4}));
    const auto regs = fake->registered_hotkeys();
    QCOMPARE(regs.size(), std::size_t(4));
    const unsigned keys[] = {84, 70, 79, 87};
    for (std::size_t i = 0; i < regs.size(); ++i) {
        QCOMPARE(regs[i].id, int(i) + 1);
        QCOMPARE(regs[i].modifiers, 7u);
        QCOMPARE(regs[i].key_code, keys[i]);
    }
    // Accepted registrations log nothing.
    QVERIFY(log.lines().isEmpty());
    // An id is registered once.
    QVERIFY(!manager.register_hotkey(1, MASK, 'X', &GlobalHotkeyManager::sig_show_window));
    QCOMPARE(manager.registered_ids().size(), std::size_t(4));
}

void TestGlobalHotkeyManager::each_press_emits_its_signal_once_on_the_gui_thread()
{
    auto fake = std::make_shared<platform::FakePlatform>();
    GlobalHotkeyManager manager(*fake);
    register_all(manager);
    Presses presses(manager);
    QThread *emitted_on = nullptr;
    connect(&manager, &GlobalHotkeyManager::sig_toggle_focus, this,
            [&] { emitted_on = QThread::currentThread(); }, Qt::DirectConnection);

    // The backend calls back on its own thread; the signal comes on ours, later.
    std::thread backend([&] { QVERIFY(fake->press_hotkey(MASK, 'F')); });
    backend.join();
    QCOMPARE(presses.counts(), (QList<int>{0, 0, 0, 0}));
    QTRY_COMPARE(presses.counts(), (QList<int>{0, 1, 0, 0}));
    QCOMPARE(emitted_on, QThread::currentThread());

    QVERIFY(fake->press_hotkey(MASK, 'T'));
    QVERIFY(fake->press_hotkey(MASK, 'O'));
    QVERIFY(fake->press_hotkey(MASK, 'W'));
    QVERIFY(fake->press_hotkey(MASK, 'W'));
    QTRY_COMPARE(presses.counts(), (QList<int>{1, 1, 1, 2}));
    // Another set of modifiers is not ours.
    QVERIFY(!fake->press_hotkey(hotkeys::MOD_CONTROL | hotkeys::MOD_ALT, 'T'));
    // An id without a registration emits nothing.
    manager.handle_hotkey(9);
    QCoreApplication::processEvents();
    QCOMPARE(presses.counts(), (QList<int>{1, 1, 1, 2}));
}

void TestGlobalHotkeyManager::refused_combination_is_logged_with_its_id()
{
    auto fake = std::make_shared<platform::FakePlatform>();
    fake->hold_hotkey_elsewhere(MASK, 'O');
    GlobalHotkeyManager manager(*fake);
    Presses presses(manager);
    LogCapture log;
    register_all(manager);
    QCOMPARE(manager.registered_ids(), (std::vector<int>{1, 2, 4}));
    QCOMPARE(log.lines(), QStringList{QStringLiteral("WARNING | Не удалось зарегистрировать Hotkey ID: 3")});
    // The others work; the refused one never reaches us.
    QVERIFY(!fake->press_hotkey(MASK, 'O'));
    QVERIFY(fake->press_hotkey(MASK, 'T'));
    QVERIFY(fake->press_hotkey(MASK, 'W'));
    manager.handle_hotkey(3);
    QTRY_COMPARE(presses.counts(), (QList<int>{1, 0, 0, 1}));
}

void TestGlobalHotkeyManager::unregister_all_releases_everything()
{
    auto fake = std::make_shared<platform::FakePlatform>();
    GlobalHotkeyManager manager(*fake);
    Presses presses(manager);
    register_all(manager);
    LogCapture log;
    manager.unregister_all();
    QVERIFY(manager.registered_ids().empty());
    QVERIFY(fake->registered_hotkeys().empty());
    QVERIFY(!fake->press_hotkey(MASK, 'T'));
    manager.handle_hotkey(1);
    QCoreApplication::processEvents();
    QCOMPARE(presses.counts(), (QList<int>{0, 0, 0, 0}));
    manager.unregister_all(); // again: nothing to do, nothing logged
    QVERIFY(log.lines().isEmpty());

    // Registered again, a press runs once.
    register_all(manager);
    QVERIFY(fake->press_hotkey(MASK, 'T'));
    QTRY_COMPARE(presses.counts(), (QList<int>{1, 0, 0, 0}));
    QTest::qWait(20);
    QCOMPARE(presses.counts(), (QList<int>{1, 0, 0, 0}));
}

void TestGlobalHotkeyManager::no_display_refuses_each_id_once()
{
    const QByteArray old = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    {
        std::shared_ptr<platform::PlatformServices> native = platform::create_native_services();
        LogCapture log;
        GlobalHotkeyManager manager(*native);
        Presses presses(manager);
        register_all(manager);
        QVERIFY(manager.registered_ids().empty());
        QCOMPARE(log.matching(QStringLiteral("Hotkey ID")),
                 (QStringList{QStringLiteral("WARNING | Не удалось зарегистрировать Hotkey ID: 1"),
                              QStringLiteral("WARNING | Не удалось зарегистрировать Hotkey ID: 2"),
                              QStringLiteral("WARNING | Не удалось зарегистрировать Hotkey ID: 3"),
                              QStringLiteral("WARNING | Не удалось зарегистрировать Hotkey ID: 4")}));
        manager.unregister_all();
        manager.handle_hotkey(1);
        QCoreApplication::processEvents();
        QCOMPARE(presses.counts(), (QList<int>{0, 0, 0, 0}));
    }
    if (!old.isEmpty())
        qputenv("DISPLAY", old);
}

void TestGlobalHotkeyManager::press_queued_when_the_manager_goes()
{
    auto fake = std::make_shared<platform::FakePlatform>();
    int seen = 0;
    {
        auto manager = std::make_unique<GlobalHotkeyManager>(*fake);
        register_all(*manager);
        connect(manager.get(), &GlobalHotkeyManager::sig_toggle_tracking, this, [&] { ++seen; });
        QVERIFY(fake->press_hotkey(MASK, 'T'));
    }
    // The manager went with the press still queued: it is dropped, and its
    // combinations are given back.
    QCoreApplication::processEvents();
    QCOMPARE(seen, 0);
    QVERIFY(fake->registered_hotkeys().empty());
}

QTEST_GUILESS_MAIN(TestGlobalHotkeyManager)
#include "test_global_hotkey_manager.moc"
