// Focus metrics, the habit profile and the productive time per task.
#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/query_fixture.h"
#include "support/temp_appdata.h"

#include <QtTest>

#include <memory>

namespace {

// A walk of sessions, one after another, written as "kind:seconds" words:
// P productive, PD productive deep (category), PJ productive deep (project),
// U unproductive, UD unproductive deep, I idle.
std::vector<StoredSession> walk(const QString &steps, const QString &from = QStringLiteral("2024-03-04T08:00:00"))
{
    std::vector<StoredSession> out;
    LocalDateTime at = *LocalDateTime::parse(from);
    for (const QString &word : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString kind = word.section(QLatin1Char(':'), 0, 0);
        const std::int64_t dur = word.section(QLatin1Char(':'), 1, 1).toLongLong();
        StoredSession s;
        if (kind == "P")
            s = productive_session(at.to_iso(), dur, "документы");
        else if (kind == "PD")
            s = productive_session(at.to_iso(), dur, "разработка");
        else if (kind == "PJ") {
            s = productive_session(at.to_iso(), dur, "документы");
            s.project = QStringLiteral("Глубокий");
        } else if (kind == "U")
            s = unproductive_session(at.to_iso(), dur, "соцсети");
        else if (kind == "UD")
            s = unproductive_session(at.to_iso(), dur, "разработка");
        else if (kind == "I")
            s = idle_session(at.to_iso(), dur);
        else
            qFatal("unknown step %s", qPrintable(word));
        out.push_back(s);
        at = at.add_secs(static_cast<double>(dur));
    }
    return out;
}

const QStringList kDeepCats{QStringLiteral("разработка")};
const QStringList kDeepProjs{QStringLiteral("Глубокий")};

} // namespace

class TestFocusMetrics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void advanced_metrics_data();
    void advanced_metrics();
    void rows_walked_in_time_order();
    void only_the_newest_saved_rows();

    void habit_profile();
    void task_stats();
    void dropped_table_gives_neutral_results();

private:
    std::unique_ptr<TempAppData> env_;
    std::unique_ptr<DataManager> dm_;
    QString db() const { return dm_->db_name(); }
    AdvancedMetrics day_metrics(const QStringList &cats = kDeepCats, const QStringList &projs = kDeepProjs)
    {
        return dm_->get_advanced_metrics("2024-03-04", "2024-03-04", cats, projs);
    }
};

void TestFocusMetrics::init()
{
    env_ = std::make_unique<TempAppData>();
    dm_ = std::make_unique<DataManager>();
    dm_->set_reference_date(QDate(2024, 3, 31));
}

void TestFocusMetrics::cleanup()
{
    dm_.reset();
    env_.reset();
}

void TestFocusMetrics::advanced_metrics_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("deep_lists");
    QTest::addColumn<qint64>("deep");
    QTest::addColumn<qint64>("max_streak");
    QTest::addColumn<qint64>("switches");
    QTest::addColumn<double>("avg_focus");

    QTest::newRow("no sessions") << "" << true << qint64(0) << qint64(0) << qint64(0) << 0.0;
    QTest::newRow("switch inside the grace, idle ends both")
        << "PD:600 U:40 PD:400 I:400" << true << qint64(1040) << qint64(1040) << qint64(1) << 500.0;
    QTest::newRow("900 s running at the end counts") << "PD:900" << true << qint64(900) << qint64(900) << qint64(0)
                                                     << 900.0;
    QTest::newRow("899 s running at the end is dropped") << "PD:899" << true << qint64(0) << qint64(0) << qint64(0)
                                                         << 899.0;
    QTest::newRow("899 s closed within the rows raises the maximum")
        << "PD:899 I:301" << true << qint64(0) << qint64(899) << qint64(0) << 899.0;
    QTest::newRow("900 s closed within the rows") << "PD:900 I:301" << true << qint64(900) << qint64(900) << qint64(0)
                                                  << 900.0;
    QTest::newRow("60 s of grace stay in the streak")
        << "PD:500 U:30 U:30 PD:500" << true << qint64(1060) << qint64(1060) << qint64(1) << 500.0;
    QTest::newRow("61 s of grace end it") << "PD:500 U:30 U:31 PD:500" << true << qint64(0) << qint64(530)
                                          << qint64(1) << 500.0;
    QTest::newRow("idle of 300 s changes nothing") << "PD:600 I:300 PD:400" << true << qint64(1000) << qint64(1000)
                                                   << qint64(0) << 1000.0;
    QTest::newRow("idle of 301 s ends both streaks") << "PD:600 I:301 PD:400" << true << qint64(0) << qint64(600)
                                                     << qint64(0) << 500.0;
    QTest::newRow("10 s unproductive is noise") << "P:100 U:10 U:20" << true << qint64(0) << qint64(0) << qint64(1)
                                                << 100.0;
    QTest::newRow("11 s unproductive is a switch") << "P:100 U:11 P:50" << true << qint64(0) << qint64(0)
                                                   << qint64(1) << 75.0;
    QTest::newRow("first row unproductive is no switch") << "U:50 P:100" << true << qint64(0) << qint64(0)
                                                         << qint64(0) << 100.0;
    QTest::newRow("no switch after an idle break") << "P:100 I:400 U:50 P:100" << true << qint64(0) << qint64(0)
                                                   << qint64(0) << 100.0;
    QTest::newRow("no deep lists") << "PD:600 U:40 PD:400 I:400" << false << qint64(0) << qint64(0) << qint64(1)
                                   << 500.0;
    QTest::newRow("deep by project") << "PJ:1000" << true << qint64(1000) << qint64(1000) << qint64(0) << 1000.0;
    QTest::newRow("an unproductive deep row is both") << "P:100 UD:950" << true << qint64(950) << qint64(950)
                                                      << qint64(1) << 100.0;
    QTest::newRow("only idle") << "I:5000" << true << qint64(0) << qint64(0) << qint64(0) << 0.0;
}

