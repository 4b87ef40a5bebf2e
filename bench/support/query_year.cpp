#include "support/query_year.h"

#include "core/data_manager.h"
#include "core/db/connection.h"
#include "utils/local_time.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#ifndef TEMPOVIA_BENCH_CACHE_DIR
#define TEMPOVIA_BENCH_CACHE_DIR "bench-cache"
#endif

namespace {

struct Category
{
    QString name;
    bool productive = false;
    bool idle = false;
    std::vector<int> apps;
};

const QStringList kApps = {
    "code.exe",     "chrome.exe",   "firefox.exe", "telegram.exe", "slack.exe",   "outlook.exe",  "winword.exe",
    "excel.exe",    "powerpnt.exe", "explorer.exe", "cmd.exe",     "pwsh.exe",    "devenv.exe",   "idea64.exe",
    "pycharm.exe",  "figma.exe",    "zoom.exe",    "teams.exe",    "spotify.exe", "vlc.exe",      "obs64.exe",
    "notepad.exe",  "notion.exe",   "obsidian.exe", "steam.exe",   "discord.exe", "whatsapp.exe", "acrobat.exe",
    "photoshop.exe", "blender.exe", "dbeaver.exe", "postman.exe",  "docker.exe",  "git-bash.exe", "putty.exe",
    "filezilla.exe", "mstsc.exe",   "calc.exe",    "mspaint.exe",  "skype.exe",   "viber.exe",    "yandex.exe",
    "opera.exe",    "msedge.exe",   "thunderbird.exe", "keepass.exe", "1cv8.exe", "anydesk.exe",  "miro.exe",
    "jira.exe",     "trello.exe",   "anki.exe",    "kindle.exe",   "foobar.exe",  "winrar.exe",   "7zfm.exe",
    "everything.exe", "sumatra.exe", "gimp.exe",   "audacity.exe"};

const QStringList kWords = {"отчёт", "план", "задача", "main.cpp", "README.md", "Почта", "Входящие", "Jira",
                            "review", "спринт", "договор", "счёт", "YouTube", "новости", "чат", "созвон",
                            "таблица", "бюджет", "презентация", "макет", "релиз", "баг", "api", "backend",
                            "frontend", "лекция", "курс", "заметки", "дизайн", "тест"};

// Task k: its title, its keyword (every fifth has none: its sessions carry
// the bracketed title) and the hint its sessions carry.
QString task_title(int k)
{
    return QStringLiteral("Задача %1").arg(k + 1, 3, 10, QLatin1Char('0'));
}

QString task_keyword(int k)
{
    return k % 5 == 4 ? QString(QStringLiteral("")) : QStringLiteral("задача-%1").arg(k + 1, 3, 10, QLatin1Char('0'));
}

QString task_hint(int k)
{
    const QString keyword = task_keyword(k);
    return keyword.isEmpty() ? QStringLiteral("[") + task_title(k) + QStringLiteral("]") : keyword;
}

QDate last_day_of(const SyntheticYear &year)
{
    return year.last_day.isValid() ? year.last_day : LocalDateTime::now().date();
}

// The tasks are worked on one after another over the last days of the
// history (two days apart, at most 300 days in all), each for about two
// spacings: how much time a task gets does not grow with the history.
int task_window(const SyntheticYear &year)
{
    return std::min(year.days, 2 * year.tasks);
}

// The first and the last day (indexes into the history) of task k.
std::pair<int, int> task_days(const SyntheticYear &year, int k)
{
    const int window = task_window(year);
    const int first = year.days - window + static_cast<int>(static_cast<std::int64_t>(k) * window / year.tasks);
    const int last = std::min(year.days - 1, year.days - window
                                                 + static_cast<int>(static_cast<std::int64_t>(k + 2) * window / year.tasks));
    return {first, last};
}

// The task of a productive session on day `day`, or -1 before the tasks.
int task_of_day(const SyntheticYear &year, int day, int jitter)
{
    const int window = task_window(year);
    const int into = day - (year.days - window);
    if (year.tasks <= 0 || into < 0)
        return -1;
    return std::min(year.tasks - 1, static_cast<int>(static_cast<std::int64_t>(into) * year.tasks / window) + jitter);
}

} // namespace

