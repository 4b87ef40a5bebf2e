// Planning accuracy and lead time of finished tasks, counted by task hint.
#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/query_fixture.h"
#include "support/temp_appdata.h"
#include "support/storage_test_access.h"

#include <QtTest>

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

// A task with the sessions that carry a hint: (hint, seconds); a negative
// number of seconds stores an unproductive session.
struct PlanTask
{
    QString title;
    std::optional<QString> keyword;
    QString status;
    std::int64_t estimate = 0;
    std::vector<std::pair<QString, std::int64_t>> sessions;
    QString created_at = QStringLiteral("2024-03-01T09:00:00");
    std::optional<QString> completed_at = QStringLiteral("2024-03-05T09:00:00");
};
using PlanTasks = std::vector<PlanTask>;

PlanTask done(const QString &title, const std::optional<QString> &keyword, std::int64_t estimate,
              std::vector<std::pair<QString, std::int64_t>> sessions = {})
{
    return PlanTask{title, keyword, QStringLiteral("done"), estimate, std::move(sessions)};
}

void store_plan(const QString &db, const PlanTasks &tasks)
{
    std::vector<StoredSession> sessions;
    int n = 0;
    for (const PlanTask &t : tasks) {
        StoredTask st;
        st.title = t.title;
        st.keyword = t.keyword;
        st.status = t.status;
        st.estimate_sec = t.estimate;
        st.created_at = t.created_at;
        st.completed_at = t.completed_at;
        store_task(db, st);
        for (const auto &[hint, sec] : t.sessions) {
            // Spread over many days: sessions of every date count.
            const QString start = LocalDateTime::parse("2024-01-01T08:00:00")->add_days(n++ * 3).to_iso();
            StoredSession s = sec >= 0 ? productive_session(start, sec) : unproductive_session(start, -sec);
            s.task_hint = hint;
            sessions.push_back(s);
        }
    }
    store_sessions(db, sessions);
}

} // namespace

Q_DECLARE_METATYPE(PlanTasks)

class TestPlanning : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void planning_accuracy_data();
    void planning_accuracy();
    void lead_time_data();
    void lead_time();
    void unreadable_dates_give_no_lead_time();
    void dropped_table_gives_neutral_results();
    void booked_time_is_read_from_the_index_alone();

private:
    std::unique_ptr<TempAppData> env_;
    std::unique_ptr<DataManager> dm_;
    QString db() const { return dm_->db_name(); }
};

void TestPlanning::init()
{
    env_ = std::make_unique<TempAppData>();
    dm_ = std::make_unique<DataManager>();
}

void TestPlanning::cleanup()
{
    dm_.reset();
    env_.reset();
}

