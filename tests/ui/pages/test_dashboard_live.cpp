// The dashboard's live pass on the real window: records in, card texts,
// overlay data, balloons and timelines out; the unproductive-streak notice;
// the re-categorisation from the card; the real engine and tracker thread.
#include "core/classifier.h"
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "core/rule_table.h"
#include "core/tracker.h"
#include "support/query_fixture.h"
#include "support/scripted_prompter.h"
#include "support/shell_window.h"
#include "support/storage_support.h"
#include "support/widget_lookup.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard/live_card.h"
#include "ui/pages/dashboard_page.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/heatmap_cell.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"
#include "utils/app_mapper.h"
#include "utils/config_manager.h"

#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <vector>

using Overlay = DashboardPage::OverlayUpdate;

namespace {

struct SessionSpec
{
    QString category = QStringLiteral("разработка");
    bool productive = true;
    double confidence = 0.0;
    QString classifier = QStringLiteral("Правила");
    std::int64_t duration = 0;
    std::string app = "code.exe";
    std::string title = "main.cpp - Tempovia";
    std::string path;
    std::optional<QString> project;
    QString task_hint;
    std::optional<QString> coach;
    QString id = QStringLiteral("sess_1");
};

} // namespace

Q_DECLARE_METATYPE(SessionSpec)

namespace {

RunningSession make_session(const SessionSpec &spec)
{
    RunningSession s;
    s.session_id = spec.id;
    s.start_time = LocalDateTime(QDate(2025, 3, 10), QTime(9, 0, 0), 0);
    s.window_info.app_name = spec.app;
    s.window_info.window_title = spec.title;
    s.window_info.app_path = spec.path;
    s.category = spec.category;
    s.productive = spec.productive;
    s.confidence = spec.confidence;
    s.classifier = spec.classifier;
    s.project = spec.project;
    s.task_hint = spec.task_hint;
    s.ai_coach_msg = spec.coach;
    s.duration = spec.duration;
    return s;
}

CurrentStats record(const SessionSpec &spec, const QString &active_task = {})
{
    CurrentStats stats;
    stats.current_session = make_session(spec);
    stats.active_task_title = active_task;
    return stats;
}

TimelineEntry entry(int start_h, int end_h, const QString &category, bool productive)
{
    TimelineEntry e;
    e.start_time = LocalDateTime(QDate(2025, 3, 10), QTime(start_h, 0, 0), 0);
    e.end_time = LocalDateTime(QDate(2025, 3, 10), QTime(end_h, 0, 0), 0);
    e.category = category;
    e.productive = productive;
    e.duration = (end_h - start_h) * 3600.0;
    e.window_info.app_name = "code.exe";
    return e;
}

// A window with the pass's overlay data recorded, and the page's test clock.
struct Dashboard
{
    explicit Dashboard(ShellWindow::Options options = {}) : sw(options)
    {
        page = sw.window->findChild<DashboardPage *>();
        page->set_overlay_target([this](const Overlay &update) { overlay.push_back(update); });
        sw.context->set_clock(&sw.fakes.clock);
        // The pass changes the page's widgets only while it is on screen.
        sw.window->show();
    }
    ~Dashboard() { sw.context->set_clock(nullptr); }

    // A pass and the storage reads it started (they redraw when done).
    void pass(const CurrentStats &stats)
    {
        sw.window->update_dashboard(stats);
        QVERIFY(sw.wait_for_jobs());
    }
    QString text(QLabel *label) const { return label->text(); }
    QStringList balloon_texts() const
    {
        QStringList texts;
        for (const auto &b : sw.balloons)
            texts << b.title + QStringLiteral(" | ") + b.text;
        return texts;
    }

    ShellWindow sw;
    DashboardPage *page = nullptr;
    std::vector<Overlay> overlay;
};

// Rows written behind the program's back, then announced as storage
// announces its own writes; the announcement reaches the page queued.
void announce_sessions(Dashboard &d)
{
    d.sw.storage->change_listeners().notify(StorageChange::sessions_written);
    QCoreApplication::processEvents();
}

ShellWindow::Options with_config(std::function<void(ConfigManager &)> configure, bool storage = false)
{
    ShellWindow::Options options;
    options.configure = std::move(configure);
    options.real_storage = storage;
    return options;
}

} // namespace

class TestDashboardLive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fmt_time_data();
    void fmt_time();
    void card_texts_data();
    void card_texts();
    void outside_texts_never_render_as_markup();
    void long_names_elide_and_never_widen_the_page_data();
    void long_names_elide_and_never_widen_the_page();
    void paused_record_changes_only_the_pause_texts_data();
    void paused_record_changes_only_the_pause_texts();
    void no_session_while_tracking_and_while_stopped();
    void overlay_receives_the_pass_data_data();
    void overlay_receives_the_pass_data();
    void timelines_and_heat_map_follow_every_pass_of_any_period();
    void icon_of_a_path_is_looked_up_once();
    void coach_balloon_once_per_hour_of_the_day();
    void streak_notice_data();
    void streak_notice();
    void correct_category_relabels_the_running_session();
    void correct_category_without_a_session_asks_nothing();
    void correct_category_after_the_session_ended_reports_no_change();
    void today_again_runs_the_pass_on_the_last_record();
    void real_engine_and_thread_refresh_the_card_every_second();
    void a_tick_lays_nothing_out_data();
    void a_tick_lays_nothing_out();
};

