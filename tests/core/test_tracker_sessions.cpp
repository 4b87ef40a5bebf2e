// Session start (classification, project, task, manual task, AI-coach hint)
// and the session record handed to storage.
#include "support/engine_fakes.h"
#include "support/engine_script.h"
#include "support/test_locale.h"

#include <QtTest>

class TestTrackerSessions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void binding_data();
    void binding();
    void coach_hint_data();
    void coach_hint();
    void classifier_type_data();
    void classifier_type();
    void record_fields_data();
    void record_fields();
    void idle_record_fields();
    void long_title_cut_only_in_the_record();
    void title_cut_counts_characters_data();
    void title_cut_counts_characters();
    void distractions_and_totals();
    void manual_correction();
};

namespace {

struct Binding
{
    std::optional<QString> project;
    QString task_hint;
    std::optional<std::int64_t> task_id;
    bool productive = false;
};

} // namespace

void TestTrackerSessions::binding_data()
{
    // app: "code" (productive "dev") or "chrome" (unproductive "video").
    // projects: "Name=kw1|kw2;Name2=..."; tasks: "id/keyword/status/project;...";
    // regex: "project/task" found by the rule patterns; manual: "id/keyword/title/project".
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("projects");
    QTest::addColumn<QString>("tasks");
    QTest::addColumn<QString>("regex");
    QTest::addColumn<QString>("manual");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("task_hint");
    QTest::addColumn<int>("task_id"); // -1: none
    QTest::addColumn<bool>("productive");

    QTest::newRow("nothing bound") << "chrome" << "Cats" << "" << "" << "" << "" << "-" << "" << -1 << false;
    QTest::newRow("settings project makes productive")
        << "chrome" << "Budget - Report.xlsx" << "Finance=budget" << "" << "" << "" << "Finance" << "" << -1 << true;
    QTest::newRow("first project in order wins") << "code" << "budget plan" << "P1=plan;P2=budget" << "" << ""
                                                 << "" << "P1" << "" << -1 << true;
    QTest::newRow("keyword case ignored") << "chrome" << "big REPORT" << "R=Report" << "" << "" << "" << "R" << ""
                                          << -1 << true;
    QTest::newRow("empty keyword matches every window")
        << "chrome" << "Cats" << "All=" << "" << "" << "" << "All" << "" << -1 << true;
    QTest::newRow("settings project wins over a pattern")
        << "chrome" << "A report" << "B=report" << "" << "A/" << "" << "B" << "" << -1 << true;
    QTest::newRow("pattern project") << "chrome" << "site.py - x" << "" << "" << "Site/" << "" << "Site" << "" << -1
                                     << true;
    QTest::newRow("task by keyword") << "chrome" << "backend build" << "" << "5/Api, Backend ,,/todo/Core" << ""
                                     << "" << "Core" << "backend" << 5 << true;
    QTest::newRow("task keyword order is the written order")
        << "code" << "api and backend" << "" << "5/Backend,api/todo/" << "" << "" << "-" << "backend" << 5 << true;
    QTest::newRow("done task is skipped") << "chrome" << "backend build" << "" << "5/backend/done/Core;6/build/todo/"
                                          << "" << "" << "-" << "build" << 6 << true;
    QTest::newRow("task project overrides the settings project")
        << "chrome" << "budget backend" << "Finance=budget" << "5/backend/todo/Core" << "" << "" << "Core"
        << "backend" << 5 << true;
    QTest::newRow("task without project keeps the settings project")
        << "chrome" << "budget backend" << "Finance=budget" << "5/backend/todo/" << "" << "" << "Finance"
        << "backend" << 5 << true;
    QTest::newRow("pattern task stops the keyword search")
        << "chrome" << "FRONT-1 backend" << "" << "5/backend/todo/" << "/FRONT-1" << "" << "-" << "FRONT-1" << -1
        << false;
    QTest::newRow("manual task without keyword") << "code" << "main.py" << "" << "" << "" << "9//Report/" << "-"
                                                 << "[Report]" << 9 << true;
    QTest::newRow("manual task keyword and project") << "code" << "main.py" << "" << "" << "" << "9/kw/Report/Pr"
                                                     << "Pr" << "kw" << 9 << true;
    QTest::newRow("manual task overrides a keyword task")
        << "code" << "backend" << "" << "5/backend/todo/Core" << "" << "9//Report/" << "Core" << "[Report]" << 9
        << true;
    QTest::newRow("unproductive session never takes the manual task")
        << "chrome" << "Cats" << "" << "" << "" << "9//Report/Pr" << "-" << "" << -1 << false;
}

