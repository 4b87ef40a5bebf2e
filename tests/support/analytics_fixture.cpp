#include "support/analytics_fixture.h"

#include "core/data_manager.h"
#include "core/tracker_wiring.h"
#include "support/scripted_prompter.h"
#include "ui/app_context.h"
#include "ui/pages/analytics_page.h"
#include "utils/config_manager.h"

#include <QApplication>
#include <QRandomGenerator>

AnalyticsFixture::AnalyticsFixture(const QDate &day, bool dark)
    : today(day), fakes(LocalDateTime(day, QTime(18, 0, 0), 0))
{
    platform::install_services(fakes.platform);
    config = std::make_unique<ConfigManager>();
    storage = std::make_unique<DataManager>();
    storage->set_reference_date(today);
    adapter = std::make_unique<DataManagerTrackerStorage>(*storage);
    fakes.storage_in_use = adapter.get();
    engine = fakes.make_engine();
    engine->set_config(config.get());
    context = std::make_unique<AppContext>(AppContext::Services{
        config.get(), engine.get(), storage.get(), nullptr, qobject_cast<QApplication *>(QCoreApplication::instance())});
    context->set_theme(dark);
    auto prompter = std::make_unique<ScriptedPrompter>();
    script = prompter.get();
    context->set_prompter(std::move(prompter));
    shell.window = &window;
    context->set_shell(&shell);
}

AnalyticsFixture::~AnalyticsFixture()
{
    page.reset();
    context.reset();
    engine.reset();
    adapter.reset();
    storage.reset();
    platform::install_services(nullptr);
}

AnalyticsPage &AnalyticsFixture::make_page()
{
    page = std::make_unique<AnalyticsPage>(*context);
    return *page;
}

ActivityRow journal_row(const QString &end, std::int64_t duration, const QString &app, const QString &title,
                        const QString &category, bool productive)
{
    ActivityRow r;
    r.timestamp = end;
    r.date_str = end.left(10);
    r.time_str = end.mid(11, 8);
    r.end_time = end;
    const QDateTime end_time = QDateTime::fromString(end.left(19), Qt::ISODate);
    r.start_time = end_time.addSecs(-duration).toString(Qt::ISODate);
    r.duration = duration;
    r.app_name = app;
    r.window_title = title;
    r.category = category;
    r.productive = productive ? QStringLiteral("Да") : QStringLiteral("Нет");
    r.session_id = QStringLiteral("sess_") + end;
    r.window_id = app + QStringLiteral("|") + title;
    r.confidence = QStringLiteral("0.900");
    r.classifier_type = QStringLiteral("Правила");
    r.project = QString();
    return r;
}

namespace {

struct Activity
{
    const char *app;
    const char *title;
    const char *category;
    bool productive;
    const char *project; // "" for none
    int weight;          // how often it comes up
    int min_minutes, max_minutes;
};

const Activity kActivities[] = {
    {"code.exe", "analytics_page.cpp - tempovia - Visual Studio Code", "разработка", true, "Tempovia", 14, 5, 45},
    {"code.exe", "storage_stats.h - tempovia - Visual Studio Code", "разработка", true, "Tempovia", 8, 3, 30},
    {"pycharm64.exe", "parser.py - etl-pipeline - PyCharm", "разработка", true, "ETL", 5, 5, 40},
    {"chrome.exe", "Pull request #42 · tempovia/tempovia - GitHub - Google Chrome", "браузер_работа", true,
     "Tempovia", 6, 2, 15},
    {"chrome.exe", "Qt 6.4: QTableWidget Class | Qt Widgets - Google Chrome", "браузер_исследования", true, "", 5, 2,
     20},
    {"chrome.exe", "YouTube - Лучшие моменты матча - Google Chrome", "развлечения", false, "", 3, 3, 25},
    {"telegram.exe", "Telegram — Команда разработки", "общение_работа", true, "", 6, 1, 8},
    {"zoom.exe", "Созвон с отделом продаж", "встречи", true, "", 2, 20, 55},
    {"teams.exe", "Ежедневный стендап | Microsoft Teams", "встречи", true, "Tempovia", 3, 10, 20},
    {"excel.exe", "Бюджет Q1.xlsx - Excel", "работа_офис", true, "Отчётность", 4, 5, 35},
    {"winword.exe", "Договор поставки №17.docx - Word", "работа_офис", true, "Отчётность", 2, 5, 25},
    {"figma.exe", "Редизайн админки – Figma", "дизайн", true, "Редизайн", 4, 10, 50},
    {"spotify.exe", "Spotify Premium", "музыка", false, "", 2, 3, 12},
    {"steam.exe", "Steam", "игры", false, "", 1, 10, 40},
    {"explorer.exe", "Загрузки", "система", false, "", 2, 1, 3},
    {"System Idle", "Бездействие", "бездействие", false, "", 3, 5, 30},
};

} // namespace

