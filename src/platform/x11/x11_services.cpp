#include "platform/platform.h"
#include "platform/x11/dbus_lock_monitor.h"
#include "platform/x11/x11_hotkeys.h"
#include "platform/x11/x11_window_reader.h"
#include "platform/x11/xdg_autostart.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <unistd.h>

namespace platform {
namespace {

// Two trackers would record every session twice, so Linux gets a guard too:
// a lock file in the data folder. A lock left by a process that no longer
// runs is taken over.
class LockFileGuard final : public InstanceGuard
{
public:
    LockFileGuard(const std::string &name, const std::string &lock_dir)
    {
        QString file_name;
        for (QChar c : QString::fromStdString(name))
            file_name += (c.isLetterOrNumber() || c == '_' || c == '-' || c == '.') ? c : QChar('_');
        if (file_name.isEmpty())
            file_name = QStringLiteral("instance");
        const QString dir = QString::fromStdString(lock_dir);
        if (dir.isEmpty() || !QDir().mkpath(dir)) {
            status_ = Status::failed;
            error_ = "no folder for the lock file";
            return;
        }
        const QString lock_path = QDir(dir).filePath(file_name + QStringLiteral(".lock"));
        lock_ = std::make_unique<QLockFile>(lock_path);
        lock_->setStaleLockTime(0); // stale only when its process is gone
        if (lock_->tryLock(0)) {
            // It names our process and host: for the owner alone, like
            // every file of the data folder.
            QFile::setPermissions(lock_path, QFile::ReadOwner | QFile::WriteOwner);
            status_ = Status::acquired;
            return;
        }
        switch (lock_->error()) {
        case QLockFile::LockFailedError:
            status_ = Status::already_running;
            break;
        case QLockFile::PermissionError:
            status_ = Status::failed;
            error_ = "permission denied";
            break;
        default:
            status_ = Status::failed;
            error_ = "lock file error";
            break;
        }
    }
    Status status() const override { return status_; }
    std::string error() const override { return error_; }

private:
    std::unique_ptr<QLockFile> lock_;
    Status status_ = Status::failed;
    std::string error_;
};

class X11Services final : public PlatformServices
{
public:
    std::string backend_name() const override { return "x11"; }
    bool window_services_available() const override { return reader_.available(); }
    ForegroundProbe read_foreground_window() override { return reader_.read_foreground_window(); }
    double idle_seconds() override { return reader_.idle_seconds(); }
    void stop_watching_windows() override { reader_.stop_watching(); }
    std::uint32_t current_process_id() const override { return static_cast<std::uint32_t>(::getpid()); }

    std::unique_ptr<ScreenLockMonitor> create_screen_lock_monitor(std::function<void()> on_lock,
                                                                  std::function<void()> on_unlock) override
    {
        return std::make_unique<DBusLockMonitor>(std::move(on_lock), std::move(on_unlock));
    }
    std::unique_ptr<HotkeyService> create_hotkey_service(HotkeyService::PressedCallback on_pressed) override
    {
        return std::make_unique<X11HotkeyService>(std::move(on_pressed));
    }
    std::unique_ptr<InstanceGuard> acquire_single_instance(const std::string &name,
                                                           const std::string &lock_dir) override
    {
        return std::make_unique<LockFileGuard>(name, lock_dir);
    }
    // X11 groups windows by WM_CLASS, which Qt sets from the program's name.
    bool set_application_identity(const std::string &) override { return false; }
    AutostartResult set_autostart(const std::string &entry_name, bool enabled,
                                  const std::string &executable_path) override
    {
        return xdg_autostart::set(entry_name, enabled, executable_path);
    }
    bool autostart_registered(const std::string &entry_name) override
    {
        return xdg_autostart::registered(entry_name);
    }
    // There is no common notification setting to switch off on Linux desktops.
    NotificationResult set_notifications_suppressed(bool) override { return {NotificationResult::Status::unsupported, {}, {}}; }
    NotificationResult restore_saved_notifications(const std::string &) override
    {
        return {NotificationResult::Status::unsupported, {}, {}};
    }
    std::unique_ptr<ThreadServices> init_worker_thread() override { return std::make_unique<ThreadServices>(); }

private:
    mutable X11WindowReader reader_;
};

} // namespace

std::shared_ptr<PlatformServices> create_native_services()
{
    return std::make_shared<X11Services>();
}

} // namespace platform
