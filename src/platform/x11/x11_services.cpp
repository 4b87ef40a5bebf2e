#include "platform/platform.h"

#include <unistd.h>

namespace platform {
namespace {

// Placeholder backend while the X11 services are being written: it reports
// no window services, so the probe gives the fallback window.
class PendingServices final : public PlatformServices
{
public:
    std::string backend_name() const override { return "x11"; }
    bool window_services_available() const override { return false; }
    ForegroundProbe read_foreground_window() override { return {}; }
    double idle_seconds() override { return 0.0; }
    std::uint32_t current_process_id() const override { return static_cast<std::uint32_t>(::getpid()); }
    std::unique_ptr<ScreenLockMonitor> create_screen_lock_monitor(std::function<void()>, std::function<void()>) override
    {
        return nullptr;
    }
    std::unique_ptr<HotkeyService> create_hotkey_service(HotkeyService::PressedCallback) override { return nullptr; }
    std::unique_ptr<InstanceGuard> acquire_single_instance(const std::string &, const std::string &) override
    {
        return nullptr;
    }
    bool set_application_identity(const std::string &) override { return false; }
    AutostartResult set_autostart(const std::string &, bool, const std::string &) override { return {}; }
    bool autostart_registered(const std::string &) override { return false; }
    NotificationResult set_notifications_suppressed(bool) override { return {}; }
    std::unique_ptr<ThreadServices> init_worker_thread() override { return std::make_unique<ThreadServices>(); }
};

} // namespace

std::shared_ptr<PlatformServices> create_native_services()
{
    return std::make_shared<PendingServices>();
}

} // namespace platform
