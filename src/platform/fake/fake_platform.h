#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A scriptable backend for tests. Nothing selects it on its own: a test
// creates one and hands it to the objects under test (or installs it with
// install_services). Scripted events (lock, unlock, hotkey presses) call the
// callbacks synchronously on the caller's thread.
class FakePlatform final : public PlatformServices
{
public:
    struct Window
    {
        std::uint64_t handle = 1;
        std::uint32_t pid = 1000;
        std::string title;
        std::string app_name; // empty: unreadable
        std::string app_path; // empty: unreadable
        bool hung = false;    // does not answer in time
    };

    FakePlatform();
    ~FakePlatform() override;

    // --- scripting: windows and input
    void set_foreground(const Window &window);
    void clear_foreground();                     // nothing in front
    void fail_next_reads(int count);             // the next reads answer "failed"
    void set_window_services_available(bool available);
    void set_idle_seconds(double seconds);
    void set_current_process_id(std::uint32_t pid); // default: the real one
    int foreground_reads() const;
    int idle_reads() const; // how often the idle time was asked
    int watch_stops() const; // how often the window watch was let go

    // --- scripting: screen lock
    void lock_screen();   // every started monitor reports a lock
    void unlock_screen(); // every started monitor reports an unlock
    void set_lock_events_available(bool available); // false: monitors fail to start
    int started_lock_monitors() const;

    // --- scripting: hotkeys
    // Presses the combination: calls the callback of the service that holds it.
    // False when nothing of ours has it registered.
    bool press_hotkey(unsigned modifiers, unsigned key_code);
    void hold_hotkey_elsewhere(unsigned modifiers, unsigned key_code); // another program holds it
    struct Registration
    {
        int id;
        unsigned modifiers;
        unsigned key_code;
    };
    std::vector<Registration> registered_hotkeys() const;

    // --- scripting: the rest
    std::optional<std::string> autostart_command(const std::string &entry_name) const;
    void fail_autostart(std::string error); // empty: succeed again
    void set_notifications_supported(bool supported);
    void fail_notifications(std::string error); // empty: succeed again
    bool notifications_suppressed() const; // the toast level is 2
    // The user's notification setting as a toast level (0 at first).
    void set_toast_level(int level);
    int toast_level() const;
    int worker_threads_alive() const;
    std::optional<std::string> application_identity() const;

    // --- PlatformServices
    std::string backend_name() const override { return "fake"; }
    bool window_services_available() const override;
    ForegroundProbe read_foreground_window() override;
    double idle_seconds() override;
    void stop_watching_windows() override;
    std::uint32_t current_process_id() const override;
    std::unique_ptr<ScreenLockMonitor> create_screen_lock_monitor(std::function<void()> on_lock,
                                                                  std::function<void()> on_unlock) override;
    std::unique_ptr<HotkeyService> create_hotkey_service(HotkeyService::PressedCallback on_pressed) override;
    std::unique_ptr<InstanceGuard> acquire_single_instance(const std::string &name,
                                                           const std::string &lock_dir) override;
    bool set_application_identity(const std::string &app_id) override;
    AutostartResult set_autostart(const std::string &entry_name, bool enabled,
                                  const std::string &executable_path) override;
    bool autostart_registered(const std::string &entry_name) override;
    NotificationResult set_notifications_suppressed(bool suppressed) override;
    NotificationResult restore_saved_notifications(const std::string &saved) override;
    std::unique_ptr<ThreadServices> init_worker_thread() override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace platform