void TestTrackerSessions::binding()
{
    QFETCH(QString, app);
    QFETCH(QString, title);
    QFETCH(QString, projects);
    QFETCH(QString, tasks);
    QFETCH(QString, regex);
    QFETCH(QString, manual);
    QFETCH(QString, project);
    QFETCH(QString, task_hint);
    QFETCH(int, task_id);
    QFETCH(bool, productive);

    EngineFakes fakes;
    for (const QString &p : projects.split(';', Qt::SkipEmptyParts)) {
        const QString name = p.section('=', 0, 0);
        fakes.settings.projects.emplace_back(name, p.section('=', 1).split('|'));
    }
    for (const QString &t : tasks.split(';', Qt::SkipEmptyParts)) {
        const QStringList f = t.split('/');
        fakes.storage.tasks.push_back({f[0].toLongLong(), "T" + f[0], f[3], f[1], f[2]});
    }
    const QString app_name = app + ".exe";
    if (!regex.isEmpty()) {
        WindowClassification c = fakes.classifier.by_app.value(app_name);
        c.regex_project = regex.section('/', 0, 0);
        c.regex_task = regex.section('/', 1, 1);
        fakes.classifier.by_title.insert(title, c);
    }
    auto engine = fakes.make_engine();
    engine->update_tasks_cache();
    if (!manual.isEmpty()) {
        const QStringList f = manual.split('/');
        engine->set_manual_task(f[0].toLongLong(), f[1], f[2], f[3]);
    }
    fakes.show(app_name.toStdString(), title.toStdString(), 10);
    engine->start_tracking();
    QVERIFY(engine->check_window_change());
    const auto s = engine->current_session();
    QVERIFY(s);
    QCOMPARE(s->project.value_or("-"), project);
    QCOMPARE(s->task_hint, task_hint);
    QCOMPARE(s->task_id.value_or(-1), std::int64_t(task_id));
    QCOMPARE(s->productive, productive);
    // The record carries the same binding.
    fakes.wait(2);
    engine->stop_tracking();
    const auto r = fakes.storage.records().at(0);
    QCOMPARE(r.project.value_or("-"), project);
    QCOMPARE(r.task_hint, task_hint);
    QCOMPARE(r.task_id.value_or(-1), std::int64_t(task_id));
    QCOMPARE(r.productive, productive ? QStringLiteral("Да") : QStringLiteral("Нет"));
}

void TestTrackerSessions::coach_hint_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("app");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("regex_project");
    QTest::addColumn<QString>("hint");

    const QString office = "Обычно с 14:00 до 15:00 вы заняты: работа_офис. Вернемся к работе?";
    QTest::newRow("unproductive at 14") << 14 << "chrome" << true << "" << office;
    QTest::newRow("productive: no hint") << 14 << "code" << true << "" << "";
    QTest::newRow("switched off") << 14 << "chrome" << false << "" << "";
    QTest::newRow("hour without habit") << 10 << "chrome" << true << "" << "";
    QTest::newRow("23 h reads up to 24:00") << 23 << "chrome" << true << ""
                                           << "Обычно с 23:00 до 24:00 вы заняты: чтение. Вернемся к работе?";
    QTest::newRow("hour 9 without a leading zero") << 9 << "chrome" << true << ""
                                                   << "Обычно с 9:00 до 10:00 вы заняты: разработка. Вернемся к работе?";
    // The hint sees the mark before a pattern project makes the session productive.
    QTest::newRow("pattern project after the hint") << 14 << "chrome" << true << "Site" << office;
}

