// The summary tables behind the period statistics stay equal to the sums of
// the stored sessions through every kind of write, and are made (or remade)
// when a file lacks them.
#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/query_fixture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"

#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace {

using Totals = std::map<QString, std::int64_t>;

Totals as_map(const NamedTotals &totals)
{
    return Totals(totals.begin(), totals.end());
}

Totals grouped(db::Connection &conn, const std::string &column, const std::string &extra,
               const QString &first, const QString &last)
{
    Totals out;
    db::Statement st = conn.prepare("SELECT " + column + ", SUM(duration) FROM activities WHERE date_str >= ? AND "
                                    "date_str <= ? AND " + column + " IS NOT NULL" + extra + " GROUP BY " + column);
    st.bind_all(first, last);
    while (st.step())
        out[st.text(0)] = st.int64(1);
    return out;
}

// The figures of a period summed straight from the stored sessions.
struct Reference
{
    std::int64_t productive = 0;
    std::int64_t unproductive = 0;
    std::int64_t total = 0;
    Totals categories;
    Totals apps;
    Totals projects;
    PunchCardMatrix punch{};
    std::int64_t deep = 0;
};

Reference reference(const QString &path, const QString &first, const QString &last, const QStringList &deep_cats)
{
    Reference r;
    db::Connection conn = open_database(path);
    db::Statement st = conn.prepare(
        "SELECT SUM(CASE WHEN productive = 'Да' THEN duration ELSE 0 END), "
        "SUM(CASE WHEN productive != 'Да' THEN duration ELSE 0 END), SUM(duration) "
        "FROM activities WHERE date_str >= ? AND date_str <= ?");
    st.bind_all(first, last);
    st.step();
    r.productive = st.int64(0);
    r.unproductive = st.int64(1);
    r.total = st.int64(2);
    st = db::Statement();
    r.categories = grouped(conn, "category", "", first, last);
    r.apps = grouped(conn, "app_name", "", first, last);
    r.projects = grouped(conn, "project", " AND project != ''", first, last);

    db::Statement punch = conn.prepare("SELECT start_time, duration FROM activities WHERE date_str >= ? AND "
                                       "date_str <= ? AND productive = 'Да'");
    punch.bind_all(first, last);
    while (punch.step()) {
        const auto start = LocalDateTime::parse(punch.text(0));
        if (start)
            r.punch[std::size_t(start->date().dayOfWeek() - 1)][std::size_t(start->time().hour())] += punch.int64(1);
    }
    punch = db::Statement();
    db::Statement deep = conn.prepare("SELECT SUM(duration) FROM activities WHERE category = ?");
    for (const QString &c : deep_cats) {
        deep.bind(1, c);
        deep.step();
        r.deep += deep.int64(0);
        deep.reset();
    }
    return r;
}

// Compares what the statistics answer with the sums of the stored rows.
bool matches(DataManager &dm, const QString &first, const QString &last, QString &why)
{
    const QStringList deep{QStringLiteral("разработка"), QStringLiteral("документы")};
    const Reference r = reference(dm.db_name(), first, last, deep);
    const PeriodStats s = dm.get_period_stats(first, last);
    const auto check = [&why](bool ok, const QString &what) {
        if (!ok && why.isEmpty())
            why = what;
        return ok;
    };
    bool ok = check(s.productive_sec == r.productive, QStringLiteral("productive %1 != %2").arg(s.productive_sec).arg(r.productive));
    ok = check(s.unproductive_sec == r.unproductive, "unproductive") && ok;
    ok = check(s.total_sec == r.total, "total") && ok;
    ok = check(as_map(s.category_stats) == r.categories, "categories") && ok;
    ok = check(as_map(s.project_stats) == r.projects, "projects") && ok;
    Totals top = as_map(s.top_apps);
    Totals ref_apps = r.apps;
    ok = check(top.size() == std::min<std::size_t>(10, ref_apps.size()), "number of apps") && ok;
    for (const auto &[app, sec] : top)
        ok = check(ref_apps[app] == sec, "app " + app) && ok;
    ok = check(dm.get_punch_card_data(first, last) == r.punch, "punch card") && ok;
    const std::int64_t archived = *open_database(dm.db_name()).query_int(
        "SELECT total_deep_work_sec FROM archived_stats WHERE id = 1");
    ok = check(dm.get_all_time_deep_work_sec(deep, {}) == r.deep + archived, "deep-work total") && ok;
    return ok;
}

