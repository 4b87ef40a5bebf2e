#include "platform/screen_lock_listener.h"

#include <spdlog/spdlog.h>

ScreenLockListener::ScreenLockListener(std::function<void()> on_lock_cb, std::function<void()> on_unlock_cb,
                                       std::shared_ptr<platform::PlatformServices> services)
    : on_lock_(std::move(on_lock_cb)), on_unlock_(std::move(on_unlock_cb)), services_(std::move(services))
{
    if (!services_)
        services_ = platform::services_ptr();
}

ScreenLockListener::~ScreenLockListener()
{
    std::unique_ptr<platform::ScreenLockMonitor> monitor;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        monitor = std::move(monitor_);
    }
    if (monitor)
        monitor->stop();
    // The monitor's destructor waits for its thread, outside our lock.
}

void ScreenLockListener::start()
{
    std::lock_guard lock(mutex_);
    if (running_)
        return;
    if (!monitor_) {
        auto on_lock = on_lock_;
        auto on_unlock = on_unlock_;
        monitor_ = services_->create_screen_lock_monitor(
            [on_lock] {
                if (on_lock)
                    on_lock();
            },
            [on_unlock] {
                if (on_unlock)
                    on_unlock();
            });
    }
    if (!monitor_)
        return;
    if (!monitor_->start()) {
        spdlog::warn("ScreenLockListener loop error: {}", monitor_->error());
        return;
    }
    running_ = true;
}

void ScreenLockListener::stop()
{
    std::lock_guard lock(mutex_);
    running_ = false;
    if (monitor_)
        monitor_->stop();
}

bool ScreenLockListener::is_running() const
{
    std::lock_guard lock(mutex_);
    return running_;
}