void TestTrackerSessions::coach_hint()
{
    QFETCH(int, hour);
    QFETCH(QString, app);
    QFETCH(bool, enabled);
    QFETCH(QString, regex_project);
    QFETCH(QString, hint);
    EngineFakes fakes(LocalDateTime(QDate(2025, 3, 10), QTime(hour, 20, 0), 0));
    fakes.storage.habit = {{9, "разработка"}, {14, "работа_офис"}, {23, "чтение"}};
    fakes.settings.ai_coach = enabled;
    if (!regex_project.isEmpty()) {
        WindowClassification c = fakes.classifier.by_app.value(app + ".exe");
        c.regex_project = regex_project;
        fakes.classifier.by_title.insert("Window", c);
    }
    auto engine = fakes.make_engine();
    fakes.show((app + ".exe").toStdString(), "Window", 10);
    engine->start_tracking();
    engine->check_window_change();
    QCOMPARE(engine->current_session()->ai_coach_msg.value_or(QString()), hint);
}

void TestTrackerSessions::classifier_type_data()
{
    QTest::addColumn<bool>("use_ml");
    QTest::addColumn<bool>("learnt");
    QTest::addColumn<double>("confidence");
    QTest::addColumn<QString>("type");
    QTest::newRow("rules") << false << false << 0.9 << "Правила";
    QTest::newRow("ml above 0.6") << true << true << 0.61 << "ML";
    QTest::newRow("ml at 0.6 is rules") << true << true << 0.6 << "Правила";
    QTest::newRow("confident rules while the model is in use") << true << false << 0.9 << "Правила";
}

void TestTrackerSessions::classifier_type()
{
    QFETCH(bool, use_ml);
    QFETCH(bool, learnt);
    QFETCH(double, confidence);
    QFETCH(QString, type);
    EngineFakes fakes;
    fakes.classifier.use_ml = use_ml;
    fakes.classifier.by_app["code.exe"].confidence = confidence;
    fakes.classifier.by_app["code.exe"].learnt = learnt;
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, "start A s1").isEmpty());
    QCOMPARE(engine->current_session()->classifier, type);
}

void TestTrackerSessions::record_fields_data()
{
    // The record's texts never follow the locale that QApplication takes from
    // the environment (under ru_RU the C library's printf writes "0,857").
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "";
    QTest::newRow("ru_RU.UTF-8") << kRussianLocale;
}

