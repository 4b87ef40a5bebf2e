// The journal, the period totals, the daily and weekly figures and the punch
// card over a small fixture of sessions.
#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/query_fixture.h"
#include "support/temp_appdata.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(std::vector<StoredSession>)

namespace {

using Sessions = std::vector<StoredSession>;

StoredSession saved_at(StoredSession s, const QString &timestamp)
{
    s.timestamp = timestamp;
    return s;
}

StoredSession with_mark(StoredSession s, std::optional<QString> mark)
{
    s.productive = std::move(mark);
    return s;
}

StoredSession with_start_text(StoredSession s, std::optional<QString> start_text)
{
    s.raw_start_time = std::move(start_text);
    return s;
}

StoredSession in_app(StoredSession s, const QString &app, const std::optional<QString> &project = QStringLiteral(""))
{
    s.app_name = app;
    s.project = project;
    return s;
}

const QStringList kSummaryTables = {"stats_day_category", "stats_day_app", "stats_day_project", "stats_day_punch",
                                    "stats_category_project"};

} // namespace

class TestJournalStats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void journal_lists_newest_saved_first();
    void journal_limit_data();
    void journal_limit();
    void journal_limit_is_bounded();

    void period_totals_data();
    void period_totals();
    void period_collections();

    void daily_stats_data();
    void daily_stats();
    void weekly_trend();
    void daily_category_totals();

    void punch_card_data();
    void punch_card();

    void dropped_tables_give_neutral_results();
    void failure_keeps_what_was_read();

private:
    std::unique_ptr<TempAppData> env_;
    std::unique_ptr<DataManager> dm_;
    QString db() const { return dm_->db_name(); }
};

void TestJournalStats::init()
{
    env_ = std::make_unique<TempAppData>();
    dm_ = std::make_unique<DataManager>();
}

void TestJournalStats::cleanup()
{
    dm_.reset();
    env_.reset();
}

void TestJournalStats::journal_lists_newest_saved_first()
{
    StoredTask report;
    report.title = QStringLiteral("Отчёт");
    const std::int64_t task = store_task(db(), report);
    StoredSession bound = productive_session("2024-03-04T09:00:00", 600);
    bound.task_id = task;
    bound.task_hint = QStringLiteral("[Отчёт]");
    bound.project = QStringLiteral("Tempovia");
    StoredSession orphan = productive_session("2024-03-04T10:00:00", 300);
    orphan.task_id = task + 100; // its task was deleted
    StoredSession bare = unproductive_session("2024-03-04T11:00:00", 120);
    bare.project.reset();
    bare.task_hint.reset();
    // Saved out of time order: the break part of a split is saved last.
    const auto ids = store_sessions(db(), {saved_at(bound, "2024-03-04T09:10:00"),
                                           saved_at(orphan, "2024-03-04T12:00:00"),
                                           saved_at(bare, "2024-03-04T11:02:00"),
                                           saved_at(productive_session("2024-03-05T10:00:00", 60), "2024-03-05T10:01:00")});

    const auto rows = dm_->get_log_for_period("2024-03-04", "2024-03-04");
    QCOMPARE(rows.size(), std::size_t(3));
    QCOMPARE(rows[0].id, ids[1]);
    QCOMPARE(rows[1].id, ids[2]);
    QCOMPARE(rows[2].id, ids[0]);

    const JournalRow &r = rows[2];
    QCOMPARE(r.date_str, QStringLiteral("2024-03-04"));
    QCOMPARE(r.time_str, QStringLiteral("09:10:00"));
    QCOMPARE(r.app_name, QStringLiteral("code.exe"));
    QCOMPARE(r.window_title, QStringLiteral("main.cpp — Tempovia"));
    QCOMPARE(r.duration, 600);
    QCOMPARE(r.category, QStringLiteral("разработка"));
    QCOMPARE(r.productive, QStringLiteral("Да"));
    QCOMPARE(r.confidence, QStringLiteral("0.900"));
    QCOMPARE(r.classifier_type, QStringLiteral("Правила"));
    QCOMPARE(r.project, std::optional<QString>(QStringLiteral("Tempovia")));
    QCOMPARE(r.task_hint, std::optional<QString>(QStringLiteral("[Отчёт]")));
    QCOMPARE(r.task_title, std::optional<QString>(QStringLiteral("Отчёт")));

    QCOMPARE(rows[0].task_title, std::nullopt); // bound to a deleted task
    QCOMPARE(rows[1].task_title, std::nullopt); // bound to none
    QCOMPARE(rows[1].project, std::nullopt);
    QCOMPARE(rows[1].task_hint, std::nullopt);

    const auto json = to_json(r);
    QCOMPARE(QString::fromStdString(json.dump()),
             QStringLiteral("{\"id\":%1,\"date_str\":\"2024-03-04\",\"time_str\":\"09:10:00\",\"app_name\":\"code.exe\","
                            "\"window_title\":\"main.cpp — Tempovia\",\"duration\":600,\"category\":\"разработка\","
                            "\"productive\":\"Да\",\"confidence\":\"0.900\",\"classifier_type\":\"Правила\","
                            "\"project\":\"Tempovia\",\"task_hint\":\"[Отчёт]\",\"task_title\":\"Отчёт\"}")
                 .arg(ids[0]));

    QVERIFY(dm_->get_log_for_period("2024-03-05", "2024-03-04").empty());
}

