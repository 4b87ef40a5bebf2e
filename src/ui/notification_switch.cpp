#include "ui/notification_switch.h"

#include "utils/os_integration.h"

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct NotificationSwitch::State
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<bool> queue;
    bool thread_alive = false;
    NotificationSwitch *owner = nullptr; // cleared when the owner goes
    Change change;
};

NotificationSwitch::NotificationSwitch(QObject *parent, Change change)
    : QObject(parent), state_(std::make_shared<State>())
{
    state_->owner = this;
    state_->change = change ? std::move(change) : Change(&WindowsFocusManager::set_focus_mode);
}

NotificationSwitch::~NotificationSwitch()
{
    wait_until_done(3000);
    std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
    state_->queue.clear();
}

void NotificationSwitch::request(bool suppressed)
{
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(suppressed);
    if (!state_->thread_alive) {
        // One short-lived thread serves the queue until it is empty; it holds
        // the state, not this object.
        state_->thread_alive = true;
        std::thread(&NotificationSwitch::serve, state_).detach();
    }
}

bool NotificationSwitch::busy() const
{
    std::lock_guard lock(state_->mutex);
    return state_->thread_alive;
}

bool NotificationSwitch::wait_until_done(int timeout_ms)
{
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                    [this] { return !state_->thread_alive; });
}

void NotificationSwitch::serve(std::shared_ptr<State> state)
{
    std::unique_lock lock(state->mutex);
    while (!state->queue.empty()) {
        const bool suppressed = state->queue.front();
        state->queue.pop_front();
        lock.unlock();
        bool ok = false;
        try {
            ok = state->change(suppressed);
        } catch (...) {
            ok = false;
        }
        lock.lock();
        // Posted under the lock: the owner cannot go away in between.
        if (NotificationSwitch *owner = state->owner)
            QMetaObject::invokeMethod(
                owner, [owner, suppressed, ok] { Q_EMIT owner->finished(suppressed, ok); }, Qt::QueuedConnection);
    }
    state->thread_alive = false;
    state->changed.notify_all();
}
