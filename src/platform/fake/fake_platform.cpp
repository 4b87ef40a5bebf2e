#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <set>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {
class FakeHotkeys;

// What a started lock monitor is told; called outside the platform's lock so
// that a callback may take locks of its own.
struct LockSink
{
    std::function<void()> on_lock;
    std::function<void()> on_unlock;
    std::mutex mutex;
    std::optional<bool> last;

    void deliver(bool locked)
    {
        std::lock_guard lock(mutex);
        if (last == locked)
            return; // a repeated event is reported once
        last = locked;
        if (locked) {
            if (on_lock)
                on_lock();
        } else if (on_unlock) {
            on_unlock();
        }
    }
};
} // namespace

struct FakePlatform::State
{
    mutable std::recursive_mutex mutex;
    std::optional<Window> foreground;
    int fail_reads = 0;
    int reads = 0;
    int idle_reads = 0;
    int watch_stops = 0;
    bool services_available = true;
    double idle = 0.0;
    std::uint32_t pid = 0;
    bool lock_events_available = true;
    std::map<const void *, std::shared_ptr<LockSink>> monitors;
    std::vector<FakeHotkeys *> hotkey_services;
    std::set<std::pair<unsigned, unsigned>> held_elsewhere;
    std::set<std::string> instances;
    std::map<std::string, std::string> autostart;
    std::string autostart_error;
    bool notifications_supported = true;
    std::string notifications_error;
    // The notification level as a toast level: 2 suppresses; the user's own
    // one is saved while focus mode suppresses.
    int toast_level = 0;
    std::optional<int> saved_level;
    int worker_threads = 0;
    std::optional<std::string> identity;
};

namespace {

class FakeLockMonitor final : public ScreenLockMonitor
{
public:
    FakeLockMonitor(std::shared_ptr<FakePlatform::State> state, std::function<void()> on_lock,
                    std::function<void()> on_unlock)
        : state_(std::move(state))
    {
        sink_ = std::make_shared<LockSink>();
        sink_->on_lock = std::move(on_lock);
        sink_->on_unlock = std::move(on_unlock);
    }
    ~FakeLockMonitor() override { stop(); }

    bool start() override
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->lock_events_available) {
            error_ = "no source of lock events";
            return false;
        }
        if (!state_->monitors.count(this)) {
            std::lock_guard sink_lock(sink_->mutex);
            sink_->last.reset();
            state_->monitors[this] = sink_;
        }
        return true;
    }
    void stop() override
    {
        std::lock_guard lock(state_->mutex);
        state_->monitors.erase(this);
    }
    std::string error() const override { return error_; }

private:
    std::shared_ptr<FakePlatform::State> state_;
    std::shared_ptr<LockSink> sink_;
    std::string error_;
};

class FakeHotkeys final : public HotkeyService
{
public:
    FakeHotkeys(std::shared_ptr<FakePlatform::State> state, PressedCallback cb)
        : state_(std::move(state)), callback_(std::move(cb))
    {
        std::lock_guard lock(state_->mutex);
        state_->hotkey_services.push_back(this);
    }
    ~FakeHotkeys() override
    {
        std::lock_guard lock(state_->mutex);
        auto &v = state_->hotkey_services;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }

    bool register_hotkey(int id, unsigned modifiers, unsigned key_code) override
    {
        std::lock_guard lock(state_->mutex);
        if (state_->held_elsewhere.count({modifiers, key_code}))
            return false;
        for (FakeHotkeys *other : state_->hotkey_services)
            for (const auto &r : other->regs_)
                if (r.modifiers == modifiers && r.key_code == key_code)
                    return false;
        for (const auto &r : regs_)
            if (r.id == id)
                return false;
        regs_.push_back({id, modifiers, key_code});
        return true;
    }
    void unregister_hotkey(int id) override
    {
        std::lock_guard lock(state_->mutex);
        regs_.erase(std::remove_if(regs_.begin(), regs_.end(), [id](const auto &r) { return r.id == id; }),
                    regs_.end());
    }
    void unregister_all() override
    {
        std::lock_guard lock(state_->mutex);
        regs_.clear();
    }

    std::shared_ptr<FakePlatform::State> state_;
    std::vector<FakePlatform::Registration> regs_;
    PressedCallback callback_;
};

class FakeGuard final : public InstanceGuard
{
public:
    FakeGuard(std::shared_ptr<FakePlatform::State> state, std::string name)
        : state_(std::move(state)), name_(std::move(name))
    {
        std::lock_guard lock(state_->mutex);
        if (state_->instances.count(name_)) {
            status_ = Status::already_running;
        } else {
            state_->instances.insert(name_);
            status_ = Status::acquired;
        }
    }
    ~FakeGuard() override
    {
        if (status_ != Status::acquired)
            return;
        std::lock_guard lock(state_->mutex);
        state_->instances.erase(name_);
    }
    Status status() const override { return status_; }

private:
    std::shared_ptr<FakePlatform::State> state_;
    std::string name_;
    Status status_ = Status::failed;
};