void TestFocusMetrics::advanced_metrics()
{
    QFETCH(QString, steps);
    QFETCH(bool, deep_lists);
    store_sessions(db(), walk(steps));
    const AdvancedMetrics m = deep_lists ? day_metrics() : day_metrics({}, {});
    QTEST(qint64(m.deep_work_sec), "deep");
    QTEST(qint64(m.max_deep_streak_sec), "max_streak");
    QTEST(qint64(m.context_switches), "switches");
    QTEST(m.avg_focus_sec, "avg_focus");
}

void TestFocusMetrics::rows_walked_in_time_order()
{
    // 10:00-10:20 work and 10:20-11:00 break from a split idle period, the
    // break saved at the split, after the 11:00-11:10 session.
    auto rows = walk("PD:1200 I:2400 PD:600", "2024-03-04T10:00:00");
    rows[0].timestamp = QStringLiteral("2024-03-04T10:20:00");
    rows[1].timestamp = QStringLiteral("2024-03-04T11:15:00");
    rows[2].timestamp = QStringLiteral("2024-03-04T11:10:00");
    store_sessions(db(), rows);
    const AdvancedMetrics m = day_metrics();
    QCOMPARE(m.deep_work_sec, 1200); // the break ends the first streak
    QCOMPARE(m.max_deep_streak_sec, 1200);
    QCOMPARE(m.context_switches, 0);
    QCOMPARE(m.avg_focus_sec, 900.0);
}

