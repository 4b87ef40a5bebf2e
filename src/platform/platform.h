#pragma once

// The operating-system services Tempovia uses, behind one small interface.
// Nothing here depends on Qt: text is UTF-8 std::string, events are plain
// callbacks. One backend serves each system (x11/ on Linux, win32/ on
// Windows); fake/ is a scriptable backend for tests only.
//
// Threads: every method may be called from any thread unless noted. Callbacks
// (screen lock, hotkeys) run on a thread of the backend; callers hand the work
// to their own thread when they need to.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// ---------------------------------------------------------------- foreground window

// What a backend reads about the window in front, before the probe turns it
// into a WindowInfo (see window_probe.h).
struct ForegroundWindow
{
    std::uint64_t handle = 0;    // native window handle (HWND, X11 window id)
    std::uint32_t pid = 0;       // owning process; 0 when unknown
    std::string title;           // window text, UTF-8; empty for an untitled window
    bool title_timed_out = false; // the window did not answer in time (hung)
    std::string app_name;        // executable name as the system reports it (case kept); empty when unreadable
    std::string app_path;        // full path of the executable; empty when unreadable
};

struct ForegroundProbe
{
    enum class Status {
        window,    // `window` holds the window in front
        no_window, // nothing is in front
        failed,    // the read failed (the window vanished mid-read, the call failed)
    };
    Status status = Status::no_window;
    ForegroundWindow window;
};

// ---------------------------------------------------------------- screen lock

// Reports lock and unlock of the user's session. Callbacks run on the
// monitor's own thread, one at a time; an event repeated without its opposite
// in between is reported once.
class ScreenLockMonitor
{
public:
    virtual ~ScreenLockMonitor() = default; // stops and waits for the monitor's thread
    // Starts listening; returns at once. False when no source of lock events
    // is available (then no callback ever comes). Calling it again after stop()
    // starts listening anew.
    virtual bool start() = 0;
    // Stops listening without waiting: no callback begins after stop() returns
    // (one that is already running may still finish).
    virtual void stop() = 0;
    // Why start() answered false, or why listening ended; empty otherwise.
    virtual std::string error() const { return {}; }
};

// ---------------------------------------------------------------- hotkeys

// Modifier mask and key codes follow the Windows values on every system.
enum HotkeyModifier : unsigned {
    mod_alt = 1,
    mod_control = 2,
    mod_shift = 4,
    mod_win = 8,
};
// Key codes: Windows virtual-key codes. Letters 'A'..'Z' (0x41..0x5A), digits
// '0'..'9' (0x30..0x39) and F1..F12 (0x70..0x7B) are supported everywhere.

class HotkeyService
{
public:
    using PressedCallback = std::function<void(int hotkey_id)>;
    virtual ~HotkeyService() = default; // releases every combination
    // System-wide combination `modifiers` + `key_code` under `hotkey_id`.
    // False when the system refuses it (another program holds it, unknown key,
    // id already in use); nothing is registered then.
    virtual bool register_hotkey(int hotkey_id, unsigned modifiers, unsigned key_code) = 0;
    virtual void unregister_hotkey(int hotkey_id) = 0;
    virtual void unregister_all() = 0;
};

// ---------------------------------------------------------------- single instance

class InstanceGuard
{
public:
    enum class Status {
        acquired,        // this process is the only instance
        already_running, // another instance holds the guard
        failed,          // the guard could not be set up; start-up goes on
    };
    virtual ~InstanceGuard() = default; // releases the guard
    virtual Status status() const = 0;
    virtual std::string error() const { return {}; } // with failed: why
};

// ---------------------------------------------------------------- autostart

struct AutostartResult
{
    enum class Status {
        enabled,     // the entry was written
        disabled,    // the entry was removed
        was_absent,  // disabling found no entry: nothing to report
        unsupported, // this system has no autostart of ours
        failed,      // see `error`
    };
    Status status = Status::unsupported;
    std::string error;
};

// ---------------------------------------------------------------- notifications

struct NotificationResult
{
    enum class Status {
        done,        // the system setting was changed (or given back)
        unsupported, // no such setting on this system
        failed,      // see `error`
    };
    Status status = Status::unsupported;
    std::string error;
    // With `done` after a suppression: the user's own setting that is to be
    // given back, as text for restore_saved_notifications. The caller keeps it
    // (in the settings) until it has been given back, so that a crash or kill
    // during focus mode does not leave notifications off for good.
    std::string saved;
};

// ---------------------------------------------------------------- thread set-up

// Held by a worker thread for its whole life (the tracker thread): on Windows
// COM is initialised while it lives; elsewhere it does nothing.
class ThreadServices
{
public:
    virtual ~ThreadServices() = default;
    virtual bool com_initialized() const { return false; }
};

// ---------------------------------------------------------------- the services

class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    virtual std::string backend_name() const = 0; // "x11", "win32", "fake"

    // True when the window, process and input services can be used (a display
    // is open, the system libraries are present). Without them the probe
    // gives the fallback window and idle time is always 0.
    virtual bool window_services_available() const = 0;

    virtual ForegroundProbe read_foreground_window() = 0;
    // No probe comes for a while (tracking stopped or paused): a backend that
    // follows the window in front by events stops them until the next probe.
    virtual void stop_watching_windows() {}

    // Seconds since the last keyboard or mouse input; 0.0 on any failure.
    virtual double idle_seconds() = 0;

    virtual std::uint32_t current_process_id() const = 0;

    virtual std::unique_ptr<ScreenLockMonitor> create_screen_lock_monitor(std::function<void()> on_lock,
                                                                          std::function<void()> on_unlock) = 0;

    // Callbacks run on the service's own thread.
    virtual std::unique_ptr<HotkeyService> create_hotkey_service(HotkeyService::PressedCallback on_pressed) = 0;

    // `name`: the guard's system-wide name (the Windows mutex name);
    // `lock_dir`: a folder for a lock file where the system needs one (the data folder).
    virtual std::unique_ptr<InstanceGuard> acquire_single_instance(const std::string &name,
                                                                   const std::string &lock_dir) = 0;

    // The identity under which the system groups the program's windows
    // (Windows: the AppUserModelID). False when the system has none; no error.
    virtual bool set_application_identity(const std::string &app_id) = 0;

    // Starts `executable_path` with "--minimized" at log-on (enabled) or stops doing so.
    // `entry_name` names the entry ("Tempovia").
    virtual AutostartResult set_autostart(const std::string &entry_name, bool enabled,
                                          const std::string &executable_path) = 0;
    virtual bool autostart_registered(const std::string &entry_name) = 0;

    // Focus mode: suppresses the system's notification toasts, or gives the
    // user's previous setting back.
    virtual NotificationResult set_notifications_suppressed(bool suppressed) = 0;
    // Gives back a setting that a suppression reported as `saved`, also one of
    // an earlier run of the program that ended during focus mode; a setting
    // this process still holds is forgotten with it.
    virtual NotificationResult restore_saved_notifications(const std::string &saved) = 0;

    // For a worker thread that probes windows (see ThreadServices).
    virtual std::unique_ptr<ThreadServices> init_worker_thread() = 0;
};

// The services of this process: the system's own backend, created on first
// use, unless a test installed another one. Never null.
PlatformServices &services();
std::shared_ptr<PlatformServices> services_ptr();

// Tests only: makes `replacement` the services of this process (null gives the
// system backend back). Objects already holding the previous services keep them.
void install_services(std::shared_ptr<PlatformServices> replacement);

// The system's own backend, new (each backend's sources define it).
std::shared_ptr<PlatformServices> create_native_services();

} // namespace platform
