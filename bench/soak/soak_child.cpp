// The engine process of an endurance run: the real storage, classifier,
// tracking engine, tracker thread and local API on the fake platform, with the
// process's clock simulated. It shows the tracker what the plan says the user
// does, second by second where something happens, and logs each event as it
// shows it; the runner kills it now and then and starts it again on the same
// data folder.
#include "sim_clock.h"
#include "soak_child.h"
#include "soak_files.h"
#include "soak_http.h"
#include "soak_plan.h"

#include "api/local_api_server.h"
#include "core/classifier.h"
#include "core/data_manager.h"
#include "core/db/sqlite_api.h"
#include "core/tracker.h"
#include "core/tracker_wiring.h"
#include "platform/fake/fake_platform.h"
#include "storage_test_access.h"
#include "ui/tracker_worker.h"
#include "utils/config_manager.h"
#include "utils/local_time.h"
#include "utils/paths.h"
#include "utils/data_protector.h"

#include <nlohmann/json.hpp>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

namespace soak {

namespace {

const QStringList kDeepCategories = {QStringLiteral("разработка"), QStringLiteral("работа_офис")};

// The clock the engine is given: the process's (simulated) system clock,
// with true time as its steady clock. The engine reads the steady clock right
// after the wall clock; the simulation moves time in jumps, so the steady
// reading is the one taken with the thread's last wall-clock reading (in
// real life both move on together between two reads).
class SimTrackerClock final : public TrackerClock
{
public:
    LocalDateTime now() override
    {
        const sim_clock::Reading r = sim_clock::read();
        last_true_ = r.true_time;
        const std::time_t tt = static_cast<std::time_t>(r.system_time);
        std::tm tm{};
        localtime_r(&tt, &tm);
        return LocalDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), 0);
    }
    double epoch_seconds() override { return static_cast<double>(sim_clock::system_time()); }
    std::optional<double> steady_seconds() override { return static_cast<double>(last_true_); }

private:
    static thread_local std::int64_t last_true_;
};

thread_local std::int64_t SimTrackerClock::last_true_ = 0;

// ------------------------------------------------------------ a full disk

// The next write of the database engine fails as on a full disk, once.
std::atomic<bool> g_disk_full_armed{false};
std::atomic<bool> g_disk_full_hit{false};
sqlite3_syscall_ptr g_real_write = nullptr;
sqlite3_syscall_ptr g_real_pwrite = nullptr;
sqlite3_syscall_ptr g_real_pwrite64 = nullptr;

bool take_disk_full()
{
    if (!g_disk_full_armed.exchange(false))
        return false;
    g_disk_full_hit.store(true);
    errno = ENOSPC;
    return true;
}

ssize_t full_write(int fd, const void *buf, size_t n)
{
    if (take_disk_full())
        return -1;
    return reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(g_real_write)(fd, buf, n);
}

ssize_t full_pwrite(int fd, const void *buf, size_t n, off_t at)
{
    if (take_disk_full())
        return -1;
    return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(g_real_pwrite)(fd, buf, n, at);
}

ssize_t full_pwrite64(int fd, const void *buf, size_t n, off64_t at)
{
    if (take_disk_full())
        return -1;
    return reinterpret_cast<ssize_t (*)(int, const void *, size_t, off64_t)>(g_real_pwrite64)(fd, buf, n, at);
}

void install_disk_full_hook()
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
        return;
    g_real_write = vfs->xGetSystemCall(vfs, "write");
    g_real_pwrite = vfs->xGetSystemCall(vfs, "pwrite");
    g_real_pwrite64 = vfs->xGetSystemCall(vfs, "pwrite64");
    if (g_real_write)
        vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&full_write));
    if (g_real_pwrite)
        vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&full_pwrite));
    if (g_real_pwrite64)
        vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&full_pwrite64));
}

// ------------------------------------------------------------ log lines

// Counts the log lines at ERROR and above, and keeps the first few.
class ErrorCounter final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    std::atomic<int> errors{0};
    std::vector<std::string> first;

