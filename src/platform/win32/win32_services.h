#pragma once
// The Windows backend of the platform services. Free of Qt, so that it also
// builds on its own with mingw-w64 and runs its tests under Wine.
#include "platform/platform.h"

#include <memory>

namespace win32 {

class Win32ToastLevel;

class Win32Services final : public platform::PlatformServices {
public:
    Win32Services();
    ~Win32Services() override;

    std::string backend_name() const override { return "win32"; }
    bool window_services_available() const override { return true; }
    platform::ForegroundProbe read_foreground_window() override;
    double idle_seconds() override;
    std::uint32_t current_process_id() const override;
    std::unique_ptr<platform::ScreenLockMonitor> create_screen_lock_monitor(std::function<void()> on_lock,
                                                                            std::function<void()> on_unlock) override;
    std::unique_ptr<platform::HotkeyService> create_hotkey_service(
        platform::HotkeyService::PressedCallback on_pressed) override;
    std::unique_ptr<platform::InstanceGuard> acquire_single_instance(const std::string& name,
                                                                     const std::string& lock_dir) override;
    bool set_application_identity(const std::string& app_id) override;
    platform::AutostartResult set_autostart(const std::string& entry_name, bool enabled,
                                            const std::string& executable_path) override;
    bool autostart_registered(const std::string& entry_name) override;
    platform::NotificationResult set_notifications_suppressed(bool suppressed) override;
    platform::NotificationResult restore_saved_notifications(const std::string& saved) override;
    std::unique_ptr<platform::ThreadServices> init_worker_thread() override;

private:
    std::unique_ptr<Win32ToastLevel> toast_level_;
};

} // namespace win32
