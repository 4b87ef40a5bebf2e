// Retention of old sessions and the manual deletion of a range of dates.
#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/query_fixture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"

#include <QtTest>

#include <memory>
#include <thread>

namespace {

const QStringList kDeepCats{QStringLiteral("разработка")};
const QStringList kDeepProjs{QStringLiteral("Глубокий")};

QStringList audit_events(const QString &db)
{
    QStringList out;
    db::Connection conn = open_database(db);
    db::Statement st = conn.prepare("SELECT action_type, details FROM audit_log ORDER BY id");
    while (st.step())
        out << st.text(0) + QStringLiteral(": ") + st.text(1);
    return out;
}

std::int64_t free_pages(const QString &db)
{
    return *open_database(db).query_int("PRAGMA freelist_count");
}

// `n` sessions of a minute each on `date`, with titles long enough to fill pages.
void store_day(const QString &db, const QString &date, int n)
{
    std::vector<StoredSession> rows;
    LocalDateTime at = *LocalDateTime::parse(date + QStringLiteral("T00:00:00"));
    for (int i = 0; i < n; ++i) {
        StoredSession s = productive_session(at.add_secs(i * 2.0).to_iso(), 1);
        s.title = QStringLiteral("Заголовок окна номер %1 ").arg(i).repeated(4);
        rows.push_back(s);
    }
    store_sessions(db, rows);
}

} // namespace

class TestRetention : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void retention_data();
    void retention();
    void retention_compacts_after_large_removals_data();
    void retention_compacts_after_large_removals();
    void retention_beside_sessions_being_written_data();
    void retention_beside_sessions_being_written();

    void deletion_of_a_range();
    void deletion_drops_buffered_sessions_of_the_range();
    void deletion_compacts_after_large_removals_data();
    void deletion_compacts_after_large_removals();
    void failures_are_reported();

private:
    std::unique_ptr<TempAppData> env_;
    std::unique_ptr<DataManager> dm_;
    QString db() const { return dm_->db_name(); }
};

void TestRetention::init()
{
    env_ = std::make_unique<TempAppData>();
    dm_ = std::make_unique<DataManager>();
    dm_->set_reference_date(QDate(2024, 3, 31));
}

void TestRetention::cleanup()
{
    dm_.reset();
    env_.reset();
}

void TestRetention::retention_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("cats");
    QTest::addColumn<QStringList>("projs");
    QTest::addColumn<QStringList>("kept"); // dates of the sessions that stay
    QTest::addColumn<qint64>("archived");
    QTest::addColumn<QString>("log"); // empty: nothing logged

    const QStringList all{"2024-02-28", "2024-02-29", "2024-02-29", "2024-03-01", "2024-03-31"};
    const QStringList recent{"2024-03-01", "2024-03-31"};
    QTest::newRow("0 days keeps everything") << 0 << kDeepCats << kDeepProjs << all << qint64(0) << "";
    QTest::newRow("negative keeps everything") << -5 << kDeepCats << kDeepProjs << all << qint64(0) << "";
    QTest::newRow("30 days on 31 March keep 1 March")
        << 30 << kDeepCats << kDeepProjs << recent << qint64(1500)
        << "INFO | 🧹 Авто-очистка: удалено 3 записей старше 2024-03-01. В архив ушло 1500 сек.";
    QTest::newRow("deep categories only") << 30 << kDeepCats << QStringList{} << recent << qint64(1000)
                                          << "INFO | 🧹 Авто-очистка: удалено 3 записей старше 2024-03-01. "
                                             "В архив ушло 1000 сек.";
    QTest::newRow("no deep lists archive nothing")
        << 30 << QStringList{} << QStringList{} << recent << qint64(0)
        << "INFO | 🧹 Авто-очистка: удалено 3 записей старше 2024-03-01. В архив ушло 0 сек.";
    QTest::newRow("nothing old enough") << 365 << kDeepCats << kDeepProjs << all << qint64(0) << "";
}

