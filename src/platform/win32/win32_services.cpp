#include "platform/win32/win32_services.h"

#include "platform/win32/win32_app_identity.h"
#include "platform/win32/win32_autostart.h"
#include "platform/win32/win32_com.h"
#include "platform/win32/win32_hotkeys.h"
#include "platform/win32/win32_idle.h"
#include "platform/win32/win32_session_listener.h"
#include "platform/win32/win32_single_instance.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_toast_level.h"
#include "platform/win32/win32_window_probe.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace win32 {

namespace {

// Lock and unlock from a session listener, each change reported once, and
// nothing after stop(). Every start() runs a listener of its own.
class Win32LockMonitor final : public platform::ScreenLockMonitor {
public:
    Win32LockMonitor(std::function<void()> on_lock, std::function<void()> on_unlock)
        : on_lock_(std::move(on_lock)), on_unlock_(std::move(on_unlock))
    {
    }

    ~Win32LockMonitor() override
    {
        stop();
        std::unique_ptr<Win32SessionListener> listener;
        std::vector<std::unique_ptr<Win32SessionListener>> retired;
        {
            std::lock_guard lock(mutex_);
            listener = std::move(listener_);
            retired = std::move(retired_);
        }
        listener.reset(); // each waits for its thread
        retired.clear();
    }

    bool start() override
    {
        {
            std::lock_guard lock(mutex_);
            if (active_.load())
                return true;
            // A stopped listener may still be inside a callback that waits for
            // the caller (the engine's lock): never wait for it here. It is
            // kept until its thread has ended, or until the monitor goes.
            if (listener_)
                retired_.push_back(std::move(listener_));
            std::erase_if(retired_, [](const auto& l) { return l->finished(); });
        }

        auto listener = std::make_unique<Win32SessionListener>([this] { deliver(true); }, [this] { deliver(false); },
                                                               [this](const std::string& e) { set_error(e); });
        {
            std::lock_guard lock(mutex_);
            last_.reset();
            error_.clear();
            active_.store(true);
        }
        listener->start();
        // Waits only for the window to exist (a few milliseconds), so that a
        // failure to listen is reported here rather than lost on the thread.
        const bool listening = listener->wait_until_listening(5000);
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
        if (!listening) {
            active_.store(false);
            if (error_.empty())
                error_ = "the session listener's window was not created";
            return false;
        }
        return true;
    }

    void stop() override
    {
        active_.store(false);
        std::lock_guard lock(mutex_);
        if (listener_)
            listener_->stop();
    }

    std::string error() const override
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    // On the listener's thread; one call at a time.
    void deliver(bool locked)
    {
        if (!active_.load())
            return;
        {
            std::lock_guard lock(mutex_);
            if (last_ == locked)
                return; // a repeated event is reported once
            last_ = locked;
        }
        const auto& callback = locked ? on_lock_ : on_unlock_;
        if (callback)
            callback();
    }

    void set_error(const std::string& text)
    {
        std::lock_guard lock(mutex_);
        error_ = text;
    }

