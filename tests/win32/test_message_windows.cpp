// The two message-only windows: session notifications (lock and unlock) and
// global hotkeys. Wine sends no session notifications, so the listener is
// driven by posting WM_WTSSESSION_CHANGE to its window, as the system would;
// hotkeys are pressed with real keyboard input (SendInput).
#include "win_test.h"

#include "platform/win32/win32_hotkeys.h"
#include "platform/win32/win32_message_window.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_session_listener.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Events {
    std::mutex mutex;
    std::vector<std::string> seen;
    std::vector<DWORD> threads;

    void add(const std::string& e)
    {
        std::lock_guard lock(mutex);
        seen.push_back(e);
        threads.push_back(GetCurrentThreadId());
    }
    std::vector<std::string> get()
    {
        std::lock_guard lock(mutex);
        return seen;
    }
    size_t size()
    {
        std::lock_guard lock(mutex);
        return seen.size();
    }
};

void post_session_change(void* hwnd, unsigned code)
{
    PostMessageW(static_cast<HWND>(hwnd), win32::kWmWtsSessionChange, code, 0);
}

// Sends a marker through the window's queue and waits until it was handled,
// so every message posted before it has been handled too.
void settle(win32::Win32SessionListener& listener, Events& events)
{
    const size_t before = events.size();
    post_session_change(listener.hwnd(), win32::kWtsSessionLock);
    post_session_change(listener.hwnd(), win32::kWtsSessionUnlock);
    win_test::wait_for([&] { return events.size() >= before + 2; });
}