class FakeThread final : public ThreadServices
{
public:
    explicit FakeThread(std::shared_ptr<FakePlatform::State> state) : state_(std::move(state))
    {
        std::lock_guard lock(state_->mutex);
        ++state_->worker_threads;
    }
    ~FakeThread() override
    {
        std::lock_guard lock(state_->mutex);
        --state_->worker_threads;
    }

private:
    std::shared_ptr<FakePlatform::State> state_;
};

} // namespace

FakePlatform::FakePlatform() : state_(std::make_shared<State>())
{
#ifdef _WIN32
    state_->pid = static_cast<std::uint32_t>(_getpid());
#else
    state_->pid = static_cast<std::uint32_t>(::getpid());
#endif
}

FakePlatform::~FakePlatform() = default;

void FakePlatform::set_foreground(const Window &window)
{
    std::lock_guard lock(state_->mutex);
    state_->foreground = window;
}

void FakePlatform::clear_foreground()
{
    std::lock_guard lock(state_->mutex);
    state_->foreground.reset();
}

void FakePlatform::fail_next_reads(int count)
{
    std::lock_guard lock(state_->mutex);
    state_->fail_reads = count;
}

void FakePlatform::set_window_services_available(bool available)
{
    std::lock_guard lock(state_->mutex);
    state_->services_available = available;
}

void FakePlatform::set_idle_seconds(double seconds)
{
    std::lock_guard lock(state_->mutex);
    state_->idle = seconds;
}

void FakePlatform::set_current_process_id(std::uint32_t pid)
{
    std::lock_guard lock(state_->mutex);
    state_->pid = pid;
}

int FakePlatform::idle_reads() const
{
    std::lock_guard lock(state_->mutex);
    return state_->idle_reads;
}

int FakePlatform::watch_stops() const
{
    std::lock_guard lock(state_->mutex);
    return state_->watch_stops;
}

int FakePlatform::foreground_reads() const
{
    std::lock_guard lock(state_->mutex);
    return state_->reads;
}

static void deliver_lock_event(FakePlatform::State &state, bool locked)
{
    std::vector<std::shared_ptr<LockSink>> sinks;
    {
        std::lock_guard lock(state.mutex);
        for (const auto &[key, sink] : state.monitors)
            sinks.push_back(sink);
    }
    for (const auto &sink : sinks)
        sink->deliver(locked);
}

void FakePlatform::lock_screen()
{
    deliver_lock_event(*state_, true);
}

void FakePlatform::unlock_screen()
{
    deliver_lock_event(*state_, false);
}

void FakePlatform::set_lock_events_available(bool available)
{
    std::lock_guard lock(state_->mutex);
    state_->lock_events_available = available;
}

int FakePlatform::started_lock_monitors() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->monitors.size());
}

bool FakePlatform::press_hotkey(unsigned modifiers, unsigned key_code)
{
    HotkeyService::PressedCallback cb;
    int id = 0;
    {
        std::lock_guard lock(state_->mutex);
        for (FakeHotkeys *s : state_->hotkey_services)
            for (const auto &r : s->regs_)
                if (r.modifiers == modifiers && r.key_code == key_code) {
                    cb = s->callback_;
                    id = r.id;
                }
    }
    if (!cb)
        return false;
    cb(id);
    return true;
}

void FakePlatform::hold_hotkey_elsewhere(unsigned modifiers, unsigned key_code)
{
    std::lock_guard lock(state_->mutex);
    state_->held_elsewhere.insert({modifiers, key_code});
}

std::vector<FakePlatform::Registration> FakePlatform::registered_hotkeys() const
{
    std::lock_guard lock(state_->mutex);
    std::vector<Registration> all;
    for (FakeHotkeys *s : state_->hotkey_services)
        all.insert(all.end(), s->regs_.begin(), s->regs_.end());
    return all;
}

std::optional<std::string> FakePlatform::autostart_command(const std::string &entry_name) const
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->autostart.find(entry_name);
    if (it == state_->autostart.end())
        return std::nullopt;
    return it->second;
}

void FakePlatform::fail_autostart(std::string error)
{
    std::lock_guard lock(state_->mutex);
    state_->autostart_error = std::move(error);
}

void FakePlatform::set_notifications_supported(bool supported)
{
    std::lock_guard lock(state_->mutex);
    state_->notifications_supported = supported;
}

void FakePlatform::fail_notifications(std::string error)
{
    std::lock_guard lock(state_->mutex);
    state_->notifications_error = std::move(error);
}

bool FakePlatform::notifications_suppressed() const
{
    std::lock_guard lock(state_->mutex);
    return state_->toast_level == 2;
}

void FakePlatform::set_toast_level(int level)
{
    std::lock_guard lock(state_->mutex);
    state_->toast_level = level;
}

int FakePlatform::toast_level() const
{
    std::lock_guard lock(state_->mutex);
    return state_->toast_level;
}

int FakePlatform::worker_threads_alive() const
{
    std::lock_guard lock(state_->mutex);
    return state_->worker_threads;
}