void TestFocusMetrics::only_the_newest_saved_rows()
{
    // Five deep hours saved first (though they happened last) fall outside
    // the 10,000 most recently saved rows.
    auto deep = walk("PD:1000 PD:1000 PD:1000 PD:1000 PD:1000", "2024-03-04T20:00:00");
    for (std::size_t i = 0; i < deep.size(); ++i)
        deep[i].timestamp = QStringLiteral("2024-03-04T00:00:0%1").arg(i);
    std::vector<StoredSession> rows = deep;
    const auto idle = walk(QStringList(10'000, QStringLiteral("I:5")).join(' '), "2024-03-04T00:01:00");
    rows.insert(rows.end(), idle.begin(), idle.end());
    store_sessions(db(), rows);
    const AdvancedMetrics m = day_metrics();
    QCOMPARE(m.deep_work_sec, 0);
    QCOMPARE(m.avg_focus_sec, 0.0);

    store_sessions(db(), walk("PD:950", "2024-03-04T22:00:00"));
    QCOMPARE(day_metrics().deep_work_sec, 950);
}

void TestFocusMetrics::habit_profile()
{
    auto night = productive_session("2024-03-20T23:40:00", 2400, "документы"); // ends on the 21st
    auto no_start = productive_session("2024-03-25T07:00:00", 9000, "видео");
    no_start.raw_start_time = std::optional<QString>();
    auto garbage_start = productive_session("2024-03-25T07:00:00", 9000, "видео");
    garbage_start.raw_start_time = QStringLiteral("вчера");
    store_sessions(db(), {productive_session("2024-03-20T09:00:00", 600, "разработка"),
                          productive_session("2024-03-21T09:30:00", 600, "разработка"),
                          productive_session("2024-03-22T09:00:00", 1000, "документы"),
                          unproductive_session("2024-03-22T10:00:00", 3000, "видео"),
                          idle_session("2024-03-22T11:00:00", 3000), night, no_start, garbage_start,
                          productive_session("2024-03-20T08:59:59.999999", 30, "почта"),
                          productive_session("2024-03-17T15:00:00", 60, "почта"), // the first date of the window
                          productive_session("2024-03-16T14:00:00", 60, "почта"), // before it
                          productive_session("2024-04-05T16:00:00", 60, "почта")}); // dated after today
    const HabitProfile expected{{8, "почта"}, {9, "разработка"}, {15, "почта"}, {16, "почта"}, {23, "документы"}};
    QCOMPARE(dm_->get_habit_profile(), expected);
    QCOMPARE(dm_->get_habit_profile(0), (HabitProfile{{16, "почта"}}));
}

void TestFocusMetrics::task_stats()
{
    StoredTask a;
    a.title = QStringLiteral("Отчёт");
    a.estimate_sec = 3600;
    a.project = QStringLiteral("Сайт");
    StoredTask b;
    b.title = QStringLiteral("Релиз");
    b.status = QStringLiteral("done");
    StoredTask c;
    c.title = QStringLiteral("Чтение");
    const std::int64_t ia = store_task(db(), a);
    const std::int64_t ib = store_task(db(), b);
    const std::int64_t ic = store_task(db(), c);
    const auto bound = [](StoredSession s, std::int64_t task) {
        s.task_id = task;
        return s;
    };
    store_sessions(db(), {bound(productive_session("2024-03-04T09:00:00", 600), ia),
                          bound(productive_session("2024-03-10T09:00:00", 300), ia),
                          bound(productive_session("2024-03-11T09:00:00", 9999), ia), // after the period
                          bound(productive_session("2024-03-05T09:00:00", 2000), ib),
                          bound(unproductive_session("2024-03-05T10:00:00", 500), ic),
                          bound(productive_session("2024-03-05T11:00:00", 700), ic + 50), // a deleted task
                          productive_session("2024-03-05T12:00:00", 800)});
    const auto rows = dm_->get_task_stats_for_period("2024-03-04", "2024-03-10");
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0].title, QStringLiteral("Релиз"));
    QCOMPARE(rows[0].status, QStringLiteral("done"));
    QCOMPARE(rows[0].estimate_sec, 0);
    QCOMPARE(rows[0].project, std::nullopt);
    QCOMPARE(rows[0].period_spent_sec, 2000);
    QCOMPARE(rows[1].title, QStringLiteral("Отчёт"));
    QCOMPARE(rows[1].status, QStringLiteral("todo"));
    QCOMPARE(rows[1].estimate_sec, 3600);
    QCOMPARE(rows[1].project, std::optional<QString>("Сайт"));
    QCOMPARE(rows[1].period_spent_sec, 900);
}

void TestFocusMetrics::dropped_table_gives_neutral_results()
{
    store_sessions(db(), walk("PD:1000"));
    exec_sql(db(), "DROP TABLE activities");
    LogCapture log;
    const AdvancedMetrics m = day_metrics();
    QCOMPARE(m.deep_work_sec, 0);
    QCOMPARE(m.avg_focus_sec, 0.0);
    QCOMPARE(log.matching("ERROR | ⚠️ Ошибка get_advanced_metrics: ").size(), 1);
    QVERIFY(dm_->get_habit_profile().empty());
    QCOMPARE(log.matching("INFO | ⚠️ Ошибка get_habit_profile: ").size(), 1);
    QVERIFY(dm_->get_task_stats_for_period("2024-03-01", "2024-03-31").empty());
    QCOMPARE(log.matching("ERROR | Ошибка get_task_stats_for_period: ").size(), 1);
}

QTEST_GUILESS_MAIN(TestFocusMetrics)
#include "test_focus_metrics.moc"
