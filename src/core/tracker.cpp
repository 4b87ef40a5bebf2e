// Engine state and control: construction, start, stop, pause, resume, screen
// lock, the browser's page title, the manual task, idle time, the tasks cache.
#include "core/tracker.h"

#include "core/tracker_wiring.h"
#include "platform/screen_lock_listener.h"
#include "platform/window_probe.h"
#include "utils/app_names.h"
#include "utils/data_protector.h"

#include <QCryptographicHash>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

LocalDateTime SystemClock::now()
{
    return LocalDateTime::now();
}

double SystemClock::epoch_seconds()
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return static_cast<double>(us) / 1e6;
}

std::optional<double> SystemClock::steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const QStringList &Tempovia::browser_apps()
{
    static const QStringList apps{"chrome.exe", "msedge.exe", "firefox.exe", "opera.exe",
                                  "browser.exe", "brave.exe",  "yandex.exe"};
    return apps;
}

const QStringList &Tempovia::meeting_apps()
{
    static const QStringList apps{"zoom.exe", "teams.exe", "discord.exe", "skype.exe", "webex.exe"};
    return apps;
}

bool Tempovia::is_browser_app(const QString &app_name)
{
    return std::any_of(browser_apps().begin(), browser_apps().end(),
                       [&](const QString &browser) { return app_names_match(app_name, browser); });
}

bool Tempovia::is_meeting_app(const QString &app_name)
{
    return std::any_of(meeting_apps().begin(), meeting_apps().end(),
                       [&](const QString &meeting) { return app_name_contains(app_name, meeting); });
}

std::string Tempovia::api_window_id(const std::string &title)
{
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(title), QCryptographicHash::Md5).toHex();
    return "api_" + digest.left(12).toStdString();
}

struct Tempovia::Wiring
{
    Services services;
    std::unique_ptr<TrackerStorage> storage;
    std::unique_ptr<TrackerClassifier> classifier;
    DataManager *data_manager = nullptr;
    MLCategoryClassifier *ml_classifier = nullptr;
};

Tempovia::Wiring Tempovia::wire(MLCategoryClassifier &classifier, DataManager &data_manager,
                                std::shared_ptr<platform::PlatformServices> platform, bool lock_listener_later,
                                bool restore_later)
{
    Wiring w;
    w.storage = std::make_unique<DataManagerTrackerStorage>(data_manager);
    w.classifier = std::make_unique<ClassifierTrackerAdapter>(classifier);
    w.services.storage = w.storage.get();
    w.services.classifier = w.classifier.get();
    w.services.platform = std::move(platform);
    w.services.lock_listener_later = lock_listener_later;
    w.services.restore_later = restore_later;
    w.data_manager = &data_manager;
    w.ml_classifier = &classifier;
    return w;
}

Tempovia::Tempovia(const Services &services) : Tempovia(Wiring{services, nullptr, nullptr, nullptr, nullptr}) {}

Tempovia::Tempovia(MLCategoryClassifier &classifier_, DataManager &data_manager_,
                   std::shared_ptr<platform::PlatformServices> platform, bool lock_listener_later,
                   bool restore_later)
    : Tempovia(wire(classifier_, data_manager_, std::move(platform), lock_listener_later, restore_later))
{
}

Tempovia::Tempovia(Wiring &&w)
    : data_manager(w.data_manager),
      classifier(w.ml_classifier),
      owned_storage_(std::move(w.storage)),
      owned_classifier_(std::move(w.classifier)),
      storage_(w.services.storage),
      classifier_(w.services.classifier),
      platform_(w.services.platform ? w.services.platform : platform::services_ptr()),
      protector_(w.services.protector),
      clock_(w.services.clock)
{
    if (!storage_ || !classifier_)
        throw std::invalid_argument("Tempovia needs its storage and classifier");
    if (!platform_->window_services_available())
        spdlog::info("⚠️ Win32 libraries not found. Tracking will be limited.");
    probe_ = std::make_unique<WindowProbe>(platform_);
    listener_ = std::make_unique<ScreenLockListener>([this] { _on_screen_lock(); }, [this] { _on_screen_unlock(); },
                                                     platform_);
    if (!clock_) {
        own_clock_ = std::make_unique<SystemClock>();
        clock_ = own_clock_.get();
    }
    last_reset_date_ = clock_->now().date();
    // No other thread knows the engine yet; the lock keeps the restore's rule
    // (it always runs under the engine lock) without exceptions.
    if (w.services.restore_later) {
        restore_held_.store(true);
    } else {
        std::lock_guard guard(lock_);
        _protector_locked();
        _restore_locked();
    }
    listener_held_.store(w.services.lock_listener_later);
    _start_listener();
}

Tempovia::~Tempovia()
{
    if (restore_thread_.joinable())
        restore_thread_.join();
    // No settings change reaches the engine from here on.
    settings_watch_.reset();
    // Waits for the listener's thread: no lock handler runs once we are gone.
    listener_.reset();
}