void TestJournalStats::journal_limit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("rows");
    QTest::newRow("zero") << qint64(0) << 0;
    QTest::newRow("two newest") << qint64(2) << 2;
    QTest::newRow("default") << qint64(DataManager::kDefaultJournalLimit) << 5;
    QTest::newRow("negative") << qint64(-1) << 5;
    QTest::newRow("huge") << qint64(1'000'000'000'000) << 5;
}

void TestJournalStats::journal_limit()
{
    QFETCH(qint64, limit);
    QFETCH(int, rows);
    Sessions sessions;
    for (int i = 0; i < 5; ++i)
        sessions.push_back(productive_session(QStringLiteral("2024-03-04T1%1:00:00").arg(i), 60));
    const auto ids = store_sessions(db(), sessions);
    const auto listed = dm_->get_log_for_period("2024-03-01", "2024-03-31", limit);
    QCOMPARE(int(listed.size()), rows);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(listed[std::size_t(i)].id, ids[std::size_t(4 - i)]);
}

void TestJournalStats::journal_limit_is_bounded()
{
    // A caller's limit never reads more than the most recent 10,000 rows.
    Sessions sessions;
    for (int i = 0; i < 10'010; ++i)
        sessions.push_back(productive_session(
            LocalDateTime::parse("2024-03-01T08:00:00")->add_secs(i * 61.0).to_iso(), 60));
    const auto ids = store_sessions(db(), sessions);
    for (const qint64 limit : {qint64(-1), qint64(-500), qint64(50'000), qint64(10'000)}) {
        const auto rows = dm_->get_log_for_period("2024-03-01", "2024-03-31", limit);
        QCOMPARE(rows.size(), std::size_t(10'000));
        QCOMPARE(rows.front().id, ids.back());
        QCOMPARE(rows.back().id, ids[10]);
    }
}

void TestJournalStats::period_totals_data()
{
    QTest::addColumn<Sessions>("sessions");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<qint64>("productive");
    QTest::addColumn<qint64>("unproductive");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("efficiency");

    const QString day = QStringLiteral("2024-03-04");
    QTest::newRow("no rows") << Sessions{} << day << day << qint64(0) << qint64(0) << qint64(0) << 0.0;
    QTest::newRow("zero durations") << Sessions{productive_session("2024-03-04T10:00:00", 0),
                                                unproductive_session("2024-03-04T11:00:00", 0)}
                                    << day << day << qint64(0) << qint64(0) << qint64(0) << 0.0;
    QTest::newRow("45 and 15 minutes") << Sessions{productive_session("2024-03-04T10:00:00", 2700),
                                                   unproductive_session("2024-03-04T11:00:00", 900)}
                                       << day << day << qint64(2700) << qint64(900) << qint64(3600) << 75.0;
    QTest::newRow("one second of three") << Sessions{productive_session("2024-03-04T10:00:00", 1),
                                                     unproductive_session("2024-03-04T11:00:00", 2)}
                                         << day << day << qint64(1) << qint64(2) << qint64(3) << 33.3;
    QTest::newRow("half goes to even") << Sessions{productive_session("2024-03-04T10:00:00", 100),
                                                   unproductive_session("2024-03-04T11:00:00", 1500)}
                                       << day << day << qint64(100) << qint64(1500) << qint64(1600) << 6.2;
    QTest::newRow("idle is unproductive") << Sessions{idle_session("2024-03-04T10:00:00", 1200),
                                                      productive_session("2024-03-04T11:00:00", 1200)}
                                          << day << day << qint64(1200) << qint64(1200) << qint64(2400) << 50.0;
    QTest::newRow("no mark counts in the total only")
        << Sessions{productive_session("2024-03-04T10:00:00", 100),
                    with_mark(productive_session("2024-03-04T11:00:00", 100), std::nullopt)}
        << day << day << qint64(100) << qint64(0) << qint64(200) << 50.0;
    // 23:40 on Sunday to 00:30 on Monday belongs to Monday.
    const Sessions midnight{productive_session("2024-03-03T23:40:00", 3000),
                            unproductive_session("2024-03-03T20:00:00", 600)};
    QTest::newRow("across midnight: the later day") << midnight << day << day << qint64(3000) << qint64(0)
                                                    << qint64(3000) << 100.0;
    QTest::newRow("across midnight: not the earlier day") << midnight << "2024-03-03" << "2024-03-03" << qint64(0)
                                                          << qint64(600) << qint64(600) << 0.0;
    QTest::newRow("both ends included") << midnight << "2024-03-03" << day << qint64(3000) << qint64(600)
                                        << qint64(3600) << 83.3;
    QTest::newRow("start after end") << midnight << day << "2024-03-03" << qint64(0) << qint64(0) << qint64(0)
                                     << 0.0;
}

void TestJournalStats::period_totals()
{
    QFETCH(Sessions, sessions);
    QFETCH(QString, first);
    QFETCH(QString, last);
    store_sessions(db(), sessions);
    const PeriodStats s = dm_->get_period_stats(first, last);
    QTEST(qint64(s.productive_sec), "productive");
    QTEST(qint64(s.unproductive_sec), "unproductive");
    QTEST(qint64(s.total_sec), "total");
    QTEST(s.efficiency_pct, "efficiency");
}

void TestJournalStats::period_collections()
{
    Sessions sessions;
    // Twelve applications of 100 s to 1200 s; the two smallest fall out of the top ten.
    for (int i = 1; i <= 12; ++i)
        sessions.push_back(in_app(productive_session(QStringLiteral("2024-03-04T%1:00:00").arg(i + 6, 2, 10, QChar('0')),
                                                     i * 100, i % 2 ? QStringLiteral("разработка")
                                                                    : QStringLiteral("документы")),
                                  QStringLiteral("app%1.exe").arg(i)));
    sessions.push_back(in_app(idle_session("2024-03-04T20:00:00", 5000), "System Idle", std::nullopt));
    sessions.push_back(in_app(productive_session("2024-03-04T21:00:00", 30), "code.exe", QStringLiteral("Tempovia")));
    sessions.push_back(in_app(productive_session("2024-03-04T22:00:00", 70), "code.exe", QStringLiteral("Сайт")));
    sessions.push_back(in_app(productive_session("2024-03-04T22:30:00", 50), "code.exe", QStringLiteral("Tempovia")));
    store_sessions(db(), sessions);

    const PeriodStats s = dm_->get_period_stats("2024-03-04", "2024-03-04");
    QCOMPARE(s.category_stats, (NamedTotals{{"бездействие", 5000}, {"документы", 4200}, {"разработка", 3750}}));
    QCOMPARE(s.top_apps.size(), std::size_t(10));
    QCOMPARE(s.top_apps.front(), (std::pair<QString, std::int64_t>("System Idle", 5000)));
    QCOMPARE(s.top_apps[1], (std::pair<QString, std::int64_t>("app12.exe", 1200)));
    QCOMPARE(s.top_apps.back(), (std::pair<QString, std::int64_t>("app4.exe", 400)));
    // Rows without a project (empty or NULL) are not a project.
    QCOMPARE(s.project_stats, (NamedTotals{{"Tempovia", 80}, {"Сайт", 70}}));

    QCOMPARE(QString::fromStdString(to_json(s)["category_stats"].dump()),
             QStringLiteral("{\"бездействие\":5000,\"документы\":4200,\"разработка\":3750}"));
    QCOMPARE(QString::fromStdString(to_json(s)["top_apps"][0].dump()), QStringLiteral("[\"System Idle\",5000]"));
}

void TestJournalStats::daily_stats_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("fourteen") << 14 << QStringList{"2024-02-26", "2024-02-27", "2024-02-28", "2024-02-29",
                                                   "2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04",
                                                   "2024-03-05", "2024-03-06", "2024-03-07", "2024-03-08",
                                                   "2024-03-09", "2024-03-10"};
    QTest::newRow("one") << 1 << QStringList{"2024-03-10"};
    QTest::newRow("zero") << 0 << QStringList{};
    QTest::newRow("negative") << -3 << QStringList{};
}

void TestJournalStats::daily_stats()
{
    QFETCH(int, days);
    QFETCH(QStringList, dates);
    dm_->set_reference_date(QDate(2024, 3, 10));
    store_sessions(db(), {productive_session("2024-03-10T09:00:00", 100), unproductive_session("2024-03-10T10:00:00", 50),
                          idle_session("2024-03-10T11:00:00", 25),
                          // 23:50 on the ninth to 00:10 on the tenth counts on the tenth.
                          productive_session("2024-03-09T23:50:00", 1200),
                          productive_session("2024-02-29T12:00:00", 7),
                          productive_session("2024-02-25T12:00:00", 999), // before the window
                          productive_session("2024-03-11T12:00:00", 999)}); // after today: in no entry

    const auto entries = dm_->get_daily_stats(days);
    QCOMPARE(int(entries.size()), dates.size());
    for (int i = 0; i < dates.size(); ++i) {
        const DailyStatsEntry &e = entries[std::size_t(i)];
        QCOMPARE(e.date, dates[i]);
        const std::pair<qint64, qint64> expected = e.date == "2024-03-10"   ? std::pair<qint64, qint64>{1300, 1375}
                                                   : e.date == "2024-02-29" ? std::pair<qint64, qint64>{7, 7}
                                                                            : std::pair<qint64, qint64>{0, 0};
        QCOMPARE(qint64(e.productive_sec), expected.first);
        QCOMPARE(qint64(e.total_sec), expected.second);
    }
}

void TestJournalStats::weekly_trend()
{
    dm_->set_reference_date(QDate(2024, 3, 10)); // a Sunday
    store_sessions(db(), {productive_session("2024-03-05T09:00:00", 5400), idle_session("2024-03-05T12:00:00", 1200),
                          productive_session("2024-03-06T09:00:00", 1000),
                          productive_session("2024-03-03T09:00:00", 3600), // a week before
                          productive_session("2024-03-11T09:00:00", 3600)}); // after today
    const auto week = dm_->get_weekly_trend();
    QCOMPARE(week.size(), std::size_t(7));
    const QStringList names{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(week[std::size_t(i)].date, QDate(2024, 3, 4 + i).toString("yyyy-MM-dd"));
        QCOMPARE(week[std::size_t(i)].day_name, names[i]);
    }
    QCOMPARE(week[1].prod_hours, 1.5);
    QCOMPARE(week[1].unprod_hours, 1200.0 / 3600);
    QCOMPARE(week[2].prod_hours, 1000.0 / 3600); // unrounded
    QCOMPARE(week[2].unprod_hours, 0.0);
    QCOMPARE(week[0].prod_hours, 0.0);
    QCOMPARE(week[6].prod_hours, 0.0);

    // The seven days ending on a given day, whatever today is.
    const auto earlier = dm_->get_weekly_trend(QDate(2024, 3, 6)); // a Wednesday
    QCOMPARE(earlier.size(), std::size_t(7));
    QCOMPARE(earlier.front().date, QStringLiteral("2024-02-29"));
    QCOMPARE(earlier.front().day_name, QStringLiteral("Чт"));
    QCOMPARE(earlier.back().date, QStringLiteral("2024-03-06"));
    QCOMPARE(earlier[3].date, QStringLiteral("2024-03-03"));
    QCOMPARE(earlier[3].prod_hours, 1.0);
    QCOMPARE(earlier[5].prod_hours, 1.5);
}

void TestJournalStats::daily_category_totals()
{
    auto at = [](const char *end_saved, std::int64_t seconds, const char *category, bool productive = false) {
        const LocalDateTime saved = *LocalDateTime::parse(QString::fromLatin1(end_saved));
        StoredSession s = productive ? productive_session(saved.add_secs(-seconds).to_iso(), seconds, category)
                                     : unproductive_session(saved.add_secs(-seconds).to_iso(), seconds, category);
        return saved_at(s, saved.to_iso());
    };
    store_sessions(db(), {
                             at("2024-03-05T09:00:00", 600, "игры"),
                             at("2024-03-05T10:00:00", 300, "соцсети"),
                             at("2024-03-05T11:00:00", 900, "игры", true), // both marks summed
                             // Saved after a later id: a split's second part is saved last.
                             at("2024-03-04T18:00:00", 120, "чтение"),
                             at("2024-03-04T17:00:00", 60, "игры"),
                             at("2024-03-04T17:00:00", 30, "соцсети"), // same save time: the later id first
                             at("2024-03-06T09:00:00", 45, "игры"),    // after the period
                         });
    auto listed = [](const std::vector<DailyCategoryTotal> &totals) {
        QStringList out;
        for (const DailyCategoryTotal &t : totals)
            out << t.date_str + ' ' + t.category + '=' + QString::number(t.total_sec);
        return out;
    };
    QCOMPARE(listed(dm_->get_daily_category_totals("2024-03-04", "2024-03-05")),
             (QStringList{"2024-03-04 чтение=120", "2024-03-04 соцсети=30", "2024-03-04 игры=60",
                          "2024-03-05 игры=1500", "2024-03-05 соцсети=300"}));
    QCOMPARE(listed(dm_->get_daily_category_totals("2024-03-04", "2024-03-06", QStringList{"игры", "нет"})),
             (QStringList{"2024-03-04 игры=60", "2024-03-05 игры=1500", "2024-03-06 игры=45"}));
    QVERIFY(dm_->get_daily_category_totals("2024-03-04", "2024-03-06", QStringList{}).empty());

    // Counted whole: more sessions on a day than one journal read gives.
    std::vector<StoredSession> many;
    for (int i = 0; i < 10'050; ++i)
        many.push_back(at(qPrintable(LocalDateTime::parse("2024-03-20T00:00:05")->add_secs(i * 8.0).to_iso()), 5,
                          i % 2 ? "игры" : "соцсети"));
    store_sessions(db(), many);
    QCOMPARE(listed(dm_->get_daily_category_totals("2024-03-20", "2024-03-20")),
             (QStringList{"2024-03-20 игры=25125", "2024-03-20 соцсети=25125"}));
}

void TestJournalStats::punch_card_data()
{
    QTest::addColumn<Sessions>("sessions");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // weekday, hour, seconds; every other cell is 0
    QTest::addColumn<QList<QList<qint64>>>("cells");

    const Sessions midnight{productive_session("2024-03-03T23:40:00", 3000)};
    QTest::newRow("counted at the start hour") << midnight << "2024-03-04" << "2024-03-04"
                                               << QList<QList<qint64>>{{6, 23, 3000}};
    QTest::newRow("selected by the end date") << midnight << "2024-03-03" << "2024-03-03" << QList<QList<qint64>>{};
    QTest::newRow("productive only") << Sessions{unproductive_session("2024-03-04T10:00:00", 600),
                                                 idle_session("2024-03-04T11:00:00", 600),
                                                 productive_session("2024-03-04T10:15:00", 300),
                                                 productive_session("2024-03-04T10:45:00", 400)}
                                     << "2024-03-04" << "2024-03-04" << QList<QList<qint64>>{{0, 10, 700}};
    QTest::newRow("unreadable starts skipped")
        << Sessions{with_start_text(productive_session("2024-03-04T10:00:00", 100), QStringLiteral("")),
                    with_start_text(productive_session("2024-03-04T10:10:00", 100), std::nullopt),
                    with_start_text(productive_session("2024-03-04T10:20:00", 100), QStringLiteral("вчера в 10")),
                    with_start_text(productive_session("2024-03-04T10:30:00", 100), QStringLiteral("2024-02-30T10:00:00")),
                    with_start_text(productive_session("2024-03-04T10:40:00", 100), QStringLiteral("2024-03-04T25:00:00")),
                    with_start_text(productive_session("2024-03-04T10:50:00", 100), QStringLiteral("2024-03-04")),
                    productive_session("2024-03-05T14:00:00.500000", 100)}
        << "2024-03-04" << "2024-03-05" << QList<QList<qint64>>{{0, 0, 100}, {1, 14, 100}};
}

void TestJournalStats::punch_card()
{
    QFETCH(Sessions, sessions);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QList<QList<qint64>>, cells);
    store_sessions(db(), sessions);
    PunchCardMatrix expected{};
    for (const auto &c : cells)
        expected[std::size_t(c[0])][std::size_t(c[1])] = c[2];
    QCOMPARE(dm_->get_punch_card_data(first, last), expected);
}

void TestJournalStats::dropped_tables_give_neutral_results()
{
    store_sessions(db(), {productive_session("2024-03-10T09:00:00", 100)});
    dm_->set_reference_date(QDate(2024, 3, 10));
    exec_sql(db(), "DROP TABLE activities; DROP TABLE " + kSummaryTables.join("; DROP TABLE "));
    LogCapture log;

    QVERIFY(dm_->get_log_for_period("2024-03-01", "2024-03-31").empty());
    QCOMPARE(log.matching("ERROR | ⚠️ get_log_for_period: ").size(), 1);

    const PeriodStats s = dm_->get_period_stats("2024-03-01", "2024-03-31");
    QCOMPARE(s.total_sec, 0);
    QCOMPARE(s.efficiency_pct, 0.0);
    QVERIFY(s.category_stats.empty() && s.top_apps.empty() && s.project_stats.empty());
    QCOMPARE(log.matching("INFO | ⚠️ get_period_stats: ").size(), 1);

    const auto days = dm_->get_daily_stats(14);
    QCOMPARE(days.size(), std::size_t(14));
    QCOMPARE(days.back().date, QStringLiteral("2024-03-10"));
    QVERIFY(std::all_of(days.begin(), days.end(), [](const auto &d) { return d.total_sec == 0; }));
    QCOMPARE(log.matching("INFO | ⚠️ get_daily_stats: ").size(), 1);

    const auto week = dm_->get_weekly_trend();
    QCOMPARE(week.size(), std::size_t(7));
    QCOMPARE(week.back().day_name, QStringLiteral("Вс"));
    QVERIFY(std::all_of(week.begin(), week.end(), [](const auto &w) { return w.prod_hours == 0.0; }));
    QCOMPARE(log.matching("INFO | ⚠️ Ошибка get_weekly_trend: ").size(), 1);

    QVERIFY(dm_->get_daily_category_totals("2024-03-01", "2024-03-31").empty());
    QCOMPARE(log.matching("INFO | ⚠️ Ошибка get_daily_category_totals: ").size(), 1);

    QCOMPARE(dm_->get_punch_card_data("2024-03-01", "2024-03-31"), PunchCardMatrix{});
    QCOMPARE(log.matching("INFO | ⚠️ Ошибка get_punch_card_data: ").size(), 1);
}

void TestJournalStats::failure_keeps_what_was_read()
{
    store_sessions(db(), {productive_session("2024-03-04T09:00:00", 300),
                          in_app(unproductive_session("2024-03-04T10:00:00", 100), "telegram.exe", QStringLiteral("X"))});
    exec_sql(db(), "DROP TABLE stats_day_app");
    LogCapture log;
    const PeriodStats s = dm_->get_period_stats("2024-03-04", "2024-03-04");
    QCOMPARE(s.total_sec, 400);
    QCOMPARE(s.efficiency_pct, 75.0);
    QCOMPARE(s.category_stats, (NamedTotals{{"разработка", 300}, {"соцсети", 100}}));
    QVERIFY(s.top_apps.empty());
    QVERIFY(s.project_stats.empty()); // read after the failing query
    QCOMPARE(log.matching("⚠️ get_period_stats: ").size(), 1);
}

QTEST_GUILESS_MAIN(TestJournalStats)
#include "test_journal_stats.moc"
