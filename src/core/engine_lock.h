#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// The engine lock. While the engine's restore of today's history runs on a
// thread of its own, the lock is shut: lock() waits until the restore is in
// place, so no tracking step, stop or reading of today's figures sees the day
// without it. The restore itself takes the plain mutex (restoring()).
class EngineLock
{
public:
    void lock()
    {
        wait_until_open();
        mutex_.lock();
    }
    bool try_lock() { return open_.load(std::memory_order_acquire) && mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

    // Shuts the lock for everyone but the restore; done before the restore's
    // thread starts.
    void shut() { open_.store(false, std::memory_order_release); }
    // The plain mutex, for the restore alone while the lock is shut.
    std::mutex &restoring() { return mutex_; }
    // The restore is in place: the waiting callers go on.
    void open()
    {
        {
            std::lock_guard guard(gate_mutex_);
            open_.store(true, std::memory_order_release);
        }
        gate_.notify_all();
    }

private:
    void wait_until_open()
    {
        if (open_.load(std::memory_order_acquire))
            return;
        std::unique_lock guard(gate_mutex_);
        gate_.wait(guard, [this] { return open_.load(std::memory_order_acquire); });
    }

    std::mutex mutex_;
    std::atomic<bool> open_{true};
    std::mutex gate_mutex_;
    std::condition_variable gate_;
};
