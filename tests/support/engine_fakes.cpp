#include "support/engine_fakes.h"

#include <cmath>

FakeClock::FakeClock(const LocalDateTime &start) : now_(start) {}

LocalDateTime FakeClock::now()
{
    std::lock_guard g(m_);
    return now_;
}

double FakeClock::epoch_seconds()
{
    std::lock_guard g(m_);
    // The wall clock read as UTC: close enough for identities and 2 s windows.
    return static_cast<double>(now_.usecs()) / 1e6;
}

void FakeClock::advance(double seconds)
{
    std::lock_guard g(m_);
    now_ = now_.add_secs(seconds);
}

void FakeClock::set(const LocalDateTime &t)
{
    std::lock_guard g(m_);
    now_ = t;
}

FakePlatform::FakePlatform(TrackerClock *clock) : clock_(clock), last_input_(clock->now()) {}

std::optional<WindowInfo> FakePlatform::active_window()
{
    std::lock_guard g(m_);
    ++probes_;
    if (!window_)
        return std::nullopt;
    WindowInfo w = *window_;
    w.timestamp = clock_->now().to_iso();
    return w;
}

double FakePlatform::idle_seconds()
{
    std::lock_guard g(m_);
    return last_input_.secs_to(clock_->now());
}

void FakePlatform::start_lock_listener(std::function<void()> on_lock, std::function<void()> on_unlock)
{
    std::lock_guard g(m_);
    on_lock_ = std::move(on_lock);
    on_unlock_ = std::move(on_unlock);
    running_ = true;
    ++starts_;
}

void FakePlatform::stop_lock_listener()
{
    std::lock_guard g(m_);
    running_ = false;
}

bool FakePlatform::lock_listener_running()
{
    std::lock_guard g(m_);
    return running_;
}

void FakePlatform::show(const QString &app, const QString &title, std::int64_t pid, const QString &path)
{
    std::lock_guard g(m_);
    WindowInfo w;
    w.app_name = app;
    w.window_title = title;
    w.pid = pid;
    w.app_path = path;
    w.window_id = QStringLiteral("win_") + QString::number(qHash(app + QLatin1Char('_') + title + QLatin1Char('_') + QString::number(pid)));
    window_ = w;
}

void FakePlatform::show_nothing()
{
    std::lock_guard g(m_);
    window_.reset();
}

void FakePlatform::input()
{
    std::lock_guard g(m_);
    last_input_ = clock_->now();
}

void FakePlatform::fire_lock()
{
    std::function<void()> cb;
    {
        std::lock_guard g(m_);
        if (running_)
            cb = on_lock_;
    }
    if (cb)
        cb();
}

void FakePlatform::fire_unlock()
{
    std::function<void()> cb;
    {
        std::lock_guard g(m_);
        if (running_)
            cb = on_unlock_;
    }
    if (cb)
        cb();
}

WindowClassification FakeClassifier::classify(const WindowInfo &window)
{
    ++calls;
    const QString app = window.app_name.toLower();
    if (app == QLatin1String("crash.exe"))
        throw std::runtime_error("classifier failed");
    if (const auto it = by_title.constFind(window.window_title); it != by_title.constEnd())
        return *it;
    if (const auto it = by_app.constFind(app); it != by_app.constEnd())
        return *it;
    return WindowClassification{QStringLiteral("Разное"), 0.1, {}, {}};
}

bool FakeClassifier::is_productive(const QString &category)
{
    return productive.contains(category);
}

QString FakeMasker::protect_text(const QString &text)
{
    QString out = text;
    return out.replace(QStringLiteral("secret"), QStringLiteral("[X]"));
}

QString FakeMasker::protect_path(const QString &path)
{
    return protect_text(path).replace(QStringLiteral("home"), QStringLiteral("[HOME]"));
}

void FakeStorage::add_session_data(const SessionRecord &record)
{
    std::lock_guard g(m_);
    records_.push_back(record);
}

void FakeStorage::flush()
{
    std::lock_guard g(m_);
    ++flushes_;
}

std::map<int, QString> FakeStorage::get_habit_profile(int)
{
    std::lock_guard g(m_);
    ++habit_reads;
    if (fail_habit_reads)
        throw std::runtime_error("habit profile unreadable");
    return habit;
}

std::vector<TrackerTask> FakeStorage::get_all_tasks_with_time()
{
    std::lock_guard g(m_);
    return tasks;
}

void FakeStorage::log_audit_event(const QString &action_type, const QString &details)
{
    std::lock_guard g(m_);
    audit_.push_back(action_type + QLatin1Char(':') + details);
}

std::vector<TimelineEntry> FakeStorage::get_today_data()
{
    std::lock_guard g(m_);
    return today;
}

double FakeStorage::get_period_productive_sec(const QString &, const QString &)
{
    std::lock_guard g(m_);
    return yesterday_productive;
}

std::vector<SessionRecord> FakeStorage::records() const
{
    std::lock_guard g(m_);
    return records_;
}

std::vector<QString> FakeStorage::audit() const
{
    std::lock_guard g(m_);
    return audit_;
}

int FakeStorage::flushes() const
{
    std::lock_guard g(m_);
    return flushes_;
}

LocalDateTime EngineFakes::default_start()
{
    return LocalDateTime(QDate(2025, 3, 10), QTime(9, 0, 0), 0);
}

EngineFakes::EngineFakes(const LocalDateTime &start) : clock(start), platform(&clock)
{
    classifier.by_app.insert(QStringLiteral("code.exe"), {QStringLiteral("dev"), 1.0, {}, {}});
    classifier.by_app.insert(QStringLiteral("chrome.exe"), {QStringLiteral("video"), 0.7, {}, {}});
    classifier.by_app.insert(QStringLiteral("teams.exe"), {QStringLiteral("meet"), 0.8567, {}, {}});
}

Tempovia::Services EngineFakes::services()
{
    Tempovia::Services s;
    s.storage = &storage;
    s.classifier = &classifier;
    s.masker = &masker;
    s.platform = &platform;
    s.clock = &clock;
    return s;
}

std::unique_ptr<Tempovia> EngineFakes::make_engine()
{
    auto engine = std::make_unique<Tempovia>(services());
    engine->set_config(&settings);
    return engine;
}
