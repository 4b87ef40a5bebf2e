#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A list of callbacks that an object calls when something of it changed: the
// settings, the storage, the rules and the engine announce their changes
// through one each, and the application context turns them into Qt signals.
//
// Thread-safe: callbacks are added, removed and called from any thread. A
// callback runs on the thread that made the change, after the change is
// complete and with none of the announcing object's locks held; keep it short
// (post an event, set a flag). Once the subscription is gone (or reset) its
// callback is not running and never runs again, so it may capture its owner.
// A callback may drop its own subscription while it runs.
template <typename... Args>
class ListenerList
{
    struct Slot
    {
        std::function<void(Args...)> callback;
        std::recursive_mutex call_mutex; // held while the callback runs
        bool alive = true;
    };
    struct State
    {
        std::mutex mutex; // guards slots
        std::vector<std::shared_ptr<Slot>> slots;
    };

public:
    // Keeps one callback in the list; dropping it (or reset()) removes it.
    // The list may go first: the subscription then does nothing.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept { *this = std::move(other); }
        Subscription &operator=(Subscription &&other) noexcept
        {
            if (this != &other) {
                reset();
                state_ = std::move(other.state_);
                slot_ = std::move(other.slot_);
            }
            return *this;
        }
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription() { reset(); }

        // Removes the callback; on return it is not running (unless this very
        // thread runs it now) and it is never called again.
        void reset()
        {
            std::shared_ptr<Slot> slot = std::move(slot_);
            if (!slot)
                return;
            if (const std::shared_ptr<State> state = state_.lock()) {
                std::lock_guard lock(state->mutex);
                std::erase(state->slots, slot);
            }
            state_.reset();
            std::lock_guard call(slot->call_mutex);
            slot->alive = false;
        }
        explicit operator bool() const { return slot_ != nullptr; }

    private:
        friend class ListenerList;
        Subscription(std::weak_ptr<State> state, std::shared_ptr<Slot> slot)
            : state_(std::move(state)), slot_(std::move(slot))
        {
        }
        std::weak_ptr<State> state_;
        std::shared_ptr<Slot> slot_;
    };

    ListenerList() : state_(std::make_shared<State>()) {}
    ListenerList(const ListenerList &) = delete;
    ListenerList &operator=(const ListenerList &) = delete;

    [[nodiscard]] Subscription subscribe(std::function<void(Args...)> callback)
    {
        auto slot = std::make_shared<Slot>();
        slot->callback = std::move(callback);
        std::lock_guard lock(state_->mutex);
        state_->slots.push_back(slot);
        return Subscription(state_, slot);
    }

    // Calls every callback in the order they were added. An exception of a
    // callback is swallowed: the announcing object's change is done already.
    void notify(const Args &...args) const
    {
        std::vector<std::shared_ptr<Slot>> slots;
        {
            std::lock_guard lock(state_->mutex);
            slots = state_->slots;
        }
        for (const std::shared_ptr<Slot> &slot : slots) {
            std::lock_guard call(slot->call_mutex);
            if (!slot->alive)
                continue;
            try {
                slot->callback(args...);
            } catch (...) {
            }
        }
    }

    std::size_t size() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->slots.size();
    }

private:
    std::shared_ptr<State> state_;
};
