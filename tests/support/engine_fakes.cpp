#include "support/engine_fakes.h"

#include "core/data_manager.h"
#include "support/temp_appdata.h"
#include "support/storage_test_access.h"

#include <stdexcept>

FakeClock::FakeClock(const LocalDateTime &start) : now_(start) {}

LocalDateTime FakeClock::now()
{
    std::lock_guard g(m_);
    return now_;
}

double FakeClock::epoch_seconds()
{
    std::lock_guard g(m_);
    // The wall clock read as UTC: good enough for identities and 2 s windows.
    return static_cast<double>(now_.usecs()) / 1e6;
}

std::optional<double> FakeClock::steady_seconds()
{
    std::lock_guard g(m_);
    return steady_;
}

void FakeClock::advance(double seconds)
{
    std::lock_guard g(m_);
    now_ = now_.add_secs(seconds);
    steady_ += seconds;
}

void FakeClock::set_by(double seconds)
{
    std::lock_guard g(m_);
    now_ = now_.add_secs(seconds);
}

FakeClassifier::FakeClassifier()
{
    by_app.insert(QStringLiteral("code.exe"), {QStringLiteral("dev"), 1.0, true, {}, {}});
    by_app.insert(QStringLiteral("chrome.exe"), {QStringLiteral("video"), 0.7, false, {}, {}});
    by_app.insert(QStringLiteral("teams.exe"), {QStringLiteral("meet"), 0.8567, true, {}, {}});
}

WindowClassification FakeClassifier::classify(const WindowInfo &window)
{
    const QString app = QString::fromStdString(window.app_name).toLower();
    if (app == QLatin1String("crash.exe"))
        throw std::runtime_error("classifier failed");
    if (const auto it = by_title.constFind(QString::fromStdString(window.window_title)); it != by_title.constEnd())
        return *it;
    if (const auto it = by_app.constFind(app); it != by_app.constEnd())
        return *it;
    return WindowClassification{QStringLiteral("Разное"), 0.1, false, {}, {}};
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
    if (on_today_read)
        on_today_read();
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

EngineFakes::EngineFakes(const LocalDateTime &start)
    : clock(start),
      platform(std::make_shared<platform::FakePlatform>()),
      protector(std::make_shared<const DataProtector>(std::optional<QString>(QStringLiteral("secret"))))
{
    platform->set_idle_seconds(0.0);
}

EngineFakes::~EngineFakes() = default;

void EngineFakes::use_database()
{
    appdata = std::make_unique<TempAppData>();
    data_manager = std::make_unique<DataManager>();
    database_storage = std::make_unique<DataManagerTrackerStorage>(*data_manager);
    storage_in_use = database_storage.get();
}

std::vector<SessionRecord> EngineFakes::stored()
{
    if (!data_manager)
        return storage.records();
    data_manager->flush();
    return read_activities(*data_manager);
}

std::vector<SessionRecord> read_activities(DataManager &data_manager)
{
    std::vector<SessionRecord> out;
    db::Connection conn = raw_connection(data_manager);
    db::Statement st = conn.prepare("SELECT * FROM activities ORDER BY id");
    while (st.step()) {
        SessionRecord r;
        r.timestamp = st.text("timestamp");
        r.date_str = st.text("date_str");
        r.time_str = st.text("time_str");
        r.start_time = st.text("start_time");
        r.end_time = st.text("end_time");
        r.duration = st.int64("duration");
        r.app_name = st.text("app_name");
        r.window_title = st.text("window_title");
        r.app_path = st.text("app_path");
        r.category = st.text("category");
        r.productive = st.text("productive");
        r.confidence = st.text("confidence");
        r.classifier_type = st.text("classifier_type");
        r.project = st.opt_text("project");
        r.task_hint = st.text("task_hint");
        r.task_id = st.opt_int64("task_id");
        r.session_id = st.text("session_id");
        r.window_id = st.text("window_id");
        out.push_back(r);
    }
    return out;
}

Tempovia::Services EngineFakes::services()
{
    Tempovia::Services s;
    s.storage = storage_in_use;
    s.classifier = classifier_in_use;
    s.platform = platform;
    s.protector = protector;
    s.clock = &clock;
    return s;
}

std::unique_ptr<Tempovia> EngineFakes::make_engine()
{
    auto engine = std::make_unique<Tempovia>(services());
    engine->set_config(&settings);
    return engine;
}

void EngineFakes::wait(double seconds)
{
    clock.advance(seconds);
    idle += seconds;
    platform->set_idle_seconds(idle);
}

void EngineFakes::input()
{
    idle = 0.0;
    platform->set_idle_seconds(0.0);
}

void EngineFakes::show(const std::string &app, const std::string &title, std::uint32_t pid, const std::string &path)
{
    platform::FakePlatform::Window w;
    w.handle = pid;
    w.pid = pid;
    w.title = title;
    w.app_name = app;
    w.app_path = path;
    platform->set_foreground(w);
}
