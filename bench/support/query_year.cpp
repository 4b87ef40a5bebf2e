#include "support/query_year.h"

#include "core/db/connection.h"
#include "utils/local_time.h"

#include <QStringList>

#include <chrono>
#include <random>
#include <vector>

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

} // namespace

std::int64_t write_synthetic_year(const QString &db_path, const SyntheticYear &year)
{
    std::mt19937_64 rng(year.seed);
    const auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

    std::vector<Category> categories;
    for (int i = 0; i < year.categories - 1; ++i) {
        Category c;
        c.name = QStringLiteral("категория_%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        c.productive = i % 3 != 0;
        for (int k = 0, n = 1 + i % 3; k < n; ++k)
            c.apps.push_back(uniform(0, int(kApps.size()) - 1));
        categories.push_back(c);
    }
    categories.push_back(Category{QStringLiteral("бездействие"), false, true, {}});
    // Some categories are much more common than others.
    std::vector<double> weights;
    for (int i = 0; i < year.categories - 1; ++i)
        weights.push_back(1.0 / (1 + i % 10));
    weights.push_back(0.4); // idle
    std::discrete_distribution<int> pick_category(weights.begin(), weights.end());
    std::vector<double> project_weights;
    for (int i = 0; i < year.projects; ++i)
        project_weights.push_back(1.0 / (1 + i));
    std::discrete_distribution<int> pick_project(project_weights.begin(), project_weights.end());

    const QDate last = year.last_day.isValid() ? year.last_day : LocalDateTime::now().date();
    const int per_day = year.sessions / year.days;
    const int extra = year.sessions % year.days;

    db::Connection conn = db::Connection::open(db_path, std::chrono::seconds(10));
    db::Transaction tx(conn);
    db::Statement st = conn.prepare(
        "INSERT INTO activities (timestamp, date_str, time_str, app_name, window_title, app_path, duration, "
        "category, productive, start_time, end_time, session_id, window_id, confidence, classifier_type, project, "
        "task_hint, task_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)");
    std::int64_t written = 0;
    for (int d = 0; d < year.days; ++d) {
        const QDate day = last.addDays(-(year.days - 1 - d));
        // Most days begin in the morning; some late, running past midnight.
        const int start_hour = chance(0.05) ? uniform(14, 16) : uniform(7, 10);
        LocalDateTime at(day, QTime(start_hour, uniform(0, 59), uniform(0, 59)));
        const int count = per_day + (d < extra ? 1 : 0);
        for (int k = 0; k < count; ++k) {
            const double r = std::uniform_real_distribution<double>(0, 1)(rng);
            const int duration = r < 0.75 ? uniform(2, 40) : r < 0.97 ? uniform(40, 200) : uniform(200, 900);
            const Category &c = categories[std::size_t(pick_category(rng))];
            const LocalDateTime start = at;
            const LocalDateTime end = start.add_secs(duration);
            at = end.add_secs(uniform(0, 3));

            QString app = c.idle ? QStringLiteral("System Idle") : kApps[c.apps[std::size_t(uniform(0, int(c.apps.size()) - 1))]];
            QString title;
            if (c.idle)
                title = QStringLiteral("Бездействие");
            else {
                QStringList words;
                for (int w = 0, n = uniform(3, 7); w < n; ++w)
                    words << kWords[uniform(0, int(kWords.size()) - 1)];
                title = words.join(' ') + QStringLiteral(" #%1 - ").arg(uniform(1, 999)) + app;
            }
            const QString project = !c.idle && chance(0.4)
                                        ? QStringLiteral("Проект %1").arg(pick_project(rng) + 1, 2, 10, QLatin1Char('0'))
                                        : QString(QStringLiteral(""));
            const int type = uniform(0, 9);
            const QString classifier = c.idle     ? QStringLiteral("Система")
                                       : type < 6 ? QStringLiteral("Правила")
                                       : type < 9 ? QStringLiteral("ML")
                                                  : QStringLiteral("Ручная коррекция");
            const LocalDateTime saved = end.add_secs(uniform(0, 900) / 1000.0 + 0.000137);
            st.bind_all(saved.to_iso(), end.date_str(), end.time_str(), app, title,
                        QStringLiteral("C:\\Program Files\\") + app, duration, c.name,
                        c.productive ? QStringLiteral("Да") : QStringLiteral("Нет"), start.to_iso(), end.to_iso(),
                        QStringLiteral("sess_%1").arg(start.usecs() / 1'000'000),
                        app + QStringLiteral("|") + title + QStringLiteral("|4242"), QStringLiteral("0.850"),
                        classifier, project, QStringLiteral(""));
            st.run();
            st.reset();
            ++written;
        }
    }
    st = db::Statement();
    tx.commit();
    return written;
}