void TestDashboardLive::fmt_time_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0ч 0м";
    QTest::newRow("59 s") << 59.0 << "0ч 0м";
    QTest::newRow("59.9 s") << 59.9 << "0ч 0м";
    QTest::newRow("60 s") << 60.0 << "0ч 1м";
    QTest::newRow("3599 s") << 3599.0 << "0ч 59м";
    QTest::newRow("3725 s") << 3725.0 << "1ч 2м";
    QTest::newRow("a day") << 86400.0 << "24ч 0м";
    QTest::newRow("fraction past an hour") << 3600.5 << "1ч 0м";
}

void TestDashboardLive::fmt_time()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(dashboard_texts::_fmt_time(seconds), text);
}

void TestDashboardLive::card_texts_data()
{
    QTest::addColumn<SessionSpec>("spec");
    QTest::addColumn<QString>("active_task");
    QTest::addColumn<QString>("app_line");
    QTest::addColumn<QString>("title_line");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("timer");

    SessionSpec plain;
    plain.duration = 3 * 3600 + 4 * 60 + 5;
    QTest::newRow("neither task nor project") << plain << QString() << "VS Code" << "main.cpp - Tempovia"
                                               << "РАЗРАБОТКА" << "03:04:05";

    SessionSpec project = plain;
    project.project = QStringLiteral("Tempovia");
    project.duration = 100 * 3600;
    QTest::newRow("project") << project << QString() << "📁 Tempovia" << "VS Code - main.cpp - Tempovia"
                             << "РАЗРАБОТКА" << "100:00:00";

    SessionSpec hint = project;
    hint.task_hint = QStringLiteral("Экран входа");
    hint.duration = 59;
    QTest::newRow("task hint and project") << hint << QString() << "🎯 Экран входа"
                                           << "📁 Tempovia | VS Code - main.cpp - Tempovia" << "РАЗРАБОТКА"
                                           << "00:00:59";

    SessionSpec pinned = hint;
    pinned.project.reset();
    QTest::newRow("the pinned task wins over the hint")
        << pinned << QStringLiteral("Отчёт за март") << "🎯 Отчёт за март" << "VS Code - main.cpp - Tempovia"
        << "РАЗРАБОТКА" << "00:00:59";

    // Cuts count characters: 25 emoji are 50 UTF-16 units, and none is split.
    const QString emoji25 = QString(QStringLiteral("🚀")).repeated(25);
    const QString long_app = QStringLiteral("Ω") + QString(40, QLatin1Char('a')) + QStringLiteral(".exe");
    const QString friendly = get_friendly_app_name(long_app);
    SessionSpec long_texts = plain;
    long_texts.app = long_app.toStdString();
    long_texts.title = QString(QStringLiteral("ж")).repeated(70).toStdString();
    QTest::newRow("neither: 25 and 60 characters")
        << long_texts << QString() << QStringLiteral("Ω") + QString(24, QLatin1Char('a'))
        << QString(QStringLiteral("ж")).repeated(60) << "РАЗРАБОТКА" << "03:04:05";
    SessionSpec long_project = long_texts;
    long_project.project = emoji25 + QStringLiteral("tail");
    QTest::newRow("project: 25 characters, title 45")
        << long_project << QString() << QStringLiteral("📁 ") + emoji25
        << friendly + QStringLiteral(" - ") + QString(QStringLiteral("ж")).repeated(45)
        << "РАЗРАБОТКА" << "03:04:05";
    SessionSpec long_task = long_project;
    QTest::newRow("task: the project is not cut")
        << long_task << emoji25 + QStringLiteral("x") << QStringLiteral("🎯 ") + emoji25
        << QStringLiteral("📁 ") + emoji25 + QStringLiteral("tail | ") + friendly
               + QStringLiteral(" - ") + QString(QStringLiteral("ж")).repeated(45)
        << "РАЗРАБОТКА" << "03:04:05";

    SessionSpec ml_zero = plain;
    ml_zero.classifier = QStringLiteral("ML");
    ml_zero.duration = 0;
    QTest::newRow("ML at 0 carries the mark") << ml_zero << QString() << "VS Code" << "main.cpp - Tempovia"
                                              << "РАЗРАБОТКА (AI: 0%)" << "00:00:00";
    SessionSpec rules_sure = ml_zero;
    rules_sure.classifier = QStringLiteral("Правила");
    rules_sure.confidence = 0.85;
    QTest::newRow("rules with a confidence carry it") << rules_sure << QString() << "VS Code"
                                                      << "main.cpp - Tempovia" << "РАЗРАБОТКА (AI: 85%)"
                                                      << "00:00:00";
    SessionSpec cut = rules_sure;
    cut.confidence = 0.57;
    QTest::newRow("per cent cut toward zero") << cut << QString() << "VS Code" << "main.cpp - Tempovia"
                                              << "РАЗРАБОТКА (AI: 56%)" << "00:00:00";
    SessionSpec idle = plain;
    idle.category = QStringLiteral("бездействие");
    idle.classifier = QStringLiteral("Система");
    idle.confidence = 1.0;
    idle.app = "System Idle";
    idle.title = "Бездействие";
    idle.productive = false;
    idle.duration = 125;
    QTest::newRow("idle") << idle << QString() << "System Idle" << "Бездействие" << "БЕЗДЕЙСТВИЕ (AI: 100%)"
                          << "00:02:05";
}