void TestTrackerSessions::record_fields()
{
    QFETCH(QString, locale);
    const ScopedCLocale in_locale(locale);
    QVERIFY2(in_locale.ok(), kNoLocaleMessage);
    EngineFakes fakes(LocalDateTime(QDate(2025, 3, 10), QTime(9, 0, 0), 250000));
    fakes.use_database(); // the fields as read back from the file
    fakes.classifier.by_app["teams.exe"] = {"meet", 0.8567, true, {}, {}};
    auto engine = fakes.make_engine();
    fakes.show("Teams.exe", "Call with secret team", 300, "/home/u/teams.exe");
    engine->start_tracking();
    engine->check_window_change();
    const auto session = engine->current_session();
    fakes.wait(61.5);
    engine->stop_tracking();
    const SessionRecord r = fakes.stored().at(0);
    QCOMPARE(r.timestamp, QStringLiteral("2025-03-10T09:01:01.750000"));
    QCOMPARE(r.date_str, QStringLiteral("2025-03-10"));
    QCOMPARE(r.time_str, QStringLiteral("09:01:01"));
    QCOMPARE(r.start_time, QStringLiteral("2025-03-10T09:00:00.250000"));
    QCOMPARE(r.end_time, QStringLiteral("2025-03-10T09:01:01.750000"));
    QCOMPARE(r.duration, 61);
    QCOMPARE(r.app_name, QStringLiteral("Teams.exe"));
    QCOMPARE(r.window_title, QStringLiteral("Call with [USER] team")); // masked
    QCOMPARE(r.app_path, QStringLiteral("/[HOME]/u/teams.exe"));
    QCOMPARE(r.category, QStringLiteral("meet"));
    QCOMPARE(r.productive, QStringLiteral("Да"));
    QCOMPARE(r.confidence, QStringLiteral("0.857"));
    QCOMPARE(r.classifier_type, QStringLiteral("Правила"));
    QVERIFY(!r.project);
    QCOMPARE(r.task_hint, QString());
    QVERIFY(!r.task_id);
    QCOMPARE(r.session_id, session->session_id);
    QVERIFY(r.session_id.startsWith("sess_"));
    QCOMPARE(r.window_id.toStdString(), session->window_info.window_id);
    // The engine's own timeline keeps the raw title.
    const CurrentStats stats = engine->get_current_stats();
    QCOMPARE(stats.today_sessions.at(0).window_info.window_title, "Call with secret team");
    QCOMPARE(stats.today_sessions.at(0).duration.value(), 61.5);

    // Two sessions started in the same second share their id; a title-less
    // window is stored as the masked "unknown".
    fakes.show("x.exe", "", 301);
    engine->start_tracking();
    engine->check_window_change();
    const QString first = engine->current_session()->session_id;
    fakes.wait(0.2);
    fakes.show("y.exe", "y", 302);
    engine->check_window_change();
    QCOMPARE(engine->current_session()->session_id, first);
    fakes.wait(2);
    fakes.show("x.exe", "", 301);
    engine->check_window_change();
    fakes.wait(3);
    engine->stop_tracking();
    const auto all = fakes.stored();
    QCOMPARE(all.size(), std::size_t(3)); // the 0.2 s session left no record
    QCOMPARE(all[1].window_title, QStringLiteral("y"));
    QCOMPARE(all[2].window_title, QStringLiteral("unknown"));
    QCOMPARE(all[2].duration, 3);
}

void TestTrackerSessions::idle_record_fields()
{
    EngineFakes fakes;
    fakes.use_database();
    auto engine = fakes.make_engine();
    QVERIFY(run_engine_script(*engine, fakes, "th:1 start A s1 +100 s0 +20 in s0").isEmpty());
    const auto records = fakes.stored();
    QCOMPARE(records.size(), std::size_t(2));
    const SessionRecord &r = records[1];
    QCOMPARE(r.category, Tempovia::kIdleCategory);
    QCOMPARE(r.app_name, QStringLiteral("System Idle"));
    QCOMPARE(r.window_title, QStringLiteral("Пользователь не активен"));
    QCOMPARE(r.window_id, QStringLiteral("idle_session"));
    QCOMPARE(r.productive, QStringLiteral("Нет"));
    QCOMPARE(r.confidence, QStringLiteral("1.000"));
    QCOMPARE(r.classifier_type, QStringLiteral("Система"));
    QCOMPARE(r.project, std::optional<QString>(QString("")));
    QCOMPARE(r.task_hint, QString());
    QVERIFY(!r.task_id);
    QCOMPARE(r.start_time, QStringLiteral("2025-03-10T09:00:40"));
    QCOMPARE(r.duration, 80);
    QVERIFY(r.session_id.startsWith("idle_"));
    // The idle period stays out of today's totals and statistics but is on the timeline.
    const CurrentStats stats = engine->get_current_stats();
    QCOMPARE(stats.productive_time, 40.0);
    QCOMPARE(stats.unproductive_time, 0.0);
    QVERIFY(!stats.category_stats.contains(Tempovia::kIdleCategory));
    QCOMPARE(stats.today_sessions.size(), std::size_t(3)); // dev, idle, the running one
    QVERIFY(!stats.today_sessions[1].project);
}

void TestTrackerSessions::long_title_cut_only_in_the_record()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    const QString title = QString("secret ").repeated(43).left(300);
    fakes.show("code.exe", title.toStdString(), 1);
    engine->start_tracking();
    engine->check_window_change();
    fakes.wait(5);
    QCOMPARE(QString::fromStdString(engine->current_session()->window_info.window_title).size(), 300);
    engine->stop_tracking();
    const SessionRecord r = fakes.storage.records().at(0);
    QCOMPARE(r.window_title.size(), 150);
    QVERIFY(r.window_title.startsWith("[USER] [USER] "));
    QCOMPARE(QString::fromStdString(engine->get_current_stats().today_sessions.at(0).window_info.window_title), title);
}

