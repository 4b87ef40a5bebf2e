// Slow readers never hold up the session buffer: a whole-history read runs on
// its own connection, and a batch write made meanwhile finishes while the
// read is still going.
#include "core/data_manager.h"
#include "support/query_fixture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Reader = std::function<std::size_t(DataManager &)>;

constexpr int kSessions = 120000;
constexpr int kListedTasks = 40000;
constexpr int kRounds = 3;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

Q_DECLARE_METATYPE(Reader)

class TestReaderConcurrency : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void writes_do_not_wait_for_a_reader_data();
    void writes_do_not_wait_for_a_reader();

private:
    std::unique_ptr<TempAppData> env_;
    std::unique_ptr<DataManager> dm_;
};

void TestReaderConcurrency::initTestCase()
{
    env_ = std::make_unique<TempAppData>();
    dm_ = std::make_unique<DataManager>();
    // A long history in one statement: sessions of ten seconds, five tasks,
    // about 8,600 sessions a day from 2024-01-01 on.
    const QString task = QString::number(store_task(dm_->db_name(), StoredTask{}));
    for (int i = 0; i < 4; ++i)
        store_task(dm_->db_name(), StoredTask{});
    exec_sql(dm_->db_name(),
             QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                 "s(i, t) AS (SELECT i, strftime('%Y-%m-%dT%H:%M:%S', '2024-01-01 00:00:00', '+' || (i * 10) || "
                 "' seconds') FROM n) "
                 "INSERT INTO activities (timestamp, date_str, time_str, app_name, window_title, app_path, duration, "
                 "category, productive, start_time, end_time, session_id, window_id, confidence, classifier_type, "
                 "project, task_hint, task_id) "
                 "SELECT t, substr(t, 1, 10), substr(t, 12), 'code.exe', 'main.cpp #' || i, 'C:\\code.exe', 10, "
                 "'категория_' || (i % 7), CASE WHEN i % 3 = 0 THEN 'Нет' ELSE 'Да' END, t, t, 'sess_' || i, "
                 "'w', '0.900', 'Правила', 'Проект ' || (i % 4), '', %2 + i % 5 FROM s")
                 .arg(kSessions - 1)
                 .arg(task));
    QCOMPARE(rows_of(*dm_, "activities"), kSessions);
    // A long task list besides: the listing sums each task's time from an
    // index, so its sessions alone would make it a quick read.
    exec_sql(dm_->db_name(),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO tasks (title, project, keyword, status, estimate_sec, created_at, description, "
                            "checklist, tags, priority) SELECT 'Задача ' || i, 'Проект ' || (i % 9), 'kw' || i, "
                            "'todo', 3600, '2024-02-01T09:00:00', 'Описание задачи ' || i, '[]', '[]', 'medium' FROM n")
                 .arg(kListedTasks - 1));
}

void TestReaderConcurrency::cleanupTestCase()
{
    dm_.reset();
    env_.reset();
}

void TestReaderConcurrency::writes_do_not_wait_for_a_reader_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::newRow("journal of the whole history") << Reader([](DataManager &dm) {
        return dm.get_log_for_period("2024-01-01", "2099-12-31", DataManager::kMaxJournalLimit).size();
    });
    QTest::newRow("focus metrics of the whole history") << Reader([](DataManager &dm) {
        dm.get_advanced_metrics("2024-01-01", "2099-12-31", {"категория_1"}, {});
        return std::size_t(1);
    });
    QTest::newRow("sessions of a full day")
        << Reader([](DataManager &dm) { return dm._sessions_for_date("2024-01-03").size(); });
    QTest::newRow("task listing") << Reader([](DataManager &dm) { return dm.get_all_tasks_with_time().size(); });
}

void TestReaderConcurrency::writes_do_not_wait_for_a_reader()
{
    QFETCH(Reader, reader);
    DataManager &dm = *dm_;
    QVERIFY(reader(dm) > 0); // warms the page cache
    const std::int64_t stored_before = rows_of(dm, "activities");

    for (int round = 0; round < kRounds; ++round) {
        std::atomic<bool> reading{false};
        Clock::time_point read_start;
        Clock::time_point read_end;
        std::thread thread([&] {
            read_start = Clock::now();
            reading = true;
            reader(dm);
            read_end = Clock::now();
        });
        while (!reading)
            std::this_thread::yield();
        // Well inside the read (which takes far longer), one batch of ten.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const Clock::time_point write_start = Clock::now();
        for (int i = 0; i < 10; ++i)
            dm.add_session_data(make_session_record(
                QStringLiteral("2025-01-01T10:%1:00").arg(round * 10 + i, 2, 10, QLatin1Char('0'))));
        const Clock::time_point write_end = Clock::now();
        thread.join();
        QCOMPARE(dm.buffered_count(), std::size_t(0)); // the batch was written

        const double read_ms = ms_between(read_start, read_end);
        const double write_ms = ms_between(write_start, write_end);
        const QString figures =
            QStringLiteral("round %1: read %2 ms, write %3 ms").arg(round).arg(read_ms).arg(write_ms);
        qInfo().noquote() << figures;
        // The fixture must make the read long enough to tell the two apart.
        QVERIFY2(read_ms > 20, qPrintable(figures));
        // A write that waited for the reader would end after it.
        QVERIFY2(write_end < read_end, qPrintable(figures));
        QVERIFY2(write_ms < read_ms / 3, qPrintable(figures));
    }
    QCOMPARE(rows_of(dm, "activities"), stored_before + 10 * kRounds);
}

QTEST_GUILESS_MAIN(TestReaderConcurrency)
#include "test_reader_concurrency.moc"
