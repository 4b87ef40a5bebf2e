#include "core/data_manager.h"
#include "core/db/sqlite_api.h"
#include "support/log_capture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <thread>
#include <vector>

using namespace std::chrono_literals;

class TestSessionBuffer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tenth_record_writes_the_batch_in_order();
    void columns_stored_as_given();
    void flush_of_empty_buffer_opens_nothing();
    void failed_write_keeps_records_for_the_next_flush();
    void pending_records_are_bounded();
    void oldest_record_written_after_max_age();
    void timer_retries_a_failed_write();
    void destruction_writes_the_rest();
    void concurrent_writers_lose_nothing();
    void day_read_back_as_timeline();
    void failed_day_read_is_empty_and_logged();
};

namespace {

std::int64_t rows(const DataManager &dm)
{
    return count_rows(dm.db_name(), QStringLiteral("activities"));
}

void hide_activities(const DataManager &dm, bool hide)
{
    db::Connection conn = open_database(dm.db_name());
    conn.exec(hide ? "ALTER TABLE activities RENAME TO activities_hidden"
                   : "ALTER TABLE activities_hidden RENAME TO activities");
}

} // namespace

void TestSessionBuffer::tenth_record_writes_the_batch_in_order()
{
    TempAppData env;
    DataManager dm;
    for (int i = 0; i < 9; ++i)
        dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:%1:00").arg(i, 2, 10, QLatin1Char('0'))));
    // An empty record is ignored and does not count towards the batch.
    dm.add_session_data(SessionRecord{});
    QCOMPARE(dm.buffered_count(), std::size_t(9));
    QCOMPARE(rows(dm), 0);

    dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:09:00")));
    QCOMPARE(dm.buffered_count(), std::size_t(0));
    QCOMPARE(rows(dm), 10);

    db::Connection conn = open_database(dm.db_name());
    db::Statement st = conn.prepare("SELECT end_time FROM activities ORDER BY id");
    int i = 0;
    while (st.step())
        QCOMPARE(st.text(0), QStringLiteral("2024-03-01T10:%1:00").arg(i++, 2, 10, QLatin1Char('0')));
    QCOMPARE(i, 10);
}

void TestSessionBuffer::columns_stored_as_given()
{
    TempAppData env;
    DataManager dm;
    SessionRecord full = make_session_record(QStringLiteral("2024-03-01T10:00:00.250000"), 125);
    full.project = QStringLiteral("Tempovia");
    full.task_hint = QStringLiteral("[Отчёт]");
    full.task_id = 7;
    SessionRecord bare = make_session_record(QStringLiteral("2024-03-01T11:00:00"));
    bare.project.reset();
    bare.task_hint.clear();
    bare.task_id.reset();
    dm.add_session_data(full);
    dm.add_session_data(bare);
    dm.flush();

    db::Connection conn = open_database(dm.db_name());
    db::Statement st = conn.prepare(
        "SELECT timestamp, date_str, time_str, app_name, window_title, app_path, duration, category, productive, "
        "start_time, end_time, session_id, window_id, confidence, classifier_type, project, task_hint, task_id, "
        "typeof(project), typeof(task_hint), typeof(task_id) FROM activities ORDER BY id");
    QVERIFY(st.step());
    const QStringList expected = {full.timestamp, full.date_str, full.time_str, full.app_name, full.window_title,
                                  full.app_path, QStringLiteral("125"), full.category, full.productive,
                                  full.start_time, full.end_time, full.session_id, full.window_id, full.confidence,
                                  full.classifier_type, QStringLiteral("Tempovia"), QStringLiteral("[Отчёт]"),
                                  QStringLiteral("7")};
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(st.text(c), expected[c]);
    QCOMPARE(st.text(1), QStringLiteral("2024-03-01"));
    QCOMPARE(st.text(2), QStringLiteral("10:00:00"));
    QCOMPARE(st.column_type(6), SQLITE_INTEGER);

    // No project or task: NULL; no task hint: empty text.
    QVERIFY(st.step());
    QCOMPARE(st.text(18), QStringLiteral("null"));
    QCOMPARE(st.text(19), QStringLiteral("text"));
    QCOMPARE(st.text(16), QStringLiteral(""));
    QCOMPARE(st.text(20), QStringLiteral("null"));
    QVERIFY(!st.step());
}

void TestSessionBuffer::flush_of_empty_buffer_opens_nothing()
{
    TempAppData env;
    DataManager dm;
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(dm.db_name() + QLatin1String(suffix));
    dm.flush();
    QVERIFY(!QFile::exists(dm.db_name())); // a connection would have created the file
}