void TestTrackerSessions::title_cut_counts_characters_data()
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("stored");
    QTest::newRow("an emoji as the 150th character")
        << QString(149, 'x') + emoji + QStringLiteral(" and more") << QString(149, 'x') + emoji;
    QTest::newRow("an emoji as the 151st character") << QString(150, 'x') + emoji << QString(150, 'x');
    QTest::newRow("emoji only") << emoji.repeated(200) << emoji.repeated(150);
    QTest::newRow("Cyrillic") << QStringLiteral("ж").repeated(151) << QStringLiteral("ж").repeated(150);
}

void TestTrackerSessions::title_cut_counts_characters()
{
    QFETCH(QString, title);
    QFETCH(QString, stored);
    EngineFakes fakes;
    fakes.use_database(); // as read back from the file, in UTF-8
    auto engine = fakes.make_engine();
    fakes.show("code.exe", title.toStdString(), 1);
    engine->start_tracking();
    engine->check_window_change();
    fakes.wait(5);
    engine->stop_tracking();
    QCOMPARE(fakes.stored().at(0).window_title, stored);
}

void TestTrackerSessions::distractions_and_totals()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    // dev 10, video 5 (a distraction: unproductive right after productive
    // work), dev 20, idle, video 7 (none: the idle period came between the
    // work and the switch; the restore of today counts it), video2 3.
    QVERIFY(run_engine_script(*engine, fakes,
                              "th:1 start A s1 +10 B s1 +5 A s1 +20 in +61 s0 B in s1 +7 B2 s1 +3 stop")
                .isEmpty());
    QCOMPARE(describe_records(fakes.storage.records()), QStringLiteral("dev:10 video:5 dev:21 idle:60 video:7 video:3"));
    const CurrentStats stats = engine->get_current_stats();
    QCOMPARE(stats.distractions, 1);
    QCOMPARE(stats.productive_time, 31.0);
    QCOMPARE(stats.unproductive_time, 15.0);
    QCOMPARE(stats.category_stats.value("dev"), 31.0);
    QCOMPARE(stats.category_stats.value("video"), 15.0);
    QCOMPARE(stats.longest_focus, 21.0);
    QCOMPARE(stats.current_focus, 0.0);
}

void TestTrackerSessions::manual_correction()
{
    EngineFakes fakes;
    auto engine = fakes.make_engine();
    QVERIFY(!engine->update_current_category("чтение", true)); // nothing runs
    QVERIFY(run_engine_script(*engine, fakes, "start B s1 +30").isEmpty());
    QVERIFY(engine->update_current_category("чтение", true));
    CurrentStats stats = engine->get_current_stats();
    QCOMPARE(stats.current_session->category, QStringLiteral("чтение"));
    QVERIFY(stats.current_session->productive);
    QCOMPARE(stats.current_session->classifier, QStringLiteral("Ручная коррекция"));
    QCOMPARE(stats.current_session->confidence, 0.7);
    QCOMPARE(stats.today_sessions.back().category, QStringLiteral("чтение"));
    QCOMPARE(stats.productive_time, 0.0);
    QVERIFY(stats.category_stats.empty());
    QVERIFY(run_engine_script(*engine, fakes, "pause").isEmpty());
    QVERIFY(!engine->update_current_category("x", false));
    const SessionRecord r = fakes.storage.records().at(0);
    QCOMPARE(r.category, QStringLiteral("чтение"));
    QCOMPARE(r.productive, QStringLiteral("Да"));
    QCOMPARE(r.classifier_type, QStringLiteral("Ручная коррекция"));
    stats = engine->get_current_stats();
    QCOMPARE(stats.productive_time, 30.0);
    QCOMPARE(stats.category_stats.value("чтение"), 30.0);
}

QTEST_GUILESS_MAIN(TestTrackerSessions)
#include "test_tracker_sessions.moc"