void Tempovia::set_config(TrackerSettings *settings)
{
    // The old watch goes first: a change of the old settings no longer counts.
    settings_watch_.reset();
    config_.store(settings);
    if (settings)
        settings_watch_ = settings->watch([this] { _apply_followed_settings(); });
    _apply_followed_settings();
}

void Tempovia::set_config(ConfigManager *config)
{
    if (!config) {
        set_config(static_cast<TrackerSettings *>(nullptr));
        return;
    }
    auto adapter = std::make_unique<ConfigTrackerSettings>(*config);
    TrackerSettings *settings = adapter.get();
    {
        std::lock_guard guard(lock_);
        owned_settings_.push_back(std::move(adapter));
    }
    set_config(settings);
}

void Tempovia::_apply_followed_settings()
{
    TrackerSettings *settings = config_.load();
    if (!settings)
        return;
    if (const std::optional<int> minutes = settings->idle_threshold_min())
        set_idle_threshold(*minutes);
}

void Tempovia::_start_listener()
{
    if (listener_held_.load())
        return; // start_lock_listener() starts it
    listener_->start(); // does nothing while it runs
}

void Tempovia::restore_today_in_background()
{
    if (!restore_held_.exchange(false))
        return;
    // Shut before the thread exists: a caller after this point waits for the
    // restore, none can slip in before it.
    lock_.shut();
    try {
        restore_thread_ = std::thread([this] { _restore_in_background(); });
    } catch (...) {
        // No thread: the restore runs here, and the lock opens after it.
        _restore_in_background();
    }
}

const DataProtector &Tempovia::protector() const
{
    std::lock_guard guard(lock_);
    return _protector_locked();
}

const DataProtector &Tempovia::_protector_locked() const
{
    if (!protector_)
        protector_ = std::make_shared<const DataProtector>();
    return *protector_;
}

void Tempovia::start_lock_listener()
{
    if (!listener_held_.exchange(false))
        return;
    // A start of tracking that saw the listener held has already set the
    // flag this reads, so one of the two starts it.
    if (is_tracking_.load())
        listener_->start();
}

void Tempovia::_save(std::optional<SessionRecord> &record)
{
    if (record) {
        storage_->add_session_data(*record);
        record.reset();
    }
}

bool Tempovia::start_tracking()
{
    {
        std::lock_guard guard(lock_);
        if (is_tracking_.load())
            return false;
        is_tracking_.store(true);
        // A start is always a fresh start: no pause survives a stop.
        is_paused_.store(false);
        pause_reason_.clear();
        last_window_id_.reset();
        storage_->log_audit_event(QStringLiteral("TRACKER_STARTED"), QStringLiteral("Tracking manually started"));
    }
    // A stop ended the listener; without it a locked screen would go on counting.
    _start_listener();
    state_listeners_.notify();
    return true;
}

bool Tempovia::stop_tracking()
{
    std::optional<SessionRecord> record;
    {
        std::lock_guard guard(lock_);
        if (!is_tracking_.load())
            return true;
        if (current_session_)
            record = _prepare_session_data();
        is_tracking_.store(false);
        is_paused_.store(false);
        pause_reason_.clear();
        current_session_.reset();
    }
    _save(record);
    storage_->flush();
    listener_->stop();
    if (platform_)
        platform_->stop_watching_windows();
    storage_->log_audit_event(QStringLiteral("TRACKER_STOPPED"), QStringLiteral("Tracking manually stopped"));
    state_listeners_.notify();
    return true;
}

bool Tempovia::pause_tracking(const QString &reason)
{
    std::optional<SessionRecord> record;
    {
        std::lock_guard guard(lock_);
        if (!is_tracking_.load() || is_paused_.load())
            return false;
        if (current_session_)
            record = _prepare_session_data();
        is_paused_.store(true);
        pause_reason_ = reason;
        last_window_id_.reset();
    }
    _save(record);
    if (platform_)
        platform_->stop_watching_windows();
    state_listeners_.notify();
    return true;
}

bool Tempovia::resume_tracking()
{
    {
        std::lock_guard guard(lock_);
        if (!is_tracking_.load() || !is_paused_.load())
            return false;
        is_paused_.store(false);
        pause_reason_.clear();
    }
    state_listeners_.notify();
    return true;
}

void Tempovia::_on_screen_lock()
{
    std::optional<SessionRecord> record;
    {
        std::lock_guard guard(lock_);
        if (!is_tracking_.load() || is_paused_.load())
            return;
        if (current_session_)
            record = _prepare_session_data();
        is_paused_.store(true);
        pause_reason_ = QStringLiteral("screen_lock");
        last_window_id_.reset();
    }
    if (record) {
        _save(record);
        storage_->flush();
    }
    spdlog::info("⏸ Трекинг приостановлен (блокировка экрана)");
    state_listeners_.notify();
}

