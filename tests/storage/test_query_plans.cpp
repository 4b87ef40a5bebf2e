// The query plans of every statement that storage runs against the session
// table. A statement that narrows the sessions by date, task or task hint must
// be served by an index on that condition: a full scan, or the two-valued
// productive index (which the planner takes without statistics when the mark
// is compared too), reads the whole history and grows with it.
//
// The statements are not listed by hand: every storage operation runs once
// with statement tracing on, and each traced statement on `activities` is
// planned with EXPLAIN QUERY PLAN.
#include "core/data_manager.h"
#include "support/query_fixture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/storage_test_access.h"

#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex g_traced_mutex;
std::set<std::string> g_traced;

void trace_statement(std::string_view sql)
{
    std::lock_guard guard(g_traced_mutex);
    g_traced.emplace(sql);
}

// Turns statement tracing on for its lifetime.
class Tracing
{
public:
    Tracing()
    {
        std::lock_guard guard(g_traced_mutex);
        g_traced.clear();
        db::set_statement_observer(trace_statement);
    }
    ~Tracing() { db::set_statement_observer(nullptr); }
    Tracing(const Tracing &) = delete;
    Tracing &operator=(const Tracing &) = delete;

    static std::set<std::string> statements()
    {
        std::lock_guard guard(g_traced_mutex);
        return g_traced;
    }
};

QStringList query_plan(db::Connection &conn, const std::string &sql)
{
    QStringList lines;
    db::Statement st = conn.prepare("EXPLAIN QUERY PLAN " + sql);
    while (st.step())
        lines << st.text(3); // the detail column, in old and new plan formats alike
    return lines;
}

// Data statements on the session table (schema statements and pragmas aside).
bool reads_or_writes_activities(const QString &sql)
{
    static const QRegularExpression table(QStringLiteral("\\bactivities\\b"));
    static const QRegularExpression data(QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|WITH)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return table.match(sql).hasMatch() && data.match(sql).hasMatch();
}