QString schema_dump(const QString &path)
{
    return *open_database(path).query_text("SELECT group_concat(type || ' ' || name || ': ' || sql, '\n') FROM "
                                           "(SELECT * FROM sqlite_master ORDER BY name)");
}

SessionRecord record(const QString &end_iso, std::int64_t duration, const QString &category, bool productive,
                     const std::optional<QString> &project, const QString &app)
{
    SessionRecord r = make_session_record(end_iso, duration, category);
    r.productive = productive ? QStringLiteral("Да") : QStringLiteral("Нет");
    r.project = project;
    r.app_name = app;
    return r;
}

} // namespace

class TestStatsSummaries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void follow_every_kind_of_write();
    void made_for_a_file_without_them();
    void kept_as_they_are_when_current();
    void refilled_when_they_drift_data();
    void refilled_when_they_drift();
    void an_older_drift_is_repaired_by_the_whole_check_data();
    void an_older_drift_is_repaired_by_the_whole_check();
    void survive_a_change_of_encryption();
};

void TestStatsSummaries::follow_every_kind_of_write()
{
    TempAppData env;
    DataManager dm;
    dm.set_reference_date(QDate(2024, 3, 31));
    const QString first = QStringLiteral("2024-01-01");
    const QString last = QStringLiteral("2024-12-31");

    // Sessions of February and March, through the buffer.
    const QStringList cats{"разработка", "документы", "соцсети", "бездействие"};
    for (int i = 0; i < 60; ++i) {
        const QString end = LocalDateTime::parse("2024-02-20T09:00:00")->add_secs(i * 40'000.0 + 0.25).to_iso();
        const QString cat = cats[i % 4];
        dm.add_session_data(record(end, 60 + i * 7, cat, cat != "соцсети" && cat != "бездействие",
                                   i % 3 == 0 ? std::optional<QString>() : std::optional<QString>(QStringLiteral("P%1").arg(i % 5)),
                                   QStringLiteral("app%1.exe").arg(i % 13)));
    }
    SessionRecord idle = record("2024-03-05T00:20:00", 2400, "бездействие", false, QStringLiteral(""), "System Idle");
    idle.session_id = QStringLiteral("sess_idle");
    dm.add_session_data(idle);
    dm.flush();
    QString why;
    QVERIFY2(matches(dm, first, last, why), qPrintable("after the inserts: " + why));

    const auto ids = [&] {
        std::vector<std::int64_t> out;
        db::Connection conn = open_database(dm.db_name());
        db::Statement st = conn.prepare("SELECT id FROM activities ORDER BY id");
        while (st.step())
            out.push_back(st.int64(0));
        return out;
    }();
    const StoredTask task;
    const std::int64_t task_id = store_task(dm.db_name(), task);

    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"category corrected", [&] { QVERIFY(dm.update_session_category(ids[2], "документы", true)); }},
        {"project assigned", [&] { QVERIFY(dm.update_session_project(ids[3], "P9")); }},
        {"project removed", [&] { QVERIFY(dm.update_session_project(ids[4], "")); }},
        {"task bound", [&] { QVERIFY(dm.update_session_task_and_productivity(ids[6], task_id)); }},
        // 23:40 to 00:20 with ten minutes of work: the work part moves to the earlier day.
        {"idle split", [&] {
             QVERIFY(dm.split_and_update_idle_session("sess_idle", "разработка", true, "P1", "Созвон", 600, 1800));
         }},
        {"category renamed", [&] { dm.rename_category_in_db("соцсети", "общение"); }},
        // Onto a category with sessions of the same days: the totals merge.
        {"category renamed onto another", [&] { dm.rename_category_in_db("документы", "разработка"); }},
        {"category renamed onto itself", [&] { dm.rename_category_in_db("разработка", "разработка"); }},
        {"range deleted", [&] { QVERIFY(dm.delete_data_range("2024-03-01", "2024-03-02").first); }},
        {"old sessions removed", [&] { dm.cleanup_old_data(30, {"разработка", "документы"}, {}); }},
        {"rows changed by another program", [&] {
             exec_sql(dm.db_name(), QStringLiteral("UPDATE activities SET duration = duration + 5, start_time = "
                                                   "'2024-03-20T0' || (id % 10) || ':00:00' WHERE id % 4 = 1; "
                                                   "UPDATE activities SET date_str = '2024-03-25', productive = NULL "
                                                   "WHERE id % 7 = 2; DELETE FROM activities WHERE id % 9 = 5"));
         }},
    };
    for (const auto &[name, step] : steps) {
        step();
        why.clear();
        QVERIFY2(matches(dm, first, last, why), qPrintable(QStringLiteral("after '%1': %2").arg(name, why)));
        why.clear();
        QVERIFY2(matches(dm, "2024-03-04", "2024-03-10", why), qPrintable(QStringLiteral("week after '%1': %2").arg(name, why)));
    }
}