void TestDashboardLive::card_texts()
{
    QFETCH(SessionSpec, spec);
    QFETCH(QString, active_task);
    Dashboard d;
    d.pass(record(spec, active_task));
    QFETCH(QString, app_line);
    QFETCH(QString, title_line);
    QFETCH(QString, category);
    QFETCH(QString, timer);
    QCOMPARE(named<QLabel>(d.page, "lbl_app_name")->text(), app_line);
    QCOMPARE(named<QLabel>(d.page, "lbl_window_title")->text(), title_line);
    QCOMPARE(named<QLabel>(d.page, "lbl_category")->text(), category);
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), timer);
}

void TestDashboardLive::outside_texts_never_render_as_markup()
{
    Dashboard d;
    SessionSpec spec;
    spec.title = "<b>bold</b> &amp; <img src=x>";
    spec.category = QStringLiteral("<i>кат</i>");
    d.pass(record(spec, QStringLiteral("<u>task</u>")));
    for (QLabel *label : {named<QLabel>(d.page, "lbl_app_name"), named<QLabel>(d.page, "lbl_window_title"),
                          named<QLabel>(d.page, "lbl_category"), named<QLabel>(d.page, "lbl_timer"),
                          named<QLabel>(d.page, "lbl_top_project")})
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("🎯 <u>task</u>"));
    QCOMPARE(named<QLabel>(d.page, "lbl_window_title")->text(),
             QStringLiteral("VS Code - <b>bold</b> &amp; <img src=x>"));
    QCOMPARE(named<QLabel>(d.page, "lbl_category")->text(), QStringLiteral("<I>КАТ</I>"));
}

void TestDashboardLive::paused_record_changes_only_the_pause_texts_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("title");
    QTest::newRow("manual") << "manual" << "⏸ ПАУЗА" << "main.cpp - Tempovia";
    QTest::newRow("api") << "api" << "⏸ ПАУЗА" << "main.cpp - Tempovia";
    QTest::newRow("none given") << "" << "⏸ ПАУЗА" << "main.cpp - Tempovia";
    QTest::newRow("screen lock") << "screen_lock" << "🔒 ЗАБЛОКИРОВАНО" << "Трекинг приостановлен (ПК заблокирован)";
}

void TestDashboardLive::paused_record_changes_only_the_pause_texts()
{
    QFETCH(QString, reason);
    QFETCH(QString, category);
    QFETCH(QString, title);
    Dashboard d(with_config([](ConfigManager &c) { c.set_show_overlay(true); }, true));
    d.sw.storage->set_reference_date(QDate(2025, 3, 10));
    SessionSpec spec;
    spec.duration = 10;
    CurrentStats running = record(spec);
    running.today_sessions = {entry(8, 9, QStringLiteral("разработка"), true)};
    d.pass(running);
    const QString today_tip = numbered<HeatmapCell>(d.page, QStringLiteral("heatmap_day_%1"), 14).last()->toolTip();
    QVERIFY(today_tip.startsWith(QStringLiteral("Сегодня\nПродуктивно: 0ч 0м")));
    const std::size_t overlay_before = d.overlay.size();

    // Two stored hours today would show on the map if it were redrawn.
    store_sessions(database_file(), {productive_session(QStringLiteral("2025-03-10T07:00:00"), 7200)});
    announce_sessions(d);
    spec.duration = 500;
    spec.app = "chrome.exe";
    spec.productive = false;
    spec.category = QStringLiteral("видео");
    spec.coach = QStringLiteral("Пора работать");
    CurrentStats paused = record(spec);
    paused.is_paused = true;
    paused.pause_reason = reason;
    paused.today_sessions = {entry(8, 9, QStringLiteral("разработка"), true),
                             entry(9, 12, QStringLiteral("видео"), false)};
    d.pass(paused);

    QCOMPARE(named<QLabel>(d.page, "lbl_category")->text(), category);
    QCOMPARE(named<QLabel>(d.page, "lbl_window_title")->text(), title);
    QCOMPARE(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("VS Code"));
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:00:10"));
    QCOMPARE(d.overlay.size(), overlay_before);
    QCOMPARE(named<ActivityTimeline>(d.page, "timeline")->events().size(), std::size_t(1));
    QCOMPARE(named<ProjectTimelineWidget>(d.page, "project_timeline")->sessions().size(), std::size_t(1));
    QCOMPARE(numbered<HeatmapCell>(d.page, QStringLiteral("heatmap_day_%1"), 14).last()->toolTip(), today_tip);
    QCOMPARE(d.page->_unprod_streak_sec, std::int64_t(0));
    // The coach comes before the pause test.
    QCOMPARE(d.balloon_texts(), QStringList{QStringLiteral("🤖 AI Coach | Пора работать")});
    QVERIFY(d.page->last_stats && d.page->last_stats->is_paused);

    // Running again, everything follows.
    paused.is_paused = false;
    d.pass(paused);
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:08:20"));
    QCOMPARE(named<ActivityTimeline>(d.page, "timeline")->events().size(), std::size_t(2));
    QVERIFY(numbered<HeatmapCell>(d.page, QStringLiteral("heatmap_day_%1"), 14)
                .last()
                ->toolTip()
                .startsWith(QStringLiteral("Сегодня\nПродуктивно: 2ч 0м")));
    QCOMPARE(d.overlay.size(), overlay_before + 1);
}

