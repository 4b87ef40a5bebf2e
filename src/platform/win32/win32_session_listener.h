#pragma once
// Screen lock and unlock from the session-change notifications of the user's
// own session (WTSRegisterSessionNotification), received by a message-only
// window of the class "QRW_WTSListener" on a thread of its own.
//
//   WM_WTSSESSION_CHANGE (689) with WTS_SESSION_LOCK (7) or
//   WTS_CONSOLE_DISCONNECT (2) -> lock; WTS_SESSION_UNLOCK (8) or
//   WTS_CONSOLE_CONNECT (1) -> unlock; any other code -> nothing.
//
// The callbacks run on the listener's thread; while one runs, no further
// notification is handled.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace win32 {

inline constexpr unsigned kWmWtsSessionChange = 0x2B1;
inline constexpr unsigned kWtsConsoleConnect = 1;
inline constexpr unsigned kWtsConsoleDisconnect = 2;
inline constexpr unsigned kWtsSessionLock = 7;
inline constexpr unsigned kWtsSessionUnlock = 8;
inline constexpr wchar_t kSessionListenerClass[] = L"QRW_WTSListener";

enum class SessionChange { None, Lock, Unlock };

// What a WM_WTSSESSION_CHANGE code means for the tracker.
SessionChange session_change_for(std::uintptr_t code);

class Win32MessageWindow;

class Win32SessionListener {
public:
    using Callback = std::function<void()>;
    using ErrorCallback = std::function<void(const std::string&)>;

    // `on_error` receives the failure that ended the loop (class, window or
    // message loop), once, on the listener's thread.
    Win32SessionListener(Callback on_lock, Callback on_unlock, ErrorCallback on_error = {});
    ~Win32SessionListener(); // stops and waits for the thread
    Win32SessionListener(const Win32SessionListener&) = delete;
    Win32SessionListener& operator=(const Win32SessionListener&) = delete;

    // Starts the thread and returns at once.
    void start();
    // Ends the loop without waiting for it (safe from inside a callback).
    void stop();

    // For tests and diagnostics.
    bool wait_until_listening(int timeout_ms = 5000);
    void* hwnd() const;
    bool registered() const { return registered_.load(); } // WTSRegisterSessionNotification succeeded
    bool finished() const; // the thread has ended (destruction does not wait)

private:
    Callback on_lock_;
    Callback on_unlock_;
    ErrorCallback on_error_;
    std::atomic<bool> registered_{false};
    std::unique_ptr<Win32MessageWindow> window_;
};

} // namespace win32