int seed_month(DataManager &dm, const QDate &last_day, int days)
{
    const std::int64_t task_release = dm.add_task(QStringLiteral("Релиз 2.0"), QStringLiteral("Tempovia"), QString(), 0);
    const std::int64_t task_report = dm.add_task(QStringLiteral("Квартальный отчёт"), QStringLiteral("Отчётность"),
                                                 QString(), 0);
    const std::int64_t task_design = dm.add_task(QStringLiteral("Макет дашборда"), QStringLiteral("Редизайн"),
                                                 QString(), 0);

    int total_weight = 0;
    for (const Activity &a : kActivities)
        total_weight += a.weight;

    QRandomGenerator random(20250314);
    int stored = 0;
    for (int d = days - 1; d >= 0; --d) {
        const QDate day = last_day.addDays(-d);
        const bool weekend = day.dayOfWeek() >= 6;
        if (weekend && random.bounded(3) == 0)
            continue;
        QDateTime clock(day, QTime(weekend ? 11 : 8, int(random.bounded(50))), Qt::UTC);
        const QDateTime stop(day, QTime(weekend ? 15 : 19, int(random.bounded(50))), Qt::UTC);
        while (clock < stop) {
            int pick = int(random.bounded(total_weight));
            const Activity *a = &kActivities[0];
            for (const Activity &candidate : kActivities) {
                if (pick < candidate.weight) {
                    a = &candidate;
                    break;
                }
                pick -= candidate.weight;
            }
            if (weekend && a->productive && random.bounded(2) == 0)
                a = &kActivities[5]; // a weekend is more video than work
            const int seconds = 60 * (a->min_minutes + int(random.bounded(a->max_minutes - a->min_minutes + 1)))
                                + int(random.bounded(60));
            clock = clock.addSecs(seconds);
            ActivityRow row = journal_row(clock.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), seconds,
                                          QString::fromUtf8(a->app), QString::fromUtf8(a->title),
                                          QString::fromUtf8(a->category), a->productive);
            row.project = QString::fromUtf8(a->project);
            if (QString::fromUtf8(a->category) == QStringLiteral("бездействие")) {
                row.classifier_type = QStringLiteral("Система");
                row.confidence = QStringLiteral("1.0");
            } else if (random.bounded(5) == 0) {
                row.classifier_type = QStringLiteral("ML");
                row.confidence = random.bounded(4) == 0 ? QStringLiteral("0.42") : QStringLiteral("0.87");
            }
            if (row.project == QStringLiteral("Tempovia") && random.bounded(2) == 0)
                row.task_id = task_release;
            else if (row.project == QStringLiteral("Отчётность"))
                row.task_id = task_report;
            else if (row.project == QStringLiteral("Редизайн"))
                row.task_id = task_design;
            insert_activity(dm, row);
            ++stored;
            // A short pause now and then.
            clock = clock.addSecs(int(random.bounded(240)));
        }
    }
    return stored;
}
