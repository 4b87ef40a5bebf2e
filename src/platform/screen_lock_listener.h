#pragma once

#include "platform/platform.h"

#include <functional>
#include <memory>
#include <mutex>

// Turns the system's lock and unlock notifications of the user's session into
// two calls without arguments. The callbacks run on the listener's own thread;
// a disconnect of the console session counts as a lock and a connect as an
// unlock. Without a source of lock events start() does nothing and no
// callback ever comes.
class ScreenLockListener
{
public:
    ScreenLockListener(std::function<void()> on_lock_cb, std::function<void()> on_unlock_cb,
                       std::shared_ptr<platform::PlatformServices> services = platform::services_ptr());
    // Stops and waits for the listener's thread: never destroy it while holding
    // a lock that the callbacks take.
    ~ScreenLockListener();
    ScreenLockListener(const ScreenLockListener &) = delete;
    ScreenLockListener &operator=(const ScreenLockListener &) = delete;

    // Returns at once. A failure to listen logs "ScreenLockListener loop error: <text>"
    // at WARNING; tracking goes on without lock handling. May be called again after stop().
    void start();
    // Returns at once, without waiting for the thread; no callback begins afterwards.
    // Safe to call while the listener never started, and more than once.
    void stop();
    bool is_running() const;

private:
    std::function<void()> on_lock_;
    std::function<void()> on_unlock_;
    std::shared_ptr<platform::PlatformServices> services_;
    mutable std::mutex mutex_;
    std::unique_ptr<platform::ScreenLockMonitor> monitor_;
    bool running_ = false;
};