protected:
    void sink_it_(const spdlog::details::log_msg &msg) override
    {
        if (msg.level < spdlog::level::err)
            return;
        ++errors;
        if (first.size() < 5)
            first.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

// ------------------------------------------------------------ the process

long read_status_field(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Open descriptors but sockets (the local API's listening socket and its
// connections) and the count's own.
int count_fds()
{
    int n = 0;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent *e = ::readdir(dir)) {
            if (e->d_name[0] == '.' || std::atoi(e->d_name) == own)
                continue;
            char target[256] = {};
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t len = ::readlink(link.c_str(), target, sizeof target - 1);
            if (len > 0 && std::string(target, static_cast<std::size_t>(len)).rfind("socket:", 0) == 0)
                continue;
            ++n;
        }
        ::closedir(dir);
    }
    return n;
}

// The moments at which the local time's distance from UTC changes, in
// system-clock seconds, over the days of the run.
std::vector<std::int64_t> utc_offset_changes(std::int64_t from, std::int64_t to)
{
    auto gmtoff = [](std::int64_t t) {
        const std::time_t tt = static_cast<std::time_t>(t);
        std::tm tm{};
        localtime_r(&tt, &tm);
        return tm.tm_gmtoff;
    };
    std::vector<std::int64_t> out;
    for (std::int64_t t = from; t < to; t += 3600) {
        if (gmtoff(t) == gmtoff(t + 3600))
            continue;
        std::int64_t lo = t, hi = t + 3600; // gmtoff(lo) != gmtoff(hi)
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            (gmtoff(mid) == gmtoff(lo) ? lo : hi) = mid;
        }
        out.push_back(hi);
    }
    return out;
}

bool clocks_follow_simulation()
{
    const std::int64_t expected = sim_clock::system_time();
    const auto chrono_now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    const std::time_t c_now = ::time(nullptr);
    const qint64 qt_now = QDateTime::currentSecsSinceEpoch();
    const std::time_t tt = static_cast<std::time_t>(expected);
    std::tm tm{};
    localtime_r(&tt, &tm);
    const LocalDateTime local(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                              QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), 0);
    const bool ok = chrono_now == expected && c_now == expected && qt_now == expected && LocalDateTime::now() == local;
    if (!ok)
        std::cerr << "soak: the simulated clock does not reach every reader (chrono " << chrono_now << ", time "
                  << c_now << ", Qt " << qt_now << ", expected " << expected << ")\n";
    return ok;
}

class EngineProcess
{
public:
    EngineProcess(const ChildOptions &options, const RunSpec &spec)
        : o_(options), spec_(spec), stream_(spec, std::max(1, spec.day_at(options.from) - 1), spec.total_days()),
          log_(options.work + "/" + kEventLog), metrics_(options.work + "/" + kMetricsLog)
    {
    }

    int run();

private:
    void log_event(std::int64_t t, char kind, std::int64_t arg, const std::string &extra = {});
    void apply(const Event &e, bool log = true);
    void on_pass(const CurrentStats &stats);
    void write_day(const QString &date);
    void poll_api();
    int finish();
    void on_gui_thread(const std::function<void()> &work);

    ChildOptions o_;
    const RunSpec &spec_;
    EventStream stream_;
    std::string log_;
    std::string metrics_;
    SharedStatus *shared_ = nullptr;

    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<MLCategoryClassifier> classifier_;
    std::unique_ptr<DataManager> dm_;
    std::shared_ptr<platform::FakePlatform> platform_;
    std::unique_ptr<DataManagerTrackerStorage> storage_adapter_;
    std::unique_ptr<ClassifierTrackerAdapter> classifier_adapter_;
    SimTrackerClock clock_;
    std::unique_ptr<Tempovia> engine_;
    std::unique_ptr<LocalAPIServer> api_;
    std::unique_ptr<TrackerWorker> worker_;
    std::shared_ptr<ErrorCounter> errors_;

    std::int64_t task_id_ = 0;
    std::vector<std::int64_t> utc_changes_;
    LocalDateTime prev_wall_;
    QString started_wall_;
    bool input_ = true;
    bool meeting_ = false;
    std::int64_t pause_t_ = 0;
    std::int64_t passes_ = 0;
    std::atomic<bool> done_{false};
    std::atomic<bool> stop_polling_{false};
    std::atomic<bool> pause_polling_{false};
    std::atomic<bool> polling_paused_{false};
    std::atomic<std::int64_t> rest_ok_{0};
    std::atomic<std::int64_t> rest_failed_{0};
    std::atomic<std::int64_t> rest_max_ms_{0};
    std::string rest_first_failure_;
    std::mutex rest_mutex_;
    std::atomic<int> idle_ended_{0};
    std::atomic<int> worker_errors_{0};