void TestRetention::retention()
{
    QFETCH(int, days);
    QFETCH(QStringList, cats);
    QFETCH(QStringList, projs);
    QFETCH(QStringList, kept);
    QFETCH(qint64, archived);
    QFETCH(QString, log);
    StoredSession deep_project = productive_session("2024-02-29T10:00:00", 500, "документы");
    deep_project.project = QStringLiteral("Глубокий");
    store_sessions(db(), {productive_session("2024-02-28T10:00:00", 1000, "разработка"), deep_project,
                          unproductive_session("2024-02-29T12:00:00", 300),
                          productive_session("2024-03-01T00:00:00", 200, "разработка"),
                          productive_session("2024-03-31T10:00:00", 50, "разработка")});
    exec_sql(db(), "UPDATE archived_stats SET total_deep_work_sec = 5000 WHERE id = 1");
    const std::int64_t deep_before = dm_->get_all_time_deep_work_sec(cats, projs);

    LogCapture capture;
    dm_->cleanup_old_data(days, cats, projs);

    QStringList dates;
    db::Connection conn = open_database(db());
    db::Statement st = conn.prepare("SELECT date_str FROM activities ORDER BY date_str");
    while (st.step())
        dates << st.text(0);
    st = db::Statement();
    QCOMPARE(dates, kept);
    QCOMPARE(qint64(*conn.query_int("SELECT total_deep_work_sec FROM archived_stats WHERE id = 1")), 5000 + archived);
    // What leaves the table goes to the archive: the all-time total keeps it.
    if (!cats.isEmpty() || !projs.isEmpty())
        QCOMPARE(dm_->get_all_time_deep_work_sec(cats, projs), deep_before);
    QCOMPARE(capture.matching("Авто-очистка"), log.isEmpty() ? QStringList{} : QStringList{log});
}

void TestRetention::retention_compacts_after_large_removals_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<bool>("compacted");
    QTest::newRow("1000") << 1000 << false;
    QTest::newRow("1001") << 1001 << true;
}

void TestRetention::retention_compacts_after_large_removals()
{
    QFETCH(int, removed);
    store_day(db(), "2024-01-10", removed);
    store_day(db(), "2024-03-30", 10);
    dm_->cleanup_old_data(30, {}, {});
    QCOMPARE(count_rows(db(), "activities"), 10);
    QTEST(free_pages(db()) == 0, "compacted");
}

void TestRetention::retention_beside_sessions_being_written_data()
{
    QTest::addColumn<int>("old_sessions");
    QTest::newRow("a few old sessions") << 50;
    QTest::newRow("enough to compact the file") << 1500;
}

void TestRetention::retention_beside_sessions_being_written()
{
    // Retention runs after the window, on a thread of its own, while the
    // tracker already writes today's sessions through the buffer: the old
    // sessions go, every new one is stored, and the summaries stay exact.
    QFETCH(int, old_sessions);
    store_day(db(), "2024-01-10", old_sessions);
    store_day(db(), "2024-03-31", 10);
    constexpr int kWritten = 300;
    std::thread retention([this] { dm_->cleanup_old_data(30, kDeepCats, {}); });
    for (int i = 0; i < kWritten; ++i) {
        const QString end = LocalDateTime::parse(QStringLiteral("2024-03-31T12:00:00"))->add_secs(i * 10.0).to_iso();
        dm_->add_session_data(make_session_record(end, 5, QStringLiteral("разработка"),
                                                  QStringLiteral("s-%1").arg(i)));
    }
    retention.join();
    dm_->flush();
    QCOMPARE(dm_->buffered_count(), std::size_t(0));
    QCOMPARE(count_rows(db(), "activities"), 10 + kWritten);
    QCOMPARE(*open_database(db()).query_int("SELECT COUNT(*) FROM activities WHERE date_str < '2024-03-01'"), 0);
    QCOMPARE(*open_database(db()).query_int("SELECT total_deep_work_sec FROM archived_stats WHERE id = 1"),
             old_sessions);
    QVERIFY(!dm_->verify_summary_tables());
}