void TestPlanning::planning_accuracy_data()
{
    QTest::addColumn<PlanTasks>("tasks");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("accuracy");
    QTest::addColumn<qint64>("under");

    QTest::newRow("no finished task") << PlanTasks{} << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("totals match, one of two over")
        << PlanTasks{done("A", "alpha", 3600, {{"alpha", 5400}}), done("B", "beta", 7200, {{"beta", 5400}})}
        << qint64(2) << qint64(100) << qint64(50);
    QTest::newRow("no tracked time") << PlanTasks{done("A", "alpha", 3600), done("B", "", 1800)} << qint64(2)
                                     << qint64(100) << qint64(0);
    QTest::newRow("two thirds, truncated") << PlanTasks{done("A", "alpha", 3600, {{"alpha", 3000}, {"alpha", 2400}})}
                                           << qint64(1) << qint64(66) << qint64(100);
    QTest::newRow("spent equal to the estimate is not over") << PlanTasks{done("A", "alpha", 3600, {{"alpha", 3600}})}
                                                             << qint64(1) << qint64(100) << qint64(0);
    QTest::newRow("faster than planned stops at 100") << PlanTasks{done("A", "alpha", 7200, {{"alpha", 3600}})}
                                                      << qint64(1) << qint64(100) << qint64(0);
    PlanTask open = done("Open", "open", 3600, {{"open", 10000}});
    open.status = QStringLiteral("in_progress");
    QTest::newRow("only finished tasks with an estimate")
        << PlanTasks{open, done("NoEstimate", "none", 0, {{"none", 5000}}), done("A", "alpha", 3600, {{"alpha", 1800}})}
        << qint64(1) << qint64(100) << qint64(0);
    QTest::newRow("the whole keyword list only")
        << PlanTasks{done("API", "api, backend", 1000, {{"api, backend", 1500}, {"api", 5000}, {"backend", 5000}})}
        << qint64(1) << qint64(66) << qint64(100);
    QTest::newRow("bracketed title for an empty keyword")
        << PlanTasks{done("Отчёт", "", 1200, {{"[Отчёт]", 1800}, {"Отчёт", 9999}})} << qint64(1) << qint64(66)
        << qint64(100);
    QTest::newRow("unproductive sessions do not count")
        << PlanTasks{done("A", "alpha", 3600, {{"alpha", -9000}, {"alpha", 100}})} << qint64(1) << qint64(100)
        << qint64(0);
    QTest::newRow("letter case matters") << PlanTasks{done("A", "Alpha", 60, {{"alpha", 9000}})} << qint64(1)
                                         << qint64(100) << qint64(0);
    QTest::newRow("a NULL keyword matches nothing") << PlanTasks{done("X", std::nullopt, 60, {{"[X]", 9000}})}
                                                    << qint64(1) << qint64(100) << qint64(0);
    QTest::newRow("one of three over")
        << PlanTasks{done("A", "a", 100, {{"a", 200}}), done("B", "b", 100, {{"b", 50}}), done("C", "c", 100)}
        << qint64(3) << qint64(100) << qint64(33);
}

void TestPlanning::planning_accuracy()
{
    QFETCH(PlanTasks, tasks);
    store_plan(db(), tasks);
    const PlanningAccuracy a = dm_->get_planning_accuracy();
    QTEST(qint64(a.total_tasks), "total");
    QTEST(qint64(a.accuracy_pct), "accuracy");
    QTEST(qint64(a.underestimated_pct), "under");
}

void TestPlanning::lead_time_data()
{
    QTest::addColumn<PlanTasks>("tasks");
    QTest::addColumn<QString>("title"); // empty: no record
    QTest::addColumn<qint64>("lead_days");
    QTest::addColumn<double>("touch_hours");

    QTest::newRow("no finished task") << PlanTasks{} << "" << qint64(0) << 0.0;
    QTest::newRow("exactly one hour is not enough") << PlanTasks{done("A", "a", 0, {{"a", 3600}})} << "" << qint64(0)
                                                    << 0.0;
    QTest::newRow("one second more") << PlanTasks{done("A", "a", 0, {{"a", 3601}})} << "A" << qint64(4) << 1.0;
    QTest::newRow("a half goes to even") << PlanTasks{done("A", "a", 0, {{"a", 4500}})} << "A" << qint64(4) << 1.2;

    PlanTask short_task = done("Short", "s", 0, {{"s", 7200}});
    short_task.created_at = QStringLiteral("2024-03-01T09:00:00");
    short_task.completed_at = QStringLiteral("2024-03-01T18:00:00");
    QTest::newRow("less than a day is one") << PlanTasks{short_task} << "Short" << qint64(1) << 2.0;
    PlanTask backwards = short_task;
    backwards.completed_at = QStringLiteral("2024-02-28T09:00:00");
    QTest::newRow("completion before creation is one") << PlanTasks{backwards} << "Short" << qint64(1) << 2.0;
    PlanTask almost_three = short_task;
    almost_three.completed_at = QStringLiteral("2024-03-04T08:00:00.123456");
    QTest::newRow("two days and 23 hours are two") << PlanTasks{almost_three} << "Short" << qint64(2) << 2.0;

    PlanTask later_small = done("LaterSmall", "ls", 0, {{"ls", 3000}});
    later_small.completed_at = QStringLiteral("2024-03-09T09:00:00");
    PlanTask later_open = done("LaterOpen", "lo", 0, {{"lo", 9000}});
    later_open.status = QStringLiteral("in_progress");
    later_open.completed_at = QStringLiteral("2024-03-10T09:00:00");
    PlanTask latest = done("Latest", "", 0, {{"[Latest]", 5400}});
    latest.completed_at = QStringLiteral("2024-03-08T09:00:00");
    PlanTask earlier = done("Earlier", "e", 0, {{"e", 9000}});
    earlier.completed_at = QStringLiteral("2024-03-07T09:00:00");
    QTest::newRow("the latest finished task of over an hour")
        << PlanTasks{earlier, latest, later_small, later_open} << "Latest" << qint64(7) << 1.5;
    PlanTask never_completed = done("Never", "n", 0, {{"n", 9000}});
    never_completed.completed_at.reset();
    QTest::newRow("no completion time") << PlanTasks{never_completed} << "" << qint64(0) << 0.0;
}