void TestStatsSummaries::made_for_a_file_without_them()
{
    TempAppData env;
    QString path;
    {
        DataManager dm;
        path = dm.db_name();
        store_sessions(path, {productive_session("2024-03-04T10:00:00", 600),
                              unproductive_session("2024-03-04T11:00:00", 300),
                              idle_session("2024-03-05T09:00:00", 1200)});
    }
    // A file of an older version: no summaries, no triggers; and one whose
    // trigger has another definition.
    for (const QString &damage : {QStringLiteral("DROP TABLE stats_day_category; DROP TABLE stats_day_app; "
                                                 "DROP TABLE stats_day_project; DROP TABLE stats_day_punch; "
                                                 "DROP TABLE stats_category_project; DROP TRIGGER trg_stats_insert"),
                                  QStringLiteral("DROP TRIGGER trg_stats_day_app_update; CREATE TRIGGER "
                                                 "trg_stats_day_app_update AFTER UPDATE ON activities BEGIN SELECT 1; END; "
                                                 "DELETE FROM stats_day_app")}) {
        exec_sql(path, damage);
        exec_sql(path, "INSERT INTO activities (date_str, duration, category, productive, app_name) "
                       "VALUES ('2024-03-05', 50, 'разработка', 'Да', 'vim')");
        DataManager dm;
        QString why;
        QVERIFY2(matches(dm, "2024-03-01", "2024-03-31", why), qPrintable(why));
        store_sessions(path, {productive_session("2024-03-05T12:00:00", 70)});
        QVERIFY2(matches(dm, "2024-03-01", "2024-03-31", why), qPrintable(why));
    }
}

void TestStatsSummaries::kept_as_they_are_when_current()
{
    TempAppData env;
    QString path;
    {
        DataManager dm;
        path = dm.db_name();
        store_sessions(path, {productive_session("2024-03-04T10:00:00", 600)});
    }
    const QString before = schema_dump(path);
    const auto rows_before = count_rows(path, "stats_day_category");
    { DataManager again; }
    QCOMPARE(schema_dump(path), before);
    QCOMPARE(count_rows(path, "stats_day_category"), rows_before);
}