void TestDashboardLive::no_session_while_tracking_and_while_stopped()
{
    Dashboard d(with_config([](ConfigManager &c) { c.set_show_overlay(true); }));
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("tool.exe"));
    QFile file(exe);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    SessionSpec spec;
    spec.productive = false;
    spec.category = QStringLiteral("видео");
    spec.duration = 90;
    spec.path = exe.toStdString();
    d.pass(record(spec));
    QVERIFY(d.page->_unprod_streak_sec > 0);
    QVERIFY(!named<QLabel>(d.page, "lbl_icon")->pixmap().isNull());

    // Tracking without a session: the card keeps its texts.
    d.sw.window->start_tracking();
    QVERIFY(d.sw.engine->is_tracking());
    d.pass(CurrentStats{});
    QCOMPARE(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("VS Code"));
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:01:30"));
    QVERIFY(!named<QLabel>(d.page, "lbl_icon")->pixmap().isNull());
    QCOMPARE(d.page->_unprod_streak_sec, std::int64_t(0));
    QCOMPARE(d.overlay.back(), (Overlay{false, QStringLiteral("STOP"), QString(), 0.0, QString()}));

    // Stopped: the card says so.
    d.pass(record(spec));
    d.sw.window->stop_tracking();
    d.pass(CurrentStats{});
    QCOMPARE(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("Остановлено"));
    QCOMPARE(named<QLabel>(d.page, "lbl_window_title")->text(), QStringLiteral("Нажмите Старт"));
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:00:00"));
    QVERIFY(named<QLabel>(d.page, "lbl_icon")->pixmap().isNull());
    QCOMPARE(d.page->_unprod_streak_sec, std::int64_t(0));
    QCOMPARE(d.overlay.back().timer_text, QStringLiteral("STOP"));
}

void TestDashboardLive::overlay_receives_the_pass_data_data()
{
    QTest::addColumn<bool>("show_overlay");
    QTest::addColumn<SessionSpec>("spec");
    QTest::addColumn<QString>("task");
    QTest::addColumn<double>("focus");
    QTest::addColumn<QVariantList>("expected"); // empty: nothing sent

    SessionSpec work;
    work.duration = 3600 + 5 * 60 + 10;
    work.confidence = 0.9;
    QTest::newRow("productive, hours left out, no AI mark")
        << true << work << QString() << 700.0
        << QVariantList{true, QStringLiteral("05:10"), QStringLiteral("РАЗРАБОТКА"), 700.0, QString()};
    SessionSpec video = work;
    video.productive = false;
    video.category = QStringLiteral("видео");
    video.duration = 59;
    QTest::newRow("unproductive with the pinned task")
        << true << video << QStringLiteral("Отчёт") << 0.0
        << QVariantList{false, QStringLiteral("00:59"), QStringLiteral("ВИДЕО"), 0.0, QStringLiteral("Отчёт")};
    SessionSpec idle = video;
    idle.category = QStringLiteral("бездействие");
    idle.classifier = QStringLiteral("Система");
    QTest::newRow("idle") << true << idle << QStringLiteral("Отчёт") << 300.0
                          << QVariantList{false, QStringLiteral("IDLE"), QStringLiteral("Бездействие"), 0.0,
                                          QStringLiteral("Отчёт")};
    QTest::newRow("overlay off") << false << work << QString() << 700.0 << QVariantList{};
}

void TestDashboardLive::overlay_receives_the_pass_data()
{
    QFETCH(bool, show_overlay);
    QFETCH(SessionSpec, spec);
    QFETCH(QString, task);
    QFETCH(double, focus);
    QFETCH(QVariantList, expected);
    Dashboard d(with_config([show_overlay](ConfigManager &c) { c.set_show_overlay(show_overlay); }));
    CurrentStats stats = record(spec, task);
    stats.current_focus = focus;
    d.pass(stats);
    if (expected.isEmpty()) {
        QVERIFY(d.overlay.empty());
        return;
    }
    QCOMPARE(d.overlay.size(), std::size_t(1));
    const Overlay want{expected[0].toBool(), expected[1].toString(), expected[2].toString(), expected[3].toDouble(),
                       expected[4].toString()};
    QCOMPARE(d.overlay.front(), want);
}

