#include "support/timeline_day.h"

#include <QStringList>

#include <random>

namespace {

const char *const kApps[] = {"code.exe",    "chrome.exe", "telegram.exe", "figma.exe",  "slack.exe",
                             "outlook.exe", "excel.exe",  "winword.exe",  "teams.exe",  "explorer.exe",
                             "idea64.exe",  "notion.exe", "obsidian.exe", "spotify.exe", "pwsh.exe"};

const char *const kCategories[] = {"разработка", "обучение", "общение", "дизайн", "почта",
                                   "документы",  "созвоны",  "видео_развлечения"};

} // namespace

std::vector<TimelineEntry> synthetic_day(const SyntheticDay &day)
{
    std::mt19937_64 rng(day.seed);
    const auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    QStringList projects, tasks;
    for (int i = 1; i <= day.projects; ++i)
        projects << QStringLiteral("Проект %1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= day.tasks; ++i)
        tasks << QStringLiteral("Задача №%1: доработка отчёта").arg(i);

    std::vector<TimelineEntry> out;
    out.reserve(day.sessions);
    LocalDateTime cursor(day.date, QTime(6, 0), 0);
    for (int i = 0; i < day.sessions; ++i) {
        TimelineEntry e;
        const bool idle = uniform(0, 80) == 0;
        const double secs = idle ? uniform(120, 600) : uniform(5, 35) + uniform(0, 999) / 1000.0;
        e.start_time = cursor;
        e.end_time = cursor.add_secs(secs);
        e.duration = secs;
        if (idle) {
            e.category = QStringLiteral("бездействие");
            e.window_info.app_name = "System Idle";
        } else {
            const int c = uniform(0, 7);
            e.category = QString::fromUtf8(kCategories[c]);
            e.productive = c < 6;
            e.window_info.app_name = kApps[uniform(0, 14)];
            if (uniform(0, 9) < 7)
                e.project = projects[uniform(0, day.projects - 1)];
            if (uniform(0, 9) < 6)
                e.task_title = tasks[uniform(0, day.tasks - 1)];
        }
        e.window_info.window_title = "Окно " + std::to_string(i);
        cursor = e.end_time.add_secs(uniform(0, 4) == 0 ? uniform(1, 30) : 0);
        out.push_back(std::move(e));
    }
    out.back().duration.reset(); // the running session: its end is "now"
    return out;
}

PunchCardMatrix synthetic_punch_card(std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    PunchCardMatrix m{};
    for (auto &row : m)
        for (auto &cell : row)
            cell = std::uniform_int_distribution<std::int64_t>(1, 3600)(rng);
    return m;
}