// Whether the statement narrows the rows by date, task or task hint. Values
// assigned by SET and the column list of an INSERT are no conditions.
bool has_selective_condition(QString sql)
{
    static const QRegularExpression set_clause(QStringLiteral("\\bSET\\b.*?(?=\\bWHERE\\b|$)"),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column_first(
        QStringLiteral("\\b(?:\\w+\\.)?(?:date_str|task_id|task_hint)\\s*(?:[<>=!]=?|\\bIN\\b|\\bBETWEEN\\b|\\bIS\\b|"
                       "\\bGLOB\\b|\\bLIKE\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column_last(
        QStringLiteral("(?:[<>=]|\\bIN\\s*\\()\\s*(?:\\w+\\.)?(?:date_str|task_id|task_hint)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    sql.replace(set_clause, QStringLiteral(" "));
    return column_first.match(sql).hasMatch() || column_last.match(sql).hasMatch();
}

// The names under which a plan shows the session table: the table itself and
// its aliases (newer engines show only the alias).
QString session_table_names(const QString &sql)
{
    static const QRegularExpression alias(QStringLiteral("\\bactivities\\s+(?:AS\\s+)?([A-Za-z_]\\w*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QStringList keywords = {"WHERE", "LEFT", "JOIN", "INNER", "CROSS", "ON", "NOT", "INDEXED", "GROUP",
                                         "ORDER", "SET", "VALUES", "LIMIT", "WHEN", "AND", "OR", "UNION", "USING"};
    QStringList names = {QStringLiteral("activities")};
    for (auto it = alias.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!keywords.contains(name.toUpper()) && !names.contains(name))
            names << name;
    }
    return names.join(QLatin1Char('|'));
}

// Why the plan reads the whole history, or an empty text when it does not.
QString plan_fault(const QString &sql, const QStringList &plan)
{
    if (!has_selective_condition(sql))
        return {};
    // "SCAN TABLE activities AS a ..." in the older form, "SCAN a ..." in the newer.
    const QString table = QStringLiteral("(TABLE )?(%1)\\b").arg(session_table_names(sql));
    const QRegularExpression scan(QStringLiteral("^SCAN ") + table);
    const QRegularExpression automatic(QStringLiteral("^SEARCH ") + table + QStringLiteral(".*\\bAUTOMATIC\\b"));
    const QRegularExpression prod(QStringLiteral("^SEARCH ") + table + QStringLiteral(".*\\bINDEX idx_prod\\b"));
    for (const QString &line : plan) {
        if (scan.match(line).hasMatch())
            return QStringLiteral("scans the session table");
        if (automatic.match(line).hasMatch())
            return QStringLiteral("builds an automatic index over the session table");
        if (prod.match(line).hasMatch())
            return QStringLiteral("reads by the productive mark (idx_prod)");
    }
    return {};
}

using Operation = std::function<void(DataManager &, const QString &folder)>;

} // namespace

class TestQueryPlans : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rule_data();
    void rule();
    void every_statement_on_sessions_is_planned_on_its_condition();
    void task_time_is_read_from_the_covering_index();
    void a_start_reads_no_session_row();
};

void TestQueryPlans::rule_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("faulty");
    // Forced plans, the same under every engine version.
    QTest::newRow("date and mark on idx_prod")
        << "SELECT SUM(duration) FROM activities INDEXED BY idx_prod WHERE date_str >= ? AND productive = 'Да'" << true;
    QTest::newRow("hint and mark on idx_prod")
        << "SELECT SUM(duration) FROM activities a INDEXED BY idx_prod WHERE a.productive = 'Да' AND a.task_hint = ?"
        << true;
    QTest::newRow("date by a scan") << "SELECT COUNT(*) FROM activities NOT INDEXED WHERE date_str BETWEEN ? AND ?"
                                    << true;
    QTest::newRow("task join without its index")
        << "SELECT t.id, SUM(a.duration) FROM tasks t LEFT JOIN activities a NOT INDEXED ON a.task_id = t.id "
           "GROUP BY t.id"
        << true;
    QTest::newRow("delete by date by a scan") << "DELETE FROM activities NOT INDEXED WHERE date_str < ?" << true;
    QTest::newRow("date steered off idx_prod")
        << "SELECT SUM(duration) FROM activities WHERE date_str >= ? AND +productive = 'Да'" << false;
    QTest::newRow("hint steered off idx_prod")
        << "SELECT SUM(duration) FROM activities WHERE +productive = 'Да' AND task_hint = ?" << false;
    QTest::newRow("no narrowing condition may scan")
        << "SELECT COUNT(*) FROM activities WHERE classifier_type = 'Ручная коррекция'" << false;
    QTest::newRow("assigned task is no condition") << "UPDATE activities SET task_id = ? WHERE id = ?" << false;
}

void TestQueryPlans::rule()
{
    QFETCH(QString, sql);
    QFETCH(bool, faulty);
    TempAppData env;
    DataManager dm;
    db::Connection conn = raw_connection(dm);
    const QStringList plan = query_plan(conn, sql.toStdString());
    const QString fault = plan_fault(sql, plan);
    QVERIFY2(fault.isEmpty() != faulty, qPrintable(plan.join(QStringLiteral(" / "))));
}

void TestQueryPlans::every_statement_on_sessions_is_planned_on_its_condition()
{
    TempAppData env;
    const QString folder = env.root();
    // Every storage operation that touches the sessions, on each of its paths
    // that runs a statement of its own. A new operation joins this list.
    const std::vector<std::pair<const char *, Operation>> operations = {
        {"buffer write", [](DataManager &dm, const QString &) {
             dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T12:00:00")));
             dm.flush();
         }},
        {"sessions of a day", [](DataManager &dm, const QString &) { dm.get_today_data(); }},
        {"task listing", [](DataManager &dm, const QString &) { dm.get_all_tasks_with_time(); }},
        {"task history", [](DataManager &dm, const QString &) { dm.get_task_time_history(1); }},
        {"journal", [](DataManager &dm, const QString &) { dm.get_log_for_period("2024-01-01", "2024-12-31", 100); }},
        {"period stats", [](DataManager &dm, const QString &) { dm.get_period_stats("2024-01-01", "2024-12-31"); }},
        {"daily stats", [](DataManager &dm, const QString &) { dm.get_daily_stats(14); }},
        {"weekly trend", [](DataManager &dm, const QString &) {
             dm.get_weekly_trend();
             dm.get_weekly_trend(QDate(2024, 3, 3));
         }},
        {"daily category totals", [](DataManager &dm, const QString &) {
             dm.get_daily_category_totals("2024-03-01", "2024-03-07");
         }},
        {"punch card", [](DataManager &dm, const QString &) { dm.get_punch_card_data("2024-01-01", "2024-12-31"); }},
        {"project details", [](DataManager &dm, const QString &) { dm.get_project_details("Tempovia", 30); }},
        {"deep-work total",
         [](DataManager &dm, const QString &) { dm.get_all_time_deep_work_sec({"разработка"}, {"Tempovia"}); }},
        {"training rows", [](DataManager &dm, const QString &) { dm.get_all_data_for_ml(); }},
        {"corrections count", [](DataManager &dm, const QString &) {
             dm.get_new_corrections_count(QString());
             dm.get_new_corrections_count("2024-01-01T00:00:00");
         }},
        {"focus metrics", [](DataManager &dm, const QString &) {
             dm.get_advanced_metrics("2024-01-01", "2024-12-31", {"разработка"}, {"Tempovia"});
         }},
        {"habit profile", [](DataManager &dm, const QString &) { dm.get_habit_profile(14); }},
        {"task stats", [](DataManager &dm, const QString &) { dm.get_task_stats_for_period("2024-03-01", "2024-03-01"); }},
        {"planning accuracy", [](DataManager &dm, const QString &) { dm.get_planning_accuracy(); }},
        {"lead time", [](DataManager &dm, const QString &) { dm.get_lead_time_analytics(); }},
        {"corrections", [](DataManager &dm, const QString &) {
             dm.update_session_category(1, "чтение", true);
             dm.update_session_project(1, "Tempovia");
             dm.update_session_task_and_productivity(1, 1);
             dm.update_session_task_and_productivity(1, std::nullopt);
             dm.update_session_by_session_id("idle_a", "встреча", true, "Tempovia");
             dm.update_session_by_session_id("idle_a", "встреча", true, "Tempovia", "Созвон");
             dm.split_and_update_idle_session("idle_b", "встреча", true, "Tempovia", "Созвон", 600, 600);
             dm.rename_category_in_db("чтение", "книги");
             dm.update_sessions_category({1, 2, 99}, "чтение", false);
             dm.update_sessions_project({1, 2}, "Tempovia", true);
             dm.update_sessions_project({1}, QString(), false);
             dm.update_sessions_task({1, 2}, 1);
             dm.update_sessions_task({1}, std::nullopt);
         }},
        {"exports", [](DataManager &dm, const QString &dir) {
             dm.export_to_csv_range("2024-01-01", "2024-12-31", dir + "/out.csv");
             dm.export_timesheet_excel("2024-01-01", "2024-12-31", dir + "/out.xlsx", {"Tempovia", "Сайт"});
             dm.export_to_ics_range("2024-01-01", "2024-12-31", dir + "/out.ics");
         }},
        {"retention", [](DataManager &dm, const QString &) {
             dm.cleanup_old_data(30, {"разработка"}, {"Tempovia"});
             dm.delete_data_range("2024-03-01", "2024-03-01");
         }},
    };

    std::set<std::string> traced;
    {
        // The schema set-up (and the first fill of its summaries) is traced too.
        Tracing tracing;
        auto dm = std::make_unique<DataManager>();
        dm->set_reference_date(QDate(2024, 6, 1));
        db::set_statement_observer(nullptr);
        // Rows for the paths that only run on data: a task done and bound,
        // two idle periods to resolve and to split.
        StoredTask done;
        done.title = QStringLiteral("Отчёт");
        done.keyword = QStringLiteral("отчёт");
        done.status = QStringLiteral("done");
        done.estimate_sec = 3600;
        done.completed_at = QStringLiteral("2024-03-02T18:00:00");
        const std::int64_t task = store_task(dm->db_name(), done);
        StoredSession bound = productive_session(QStringLiteral("2024-03-01T10:00:00"), 4000);
        bound.task_id = task;
        bound.task_hint = QStringLiteral("отчёт");
        bound.project = QStringLiteral("Tempovia");
        store_sessions(dm->db_name(), {bound, idle_session(QStringLiteral("2024-03-01T12:00:00"), 1200),
                                       idle_session(QStringLiteral("2024-03-01T13:00:00"), 1200)});
        exec_sql(dm->db_name(), QStringLiteral("UPDATE activities SET session_id = 'idle_a' WHERE id = 2; "
                                               "UPDATE activities SET session_id = 'idle_b', window_id = "
                                               "'idle_session' WHERE id = 3"));
        db::set_statement_observer(trace_statement);
        // A start on a stored history compares the newest days' summaries.
        dm.reset();
        dm = std::make_unique<DataManager>();
        dm->set_reference_date(QDate(2024, 6, 1));
        for (const auto &[name, op] : operations)
            op(*dm, folder);
        dm.reset();
        traced = Tracing::statements();
    }

    TempAppData plan_env;
    DataManager dm;
    db::Connection conn = raw_connection(dm);
    QStringList faults;
    int planned = 0;
    for (const std::string &sql : traced) {
        const QString text = QString::fromStdString(sql);
        if (!reads_or_writes_activities(text))
            continue;
        ++planned;
        const QStringList plan = query_plan(conn, sql);
        const QString fault = plan_fault(text, plan);
        if (!fault.isEmpty())
            faults << fault + QStringLiteral(":\n  ") + text + QStringLiteral("\n  plan: ")
                          + plan.join(QStringLiteral(" / "));
    }
    // The tracing saw the operations' statements (not only the schema's).
    QVERIFY2(planned >= 30, qPrintable(QString::number(planned)));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

void TestQueryPlans::task_time_is_read_from_the_covering_index()
{
    TempAppData env;
    DataManager dm;
    Tracing tracing;
    dm.get_all_tasks_with_time();
    db::Connection conn = raw_connection(dm);
    int planned = 0;
    for (const std::string &sql : Tracing::statements()) {
        if (!reads_or_writes_activities(QString::fromStdString(sql)))
            continue;
        ++planned;
        // Each task's sessions from the index alone, never the table's rows.
        const QString plan = query_plan(conn, sql).join(QStringLiteral(" / "));
        QVERIFY2(plan.contains(QStringLiteral("COVERING INDEX idx_task_time")), qPrintable(plan));
    }
    QCOMPARE(planned, 1);
}

void TestQueryPlans::a_start_reads_no_session_row()
{
    // Opening a stored history (its schema current) costs the same at any
    // size: what it reads of the sessions comes from indexes alone, and the
    // table's rows are left to the comparison after the window.
    TempAppData env;
    QString path;
    {
        DataManager dm;
        path = dm.db_name();
    }
    std::vector<StoredSession> sessions;
    for (int day = 1; day <= 20; ++day)
        sessions.push_back(productive_session(QStringLiteral("2024-03-%1T10:00:00").arg(day, 2, 10, QLatin1Char('0')),
                                              600 + day));
    store_sessions(path, sessions);
    std::set<std::string> traced;
    {
        Tracing tracing;
        DataManager dm;
        traced = Tracing::statements();
    }
    DataManager dm;
    db::Connection conn = raw_connection(dm);
    int planned = 0;
    for (const std::string &sql : traced) {
        if (!reads_or_writes_activities(QString::fromStdString(sql)))
            continue;
        ++planned;
        for (const QString &line : query_plan(conn, sql)) {
            if (!line.contains(QStringLiteral("TABLE activities")))
                continue;
            QVERIFY2(line.contains(QStringLiteral("COVERING INDEX")),
                     qPrintable(QString::fromStdString(sql) + QStringLiteral("\n  plan: ") + line));
        }
    }
    // The newest stored date and the number of the newest days' sessions.
    QVERIFY2(planned >= 2, qPrintable(QString::number(planned)));
}

QTEST_GUILESS_MAIN(TestQueryPlans)
#include "test_query_plans.moc"
