// The day charts over the two real sources of timeline entries: a day that
// storage reads back, and the engine's list of today with the running session
// last (without a duration).
#include "support/chart_probe.h"
#include "support/engine_fakes.h"
#include "support/engine_script.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"

#include "core/data_manager.h"

#include <QtTest>

class TestChartDataSources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void a_day_read_back_from_storage();
    void today_of_the_running_engine();
};

void TestChartDataSources::a_day_read_back_from_storage()
{
    TempAppData appdata;
    DataManager dm;
    const auto add = [&dm](const char *end, int secs, const char *project, const char *hint, const char *app) {
        SessionRecord r = make_session_record(QString::fromLatin1(end), secs);
        r.project = QString::fromUtf8(project);
        r.task_hint = QString::fromUtf8(hint);
        r.app_name = QString::fromLatin1(app);
        dm.add_session_data(r);
    };
    add("2025-03-10T09:30:00", 1800, "Tempovia", "[Графики]", "code.exe");
    add("2025-03-10T10:00:00", 1800, "", "", "chrome.exe");
    add("2025-03-10T11:00:00", 3600, "Сайт", "[Графики]", "figma.exe");
    add("2025-03-10T12:00:00", 1200, "Tempovia", "[Отчёты]", "code.exe");
    dm.flush();
    const std::vector<TimelineEntry> day = dm._sessions_for_date(QStringLiteral("2025-03-10"));
    QCOMPARE(day.size(), std::size_t(4));

    // Hovers go to the window on top: one chart on screen at a time.
    {
        ChartHost host;
        auto &strip = host.place(new ActivityTimeline, 740); // minute = 2 × (x − 10)
        strip.set_data(day);
        QCOMPARE(hover_tooltip(strip, QPoint(10 + 320, 40)), QStringLiteral("Figma (разработка) - 60 мин"));
        // 10:00 ends one session and starts the next: the earlier one is named.
        QCOMPARE(hover_tooltip(strip, QPoint(10 + 300, 40)), QStringLiteral("Google Chrome (разработка) - 30 мин"));
        QCOMPARE(hover_tooltip(strip, QPoint(10 + 280, 40)), QStringLiteral("VS Code (разработка) - 30 мин"));
    }
    {
        ChartHost host;
        auto &projects = host.place(new ProjectTimelineWidget, 840); // minute = 2 × (x − 100)
        projects.set_data(day, {QStringLiteral("Tempovia"), QStringLiteral("Сайт"), QStringLiteral("Пустой")});
        QCOMPARE(projects.projects(), (QStringList{"Tempovia", "Сайт"}));
        QCOMPARE(projects.height(), 100);
        host.place(&projects, 840);
        QCOMPARE(hover_tooltip(projects, QPoint(100 + 330, 75)), QStringLiteral("Figma (разработка) - 60 мин"));
        QCOMPARE(hover_tooltip(projects, QPoint(100 + 330, 45)), kTooltipHidden);
        QCOMPARE(hover_tooltip(projects, QPoint(100 + 355, 45)), QStringLiteral("VS Code (разработка) - 20 мин"));
    }
    ChartHost host;
    auto &tasks = host.place(new TaskTimelineWidget, 860); // minute = 2 × (x − 120)
    tasks.set_data(day);
    QCOMPARE(tasks.tasks(), (QStringList{"[Графики]", "[Отчёты]"}));
    host.place(&tasks, 860);
    QCOMPARE(hover_tooltip(tasks, QPoint(120 + 330, 45)), QStringLiteral("Figma (разработка) - 60 мин"));
    QCOMPARE(hover_tooltip(tasks, QPoint(120 + 355, 75)), QStringLiteral("VS Code (разработка) - 20 мин"));
}

void TestChartDataSources::today_of_the_running_engine()
{
    EngineFakes fakes; // Monday 09:00
    fakes.settings.projects = {{QStringLiteral("Tempovia"), {QStringLiteral("main.py")}}};
    auto engine = fakes.make_engine();
    const QString failure = run_engine_script(*engine, fakes, "task:7:charts start A s1 +600 in B s1 +300 in A s1 +1200");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const std::vector<TimelineEntry> today = engine->get_current_stats().today_sessions;
    QCOMPARE(today.size(), std::size_t(3));
    QVERIFY(!today.back().duration); // the running session, last

    // A 09:00 to 09:10, B 09:10 to 09:15, A running since 09:15 for 20 minutes.
    {
        ChartHost host;
        auto &strip = host.place(new ActivityTimeline, 740);
        strip.set_data(today);
        QCOMPARE(hover_tooltip(strip, QPoint(10 + 286, 40)), QStringLiteral("VS Code (dev) - 20 мин"));
        QCOMPARE(hover_tooltip(strip, QPoint(10 + 276, 40)), QStringLiteral("Google Chrome (video) - 5 мин"));
        const QImage img = host.grab();
        QCOMPARE(pixel_text(img, 10 + 280, 37), QStringLiteral("#10b981")); // 09:20, running, productive
    }
    for (const bool projects : {true, false}) {
        ChartHost host;
        SessionTimelineWidget *w = nullptr;
        if (projects) {
            auto *p = new ProjectTimelineWidget;
            p->set_data(today);
            w = p;
        } else {
            auto *t = new TaskTimelineWidget;
            t->set_data(today);
            w = t;
        }
        QCOMPARE(w->rows(), QStringList{projects ? "Tempovia" : "charts"});
        host.place(w, w->left_margin() + 720 + 20);
        QCOMPARE(hover_tooltip(*w, QPoint(w->left_margin() + 285, 45)), QStringLiteral("VS Code (dev) - 20 мин"));
        QCOMPARE(hover_tooltip(*w, QPoint(w->left_margin() + 272, 45)), QStringLiteral("VS Code (dev) - 10 мин"));
        // The unproductive session between has neither project nor task.
        QCOMPARE(hover_tooltip(*w, QPoint(w->left_margin() + 276, 45)), kTooltipHidden);
    }
}

QTEST_MAIN(TestChartDataSources)
#include "test_chart_data_sources.moc"