void TestRetention::deletion_of_a_range()
{
    StoredSession deep = productive_session("2024-03-05T09:00:00", 700, "разработка");
    store_sessions(db(), {productive_session("2024-03-04T23:50:00", 1200), // ends on the 5th
                          deep, productive_session("2024-03-06T09:00:00", 300, "разработка"),
                          productive_session("2024-03-04T09:00:00", 60)});
    exec_sql(db(), "UPDATE archived_stats SET total_deep_work_sec = 100 WHERE id = 1");

    QCOMPARE(dm_->delete_data_range("2024-03-07", "2024-03-20"),
             (std::pair<bool, QString>(false, "За выбранный период нет данных.")));
    QCOMPARE(dm_->delete_data_range("2024-03-06", "2024-03-05"),
             (std::pair<bool, QString>(false, "За выбранный период нет данных.")));
    QVERIFY(audit_events(db()).isEmpty());

    QCOMPARE(dm_->delete_data_range("2024-03-05", "2024-03-05"),
             (std::pair<bool, QString>(true, "Успешно удалено 2 записей.")));
    QCOMPARE(count_rows(db(), "activities"), 2);
    QCOMPARE(audit_events(db()), QStringList{"MANUAL_DATA_DELETE: Удалено 2 записей с 2024-03-05 по 2024-03-05"});
    // Nothing is archived: the deleted deep seconds leave the all-time total.
    QCOMPARE(dm_->get_all_time_deep_work_sec(kDeepCats, {}), 100 + 300 + 60);
    QCOMPARE(dm_->get_period_stats("2024-03-05", "2024-03-05").total_sec, 0);
}

void TestRetention::deletion_drops_buffered_sessions_of_the_range()
{
    store_sessions(db(), {productive_session("2024-03-05T09:00:00", 600)});
    dm_->add_session_data(make_session_record("2024-03-05T11:00:00", 120));
    dm_->add_session_data(make_session_record("2024-03-06T00:00:30", 60)); // outside the range
    dm_->add_session_data(make_session_record("2024-03-05T23:59:59", 60));
    QCOMPARE(dm_->buffered_count(), std::size_t(3));

    QCOMPARE(dm_->delete_data_range("2024-03-05", "2024-03-05"),
             (std::pair<bool, QString>(true, "Успешно удалено 3 записей.")));
    QCOMPARE(dm_->buffered_count(), std::size_t(1));
    dm_->flush();
    // The deleted day stays empty once the buffer is written.
    QVERIFY(dm_->get_log_for_period("2024-03-05", "2024-03-05").empty());
    QCOMPARE(dm_->get_log_for_period("2024-03-06", "2024-03-06").size(), std::size_t(1));

    // A range whose only sessions still wait in the buffer.
    dm_->add_session_data(make_session_record("2024-03-07T10:00:00", 60));
    QCOMPARE(dm_->delete_data_range("2024-03-07", "2024-03-07"),
             (std::pair<bool, QString>(true, "Успешно удалено 1 записей.")));
    QCOMPARE(dm_->buffered_count(), std::size_t(0));
}

void TestRetention::deletion_compacts_after_large_removals_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<bool>("compacted");
    QTest::newRow("5000") << 5000 << false;
    QTest::newRow("5001") << 5001 << true;
}

void TestRetention::deletion_compacts_after_large_removals()
{
    QFETCH(int, removed);
    store_day(db(), "2024-01-10", removed);
    store_day(db(), "2024-03-30", 10);
    QCOMPARE(dm_->delete_data_range("2024-01-01", "2024-01-31").first, true);
    QCOMPARE(count_rows(db(), "activities"), 10);
    QTEST(free_pages(db()) == 0, "compacted");
}

void TestRetention::failures_are_reported()
{
    dm_->add_session_data(make_session_record("2024-03-05T11:00:00", 120));
    exec_sql(db(), "DROP TABLE activities");
    LogCapture log;
    QCOMPARE(dm_->delete_data_range("2024-03-05", "2024-03-05"),
             (std::pair<bool, QString>(false, "Ошибка БД: no such table: activities")));
    QCOMPARE(log.matching("ERROR | Ошибка ручного удаления: no such table: activities").size(), 1);
    QCOMPARE(dm_->buffered_count(), std::size_t(1)); // nothing removed
    QVERIFY(audit_events(db()).isEmpty());

    dm_->cleanup_old_data(30, kDeepCats, {});
    QCOMPARE(log.matching("ERROR | Ошибка авто-очистки БД: no such table: activities").size(), 1);
    QVERIFY(log.matching("Авто-очистка").isEmpty());
}

QTEST_GUILESS_MAIN(TestRetention)
#include "test_retention.moc"