    bool final_line_ = false; // the line written after tracking stopped
    QString day_date_;
    double yesterday_productive_ = 0.0; // the engine's figure of yesterday_date_
    QDate yesterday_date_;
    double day_productive_ = 0.0;
    double day_deep_ = 0.0;
};

void EngineProcess::log_event(std::int64_t t, char kind, std::int64_t arg, const std::string &extra)
{
    std::string line = std::to_string(t) + " " + kind + " " + std::to_string(arg) + " "
                       + LocalDateTime::now().to_iso().toStdString();
    if (!extra.empty())
        line += " " + extra;
    append_line(log_, line);
}

void EngineProcess::on_gui_thread(const std::function<void()> &work)
{
    // Another thread than the tracker's, as the window's and the lock
    // listener's calls come in the program; the simulation waits for it.
    std::async(std::launch::async, work).get();
}

void EngineProcess::apply(const Event &e, bool log)
{
    const std::int64_t t = sim_clock::true_time();
    const auto &w = windows();
    switch (e.kind) {
    case Kind::front:
    case Kind::meeting:
    case Kind::own: {
        platform::FakePlatform::Window win;
        if (e.kind == Kind::own) {
            win.pid = static_cast<std::uint32_t>(::getpid());
            win.app_name = "tempovia";
            win.title = "Tempovia";
            win.handle = 1;
        } else {
            const WindowDef &d = w.at(static_cast<std::size_t>(e.arg));
            win.pid = d.pid;
            win.app_name = d.app;
            win.title = d.title;
            win.app_path = d.path;
            win.handle = static_cast<std::uint64_t>(100 + e.arg);
        }
        platform_->set_foreground(win);
        meeting_ = e.kind == Kind::meeting;
        input_ = e.kind != Kind::meeting;
        if (!input_)
            pause_t_ = t;
        break;
    }
    case Kind::pause:
        if (input_)
            pause_t_ = t; // the last input; a second pause changes nothing
        input_ = false;
        break;
    case Kind::lock:
        input_ = false;
        pause_t_ = t;
        on_gui_thread([this] { platform_->lock_screen(); });
        break;
    case Kind::unlock:
        on_gui_thread([this] { platform_->unlock_screen(); });
        break;
    case Kind::task_set:
        on_gui_thread([this] {
            engine_->set_manual_task(task_id_, QStringLiteral("tempovia"), QStringLiteral("Выпуск 0.2"),
                                     QStringLiteral("Tempovia"));
        });
        break;
    case Kind::task_clear:
        on_gui_thread([this] { engine_->clear_manual_task(); });
        break;
    case Kind::focus_on:
        engine_->set_focus_mode(true);
        break;
    case Kind::focus_off:
        engine_->set_focus_mode(false);
        break;
    case Kind::disk_full:
        g_disk_full_armed.store(true);
        break;
    case Kind::step:
        break; // applied before the clock moved
    }
    if (log && e.kind != Kind::step)
        log_event(t, static_cast<char>(e.kind), e.arg);
}