void TestSessionBuffer::failed_write_keeps_records_for_the_next_flush()
{
    TempAppData env;
    LogCapture log;
    DataManager dm(QStringLiteral("activity_data.db"), 3);
    hide_activities(dm, true);
    for (int i = 0; i < 3; ++i)
        dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:0%1:00").arg(i)));
    QCOMPARE(dm.buffered_count(), std::size_t(3));
    const QStringList errors = log.matching(QStringLiteral("❌ DB Error: "));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("ERROR | ❌ DB Error: no such table: activities")), qPrintable(errors[0]));

    // Until the retry time, a full buffer does not hammer the database.
    hide_activities(dm, false);
    dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:03:00")));
    QCOMPARE(dm.buffered_count(), std::size_t(4));
    QCOMPARE(rows(dm), 0);

    // An explicit flush writes everything, in arrival order.
    dm.flush();
    QCOMPARE(dm.buffered_count(), std::size_t(0));
    QCOMPARE(rows(dm), 4);
    db::Connection conn = open_database(dm.db_name());
    QCOMPARE(*conn.query_text("SELECT group_concat(time_str) FROM (SELECT time_str FROM activities ORDER BY id)"),
             QStringLiteral("10:00:00,10:01:00,10:02:00,10:03:00"));
    QCOMPARE(log.matching(QStringLiteral("❌ DB Error: ")).size(), 1);
}

void TestSessionBuffer::pending_records_are_bounded()
{
    TempAppData env;
    LogCapture log;
    DataManager dm(QStringLiteral("activity_data.db"), 10);
    hide_activities(dm, true);
    const SessionRecord rec = make_session_record(QStringLiteral("2024-03-01T10:00:00"));
    const std::size_t total = DataManager::kMaxPendingRecords + 5;
    for (std::size_t i = 0; i < total; ++i)
        dm.add_session_data(rec);
    QCOMPARE(dm.buffered_count(), DataManager::kMaxPendingRecords);
    QVERIFY(!log.matching(QStringLiteral("ERROR | ❌ Буфер сессий переполнен: ")).isEmpty());
    hide_activities(dm, false);
    dm.flush();
    QCOMPARE(rows(dm), std::int64_t(DataManager::kMaxPendingRecords));
}

void TestSessionBuffer::oldest_record_written_after_max_age()
{
    TempAppData env;
    DataManager dm;
    dm.set_buffer_max_age(300ms);
    QElapsedTimer timer;
    timer.start();
    dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:00:00")));
    QCOMPARE(rows(dm), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rows(dm), 1, 5000);
    QVERIFY(timer.elapsed() >= 290);
    QCOMPARE(dm.buffered_count(), std::size_t(0));
}

void TestSessionBuffer::timer_retries_a_failed_write()
{
    TempAppData env;
    LogCapture log;
    DataManager dm;
    dm.set_buffer_max_age(200ms);
    hide_activities(dm, true);
    dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:00:00")));
    QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QStringLiteral("❌ DB Error: ")).isEmpty(), 5000);
    QCOMPARE(dm.buffered_count(), std::size_t(1));
    hide_activities(dm, false);
    QTRY_COMPARE_WITH_TIMEOUT(rows(dm), 1, 5000);
    QCOMPARE(dm.buffered_count(), std::size_t(0));
}

void TestSessionBuffer::destruction_writes_the_rest()
{
    TempAppData env;
    QString path;
    {
        DataManager dm;
        path = dm.db_name();
        for (int i = 0; i < 3; ++i)
            dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:0%1:00").arg(i)));
    }
    QCOMPARE(count_rows(path, QStringLiteral("activities")), 3);
}

void TestSessionBuffer::concurrent_writers_lose_nothing()
{
    TempAppData env;
    DataManager dm;
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&dm, t] {
            for (int i = 0; i < kEach; ++i)
                dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:00:00"), 60, QStringLiteral("x"),
                                                        QStringLiteral("sess_%1_%2").arg(t).arg(i)));
        });
    }
    for (auto &th : threads)
        th.join();
    dm.flush();
    db::Connection conn = open_database(dm.db_name());
    QCOMPARE(*conn.query_int("SELECT count(DISTINCT session_id) FROM activities"), kThreads * kEach);
    QCOMPARE(*conn.query_int("SELECT count(*) FROM activities"), kThreads * kEach);
}