std::optional<std::string> FakePlatform::application_identity() const
{
    std::lock_guard lock(state_->mutex);
    return state_->identity;
}

bool FakePlatform::window_services_available() const
{
    std::lock_guard lock(state_->mutex);
    return state_->services_available;
}

ForegroundProbe FakePlatform::read_foreground_window()
{
    std::lock_guard lock(state_->mutex);
    ++state_->reads;
    ForegroundProbe p;
    if (state_->fail_reads > 0) {
        --state_->fail_reads;
        p.status = ForegroundProbe::Status::failed;
        return p;
    }
    if (!state_->foreground) {
        p.status = ForegroundProbe::Status::no_window;
        return p;
    }
    const Window &w = *state_->foreground;
    p.status = ForegroundProbe::Status::window;
    p.window.handle = w.handle;
    p.window.pid = w.pid;
    p.window.title = w.hung ? std::string() : w.title;
    p.window.title_timed_out = w.hung;
    p.window.app_name = w.app_name;
    p.window.app_path = w.app_path;
    return p;
}

double FakePlatform::idle_seconds()
{
    std::lock_guard lock(state_->mutex);
    ++state_->idle_reads;
    return state_->services_available ? state_->idle : 0.0;
}

void FakePlatform::stop_watching_windows()
{
    std::lock_guard lock(state_->mutex);
    ++state_->watch_stops;
}

std::uint32_t FakePlatform::current_process_id() const
{
    std::lock_guard lock(state_->mutex);
    return state_->pid;
}

std::unique_ptr<ScreenLockMonitor> FakePlatform::create_screen_lock_monitor(std::function<void()> on_lock,
                                                                            std::function<void()> on_unlock)
{
    return std::make_unique<FakeLockMonitor>(state_, std::move(on_lock), std::move(on_unlock));
}

std::unique_ptr<HotkeyService> FakePlatform::create_hotkey_service(HotkeyService::PressedCallback on_pressed)
{
    return std::make_unique<FakeHotkeys>(state_, std::move(on_pressed));
}

std::unique_ptr<InstanceGuard> FakePlatform::acquire_single_instance(const std::string &name, const std::string &)
{
    return std::make_unique<FakeGuard>(state_, name);
}

bool FakePlatform::set_application_identity(const std::string &app_id)
{
    std::lock_guard lock(state_->mutex);
    state_->identity = app_id;
    return true;
}

AutostartResult FakePlatform::set_autostart(const std::string &entry_name, bool enabled,
                                            const std::string &executable_path)
{
    std::lock_guard lock(state_->mutex);
    if (!state_->autostart_error.empty())
        return {AutostartResult::Status::failed, state_->autostart_error};
    if (enabled) {
        state_->autostart[entry_name] = "\"" + executable_path + "\" --minimized";
        return {AutostartResult::Status::enabled, {}};
    }
    if (state_->autostart.erase(entry_name) == 0)
        return {AutostartResult::Status::was_absent, {}};
    return {AutostartResult::Status::disabled, {}};
}

bool FakePlatform::autostart_registered(const std::string &entry_name)
{
    std::lock_guard lock(state_->mutex);
    return state_->autostart.count(entry_name) > 0;
}

NotificationResult FakePlatform::set_notifications_suppressed(bool suppressed)
{
    std::lock_guard lock(state_->mutex);
    if (!state_->notifications_supported)
        return {NotificationResult::Status::unsupported, {}, {}};
    if (!state_->notifications_error.empty())
        return {NotificationResult::Status::failed, state_->notifications_error, {}};
    if (suppressed) {
        if (!state_->saved_level)
            state_->saved_level = state_->toast_level;
        state_->toast_level = 2;
        return {NotificationResult::Status::done, {}, "level:" + std::to_string(*state_->saved_level)};
    }
    if (state_->saved_level)
        state_->toast_level = *state_->saved_level;
    state_->saved_level.reset();
    return {NotificationResult::Status::done, {}, {}};
}

NotificationResult FakePlatform::restore_saved_notifications(const std::string &saved)
{
    std::lock_guard lock(state_->mutex);
    if (!state_->notifications_supported)
        return {NotificationResult::Status::unsupported, {}, {}};
    if (!state_->notifications_error.empty())
        return {NotificationResult::Status::failed, state_->notifications_error, {}};
    int level = 0;
    const char *const last = saved.data() + saved.size();
    const bool prefixed = saved.rfind("level:", 0) == 0;
    const auto [end, error] = prefixed ? std::from_chars(saved.data() + 6, last, level)
                                       : std::from_chars_result{saved.data(), std::errc::invalid_argument};
    if (error != std::errc() || end != last)
        return {NotificationResult::Status::failed, "not a saved level: " + saved, {}};
    state_->toast_level = level;
    state_->saved_level.reset();
    return {NotificationResult::Status::done, {}, {}};
}

std::unique_ptr<ThreadServices> FakePlatform::init_worker_thread()
{
    return std::make_unique<FakeThread>(state_);
}

} // namespace platform