void TestPlanning::lead_time()
{
    QFETCH(PlanTasks, tasks);
    QFETCH(QString, title);
    store_plan(db(), tasks);
    const auto lead = dm_->get_lead_time_analytics();
    QCOMPARE(lead.has_value(), !title.isEmpty());
    if (!lead)
        return;
    QCOMPARE(lead->title, title);
    QTEST(qint64(lead->lead_days), "lead_days");
    QTEST(lead->touch_hours, "touch_hours");
}

void TestPlanning::unreadable_dates_give_no_lead_time()
{
    PlanTask t = done("A", "a", 0, {{"a", 9000}});
    t.created_at = QStringLiteral("вчера");
    store_plan(db(), {t});
    LogCapture log;
    QVERIFY(!dm_->get_lead_time_analytics());
    QCOMPARE(log.matching("ERROR | Ошибка get_lead_time_analytics: ").size(), 1);
}

void TestPlanning::dropped_table_gives_neutral_results()
{
    store_plan(db(), {done("A", "a", 3600, {{"a", 9000}})});
    QCOMPARE(dm_->get_planning_accuracy().total_tasks, 1);
    exec_sql(db(), "DROP TABLE tasks");
    LogCapture log;
    const PlanningAccuracy a = dm_->get_planning_accuracy();
    QCOMPARE(a.total_tasks, 0);
    QCOMPARE(a.accuracy_pct, 0);
    QCOMPARE(a.underestimated_pct, 0);
    QCOMPARE(log.matching("ERROR | Ошибка get_planning_accuracy: ").size(), 1);
    QVERIFY(!dm_->get_lead_time_analytics());
    QCOMPARE(log.matching("ERROR | Ошибка get_lead_time_analytics: ").size(), 1);
}

void TestPlanning::booked_time_is_read_from_the_index_alone()
{
    store_plan(db(), {done("A", "alpha", 3600, {{"alpha", 5400}}), done("B", "", 60, {{"[B]", 4000}})});
    static std::mutex mutex;
    static std::set<std::string> traced;
    db::set_statement_observer([](std::string_view sql) {
        std::lock_guard guard(mutex);
        traced.emplace(sql);
    });
    dm_->get_planning_accuracy();
    QVERIFY(dm_->get_lead_time_analytics());
    db::set_statement_observer(nullptr);

    db::Connection conn = raw_connection(*dm_);
    int planned = 0;
    for (const std::string &sql : traced) {
        if (sql.find("task_hint") == std::string::npos || sql.find("activities") == std::string::npos)
            continue;
        ++planned;
        QStringList plan;
        db::Statement st = conn.prepare("EXPLAIN QUERY PLAN " + sql);
        while (st.step())
            plan << st.text(3);
        const QString lines = plan.join(" / ");
        QVERIFY2(lines.contains("COVERING INDEX idx_task_hint_time"), qPrintable(QString::fromStdString(sql) + "\n" + lines));
    }
    QCOMPARE(planned, 2);
}

QTEST_GUILESS_MAIN(TestPlanning)
#include "test_planning.moc"