SyntheticYear SyntheticYear::of_days(int days)
{
    SyntheticYear year;
    year.days = days;
    year.sessions = static_cast<int>(static_cast<std::int64_t>(250'000) * days / 365);
    year.last_day = QDate(2025, 6, 30);
    return year;
}

struct SyntheticSessions::State
{
    SyntheticYear year;
    QDate last;
    std::mt19937_64 rng;
    std::vector<Category> categories;
    std::discrete_distribution<int> pick_category;
    std::discrete_distribution<int> pick_project;
    int per_day = 0;
    int extra = 0;
    int day = 0;      // index of the current day
    int in_day = 0;   // sessions written of the current day
    int day_count = 0;
    LocalDateTime at;

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    void start_day()
    {
        const QDate date = last.addDays(-(year.days - 1 - day));
        // Most days begin in the morning; some late, running past midnight.
        const int start_hour = chance(0.05) ? uniform(14, 16) : uniform(7, 10);
        at = LocalDateTime(date, QTime(start_hour, uniform(0, 59), uniform(0, 59)));
        day_count = per_day + (day < extra ? 1 : 0);
        in_day = 0;
    }
};

SyntheticSessions::SyntheticSessions(const SyntheticYear &year) : s_(std::make_unique<State>())
{
    State &s = *s_;
    s.year = year;
    s.last = last_day_of(year);
    s.rng.seed(year.seed);
    for (int i = 0; i < year.categories - 1; ++i) {
        Category c;
        c.name = QStringLiteral("категория_%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        c.productive = i % 3 != 0;
        for (int k = 0, n = 1 + i % 3; k < n; ++k)
            c.apps.push_back(s.uniform(0, int(kApps.size()) - 1));
        s.categories.push_back(c);
    }
    s.categories.push_back(Category{QStringLiteral("бездействие"), false, true, {}});
    // Some categories are much more common than others.
    std::vector<double> weights;
    for (int i = 0; i < year.categories - 1; ++i)
        weights.push_back(1.0 / (1 + i % 10));
    weights.push_back(0.4); // idle
    s.pick_category = std::discrete_distribution<int>(weights.begin(), weights.end());
    std::vector<double> project_weights;
    for (int i = 0; i < year.projects; ++i)
        project_weights.push_back(1.0 / (1 + i));
    s.pick_project = std::discrete_distribution<int>(project_weights.begin(), project_weights.end());
    s.per_day = year.sessions / year.days;
    s.extra = year.sessions % year.days;
    s.start_day();
}

SyntheticSessions::~SyntheticSessions() = default;

bool SyntheticSessions::next(SessionRecord &out)
{
    State &s = *s_;
    while (s.in_day >= s.day_count) {
        if (++s.day >= s.year.days)
            return false;
        s.start_day();
    }
    ++s.in_day;

    const double r = std::uniform_real_distribution<double>(0, 1)(s.rng);
    const int duration = r < 0.75 ? s.uniform(2, 40) : r < 0.97 ? s.uniform(40, 200) : s.uniform(200, 900);
    const Category &c = s.categories[std::size_t(s.pick_category(s.rng))];
    const LocalDateTime start = s.at;
    const LocalDateTime end = start.add_secs(duration);
    s.at = end.add_secs(s.uniform(0, 3));

    const QString app = c.idle ? QStringLiteral("System Idle")
                               : kApps[c.apps[std::size_t(s.uniform(0, int(c.apps.size()) - 1))]];
    QString title;
    if (c.idle) {
        title = QStringLiteral("Бездействие");
    } else {
        QStringList words;
        for (int w = 0, n = s.uniform(3, 7); w < n; ++w)
            words << kWords[s.uniform(0, int(kWords.size()) - 1)];
        title = words.join(' ') + QStringLiteral(" #%1 - ").arg(s.uniform(1, 999)) + app;
    }
    const QString project = !c.idle && s.chance(0.4)
                                ? QStringLiteral("Проект %1").arg(s.pick_project(s.rng) + 1, 2, 10, QLatin1Char('0'))
                                : QString(QStringLiteral(""));
    const int type = s.uniform(0, 9);
    const QString classifier = c.idle     ? QStringLiteral("Система")
                               : type < 6 ? QStringLiteral("Правила")
                               : type < 9 ? QStringLiteral("ML")
                                          : QStringLiteral("Ручная коррекция");
    const LocalDateTime saved = end.add_secs(s.uniform(0, 900) / 1000.0 + 0.000137);

    out = SessionRecord();
    out.timestamp = saved.to_iso();
    out.date_str = end.date_str();
    out.time_str = end.time_str();
    out.start_time = start.to_iso();
    out.end_time = end.to_iso();
    out.duration = duration;
    out.app_name = app;
    out.window_title = title;
    out.app_path = QStringLiteral("C:\\Program Files\\") + app;
    out.category = c.name;
    out.productive = c.productive ? QStringLiteral("Да") : QStringLiteral("Нет");
    out.confidence = QStringLiteral("0.850");
    out.classifier_type = classifier;
    out.project = project;
    out.task_hint = QStringLiteral("");
    // A fifth of the productive sessions go to the task of those days.
    if (c.productive && s.year.tasks > 0 && s.chance(0.2)) {
        const int k = task_of_day(s.year, s.day, s.uniform(0, 1));
        if (k >= 0) {
            out.task_hint = task_hint(k);
            out.task_id = k + 1;
        }
    }
    out.session_id = QStringLiteral("sess_%1").arg(start.usecs() / 1'000'000);
    out.window_id = app + QStringLiteral("|") + title + QStringLiteral("|4242");
    return true;
}

std::int64_t write_synthetic_year(const QString &db_path, const SyntheticYear &year)
{
    const QDate last = last_day_of(year);
    db::Connection conn = db::Connection::open(db_path, std::chrono::seconds(10));
    db::Transaction tx(conn);
    // Tasks k = 0 .. tasks-1 get the ids k + 1.
    db::Statement task = conn.prepare(
        "INSERT INTO tasks (id, title, project, keyword, status, estimate_sec, created_at, completed_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int k = 0; k < year.tasks; ++k) {
        const auto [first, last_worked] = task_days(year, k);
        const LocalDateTime created(last.addDays(-(year.days - 1 - first)), QTime(9, 0));
        const bool done = k < year.finished_tasks;
        const std::optional<QString> completed =
            done ? std::optional<QString>(LocalDateTime(last.addDays(-(year.days - 1 - last_worked)), QTime(18, 30)).to_iso())
                 : std::nullopt;
        task.bind_all(k + 1, task_title(k), QStringLiteral("Проект %1").arg(k % 30 + 1, 2, 10, QLatin1Char('0')),
                      task_keyword(k), done ? QStringLiteral("done") : k % 2 ? QStringLiteral("in_progress")
                                                                            : QStringLiteral("todo"),
                      std::int64_t(3600) * (1 + k % 8), created.to_iso(), completed);
        task.run();
        task.reset();
    }
    task = db::Statement();

    db::Statement st = conn.prepare(
        "INSERT INTO activities (timestamp, date_str, time_str, app_name, window_title, app_path, duration, "
        "category, productive, start_time, end_time, session_id, window_id, confidence, classifier_type, project, "
        "task_hint, task_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SyntheticSessions sessions(year);
    SessionRecord r;
    std::int64_t written = 0;
    while (sessions.next(r)) {
        st.bind_all(r.timestamp, r.date_str, r.time_str, r.app_name, r.window_title, r.app_path, r.duration,
                    r.category, r.productive, r.start_time, r.end_time, r.session_id, r.window_id, r.confidence,
                    r.classifier_type, r.project, r.task_hint, r.task_id);
        st.run();
        st.reset();
        ++written;
    }
    st = db::Statement();
    tx.commit();
    return written;
}

namespace {

// Points APPDATA elsewhere while it lives.
class AppDataScope
{
public:
    explicit AppDataScope(const QString &path) : previous_(qgetenv("APPDATA"))
    {
        qputenv("APPDATA", path.toUtf8());
    }
    ~AppDataScope() { qputenv("APPDATA", previous_); }

private:
    QByteArray previous_;
};

// An encrypted file opens with its own password only: the name tells the
// password's digest apart, so two benchmarks with other passwords never
// share (and refuse) one file.
QString cache_name(const SyntheticYear &year, const std::optional<QString> &password)
{
    const bool encrypted = password && !password->isEmpty();
    const QString form = encrypted ? QStringLiteral("enc-")
                                         + QString::fromLatin1(QCryptographicHash::hash(password->toUtf8(),
                                                                                        QCryptographicHash::Sha256)
                                                                   .toHex()
                                                                   .left(12))
                                   : QStringLiteral("plain");
    // "v2": the layout of the tasks; a change of the generator bumps it.
    return QStringLiteral("history_v2_s%1_d%2_c%3_p%4_t%5-%6_%7_seed%8_%9.db")
        .arg(year.sessions)
        .arg(year.days)
        .arg(year.categories)
        .arg(year.projects)
        .arg(year.tasks)
        .arg(year.finished_tasks)
        .arg(last_day_of(year).toString(QStringLiteral("yyyyMMdd")))
        .arg(year.seed)
        .arg(form);
}

} // namespace

QString cached_synthetic_database(const SyntheticYear &year, const std::optional<QString> &password)
{
    const bool encrypted = password && !password->isEmpty();
    // TEMPOVIA_BENCH_CACHE names another folder (a fresh one, to time a run
    // that makes every history anew).
    const QString folder = qEnvironmentVariableIsEmpty("TEMPOVIA_BENCH_CACHE")
                               ? QStringLiteral(TEMPOVIA_BENCH_CACHE_DIR)
                               : qEnvironmentVariable("TEMPOVIA_BENCH_CACHE");
    const QDir cache(folder);
    if (!cache.mkpath(QStringLiteral(".")))
        throw std::runtime_error("cannot create the benchmark cache folder");
    const QString target = cache.filePath(cache_name(year, password));
    if (QFileInfo::exists(target))
        return target;

    // Made in a folder of its own inside the cache, then moved into place in
    // one rename: an interrupted run leaves no half-made file under the name.
    QTemporaryDir work(cache.filePath(QStringLiteral("make-XXXXXX")));
    if (!work.isValid())
        throw std::runtime_error("cannot create a folder in the benchmark cache");
    const auto started = std::chrono::steady_clock::now();
    QString made;
    if (encrypted) {
        const QString plain = cached_synthetic_database(year);
        AppDataScope scope(work.path());
        {
            DataManager scratch(QStringLiteral("scratch.db")); // makes the data folder
            made = QDir(scratch.data_dir()).filePath(QStringLiteral("history.db"));
        }
        if (!QFile::copy(plain, made))
            throw std::runtime_error("cannot copy the plain history");
        DataManager dm(QStringLiteral("history.db"));
        if (!dm.change_db_encryption(password))
            throw std::runtime_error("cannot encrypt the history");
        made = dm.db_name();
    } else {
        AppDataScope scope(work.path());
        DataManager dm(QStringLiteral("history.db"));
        made = dm.db_name();
        write_synthetic_year(made, year);
    }
    if (!QFile::rename(made, target))
        throw std::runtime_error("cannot move the history into the cache");
    std::printf("history cached: %s (%.1f s)\n", qPrintable(QFileInfo(target).fileName()),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return target;
}

void place_cached_database(const QString &cached, const QString &data_dir, const QString &name)
{
    const QString target = QDir(data_dir).filePath(name);
    QFile::remove(target);
    std::error_code ec;
    std::filesystem::create_hard_link(QFile::encodeName(cached).toStdString(), QFile::encodeName(target).toStdString(),
                                      ec);
    if (ec && !QFile::copy(cached, target))
        throw std::runtime_error("cannot place " + cached.toStdString());
}
