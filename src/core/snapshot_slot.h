#pragma once

#include <memory>
#include <mutex>
#include <utility>

// Holds the current immutable snapshot of something shared between threads.
// Readers copy the pointer and keep reading their copy however long they
// need; a writer swaps in a whole new object. The lock only guards the
// pointer itself and is held for a copy, never while anything runs.
template <typename T>
class SnapshotSlot
{
public:
    SnapshotSlot() = default;
    explicit SnapshotSlot(std::shared_ptr<const T> value) : value_(std::move(value)) {}

    std::shared_ptr<const T> load() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(std::shared_ptr<const T> value)
    {
        std::shared_ptr<const T> old;
        {
            std::lock_guard lock(mutex_);
            old = std::exchange(value_, std::move(value));
        }
        // The old snapshot is released here, outside the lock.
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const T> value_;
};