void EngineProcess::write_day(const QString &date)
{
    // Counted while the local API's poller rests between two requests, so
    // that no connection of a request is open at the count.
    pause_polling_.store(true);
    while (!polling_paused_.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::int64_t rows = -1;
    try {
        db::Connection conn = raw_connection(*dm_);
        rows = conn.query_int("SELECT COUNT(*) FROM activities").value_or(-1);
    } catch (const std::exception &) {
    }
    const QString db = dm_->db_name();
    std::ostringstream line;
    line << "day " << date.toStdString() << " prod " << static_cast<std::int64_t>(day_productive_) << " deep "
         << static_cast<std::int64_t>(day_deep_) << " rows " << rows << " db " << QFileInfo(db).size() << " wal "
         << QFileInfo(db + "-wal").size() << " rss " << read_status_field("VmRSS") << " fds " << count_fds()
         << " threads " << read_status_field("Threads") << " heap " << static_cast<std::int64_t>(::mallinfo2().uordblks)
         << " sqlite " << static_cast<std::int64_t>(sqlite3_memory_used()) << " passes " << passes_ << " rest_ok " << rest_ok_.load()
         << " rest_failed " << rest_failed_.load() << " errors " << errors_->errors.load() << " life " << o_.life << " true " << sim_clock::true_time() << " final " << (final_line_ ? 1 : 0);
    append_line(metrics_, line.str());
    pause_polling_.store(false);
}

void EngineProcess::on_pass(const CurrentStats &stats)
{
    ++passes_;
    shared_->passes.store(passes_);
    const std::int64_t t = sim_clock::true_time();

    // The figures of the day as the engine reports them after this pass; the
    // day just ended by its own figure of yesterday, which also holds what
    // the rollover's pass closed before the new day began.
    const QString date = LocalDateTime::now().date_str();
    if (!day_date_.isEmpty() && date != day_date_) {
        write_day(day_date_);
        // The engine's own figure of yesterday, as it stood at the end of
        // the day after (a session closed after midnight may still have
        // ended before it).
        const QDate before = QDate::fromString(day_date_, Qt::ISODate).addDays(-1);
        if (yesterday_date_ == before)
            append_line(metrics_, "yday " + before.toString(Qt::ISODate).toStdString() + " prod "
                                      + std::to_string(static_cast<std::int64_t>(yesterday_productive_)));
    }
    if (date != day_date_)
        yesterday_date_ = QDate::fromString(date, Qt::ISODate).addDays(-1);
    yesterday_productive_ = stats.yesterday_productive_sec;
    day_date_ = date;
    day_productive_ = stats.productive_time;
    day_deep_ = 0.0;
    for (const QString &c : kDeepCategories)
        day_deep_ += stats.category_stats.value(c);

    if (g_disk_full_hit.exchange(false))
        log_event(t, 'Y', 0);

    if (t >= o_.until) {
        done_.store(true);
        worker_->stop();
        return;
    }

    // The next second at which anything happens, and at most a minute on.
    std::int64_t next = std::min<std::int64_t>(t + 60, o_.until);
    const std::int64_t event = stream_.next_after(t);
    if (event > 0)
        next = std::min(next, event);
    if (!input_ && !meeting_ && pause_t_ + spec_.idle_threshold > t)
        next = std::min<std::int64_t>(next, pause_t_ + spec_.idle_threshold);
    for (std::int64_t change : utc_changes_) {
        const std::int64_t at = change - sim_clock::offset();
        if (at > t) {
            next = std::min(next, at);
            break;
        }
    }

    const std::vector<Event> events = stream_.take_at(next);
    // The clock set by hand, then the time moves on.
    std::vector<std::int64_t> steps;
    for (const Event &e : events)
        if (e.kind == Kind::step) {
            sim_clock::set_offset(sim_clock::offset() + e.arg);
            steps.push_back(e.arg);
        }
    const LocalDateTime expected = prev_wall_.add_secs(static_cast<double>(next - t));
    sim_clock::set_true_time(next);
    const LocalDateTime wall = LocalDateTime::now();
    for (std::int64_t delta : steps)
        log_event(next, 'X', delta);
    if (!(wall == expected))
        log_event(next, 'C', 0, expected.to_iso().toStdString());
    for (const Event &e : events)
        apply(e, true);
    platform_->set_idle_seconds(input_ ? 0.0 : static_cast<double>(next - pause_t_));
    prev_wall_ = wall;
    shared_->true_time.store(next);
}

void EngineProcess::poll_api()
{
    // The routes a browser extension or a script would poll, one after the
    // other, as long as the process runs.
    const std::string token = api_->token().toStdString();
    const int port = api_->port;
    const char *targets[] = {"/status", "/today", "/sessions?limit=50"};
    std::size_t i = 0;
    while (!stop_polling_.load()) {
        if (pause_polling_.load()) {
            polling_paused_.store(true);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        polling_paused_.store(false);
        const std::string target = targets[i++ % 3];
        const auto started = std::chrono::steady_clock::now();
        const HttpResult r = http_get(port, target, token, 10000);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        std::int64_t seen = rest_max_ms_.load();
        while (ms > seen && !rest_max_ms_.compare_exchange_weak(seen, ms)) {
        }
        bool ok = r.status == 200;
        if (ok) {
            const auto body = nlohmann::json::parse(r.body, nullptr, false);
            ok = !body.is_discarded() && body.is_object();
        }
        if (ok) {
            ++rest_ok_;
        } else if (!stop_polling_.load()) {
            ++rest_failed_;
            std::lock_guard guard(rest_mutex_);
            if (rest_first_failure_.empty())
                rest_first_failure_ = target + ": " + std::to_string(r.status) + " " + r.error + " " + r.body.substr(0, 200);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

int EngineProcess::run()
{
    shared_ = map_shared(o_.work);
    if (!shared_)
        return 2;

    // The first second the tracker sees: the next window in front from the
    // time asked for (a restart follows the user, who is back at work).
    std::int64_t start = stream_.first_of(Kind::front, o_.from);
    const bool user_away = start < 0; // nobody comes back before the end
    if (user_away)
        start = o_.from;
    sim_clock::start(start, spec_.offset_at(start));
    if (!clocks_follow_simulation())
        return 3;
    utc_changes_ = utc_offset_changes(spec_.day_start(1) - 2 * 86400,
                                      spec_.day_start(spec_.total_days()) + 4 * 86400 + 86400 * 2);

    errors_ = std::make_shared<ErrorCounter>();
    spdlog::default_logger()->sinks().push_back(errors_);
    spdlog::set_level(std::getenv("SOAK_VERBOSE") ? spdlog::level::info : spdlog::level::warn);
    install_disk_full_hook();

    config_ = std::make_unique<ConfigManager>();
    classifier_ = std::make_unique<MLCategoryClassifier>();
    const std::optional<QString> password =
        o_.encrypted ? std::optional<QString>(QStringLiteral("soak-пароль")) : std::nullopt;
    dm_ = std::make_unique<DataManager>(QStringLiteral("activity_data.db"), 10, password);
    dm_->run_startup_backup();

    platform_ = std::make_shared<platform::FakePlatform>();
    platform_->set_idle_seconds(0.0);
    // The window in front at the start; the other events of that second
    // (the unlock of a screen that this new process never saw locked) are
    // left out.
    std::vector<Event> first_events;
    for (const Event &e : stream_.take_at(start))
        if (e.kind == Kind::front)
            first_events.push_back(e);
    for (const Event &e : first_events)
        apply(e, false);
    if (user_away) {
        apply(Event{start, Kind::front, 1}, false);
        input_ = false;
        pause_t_ = start - 3600;
        platform_->set_idle_seconds(3600.0);
        first_events.push_back(Event{start, Kind::pause, 0});
    }
    prev_wall_ = LocalDateTime::now();
    started_wall_ = prev_wall_.to_iso();

    storage_adapter_ = std::make_unique<DataManagerTrackerStorage>(*dm_);
    classifier_adapter_ = std::make_unique<ClassifierTrackerAdapter>(*classifier_);
    Tempovia::Services services;
    services.storage = storage_adapter_.get();
    services.classifier = classifier_adapter_.get();
    services.platform = platform_;
    services.protector = std::make_shared<const DataProtector>(std::optional<QString>(QStringLiteral("anna.petrova")));
    services.clock = &clock_;
    engine_ = std::make_unique<Tempovia>(services);
    engine_->set_config(config_.get());

    auto tasks = dm_->get_all_tasks_with_time();
    if (tasks.empty()) {
        task_id_ = dm_->tasks().add_task(QStringLiteral("Выпуск 0.2"), QStringLiteral("Tempovia"),
                                         QStringLiteral("tempovia"), 8 * 3600);
    } else {
        task_id_ = tasks.front().id;
    }
    engine_->update_tasks_cache();

    api_ = std::make_unique<LocalAPIServer>(engine_.get(), dm_.get(), config_.get(), 0);
    if (!api_->start())
        return 4;

    engine_->start_tracking();
    log_event(start, 'S', o_.life);
    for (const Event &e : first_events)
        log_event(start, static_cast<char>(e.kind), e.arg);
    shared_->true_time.store(start);
    shared_->started.store(1);

    std::thread poller([this] { poll_api(); });
    worker_ = std::make_unique<TrackerWorker>(engine_.get());
    worker_->set_interval(std::chrono::milliseconds(0));
    QObject::connect(worker_.get(), &TrackerWorker::stats_updated, [this](const CurrentStats &s) { on_pass(s); });
    QObject::connect(worker_.get(), &TrackerWorker::idle_ended, [this](const SessionRecord &) { ++idle_ended_; });
    QObject::connect(worker_.get(), &TrackerWorker::log_message, [this](const QString &text) {
        if (text.startsWith(QStringLiteral("❌")))
            ++worker_errors_;
    });
    std::thread tracker([this] { worker_->run(); });
    tracker.join();

    const int rc = finish();
    stop_polling_.store(true);
    poller.join();
    return rc;
}

int EngineProcess::finish()
{
    // The end of the run: tracking stops (the running session is written),
    // then the figures the window would show are read and checked against
    // the stored sessions.
    const std::int64_t t = sim_clock::true_time();
    engine_->stop_tracking();
    log_event(t, 'E', 0);
    const CurrentStats stats = engine_->get_current_stats();
    day_productive_ = stats.productive_time;
    day_deep_ = 0.0;
    for (const QString &c : kDeepCategories)
        day_deep_ += stats.category_stats.value(c);
    final_line_ = true;
    write_day(day_date_);

    nlohmann::ordered_json out;
    out["today"] = day_date_.toStdString();
    nlohmann::ordered_json engine_today;
    engine_today["productive"] = stats.productive_time;
    engine_today["unproductive"] = stats.unproductive_time;
    nlohmann::ordered_json cats = nlohmann::ordered_json::object();
    for (const auto &[name, sec] : stats.category_stats)
        cats[name.toStdString()] = sec;
    engine_today["categories"] = cats;
    nlohmann::ordered_json projects = nlohmann::ordered_json::object();
    for (const auto &[name, sec] : stats.project_stats)
        projects[name.toStdString()] = sec;
    engine_today["projects"] = projects;
    out["engine_today"] = engine_today;

    db::Connection conn = raw_connection(*dm_);
    // Each summary table against the sessions it sums (both ways).
    const char *summary_checks[][2] = {
        {"SELECT date_str, productive, category, sessions, total_sec FROM stats_day_category",
         "SELECT date_str, productive, category, COUNT(*), SUM(duration) FROM activities GROUP BY 1, 2, 3"},
        {"SELECT date_str, app_name, sessions, total_sec FROM stats_day_app",
         "SELECT date_str, app_name, COUNT(*), SUM(duration) FROM activities GROUP BY 1, 2"},
        {"SELECT date_str, project, sessions, total_sec FROM stats_day_project",
         "SELECT date_str, project, COUNT(*), SUM(duration) FROM activities GROUP BY 1, 2"},
        {"SELECT date_str, start_day, start_hour, sessions, total_sec FROM stats_day_punch",
         "SELECT date_str, substr(start_time, 1, 10), substr(start_time, 12, 2), COUNT(*), SUM(duration) "
         "FROM activities WHERE productive = 'Да' GROUP BY 1, 2, 3"},
        {"SELECT category, project, sessions, total_sec FROM stats_category_project",
         "SELECT category, project, COUNT(*), SUM(duration) FROM activities GROUP BY 1, 2"},
    };
    std::int64_t summary_diff = 0;
    for (const auto &pair : summary_checks) {
        summary_diff += conn.query_int(std::string("SELECT COUNT(*) FROM (") + pair[0] + " EXCEPT " + pair[1] + ")")
                            .value_or(1);
        summary_diff += conn.query_int(std::string("SELECT COUNT(*) FROM (") + pair[1] + " EXCEPT " + pair[0] + ")")
                            .value_or(1);
    }
    out["summary_rows_differing"] = summary_diff;

    // Day totals: the stored sessions, and the statistics as the window asks for them.
    nlohmann::ordered_json days = nlohmann::ordered_json::object();
    std::int64_t day_mismatches = 0;
    {
        db::Statement st = conn.prepare(
            "SELECT date_str, SUM(duration), SUM(CASE WHEN productive = 'Да' THEN duration ELSE 0 END), "
            "SUM(CASE WHEN category IN ('разработка', 'работа_офис') THEN duration ELSE 0 END), COUNT(*) "
            "FROM activities GROUP BY date_str ORDER BY date_str");
        while (st.step()) {
            const QString date = st.text(0);
            nlohmann::ordered_json d;
            d["total"] = st.int64(1);
            d["productive"] = st.int64(2);
            d["deep"] = st.int64(3);
            d["sessions"] = st.int64(4);
            const PeriodStats p = dm_->get_period_stats(date, date);
            d["stats_total"] = p.total_sec;
            d["stats_productive"] = p.productive_sec;
            if (p.total_sec != st.int64(1) || p.productive_sec != st.int64(2))
                ++day_mismatches;
            days[date.toStdString()] = d;
        }
    }
    out["days"] = days;
    out["day_mismatches"] = day_mismatches;

    // Today's statistics recomputed from today's stored sessions: those
    // written before this process started were read back at its start (an
    // idle period then counts as unproductive time), the others closed by it.
    {
        const QString today = day_date_;
        db::Statement st = conn.prepare(
            "SELECT category, productive, project, duration, end_time FROM activities WHERE date_str = ?");
        st.bind(1, today);
        double productive = 0.0, unproductive = 0.0;
        std::map<std::string, double> by_cat, by_project;
        while (st.step()) {
            const QString category = st.text(0);
            const bool prod = st.text(1) == QStringLiteral("Да");
            const double sec = static_cast<double>(st.int64(3));
            const bool idle = category == Tempovia::kIdleCategory;
            const bool restored = st.text(4) < started_wall_;
            if (idle && !restored)
                continue;
            (prod ? productive : unproductive) += sec;
            by_cat[category.toStdString()] += sec;
            const QString project = st.text(2);
            if (!project.isEmpty() && !idle)
                by_project[project.toStdString()] += sec;
        }
        nlohmann::ordered_json stored;
        stored["productive"] = productive;
        stored["unproductive"] = unproductive;
        stored["categories"] = by_cat;
        stored["projects"] = by_project;
        out["stored_today"] = stored;
    }

    // The heat map's fourteen days and the rank's deep-work hours, as the window reads them.
    nlohmann::ordered_json heat = nlohmann::ordered_json::array();
    for (const DailyStatsEntry &e : dm_->get_daily_stats(14)) {
        nlohmann::ordered_json d;
        d["date"] = e.date.toStdString();
        d["productive"] = e.productive_sec;
        d["total"] = e.total_sec;
        heat.push_back(d);
    }
    out["heat_map"] = heat;
    out["deep_all_time"] = dm_->get_all_time_deep_work_sec(kDeepCategories, {});
    out["raw_deep_all_time"] =
        conn.query_int("SELECT COALESCE(SUM(duration), 0) FROM activities WHERE category IN ('разработка', 'работа_офис')")
            .value_or(-1);

    // Every stored session, for the comparison with the events shown.
    {
        std::ofstream rows(o_.work + "/" + kRows);
        db::Statement st = conn.prepare(
            "SELECT start_time, end_time, duration, app_name, date_str, category FROM activities ORDER BY id");
        while (st.step())
            rows << st.text(0).toStdString() << '\t' << st.text(1).toStdString() << '\t' << st.int64(2) << '\t'
                 << st.text(3).toStdString() << '\t' << st.text(4).toStdString() << '\t'
                 << st.text(5).toStdString() << '\n';
    }
    conn.close();

    stop_polling_.store(true);
    api_->stop();
    out["rest_ok"] = rest_ok_.load();
    out["rest_failed"] = rest_failed_.load();
    out["rest_max_ms"] = rest_max_ms_.load();
    out["rest_first_failure"] = rest_first_failure_;
    out["idle_periods_reported"] = idle_ended_.load();
    out["worker_errors"] = worker_errors_.load();
    out["error_lines"] = errors_->errors.load();
    out["first_error_lines"] = errors_->first;
    out["passes"] = passes_;
    std::ofstream(o_.work + "/" + kFinal) << out.dump(1) << "\n";
    return 0;
}

} // namespace

int run_engine_process(const ChildOptions &options, const RunSpec &spec)
{
    EngineProcess process(options, spec);
    return process.run();
}

} // namespace soak