void TestDashboardLive::timelines_and_heat_map_follow_every_pass_of_any_period()
{
    Dashboard d(with_config(
        [](ConfigManager &c) {
            c.set_projects(ConfigManager::json{{"Tempovia", {{"keywords", {"tempovia"}}, {"budget", 0}}},
                                               {"Сайт", {{"keywords", {"site"}}, {"budget", 0}}}});
        },
        true));
    d.sw.storage->set_reference_date(QDate(2025, 3, 10));
    for (int period : {0, 1, 2}) {
        named<QButtonGroup>(d.page, "period_group")->button(period)->setChecked(true);
        CurrentStats stats = record(SessionSpec{});
        std::vector<TimelineEntry> entries;
        for (int h = 0; h <= period; ++h) {
            TimelineEntry e = entry(8 + h, 9 + h, QStringLiteral("разработка"), true);
            e.project = QStringLiteral("Tempovia");
            e.task_title = QStringLiteral("Задача %1").arg(h);
            entries.push_back(e);
        }
        stats.today_sessions = entries;
        store_sessions(database_file(),
                       {productive_session(QStringLiteral("2025-03-10T0%1:00:00").arg(period + 1), 3600)});
        announce_sessions(d);
        d.pass(stats);
        const std::size_t n = std::size_t(period) + 1;
        QCOMPARE(named<ActivityTimeline>(d.page, "timeline")->events().size(), n);
        QCOMPARE(named<ProjectTimelineWidget>(d.page, "project_timeline")->sessions().size(), n);
        QCOMPARE(named<ProjectTimelineWidget>(d.page, "project_timeline")->rows(),
                 QStringList{QStringLiteral("Tempovia")});
        QCOMPARE(named<TaskTimelineWidget>(d.page, "task_timeline")->sessions().size(), n);
        QCOMPARE(named<TaskTimelineWidget>(d.page, "task_timeline")->rows().size(), int(n));
        QVERIFY2(numbered<HeatmapCell>(d.page, QStringLiteral("heatmap_day_%1"), 14)
                     .last()
                     ->toolTip()
                     .contains(QStringLiteral("Продуктивно: %1ч 0м").arg(n)),
                 qPrintable(numbered<HeatmapCell>(d.page, QStringLiteral("heatmap_day_%1"), 14).last()->toolTip()));
    }
}

void TestDashboardLive::icon_of_a_path_is_looked_up_once()
{
    Dashboard d;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("later.exe"));
    SessionSpec spec;
    spec.path = missing.toStdString();
    d.pass(record(spec));
    QVERIFY(d.page->_icon_cache.contains(missing));
    QVERIFY(d.page->_icon_cache.value(missing).isNull());
    QVERIFY(named<QLabel>(d.page, "lbl_icon")->pixmap().isNull());

    // The file appears later: the path stays without an icon.
    QFile file(missing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    d.pass(record(spec));
    QVERIFY(named<QLabel>(d.page, "lbl_icon")->pixmap().isNull());

    // An existing file: a 48 x 48 icon, shown on every pass; no path: cleared.
    const QString present = dir.filePath(QStringLiteral("present.exe"));
    QFile other(present);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    spec.path = present.toStdString();
    d.pass(record(spec));
    const QPixmap shown = named<QLabel>(d.page, "lbl_icon")->pixmap();
    QVERIFY(!shown.isNull());
    QVERIFY(shown.width() <= 48 && shown.height() <= 48);
    QCOMPARE(d.page->_icon_cache.size(), 2);
    spec.path.clear();
    d.pass(record(spec));
    QVERIFY(named<QLabel>(d.page, "lbl_icon")->pixmap().isNull());
    QCOMPARE(d.page->_icon_cache.size(), 2);
}

void TestDashboardLive::coach_balloon_once_per_hour_of_the_day()
{
    Dashboard d;
    QCOMPARE(d.page->_last_coach_hour, -1);
    SessionSpec spec;
    spec.coach = QStringLiteral("Сделай паузу");
    FakeClock &clock = d.sw.fakes.clock;
    clock.advance(75 * 60); // 10:15
    d.pass(record(spec));
    spec.id = QStringLiteral("sess_2");
    spec.coach = QStringLiteral("Другое сообщение");
    clock.advance(44 * 60); // 10:59
    d.pass(record(spec));
    SessionSpec quiet;
    quiet.coach = QString(); // an empty message says nothing
    clock.advance(60);      // 11:00
    d.pass(record(quiet));
    QCOMPARE(d.page->_last_coach_hour, 10);
    d.pass(record(spec)); // 11:00
    QCOMPARE(d.page->_last_coach_hour, 11);
    // The next day at 11:30: the same hour of the day, no balloon.
    clock.advance(24 * 3600 + 30 * 60);
    d.pass(record(spec));
    QCOMPARE(d.balloon_texts(), (QStringList{QStringLiteral("🤖 AI Coach | Сделай паузу"),
                                             QStringLiteral("🤖 AI Coach | Другое сообщение")}));
    for (const auto &b : d.sw.balloons) {
        QCOMPARE(b.icon, QSystemTrayIcon::Information);
        QCOMPARE(b.msecs, 5000);
    }
}

namespace {

// One pass of the streak table: a session (id, category, productive,
// duration) or an empty id for a record without a session.
struct StreakStep
{
    QString id;
    QString category;
    bool productive = false;
    std::int64_t duration = 0;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<StreakStep>)

void TestDashboardLive::streak_notice_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<std::vector<StreakStep>>("steps");
    QTest::addColumn<QStringList>("notices");       // balloon texts up to the line break
    QTest::addColumn<QList<qint64>>("streaks");     // _unprod_streak_sec after each step