void TestStatsSummaries::refilled_when_they_drift_data()
{
    // What another program did to the file while the triggers could not see
    // it, a query that shows the drift it left, and whether the start itself
    // repairs it (a changed number of sessions, seen in the date index) or
    // the comparison after the window (seconds, the punch card's rows).
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("drift");
    QTest::addColumn<bool>("at_start");
    QTest::newRow("INSERT OR REPLACE over a stored session")
        << "INSERT OR REPLACE INTO activities (id, date_str, start_time, duration, category, productive, app_name, "
           "project) VALUES (1, '2024-03-04', '2024-03-04T09:00:00', 999, 'документы', 'Да', 'vim', 'P2')"
        << "SELECT (SELECT SUM(sessions) FROM stats_day_category) - (SELECT COUNT(*) FROM activities)" << true;
    QTest::newRow("seconds of a summary changed")
        << "UPDATE stats_day_app SET total_sec = total_sec + 100"
        << "SELECT (SELECT SUM(total_sec) FROM stats_day_app) - (SELECT SUM(duration) FROM activities)" << false;
    QTest::newRow("a summary row removed")
        << "DELETE FROM stats_day_project WHERE rowid = (SELECT min(rowid) FROM stats_day_project)"
        << "SELECT (SELECT COUNT(*) FROM activities) - (SELECT COALESCE(SUM(sessions), 0) FROM stats_day_project)"
        << true;
    // The punch card counts only productive sessions with a readable start.
    QTest::newRow("seconds of the punch card changed")
        << "UPDATE stats_day_punch SET total_sec = total_sec + 100"
        << "SELECT (SELECT SUM(total_sec) FROM stats_day_punch) - (SELECT SUM(duration) FROM activities "
           "WHERE productive = 'Да')"
        << false;
    QTest::newRow("a punch-card row removed")
        << "DELETE FROM stats_day_punch WHERE rowid = (SELECT min(rowid) FROM stats_day_punch)"
        << "SELECT (SELECT COUNT(*) FROM activities WHERE productive = 'Да') - (SELECT COALESCE(SUM(sessions), 0) "
           "FROM stats_day_punch)"
        << false;
}

void TestStatsSummaries::refilled_when_they_drift()
{
    QFETCH(QString, write);
    QFETCH(QString, drift);
    QFETCH(bool, at_start);
    TempAppData env;
    QString path;
    {
        DataManager dm;
        path = dm.db_name();
        store_sessions(path, {productive_session("2024-03-04T10:00:00", 600),
                              unproductive_session("2024-03-04T11:00:00", 300),
                              productive_session("2024-03-05T09:00:00", 1200)});
    }
    exec_sql(path, write);
    const std::int64_t before = *open_database(path).query_int(drift.toStdString());
    QVERIFY(before != 0);

    LogCapture log;
    DataManager dm;
    QCOMPARE(*open_database(path).query_int(drift.toStdString()), at_start ? 0 : before);
    QCOMPARE(log.matching(QStringLiteral("Сводные таблицы статистики разошлись")).size(), at_start ? 1 : 0);
    // What the start left is found by the comparison after the window, which
    // tells the views once.
    std::vector<StorageChange> told;
    const auto subscription = dm.change_listeners().subscribe([&](StorageChange c) { told.push_back(c); });
    QCOMPARE(dm.verify_summary_tables(), !at_start);
    QCOMPARE(told.size(), at_start ? std::size_t(0) : std::size_t(1));
    QCOMPARE(*open_database(path).query_int(drift.toStdString()), 0);
    QString why;
    QVERIFY2(matches(dm, "2024-03-01", "2024-03-31", why), qPrintable(why));
    QCOMPARE(log.matching(QStringLiteral("Сводные таблицы статистики разошлись")).size(), 1);
    // Once refilled, the next start finds them right and leaves them alone.
    { DataManager again; }
    QCOMPARE(log.matching(QStringLiteral("Сводные таблицы статистики разошлись")).size(), 1);
}

