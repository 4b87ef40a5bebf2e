#include "ui/notification_switch.h"

#include "ui/background_jobs.h"
#include "utils/windows_focus_manager.h"

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

struct NotificationSwitch::State
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<bool> queue;
    bool serving = false; // a job serves the queue
    NotificationSwitch *owner = nullptr; // cleared when the owner goes
    Change change;
};

NotificationSwitch::NotificationSwitch(BackgroundJobs &jobs, QObject *parent, Change change)
    : QObject(parent), jobs_(jobs), state_(std::make_shared<State>())
{
    state_->owner = this;
    state_->change = change ? std::move(change) : Change([](bool suppressed) {
        return WindowsFocusManager::set_focus_mode(suppressed);
    });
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
    if (!state_->serving) {
        // One job serves the queue until it is empty; it holds the state, not
        // this object. The setting must be given back: it is never cancelled.
        state_->serving = true;
        jobs_.run([state = state_](const JobControl &) { serve(state); }, BackgroundJobs::Cancel::never);
    }
}

bool NotificationSwitch::busy() const
{
    std::lock_guard lock(state_->mutex);
    return state_->serving;
}

bool NotificationSwitch::wait_until_done(int timeout_ms)
{
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                    [this] { return !state_->serving; });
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
    state->serving = false;
    state->changed.notify_all();
}