    const QString v = QStringLiteral("видео");
    const QString idle = QStringLiteral("бездействие");
    QTest::newRow("first and repeated notice at the default")
        << true << 24
        << std::vector<StreakStep>{{"a", v, false, 1439}, {"a", v, false, 1440}, {"a", v, false, 2000},
                                   {"a", v, false, 2880}}
        << QStringList{"Уже 24 мин в непродуктивной активности (видео).",
                       "Уже 48 мин в непродуктивной активности (видео)."}
        << QList<qint64>{1439, 0, 560, 0};
    QTest::newRow("one minute: at 60 s and 60 s later")
        << true << 1
        << std::vector<StreakStep>{{"a", v, false, 59}, {"a", v, false, 60}, {"a", v, false, 119},
                                   {"a", v, false, 121}}
        << QStringList{"Уже 1 мин в непродуктивной активности (видео).",
                       "Уже 2 мин в непродуктивной активности (видео)."}
        << QList<qint64>{59, 0, 59, 0};
    QTest::newRow("a new session counts from its own start")
        << true << 24
        << std::vector<StreakStep>{{"a", v, false, 1440}, {"b", QStringLiteral("соцсети"), false, 30},
                                   {"b", QStringLiteral("соцсети"), false, 1439},
                                   {"b", QStringLiteral("соцсети"), false, 1440}}
        << QStringList{"Уже 24 мин в непродуктивной активности (видео).",
                       "Уже 24 мин в непродуктивной активности (соцсети)."}
        << QList<qint64>{0, 30, 1439, 0};
    QTest::newRow("idle keeps the count and never notifies")
        << true << 1
        << std::vector<StreakStep>{{"a", v, false, 50}, {"i", idle, false, 4000}, {"i", idle, false, 9000}}
        << QStringList{} << QList<qint64>{50, 50, 50};
    QTest::newRow("productive and no session reset it")
        << true << 1
        << std::vector<StreakStep>{{"a", v, false, 50}, {"p", QStringLiteral("разработка"), true, 70},
                                   {"c", v, false, 40}, {"", {}, false, 0}}
        << QStringList{} << QList<qint64>{50, 0, 40, 0};
    QTest::newRow("notices off")
        << false << 1
        << std::vector<StreakStep>{{"a", v, false, 59}, {"a", v, false, 600}, {"a", v, false, 100000}}
        << QStringList{} << QList<qint64>{0, 0, 0};
}

void TestDashboardLive::streak_notice()
{
    QFETCH(bool, enabled);
    QFETCH(int, minutes);
    QFETCH(std::vector<StreakStep>, steps);
    QFETCH(QStringList, notices);
    QFETCH(QList<qint64>, streaks);
    Dashboard d(with_config([&](ConfigManager &c) {
        c.set_notification_enabled(enabled);
        c.set_notification_minutes(minutes);
    }));
    QList<qint64> seen;
    for (const StreakStep &step : steps) {
        if (step.id.isEmpty()) {
            d.pass(CurrentStats{});
        } else {
            SessionSpec spec;
            spec.id = step.id;
            spec.category = step.category;
            spec.productive = step.productive;
            spec.duration = step.duration;
            d.pass(record(spec));
        }
        seen << d.page->_unprod_streak_sec;
    }
    QStringList shown;
    for (const auto &b : d.sw.balloons) {
        QCOMPARE(b.title, QStringLiteral("⚠️ Tempovia"));
        QCOMPARE(b.icon, QSystemTrayIcon::Warning);
        QCOMPARE(b.msecs, 5000);
        QVERIFY(b.text.endsWith(QStringLiteral("\nМожет, пора вернуться к работе?")));
        shown << b.text.section(QLatin1Char('\n'), 0, 0);
    }
    QCOMPARE(shown, notices);
    QCOMPARE(seen, streaks);
}

namespace {

// The window of a running session on the fake platform, with the real rules.
ShellWindow::Options tracking_with_rules()
{
    ShellWindow::Options options;
    options.real_classifier = true;
    return options;
}

void run_a_session(Dashboard &d)
{
    d.sw.fakes.show("chrome.exe", "YouTube - Google Chrome", 42);
    d.sw.window->start_tracking();
    QTRY_VERIFY_WITH_TIMEOUT(d.sw.engine->current_session().has_value(), 5000);
}

} // namespace

void TestDashboardLive::correct_category_relabels_the_running_session()
{
    Dashboard d(tracking_with_rules());
    run_a_session(d);
    const auto before = *d.sw.engine->current_session();
    const QStringList names = d.sw.classifier->category_patterns()->names();
    QVERIFY(names.size() > 3);
    // A productive category that is not the first of the table.
    QString chosen;
    for (const QString &name : names)
        if (name != names.first() && d.sw.classifier->category_patterns()->find(name)->productive)
            chosen = name;
    QVERIFY(!chosen.isEmpty());
    d.sw.script().answer_item(chosen);
    named<QPushButton>(d.page, "btn_correct")->click();

    const auto asked = d.sw.script().asked_of(QStringLiteral("item"));
    QCOMPARE(asked.size(), std::size_t(1));
    QCOMPARE(asked[0].title, QStringLiteral("Изменить"));
    QCOMPARE(asked[0].text, QStringLiteral("Категория:"));
    QCOMPARE(asked[0].choices, names);
    QCOMPARE(asked[0].current, 0);
    QCOMPARE(asked[0].parent, d.sw.window.get());
    const auto after = *d.sw.engine->current_session();
    QCOMPARE(after.category, chosen);
    QVERIFY(after.productive);
    QCOMPARE(after.classifier, QStringLiteral("Ручная коррекция"));
    QCOMPARE(after.confidence, before.confidence);
    QCOMPARE(d.sw.log_lines().filter(QStringLiteral("Категория изменена")),
             QStringList{QStringLiteral("Категория изменена на: ") + chosen});

    // Cancelled: nothing changes, nothing is logged.
    d.sw.script().answer_item(std::nullopt);
    d.page->correct_category();
    QCOMPARE(d.sw.engine->current_session()->category, chosen);
    QCOMPARE(d.sw.log_lines().filter(QStringLiteral("Категория изменена")).size(), 1);
}