void press(unsigned modifiers, WORD vk)
{
    std::vector<INPUT> inputs;
    auto key = [&](WORD code, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = code;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    const WORD mods[] = {VK_CONTROL, VK_MENU, VK_SHIFT, VK_LWIN};
    const unsigned bits[] = {win32::kModControl, win32::kModAlt, win32::kModShift, win32::kModWin};
    for (int i = 0; i < 4; ++i)
        if (modifiers & bits[i])
            key(mods[i], false);
    key(vk, false);
    key(vk, true);
    for (int i = 3; i >= 0; --i)
        if (modifiers & bits[i])
            key(mods[i], true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

constexpr unsigned kCtrlAltShift = win32::kModControl | win32::kModAlt | win32::kModShift;

} // namespace

WIN_TEST(session_change_codes)
{
    struct Case {
        unsigned code;
        win32::SessionChange change;
    };
    using C = win32::SessionChange;
    const Case cases[] = {
        {1, C::Unlock}, // console connect
        {2, C::Lock},   // console disconnect
        {3, C::None},   // remote connect
        {4, C::None},   // remote disconnect
        {5, C::None},   // logon
        {6, C::None},   // logoff
        {7, C::Lock},   // lock
        {8, C::Unlock}, // unlock
        {9, C::None},   // remote control
        {0, C::None},
    };
    for (const auto& c : cases) {
        win_test::Row row("code " + std::to_string(c.code));
        CHECK(win32::session_change_for(c.code) == c.change);
    }
}

WIN_TEST(the_listener_reports_lock_and_unlock_on_its_own_thread)
{
    Events events;
    win32::Win32SessionListener listener([&] { events.add("lock"); }, [&] { events.add("unlock"); });
    listener.start();
    REQUIRE(listener.wait_until_listening());
    REQUIRE(listener.hwnd() != nullptr);

    // Each code in turn, as the system would post them; the others call nothing.
    for (unsigned code : {7u, 8u, 2u, 1u, 3u, 4u, 5u, 6u, 9u})
        post_session_change(listener.hwnd(), code);
    REQUIRE(win_test::wait_for([&] { return events.size() >= 4; }));
    settle(listener, events); // after the ignored codes too
    const auto seen = events.get();
    REQUIRE(seen.size() == 6);
    CHECK_EQ(seen[0], std::string("lock"));
    CHECK_EQ(seen[1], std::string("unlock"));
    CHECK_EQ(seen[2], std::string("lock"));
    CHECK_EQ(seen[3], std::string("unlock"));
    for (DWORD t : events.threads)
        CHECK(t != GetCurrentThreadId());

    // The window belongs to the listener's class and lives outside the desktop.
    wchar_t class_name[64] = {};
    GetClassNameW(static_cast<HWND>(listener.hwnd()), class_name, 64);
    CHECK(std::wstring(class_name) == L"QRW_WTSListener");
}

WIN_TEST(stop_ends_the_listener_thread)
{
    Events events;
    win32::Win32SessionListener listener([&] { events.add("lock"); }, [&] { events.add("unlock"); });
    listener.start();
    REQUIRE(listener.wait_until_listening());
    void* hwnd = listener.hwnd();
    listener.stop();
    // WM_QUIT ends the loop and the window goes away.
    CHECK(win_test::wait_for([&] { return listener.hwnd() == nullptr && !IsWindow(static_cast<HWND>(hwnd)); }));
    post_session_change(hwnd, win32::kWtsSessionLock);
    Sleep(50);
    CHECK_EQ(events.size(), size_t(0));
}

WIN_TEST(stop_before_the_window_exists_still_ends_the_loop)
{
    for (int i = 0; i < 20; ++i) {
        win32::Win32SessionListener listener([] {}, [] {});
        listener.start();
        listener.stop();
        // The destructor waits for the thread: it must end by itself.
    }
    win32::Win32SessionListener never_started([] {}, [] {});
    never_started.stop();
    CHECK(never_started.hwnd() == nullptr);
}

WIN_TEST(two_listeners_can_run_at_once)
{
    // The window class stays registered after the first; the second reuses it.
    Events a;
    Events b;
    win32::Win32SessionListener first([&] { a.add("lock"); }, [] {});
    win32::Win32SessionListener second([&] { b.add("lock"); }, [] {});
    first.start();
    second.start();
    REQUIRE(first.wait_until_listening());
    REQUIRE(second.wait_until_listening());
    post_session_change(second.hwnd(), win32::kWtsSessionLock);
    CHECK(win_test::wait_for([&] { return b.size() == 1; }));
    CHECK_EQ(a.size(), size_t(0));
}

WIN_TEST(the_lock_monitor_reports_each_change_once_and_nothing_after_stop)
{
    win32::Win32Services services;
    Events events;
    auto monitor = services.create_screen_lock_monitor([&] { events.add("lock"); }, [&] { events.add("unlock"); });
    REQUIRE(monitor->start());
    CHECK_EQ(monitor->error(), std::string());

    // The listener's window is the newest of its class in this process.
    HWND hwnd = nullptr;
    REQUIRE(win_test::wait_for([&] {
        hwnd = FindWindowExW(HWND_MESSAGE, nullptr, win32::kSessionListenerClass, nullptr);
        return hwnd != nullptr;
    }));
    for (unsigned code : {7u, 7u, 2u, 8u, 1u, 7u})
        post_session_change(hwnd, code);
    REQUIRE(win_test::wait_for([&] { return events.size() >= 3; }));
    Sleep(50);
    const auto seen = events.get();
    REQUIRE(seen.size() == 3);
    CHECK_EQ(seen[0], std::string("lock"));
    CHECK_EQ(seen[1], std::string("unlock"));
    CHECK_EQ(seen[2], std::string("lock"));

    monitor->stop();
    post_session_change(hwnd, win32::kWtsSessionUnlock);
    Sleep(50);
    CHECK_EQ(events.size(), size_t(3));

    // Started anew, it listens again (and a first event is always reported).
    REQUIRE(monitor->start());
    HWND again = nullptr;
    REQUIRE(win_test::wait_for([&] {
        again = FindWindowExW(HWND_MESSAGE, nullptr, win32::kSessionListenerClass, nullptr);
        return again != nullptr && IsWindow(again);
    }));
    post_session_change(again, win32::kWtsSessionLock);
    CHECK(win_test::wait_for([&] { return events.size() == 4; }));
}

WIN_TEST(a_registered_hotkey_reaches_its_callback)
{
    REQUIRE_PRIVATE_DESKTOP();
    Events events;
    win32::Win32Services services;
    auto hotkeys = services.create_hotkey_service([&](int id) { events.add("hotkey " + std::to_string(id)); });
    REQUIRE(hotkeys->register_hotkey(1, kCtrlAltShift, 'T'));
    REQUIRE(hotkeys->register_hotkey(4, kCtrlAltShift, 'W'));

    press(kCtrlAltShift, 'T');
    REQUIRE(win_test::wait_for([&] { return events.size() == 1; }));
    press(kCtrlAltShift, 'W');
    REQUIRE(win_test::wait_for([&] { return events.size() == 2; }));
    // The same key with fewer modifiers is not ours.
    press(win32::kModControl | win32::kModAlt, 'T');
    press(kCtrlAltShift, 'Q');
    Sleep(200);
    const auto seen = events.get();
    REQUIRE(seen.size() == 2);
    CHECK_EQ(seen[0], std::string("hotkey 1"));
    CHECK_EQ(seen[1], std::string("hotkey 4"));
    CHECK(events.threads[0] != GetCurrentThreadId());
}

WIN_TEST(a_combination_held_elsewhere_is_refused_and_the_rest_still_work)
{
    REQUIRE_PRIVATE_DESKTOP();
    Events ours;
    win32::Win32Hotkeys other([](int) {});
    REQUIRE(other.register_hotkey(7, kCtrlAltShift, 'O'));

    win32::Win32Services services;
    auto hotkeys = services.create_hotkey_service([&](int id) { ours.add(std::to_string(id)); });
    CHECK(hotkeys->register_hotkey(1, kCtrlAltShift, 'T'));
    CHECK(!hotkeys->register_hotkey(3, kCtrlAltShift, 'O'));
    CHECK(hotkeys->register_hotkey(4, kCtrlAltShift, 'W'));
    // An id that is already in use is refused too.
    CHECK(!hotkeys->register_hotkey(1, kCtrlAltShift, 'F'));

    press(kCtrlAltShift, 'W');
    CHECK(win_test::wait_for([&] { return ours.size() == 1; }));

    // Once the other holder lets go, the combination can be ours.
    other.unregister_all();
    CHECK(hotkeys->register_hotkey(3, kCtrlAltShift, 'O'));
}

WIN_TEST(unregistered_hotkeys_stay_silent_and_are_free_for_others)
{
    REQUIRE_PRIVATE_DESKTOP();
    Events events;
    win32::Win32Hotkeys hotkeys([&](int id) { events.add(std::to_string(id)); });
    REQUIRE(hotkeys.register_hotkey(1, kCtrlAltShift, 'T'));
    REQUIRE(hotkeys.register_hotkey(2, kCtrlAltShift, 'F'));
    hotkeys.unregister_hotkey(2);
    {
        std::vector<int> ids = hotkeys.registered_ids();
        CHECK(ids == std::vector<int>{1});
    }
    press(kCtrlAltShift, 'F');
    Sleep(200);
    CHECK_EQ(events.size(), size_t(0));

    // A WM_HOTKEY for an id that is not registered here calls nothing.
    PostMessageW(static_cast<HWND>(hotkeys.hwnd()), win32::kWmHotkey, 9, 0);
    Sleep(100);
    CHECK_EQ(events.size(), size_t(0));

    hotkeys.unregister_all();
    CHECK(hotkeys.registered_ids().empty());
    press(kCtrlAltShift, 'T');
    Sleep(200);
    CHECK_EQ(events.size(), size_t(0));

    {
        win32::Win32Hotkeys holder([](int) {});
        REQUIRE(holder.register_hotkey(1, kCtrlAltShift, 'T'));
    }
    // Destroyed holders release their combinations.
    CHECK(hotkeys.register_hotkey(1, kCtrlAltShift, 'T'));
}

WIN_TEST(tasks_run_on_the_window_thread_or_are_refused)
{
    win32::Win32MessageWindow window(L"Tempovia_TestWindow", nullptr);
    CHECK(!window.call([] {})); // not started
    window.start();
    REQUIRE(window.wait_until_ready());
    DWORD ran_on = 0;
    CHECK(window.call([&] { ran_on = GetCurrentThreadId(); }));
    CHECK(ran_on != 0 && ran_on != GetCurrentThreadId());

    // Many callers at once: every task runs exactly once.
    std::atomic<int> count{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i)
        callers.emplace_back([&] {
            for (int j = 0; j < 50; ++j)
                window.call([&] { ++count; });
        });
    for (auto& t : callers)
        t.join();
    CHECK_EQ(count.load(), 400);

    window.stop();
    window.join();
    CHECK(!window.call([] {}));
}

WIN_TEST(restarting_never_waits_for_a_callback_that_is_still_running)
{
    // The engine restarts the monitor while holding the lock that a running
    // lock callback is waiting for: start() must not wait for that callback.
    win32::Win32Services services;
    std::mutex engine_lock;
    std::atomic<bool> in_callback{false};
    auto monitor = services.create_screen_lock_monitor(
        [&] {
            in_callback = true;
            std::lock_guard hold(engine_lock);
        },
        [] {});
    REQUIRE(monitor->start());
    HWND hwnd = nullptr;
    REQUIRE(win_test::wait_for([&] {
        hwnd = FindWindowExW(HWND_MESSAGE, nullptr, win32::kSessionListenerClass, nullptr);
        return hwnd != nullptr;
    }));

    std::atomic<bool> restarted{false};
    {
        std::unique_lock held(engine_lock);
        post_session_change(hwnd, win32::kWtsSessionLock);
        REQUIRE(win_test::wait_for([&] { return in_callback.load(); }));
        std::thread restart([&] {
            monitor->stop();
            restarted = monitor->start();
        });
        CHECK(win_test::wait_for([&] { return restarted.load(); }, 5000));
        held.unlock();
        restart.join();
    }
    CHECK(restarted.load());
    monitor.reset(); // waits for both listeners' threads
}