void TestSessionBuffer::day_read_back_as_timeline()
{
    TempAppData env;
    DataManager dm;
    {
        db::Connection conn = open_database(dm.db_name());
        conn.run("INSERT INTO tasks (id, title) VALUES (1, 'Отчёт'), (2, '')");
    }
    auto rec = [](const QString &end, std::int64_t dur) { return make_session_record(end, dur); };
    SessionRecord midnight = rec(QStringLiteral("2024-03-02T00:10:00"), 1200); // began on the 1st
    midnight.project.reset();
    SessionRecord with_task = rec(QStringLiteral("2024-03-02T09:00:00"), 60);
    with_task.task_id = 1;
    with_task.task_hint = QStringLiteral("hint-ignored");
    with_task.project = QStringLiteral("Tempovia");
    SessionRecord deleted_task = rec(QStringLiteral("2024-03-02T08:00:00"), 60);
    deleted_task.task_id = 99;
    deleted_task.task_hint = QStringLiteral("[Старое]");
    SessionRecord untitled_task = rec(QStringLiteral("2024-03-02T07:00:00"), 60);
    untitled_task.task_id = 2;
    untitled_task.task_hint = QStringLiteral("keyword");
    untitled_task.productive = QStringLiteral("Нет");
    SessionRecord odd_mark = rec(QStringLiteral("2024-03-02T06:00:00"), 60);
    odd_mark.productive = QStringLiteral("да");
    SessionRecord no_start = rec(QStringLiteral("2024-03-02T05:00:00"), 60);
    no_start.start_time = QStringLiteral("not a time");
    SessionRecord other_day = rec(QStringLiteral("2024-03-01T23:59:00"), 60);
    for (const auto &r : {midnight, with_task, deleted_task, untitled_task, odd_mark, no_start, other_day})
        dm.add_session_data(r);

    // Still buffered: not visible.
    QVERIFY(dm._sessions_for_date(QStringLiteral("2024-03-02")).empty());
    dm.flush();

    const std::vector<TimelineEntry> day = dm._sessions_for_date(QStringLiteral("2024-03-02"));
    QCOMPARE(day.size(), std::size_t(5)); // the row whose start is not a time is left out
    QCOMPARE(day[0].start_time.to_iso(), QStringLiteral("2024-03-01T23:50:00"));
    QCOMPARE(day[0].end_time.to_iso(), QStringLiteral("2024-03-02T00:10:00"));
    QCOMPARE(day[0].duration, std::optional<double>(1200.0));
    QVERIFY(day[0].productive);
    QVERIFY(!day[0].project.has_value());
    QCOMPARE(day[0].task_title, QStringLiteral(""));
    QCOMPARE(QString::fromStdString(day[0].window_info.app_name), QStringLiteral("code.exe"));
    QCOMPARE(QString::fromStdString(day[0].window_info.window_title), QStringLiteral("main.cpp — Tempovia"));

    QCOMPARE(day[1].end_time.to_iso(), QStringLiteral("2024-03-02T06:00:00"));
    QVERIFY(!day[1].productive); // only "Да" is productive
    QCOMPARE(day[2].task_title, QStringLiteral("keyword")); // task without a title
    QVERIFY(!day[2].productive);
    QCOMPARE(day[3].task_title, QStringLiteral("[Старое]")); // deleted task
    QCOMPARE(day[4].task_title, QStringLiteral("Отчёт"));
    QCOMPARE(day[4].project, std::optional<QString>(QStringLiteral("Tempovia")));

    QCOMPARE(dm._sessions_for_date(QStringLiteral("2024-03-01")).size(), std::size_t(1));
    QVERIFY(dm.get_today_data().empty());
    dm.add_session_data(rec(LocalDateTime::now().to_iso(), 5));
    dm.flush();
    QCOMPARE(dm.get_today_data().size(), std::size_t(1));
}

void TestSessionBuffer::failed_day_read_is_empty_and_logged()
{
    TempAppData env;
    LogCapture log;
    DataManager dm;
    dm.add_session_data(make_session_record(QStringLiteral("2024-03-02T09:00:00")));
    dm.flush();
    hide_activities(dm, true);
    QVERIFY(dm._sessions_for_date(QStringLiteral("2024-03-02")).empty());
    QCOMPARE(log.matching(QStringLiteral("Ошибка загрузки сессий")),
             QStringList{QStringLiteral("INFO | ⚠️ Ошибка загрузки сессий за 2024-03-02: no such table: activities")});
}

QTEST_GUILESS_MAIN(TestSessionBuffer)
#include "test_session_buffer.moc"