void TestDashboardLive::correct_category_without_a_session_asks_nothing()
{
    Dashboard d(tracking_with_rules());
    QVERIFY(!d.sw.engine->current_session());
    named<QPushButton>(d.page, "btn_correct")->click();
    QVERIFY(d.sw.script().asked.empty());
    QVERIFY(d.sw.log_lines().filter(QStringLiteral("Категория")).isEmpty());
}

namespace {

// Answers the category list after the session has ended (a screen lock
// while the list was open).
class EndingPrompter final : public Prompter
{
public:
    EndingPrompter(Tempovia &engine, QString answer) : engine_(engine), answer_(std::move(answer)) {}
    std::optional<QString> item(QWidget *, const QString &, const QString &, const QStringList &, int,
                                bool) override
    {
        engine_.stop_tracking();
        return answer_;
    }

private:
    Tempovia &engine_;
    QString answer_;
};

} // namespace

void TestDashboardLive::correct_category_after_the_session_ended_reports_no_change()
{
    Dashboard d(tracking_with_rules());
    run_a_session(d);
    const QString chosen = d.sw.classifier->category_patterns()->names().first();
    d.sw.context->set_prompter(std::make_unique<EndingPrompter>(*d.sw.engine, chosen));
    d.page->correct_category();
    QVERIFY(!d.sw.engine->current_session());
    QVERIFY(d.sw.log_lines().filter(QStringLiteral("Категория изменена")).isEmpty());
}

void TestDashboardLive::today_again_runs_the_pass_on_the_last_record()
{
    Dashboard d;
    // Nothing to show before the first record.
    named<QButtonGroup>(d.page, "period_group")->button(0)->click();
    QVERIFY(!d.page->last_stats);
    QCOMPARE(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("Нет активности"));

    SessionSpec spec;
    spec.duration = 42;
    d.pass(record(spec));
    named<QLabel>(d.page, "lbl_timer")->setText(QStringLiteral("--"));
    named<QButtonGroup>(d.page, "period_group")->button(1)->click();
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("--"));
    named<QButtonGroup>(d.page, "period_group")->button(0)->click();
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:00:42"));
    QCOMPARE(named<QButtonGroup>(d.page, "period_group")->checkedId(), 0);
}

void TestDashboardLive::real_engine_and_thread_refresh_the_card_every_second()
{
    Dashboard d(with_config({}, true));
    d.sw.storage->set_reference_date(QDate(2025, 3, 10));
    d.sw.fakes.show("code.exe", "main.cpp - Tempovia", 7);
    d.sw.window->start_tracking();
    QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("VS Code"), 5000);
    QCOMPARE(named<QLabel>(d.page, "lbl_window_title")->text(), QStringLiteral("main.cpp - Tempovia"));

    // The tracker thread's passes follow the clock, once a second.
    d.sw.fakes.clock.advance(65);
    d.sw.fakes.input();
    QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:01:05"), 5000);
    QCOMPARE(named<ActivityTimeline>(d.page, "timeline")->events().size(), std::size_t(1));

    // Another window in front: a new session on the card and the strip.
    d.sw.fakes.show("chrome.exe", "Новости - Google Chrome", 8);
    QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(d.page, "lbl_app_name")->text(), QStringLiteral("Google Chrome"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(named<ActivityTimeline>(d.page, "timeline")->events().size(), std::size_t(2), 5000);
    QCOMPARE(named<TaskTimelineWidget>(d.page, "task_timeline")->sessions().size(), std::size_t(2));
    QCOMPARE(named<ProjectTimelineWidget>(d.page, "project_timeline")->sessions().size(), std::size_t(2));
    QCOMPARE(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:00:00"));
    d.sw.fakes.clock.advance(3);
    d.sw.fakes.input();
    QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(d.page, "lbl_timer")->text(), QStringLiteral("00:00:03"), 5000);
    QVERIFY(numbered<HeatmapCell>(d.page, QStringLiteral("heatmap_day_%1"), 14)
                .last()
                ->toolTip()
                .startsWith(QStringLiteral("Сегодня")));
}

void TestDashboardLive::long_names_elide_and_never_widen_the_page_data()
{
    QTest::addColumn<SessionSpec>("spec");
    QTest::addColumn<QString>("task");
    SessionSpec title;
    title.title = "Xterm - main.cpp - tempovia - Visual Studio Code - Шаблоны широких заголовков окна";
    QTest::newRow("long title") << title << QString();
    SessionSpec project = title;
    project.project = QStringLiteral("Дипломная работа по распределённым системам хранения данных");
    QTest::newRow("long project") << project << QString();
    QTest::newRow("task and project") << project << QStringLiteral("Глава 3: эксперименты с репликацией журналов");
}