void Tempovia::_on_screen_unlock()
{
    {
        std::lock_guard guard(lock_);
        if (!is_tracking_.load() || !is_paused_.load())
            return;
        is_paused_.store(false);
        pause_reason_.clear();
    }
    spdlog::info("▶️ Трекинг возобновлён (экран разблокирован)");
    state_listeners_.notify();
}

bool Tempovia::set_external_context(const std::optional<QString> & /*project*/,
                                    const std::optional<QString> & /*task_hint*/,
                                    const std::optional<QString> &window_title)
{
    std::lock_guard guard(lock_);
    if (!is_tracking_.load())
        return false;
    if (!window_title)
        return true;
    api_override_title_ = window_title->toStdString();
    api_override_time_ = clock_->epoch_seconds();
    spdlog::debug("🔌 Получен URL от браузера: '{}'", *api_override_title_);
    return true;
}

void Tempovia::set_manual_task(std::optional<std::int64_t> task_id, const QString &keyword,
                               const QString &title, const QString &project)
{
    // The window in front is probed before the engine lock is taken, so a
    // slow probe never holds up the other threads.
    std::optional<WindowInfo> window;
    if (is_tracking_.load())
        window = probe_->get_active_window_info();

    std::lock_guard guard(lock_);
    manual_task_id_ = task_id;
    manual_task_keyword_ = keyword;
    manual_task_title_ = title;
    manual_task_project_ = project;
    if (!is_tracking_.load() || !current_session_)
        return;
    // The program's own window is left out here as in the window step: its
    // time goes on with the window that was tracked before it (after an idle
    // period there is none: the step starts the next session).
    if (window && probe_->is_own_window(*window)) {
        if (current_session_->is_idle_period)
            window.reset();
        else
            window = current_session_->window_info;
    }
    std::optional<SessionRecord> record = _prepare_session_data();
    // The closed session goes to storage before anything else can fail.
    _save(record);
    if (!window)
        return;
    try {
        _start_new_session_internal(*window);
    } catch (const std::exception &e) {
        // The next tracking step starts the session afresh.
        spdlog::error("⚠️ Ошибка запуска сессии задачи: {}", e.what());
    }
}

void Tempovia::clear_manual_task()
{
    set_manual_task(std::nullopt, QString(), QString(), QString());
}

void Tempovia::set_idle_threshold(int minutes)
{
    std::lock_guard guard(lock_);
    idle_threshold_.store(static_cast<double>(minutes) * 60.0);
}

double Tempovia::_get_idle_time()
{
    try {
        return platform_->idle_seconds();
    } catch (...) {
        return 0.0;
    }
}

double Tempovia::_pass_idle_time()
{
    const std::optional<double> steady = clock_->steady_seconds();
    const double epoch = clock_->epoch_seconds();
    {
        std::lock_guard guard(lock_);
        if (steady && idle_reading_) {
            const double passed = std::max({*steady - idle_reading_->steady, epoch - idle_reading_->epoch, 0.0});
            const double at_most = idle_reading_->seconds + passed;
            if (at_most < idle_threshold_.load())
                return at_most;
        }
    }
    const double seconds = _get_idle_time();
    std::lock_guard guard(lock_);
    if (steady)
        idle_reading_ = IdleReading{seconds, *steady, epoch};
    else
        idle_reading_.reset();
    return seconds;
}

bool Tempovia::_is_user_active()
{
    return _get_idle_time() < idle_threshold_.load();
}

void Tempovia::update_tasks_cache()
{
    std::lock_guard guard(lock_);
    active_tasks_cache_ = storage_->get_all_tasks_with_time();
}

std::optional<SessionRecord> Tempovia::take_last_finished_idle()
{
    std::lock_guard guard(lock_);
    std::optional<SessionRecord> record;
    record.swap(last_finished_idle_);
    return record;
}

QString Tempovia::pause_reason() const
{
    std::lock_guard guard(lock_);
    return pause_reason_;
}

std::optional<RunningSession> Tempovia::current_session() const
{
    std::lock_guard guard(lock_);
    return current_session_;
}

std::map<int, QString> Tempovia::habit_profile() const
{
    std::lock_guard guard(lock_);
    return _habit_profile_locked();
}

const std::map<int, QString> &Tempovia::_habit_profile_locked() const
{
    if (!habit_profile_)
        habit_profile_ = storage_->get_habit_profile(14);
    return *habit_profile_;
}

std::vector<TrackerTask> Tempovia::active_tasks_cache() const
{
    std::lock_guard guard(lock_);
    return active_tasks_cache_;
}

QString Tempovia::manual_task_title() const
{
    std::lock_guard guard(lock_);
    return manual_task_title_;
}

std::optional<std::int64_t> Tempovia::manual_task_id() const
{
    std::lock_guard guard(lock_);
    return manual_task_id_;
}

bool Tempovia::lock_listener_running() const
{
    return listener_->is_running();
}

std::int64_t Tempovia::own_pid() const
{
    return probe_->own_pid();
}