    std::function<void()> on_lock_;
    std::function<void()> on_unlock_;
    std::atomic<bool> active_{false};
    mutable std::mutex mutex_;
    std::optional<bool> last_;
    std::string error_;
    std::unique_ptr<Win32SessionListener> listener_;
    std::vector<std::unique_ptr<Win32SessionListener>> retired_;
};

class Win32HotkeyService final : public platform::HotkeyService {
public:
    explicit Win32HotkeyService(PressedCallback on_pressed) : hotkeys_(std::move(on_pressed)) {}
    bool register_hotkey(int hotkey_id, unsigned modifiers, unsigned key_code) override
    {
        return hotkeys_.register_hotkey(hotkey_id, modifiers, key_code);
    }
    void unregister_hotkey(int hotkey_id) override { hotkeys_.unregister_hotkey(hotkey_id); }
    void unregister_all() override { hotkeys_.unregister_all(); }

private:
    Win32Hotkeys hotkeys_;
};

class Win32Guard final : public platform::InstanceGuard {
public:
    explicit Win32Guard(const std::string& name) : mutex_(name) {}
    Status status() const override
    {
        switch (mutex_.state()) {
        case Win32InstanceMutex::State::Acquired:
            return Status::acquired;
        case Win32InstanceMutex::State::AlreadyRunning:
            return Status::already_running;
        case Win32InstanceMutex::State::Failed:
            break;
        }
        return Status::failed;
    }
    std::string error() const override
    {
        return mutex_.state() == Win32InstanceMutex::State::Failed ? "CreateMutexW: " + error_text(mutex_.error())
                                                                   : std::string();
    }

private:
    Win32InstanceMutex mutex_;
};

class Win32Thread final : public platform::ThreadServices {
public:
    bool com_initialized() const override { return com_.usable(); }

private:
    Win32ComScope com_;
};

} // namespace

Win32Services::Win32Services() : toast_level_(std::make_unique<Win32ToastLevel>()) {}

Win32Services::~Win32Services() = default;

platform::ForegroundProbe Win32Services::read_foreground_window()
{
    return probe_foreground_window();
}

double Win32Services::idle_seconds()
{
    return query_idle_seconds().value_or(0.0);
}

std::uint32_t Win32Services::current_process_id() const
{
    return static_cast<std::uint32_t>(GetCurrentProcessId());
}

std::unique_ptr<platform::ScreenLockMonitor> Win32Services::create_screen_lock_monitor(std::function<void()> on_lock,
                                                                                       std::function<void()> on_unlock)
{
    return std::make_unique<Win32LockMonitor>(std::move(on_lock), std::move(on_unlock));
}

std::unique_ptr<platform::HotkeyService> Win32Services::create_hotkey_service(
    platform::HotkeyService::PressedCallback on_pressed)
{
    return std::make_unique<Win32HotkeyService>(std::move(on_pressed));
}

std::unique_ptr<platform::InstanceGuard> Win32Services::acquire_single_instance(const std::string& name,
                                                                                const std::string& /*lock_dir*/)
{
    return std::make_unique<Win32Guard>(name);
}

bool Win32Services::set_application_identity(const std::string& app_id)
{
    return set_app_user_model_id(app_id);
}

platform::AutostartResult Win32Services::set_autostart(const std::string& entry_name, bool enabled,
                                                       const std::string& executable_path)
{
    using Status = platform::AutostartResult::Status;
    const AutostartResult r = win32::set_autostart(enabled, executable_path, entry_name);
    if (!r.ok)
        return {Status::failed, r.error};
    if (enabled)
        return {Status::enabled, {}};
    return {r.changed ? Status::disabled : Status::was_absent, {}};
}

bool Win32Services::autostart_registered(const std::string& entry_name)
{
    return read_autostart(entry_name).has_value();
}

platform::NotificationResult Win32Services::set_notifications_suppressed(bool suppressed)
{
    using Status = platform::NotificationResult::Status;
    const ToastResult r = suppressed ? toast_level_->suppress() : toast_level_->restore();
    if (!r.ok)
        return {Status::failed, r.error, {}};
    return {Status::done, {}, suppressed ? toast_level_->saved_text() : std::string()};
}

platform::NotificationResult Win32Services::restore_saved_notifications(const std::string& saved)
{
    using Status = platform::NotificationResult::Status;
    const ToastResult r = toast_level_->restore_saved(saved);
    if (!r.ok)
        return {Status::failed, r.error, {}};
    return {Status::done, {}, {}};
}

std::unique_ptr<platform::ThreadServices> Win32Services::init_worker_thread()
{
    return std::make_unique<Win32Thread>();
}

} // namespace win32

namespace platform {

std::shared_ptr<PlatformServices> create_native_services()
{
    return std::make_shared<win32::Win32Services>();
}

} // namespace platform