void TestDashboardLive::long_names_elide_and_never_widen_the_page()
{
    QFETCH(SessionSpec, spec);
    QFETCH(QString, task);
    Dashboard d;
    d.sw.window->resize(1200, 700);
    d.sw.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.sw.window.get()));
    auto *area = qobject_cast<QScrollArea *>(d.page->parentWidget()->parentWidget());
    QVERIFY(area);
    // A narrow window: the page as built fits with 100 px to spare (the
    // day's figures, "0ч 0м (0 раз)", take some of it).
    const int spare = area->viewport()->width() - d.page->minimumSizeHint().width() - 100;
    d.sw.window->resize(d.sw.window->width() - spare, 700);
    QCoreApplication::processEvents();
    const int room = area->viewport()->width();
    QVERIFY2(d.page->width() <= room, "the page is too wide already");

    const CurrentStats stats = record(spec, task);
    d.pass(stats);
    QTest::qWait(50); // the layouts settle
    // The labels hold the whole texts; the card's row fits the card and the
    // page keeps the viewport's width (nothing under the scroll bar, no
    // sideways scrolling).
    const auto lines = dashboard_texts::name_lines(stats, *stats.current_session);
    auto *title = qobject_cast<ElidedLabel *>(named<QLabel>(d.page, "lbl_window_title"));
    auto *app = qobject_cast<ElidedLabel *>(named<QLabel>(d.page, "lbl_app_name"));
    QVERIFY(title && app);
    QCOMPARE(title->text(), lines.title_line);
    QCOMPARE(app->text(), lines.app_line);
    QVERIFY2(d.page->findChild<LiveCard *>()->minimumSizeHint().width() <= d.page->findChild<LiveCard *>()->width(),
             qPrintable(QStringLiteral("the card's row needs %1 px, the card is %2 px")
                            .arg(d.page->findChild<LiveCard *>()->minimumSizeHint().width())
                            .arg(d.page->findChild<LiveCard *>()->width())));
    QVERIFY2(d.page->width() <= room, qPrintable(QStringLiteral("page %1 px in %2 px").arg(d.page->width()).arg(room)));
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    QVERIFY(d.page->findChild<LiveCard *>()->geometry().right() < room);
    // The title is drawn cut, and its tooltip tells it whole.
    QVERIFY2(title->shown_text().endsWith(QStringLiteral("…")), qPrintable(title->shown_text()));
    QVERIFY(title->fontMetrics().horizontalAdvance(title->shown_text()) <= title->contentsRect().width());
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), title->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(title, &help);
    QTextDocument tip;
    tip.setHtml(QToolTip::text());
    QCOMPARE(tip.toPlainText(), lines.title_line);
    QToolTip::hideText();
}


namespace {

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject
{
public:
    explicit LayoutRequests(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

} // namespace

void TestDashboardLive::a_tick_lays_nothing_out_data()
{
    QTest::addColumn<std::int64_t>("duration");
    QTest::addColumn<double>("confidence");
    QTest::newRow("seconds") << std::int64_t{42} << 0.0;
    QTest::newRow("a minute turns") << std::int64_t{59} << 0.0;
    QTest::newRow("an hour turns") << std::int64_t{3599} << 0.0;
    QTest::newRow("the widest digits") << std::int64_t{8 * 3600 + 48 * 60 + 47} << 0.0;
    QTest::newRow("learnt category") << std::int64_t{600} << 0.87;
}

// The shown dashboard's second: the timer and today's figures change, the
// page keeps its layout (a layout request re-lays every word-wrapped label of
// the page and shapes its texts again).
void TestDashboardLive::a_tick_lays_nothing_out()
{
    QFETCH(std::int64_t, duration);
    QFETCH(double, confidence);
    Dashboard d;
    // The page is the scroll area's widget: the requests of its labels end there.
    QScrollArea *scroll = nullptr;
    for (QWidget *w = d.page; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    QVERIFY(scroll && scroll->widget() == d.page);
    SessionSpec spec;
    spec.duration = duration;
    spec.confidence = confidence;
    if (confidence > 0)
        spec.classifier = QStringLiteral("ML");
    auto tick = [&](std::int64_t seconds) {
        spec.duration = seconds;
        CurrentStats stats = record(spec);
        TimelineEntry running = entry(9, 10, spec.category, spec.productive);
        running.end_time = running.start_time.add_secs(static_cast<double>(seconds));
        running.duration = static_cast<double>(seconds);
        stats.today_sessions = {entry(7, 8, QStringLiteral("почта"), false), running};
        d.pass(stats);
    };
    tick(duration);
    // The first pass lays the page out (a layout posts its parent's request
    // when it is done): let that settle.
    QTest::qWait(50);
    const QString before = named<QLabel>(d.page, "lbl_timer")->text();

    LayoutRequests requests(scroll->widget());
    tick(duration + 1);
    QCoreApplication::processEvents();
    QCOMPARE_NE(named<QLabel>(d.page, "lbl_timer")->text(), before);
    QCOMPARE(requests.count, 0);
}
QTEST_MAIN(TestDashboardLive)
#include "test_dashboard_live.moc"