void TestStatsSummaries::an_older_drift_is_repaired_by_the_whole_check_data()
{
    // A drift on a day before the newest week: the start leaves it to the
    // whole comparison that runs after the window. The first session is of
    // January, the others of March.
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("drift");
    QTest::addColumn<bool>("repaired");
    const QString sessions = "SELECT (SELECT COUNT(*) FROM activities) - (SELECT SUM(sessions) FROM stats_day_category)";
    QTest::newRow("INSERT OR REPLACE over a January session")
        << "INSERT OR REPLACE INTO activities (id, date_str, start_time, duration, category, productive, app_name, "
           "project) VALUES (1, '2024-01-10', '2024-01-10T09:00:00', 999, 'документы', 'Да', 'vim', 'P2')"
        << sessions << true;
    QTest::newRow("January seconds of a summary changed")
        << "UPDATE stats_day_app SET total_sec = total_sec + 100 WHERE date_str = '2024-01-10'"
        << "SELECT (SELECT SUM(total_sec) FROM stats_day_app) - (SELECT SUM(duration) FROM activities)" << true;
    QTest::newRow("the all-time summary changed")
        << "UPDATE stats_category_project SET sessions = sessions + 3"
        << "SELECT (SELECT SUM(sessions) FROM stats_category_project) - (SELECT COUNT(*) FROM activities)" << true;
    QTest::newRow("nothing changed") << "SELECT 1" << sessions << false;
}

void TestStatsSummaries::an_older_drift_is_repaired_by_the_whole_check()
{
    QFETCH(QString, write);
    QFETCH(QString, drift);
    QFETCH(bool, repaired);
    TempAppData env;
    QString path;
    {
        DataManager dm;
        path = dm.db_name();
        store_sessions(path, {productive_session("2024-01-10T10:00:00", 600),
                              unproductive_session("2024-03-04T11:00:00", 300),
                              productive_session("2024-03-05T09:00:00", 1200)});
    }
    exec_sql(path, write);
    const std::int64_t before = *open_database(path).query_int(drift.toStdString());
    QCOMPARE(before != 0, repaired);

    LogCapture log;
    DataManager dm;
    // The start compared the newest days only.
    QCOMPARE(*open_database(path).query_int(drift.toStdString()), before);
    QCOMPARE(log.matching(QStringLiteral("Сводные таблицы статистики разошлись")).size(), 0);

    std::vector<StorageChange> told;
    const auto subscription = dm.change_listeners().subscribe([&](StorageChange c) { told.push_back(c); });
    QCOMPARE(dm.verify_summary_tables(), repaired);
    QCOMPARE(*open_database(path).query_int(drift.toStdString()), 0);
    QString why;
    QVERIFY2(matches(dm, "2024-01-01", "2024-03-31", why), qPrintable(why));
    QCOMPARE(log.matching(QStringLiteral("Сводные таблицы статистики разошлись")).size(), repaired ? 1 : 0);
    QCOMPARE(told, repaired ? std::vector<StorageChange>{StorageChange::summaries_refilled}
                            : std::vector<StorageChange>{});
    // Once refilled, a second comparison finds nothing and tells nobody.
    QVERIFY(!dm.verify_summary_tables());
    QCOMPARE(told.size(), repaired ? std::size_t(1) : std::size_t(0));
}

void TestStatsSummaries::survive_a_change_of_encryption()
{
    if (!DataManager::cipher_available())
        QSKIP("built without SQLCipher");
    TempAppData env;
    {
        DataManager dm;
        store_sessions(dm.db_name(), {productive_session("2024-03-04T10:00:00", 600)});
        QVERIFY(dm.change_db_encryption(QStringLiteral("секрет")));
    }
    DataManager dm(QStringLiteral("activity_data.db"), 10, QStringLiteral("секрет"));
    dm.add_session_data(make_session_record("2024-03-04T12:00:00", 300));
    dm.flush();
    const PeriodStats s = dm.get_period_stats("2024-03-04", "2024-03-04");
    QCOMPARE(s.total_sec, 900);
    QCOMPARE(s.category_stats, (NamedTotals{{"разработка", 900}}));
}

QTEST_GUILESS_MAIN(TestStatsSummaries)
#include "test_stats_summaries.moc"
