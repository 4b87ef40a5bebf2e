#pragma once
// A hidden message-only window (parent HWND_MESSAGE) that lives on a thread
// of its own and pumps that thread's messages. The session listener and the
// hotkeys each run one, so neither needs a GUI toolkit's event loop.
//
// Handles are passed as void* and message parameters as integers so that this
// header does not pull in <windows.h>.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace win32 {

class Win32MessageWindow {
public:
    // Called on the window's thread for every message the window receives.
    // Answer a result to handle the message; nullopt passes it on to
    // DefWindowProcW.
    using Handler = std::function<std::optional<std::intptr_t>(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam)>;
    // Called on the window's thread right after the window exists, and once
    // when the loop has ended, right before the window is destroyed (with a
    // null handle when the window could not be made; error() tells why).
    using Hook = std::function<void(void* hwnd)>;

    Win32MessageWindow(std::wstring class_name, Handler handler, Hook on_created = {}, Hook on_closing = {});
    ~Win32MessageWindow(); // stop() and join()
    Win32MessageWindow(const Win32MessageWindow&) = delete;
    Win32MessageWindow& operator=(const Win32MessageWindow&) = delete;

    // Starts the thread and returns at once; a second call does nothing.
    void start();
    // Ends the loop: clears the running flag, then posts WM_QUIT to the window
    // when it exists. Does not wait. A stop that comes before the window
    // exists still ends the loop, which tests the flag before each wait.
    void stop();
    // Waits for the thread to end (after stop()). Safe to call repeatedly.
    void join();

    // Waits until the window exists (true) or the thread has given up (false).
    bool wait_until_ready(int timeout_ms = 5000);

    void* hwnd() const { return hwnd_.load(); }
    bool running() const { return running_.load(); }
    // The thread has left its loop for good (join() then returns at once).
    bool finished() const { return finished_.load(); }
    // The failure that ended the loop (class, window or message loop), or "".
    std::string error() const;

    // Runs `fn` on the window's thread and waits for it: true once it ran,
    // false when the loop is not running (any more) and `fn` did not run.
    // Called on the window's own thread (from a handler), it runs at once.
    bool call(std::function<void()> fn);

    // Internal: the window procedure's way into the object.
    std::optional<std::intptr_t> dispatch(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam);

private:
    struct Task;
    void loop();
    void set_error(std::string text);
    // The steps of loop(): tell start() whether calls are taken; the closing
    // hook (a null window when it was never made); the failure of a step of
    // the window's creation; the window made (null after give_up); the
    // message pump; the end (window gone, calls still queued refused).
    void settle(bool accepting);
    void notify_closing(void* hwnd);
    void give_up(const char* step);
    void* create_window();
    void pump_messages();
    void shut_down(void* hwnd);
    // Runs (or refuses) the queued call behind `lparam` and frees it.
    static void run_task(std::intptr_t lparam, bool run);

    std::wstring class_name_;
    Handler handler_;
    Hook on_created_;
    Hook on_closing_;

    std::atomic<bool> running_{false};
    std::atomic<bool> finished_{false};
    std::atomic<void*> hwnd_{nullptr};
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable ready_cv_;
    bool settled_ = false;   // the window exists, or creating it failed
    bool accepting_ = false; // call() may post tasks to the loop
    unsigned long thread_id_ = 0;
    std::string error_;
};

} // namespace win32
