#include "core/data_manager.h"
#include "core/tracker_wiring.h"
#include "support/log_capture.h"
#include "support/storage_support.h"
#include "support/task_support.h"
#include "support/temp_appdata.h"
#include "utils/local_time.h"
#include "support/storage_test_access.h"

#include <QtTest>

#include <functional>

// The task store on a real database: creation with its date defaults, status
// changes, full and partial edits, deletion, the listing with spent time and a
// task's history.
class TestTaskStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void add_task_dates_data();
    void add_task_dates();
    void add_task_stores_every_field();
    void add_task_depends_on_forms_data();
    void add_task_depends_on_forms();
    void null_title_fails_and_empty_title_is_stored();
    void status_changes_stamp_completion();
    void full_update_writes_eleven_fields();
    void partial_update_writes_only_its_three_fields_data();
    void partial_update_writes_only_its_three_fields();
    void delete_keeps_sessions_and_never_reuses_ids();
    void unknown_ids_are_no_failure();
    void listing_counts_productive_bound_time();
    void listing_order();
    void history_lists_productive_sessions_newest_first();
    void engine_sees_the_listed_tasks();
    void failures_answer_neutrally_and_log_data();
    void failures_answer_neutrally_and_log();
};

namespace {

QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> opt(const QString &text)
{
    if (text == QLatin1String("<none>"))
        return std::nullopt;
    return text;
}

QString text_of(const RawRow &row, const char *column)
{
    return describe(row.at(column));
}

const TaskRecord *find(const std::vector<TaskRecord> &tasks, std::int64_t id)
{
    for (const TaskRecord &t : tasks)
        if (t.id == id)
            return &t;
    return nullptr;
}

void hide_tasks(DataManager &dm, bool hide)
{
    db::Connection conn = open_database(dm.db_name());
    conn.exec(hide ? "ALTER TABLE tasks RENAME TO tasks_hidden" : "ALTER TABLE tasks_hidden RENAME TO tasks");
}

} // namespace

void TestTaskStore::add_task_dates_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("stored_start");
    QTest::addColumn<QString>("stored_end");

    QTest::newRow("none: today and tomorrow") << "<none>" << "<none>" << day(0) << day(1);
    QTest::newRow("empty: today and tomorrow") << "" << "" << day(0) << day(1);
    QTest::newRow("start in the past keeps tomorrow")
        << "2024-01-15 09:00" << "<none>" << "2024-01-15 09:00" << day(1);
    // The end would be tomorrow, before a start next week: it follows the start.
    QTest::newRow("start next week moves the default end")
        << day(7) + " 10:00" << "<none>" << day(7) + " 10:00" << day(8);
    QTest::newRow("start tomorrow keeps tomorrow") << day(1) << "" << day(1) << day(1);
    QTest::newRow("given end before start becomes the start")
        << "2030-05-10" << "2030-05-01" << "2030-05-10" << "2030-05-10";
    QTest::newRow("given end earlier the same day") << "2030-05-10 14:00" << "2030-05-10 09:00"
                                                    << "2030-05-10 14:00" << "2030-05-10 14:00";
    QTest::newRow("date-only end covers its whole day")
        << "2030-05-10 14:00" << "2030-05-10" << "2030-05-10 14:00" << "2030-05-10";
    QTest::newRow("end after start kept") << "2030-05-10" << "2030-05-12 10:00" << "2030-05-10"
                                          << "2030-05-12 10:00";
    QTest::newRow("unreadable dates kept as given") << "soon" << "later" << "soon" << "later";
}

void TestTaskStore::add_task_dates()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, stored_start);
    QFETCH(QString, stored_end);
    TempAppData env;
    DataManager dm;
    const std::int64_t id = dm.add_task(QStringLiteral("Отчёт"), QString(), QString(), 0, QString(), opt(start), opt(end));
    QVERIFY(id > 0);
    const RawRow row = raw_task(dm, id);
    QCOMPARE(text_of(row, "start_date"), "text:" + stored_start);
    QCOMPARE(text_of(row, "end_date"), "text:" + stored_end);
}

void TestTaskStore::add_task_stores_every_field()
{
    TempAppData env;
    DataManager dm;
    const LocalDateTime before = LocalDateTime::now();
    const QString checklist = QStringLiteral(R"([{"text": "Проверить", "checked": false}])");
    const std::int64_t id = dm.add_task(QStringLiteral("Релиз"), QStringLiteral("Tempovia"), QStringLiteral("release, ci"),
                                        7200, QStringLiteral("описание"), QStringLiteral("2025-03-01 09:00"),
                                        QStringLiteral("2025-03-05 18:00"), QStringLiteral("[1, 2]"),
                                        QStringLiteral("high"), checklist, QStringLiteral(R"(["urgent", "bug"])"));
    const LocalDateTime after = LocalDateTime::now();
    const RawRow row = raw_task(dm, id);
    QCOMPARE(text_of(row, "title"), QStringLiteral("text:Релиз"));
    QCOMPARE(text_of(row, "project"), QStringLiteral("text:Tempovia"));
    QCOMPARE(text_of(row, "keyword"), QStringLiteral("text:release, ci"));
    QCOMPARE(text_of(row, "status"), QStringLiteral("text:todo"));
    QCOMPARE(text_of(row, "estimate_sec"), QStringLiteral("int:7200"));
    QCOMPARE(text_of(row, "description"), QStringLiteral("text:описание"));
    QCOMPARE(text_of(row, "checklist"), "text:" + checklist);
    QCOMPARE(text_of(row, "tags"), QStringLiteral(R"(text:["urgent", "bug"])"));
    QCOMPARE(text_of(row, "start_date"), QStringLiteral("text:2025-03-01 09:00"));
    QCOMPARE(text_of(row, "end_date"), QStringLiteral("text:2025-03-05 18:00"));
    QCOMPARE(text_of(row, "depends_on"), QStringLiteral("text:[1, 2]"));
    QCOMPARE(text_of(row, "priority"), QStringLiteral("text:high"));
    QCOMPARE(text_of(row, "completed_at"), QStringLiteral("NULL"));
    QCOMPARE(text_of(row, "sort_order"), QStringLiteral("int:0"));
    const auto created = LocalDateTime::parse(std::get<QString>(row.at("created_at")));
    QVERIFY(created && before <= *created && *created <= after);

    // The nine-argument form takes the defaults of priority, checklist and tags.
    const std::int64_t plain = dm.add_task(QStringLiteral("Мелочь"), QString(), QString(), 0, QString(),
                                           std::nullopt, std::nullopt, TaskDependsOn{});
    const RawRow short_row = raw_task(dm, plain);
    QCOMPARE(text_of(short_row, "priority"), QStringLiteral("text:medium"));
    QCOMPARE(text_of(short_row, "checklist"), QStringLiteral("text:[]"));
    QCOMPARE(text_of(short_row, "tags"), QStringLiteral("text:[]"));
    QCOMPARE(text_of(short_row, "depends_on"), QStringLiteral("NULL"));
    QCOMPARE(text_of(short_row, "description"), QStringLiteral("text:"));
}

void TestTaskStore::add_task_depends_on_forms_data()
{
    QTest::addColumn<int>("kind"); // 0 none, 1 integer, 2 text
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("none") << 0 << "" << "NULL";
    QTest::newRow("one id of an older version") << 1 << "7" << "int:7";
    QTest::newRow("JSON array stays text") << 2 << "[3, 4]" << "text:[3, 4]";
    QTest::newRow("digits alone become an integer") << 2 << "5" << "int:5";
    QTest::newRow("empty array") << 2 << "[]" << "text:[]";
}

void TestTaskStore::add_task_depends_on_forms()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    TempAppData env;
    DataManager dm;
    TaskDependsOn dep;
    if (kind == 1)
        dep = value.toLongLong();
    else if (kind == 2)
        dep = value;
    const std::int64_t id = dm.add_task(QStringLiteral("t"), QString(), QString(), 0, QString(), std::nullopt,
                                        std::nullopt, dep);
    QCOMPARE(text_of(raw_task(dm, id), "depends_on"), stored);
    // The listing hands the stored form back.
    const std::vector<TaskRecord> tasks = dm.get_all_tasks_with_time();
    const TaskRecord *t = find(tasks, id);
    QVERIFY(t);
    QCOMPARE(describe(std::visit([](const auto &v) -> db::Value { return v; }, t->depends_on)), stored);
}

void TestTaskStore::null_title_fails_and_empty_title_is_stored()
{
    TempAppData env;
    DataManager dm;
    LogCapture log;
    QCOMPARE(dm.add_task(std::nullopt, QString(), QString(), 0), std::int64_t(-1));
    const QStringList lines = log.matching(QStringLiteral("Ошибка добавления задачи: "));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QStringLiteral("ERROR | Ошибка добавления задачи: NOT NULL constraint failed")),
             qPrintable(lines[0]));
    QCOMPARE(count_rows(dm.db_name(), QStringLiteral("tasks")), 0);

    const std::int64_t id = dm.add_task(QString(QLatin1String("")), QString(), QString(), 0);
    QVERIFY(id > 0);
    QCOMPARE(text_of(raw_task(dm, id), "title"), QStringLiteral("text:"));
}

void TestTaskStore::status_changes_stamp_completion()
{
    TempAppData env;
    DataManager dm;
    const std::int64_t id = dm.add_task(QStringLiteral("t"), QString(), QString(), 0);

    QVERIFY(dm.update_task_status(id, QStringLiteral("in_progress")));
    QCOMPARE(text_of(raw_task(dm, id), "status"), QStringLiteral("text:in_progress"));
    QCOMPARE(text_of(raw_task(dm, id), "completed_at"), QStringLiteral("NULL"));

    const LocalDateTime before = LocalDateTime::now();
    QVERIFY(dm.update_task_status(id, QStringLiteral("done")));
    const QString first = std::get<QString>(raw_task(dm, id).at("completed_at"));
    const auto first_time = LocalDateTime::parse(first);
    QVERIFY(first_time && *first_time >= before && *first_time <= LocalDateTime::now());

    // Done again: a new completion time.
    QTest::qWait(5);
    QVERIFY(dm.update_task_status(id, QStringLiteral("done")));
    const QString second = std::get<QString>(raw_task(dm, id).at("completed_at"));
    QVERIFY2(*LocalDateTime::parse(second) > *first_time, qPrintable(first + " / " + second));

    // Leaving done clears it; "Done" is not "done".
    QVERIFY(dm.update_task_status(id, QStringLiteral("todo")));
    QCOMPARE(text_of(raw_task(dm, id), "completed_at"), QStringLiteral("NULL"));
    QVERIFY(dm.update_task_status(id, QStringLiteral("Done")));
    QCOMPARE(text_of(raw_task(dm, id), "status"), QStringLiteral("text:Done"));
    QCOMPARE(text_of(raw_task(dm, id), "completed_at"), QStringLiteral("NULL"));
}

void TestTaskStore::full_update_writes_eleven_fields()
{
    TempAppData env;
    DataManager dm;
    const std::int64_t id = dm.add_task(QStringLiteral("old"), QStringLiteral("P"), QStringLiteral("k"), 3600,
                                        QStringLiteral("d"), QStringLiteral("2025-01-01"), QStringLiteral("2025-01-02"),
                                        QStringLiteral("[9]"), QStringLiteral("low"));
    QVERIFY(dm.update_task_status(id, QStringLiteral("done")));
    QVERIFY(dm.move_task_order(id, QStringLiteral("up")));
    const RawRow before = raw_task(dm, id);

    QVERIFY(dm.update_task_details(id, {QStringLiteral("new"), QStringLiteral("Q"), QStringLiteral("kw"), 7200,
                                        QStringLiteral("дд"), QStringLiteral(R"([{"text": "a", "checked": true}])"),
                                        QStringLiteral(R"(["idea"])"), QStringLiteral("2025-02-01 10:00"),
                                        QStringLiteral("2025-02-03 12:00"), TaskDependsOn{QStringLiteral("[1, 2]")},
                                        QStringLiteral("high")}));
    RawRow row = raw_task(dm, id);
    QCOMPARE(text_of(row, "title"), QStringLiteral("text:new"));
    QCOMPARE(text_of(row, "project"), QStringLiteral("text:Q"));
    QCOMPARE(text_of(row, "keyword"), QStringLiteral("text:kw"));
    QCOMPARE(text_of(row, "estimate_sec"), QStringLiteral("int:7200"));
    QCOMPARE(text_of(row, "description"), QStringLiteral("text:дд"));
    QCOMPARE(text_of(row, "checklist"), QStringLiteral(R"(text:[{"text": "a", "checked": true}])"));
    QCOMPARE(text_of(row, "tags"), QStringLiteral(R"(text:["idea"])"));
    QCOMPARE(text_of(row, "start_date"), QStringLiteral("text:2025-02-01 10:00"));
    QCOMPARE(text_of(row, "end_date"), QStringLiteral("text:2025-02-03 12:00"));
    QCOMPARE(text_of(row, "depends_on"), QStringLiteral("text:[1, 2]"));
    QCOMPARE(text_of(row, "priority"), QStringLiteral("text:high"));
    for (const char *kept : {"status", "created_at", "completed_at", "sort_order"})
        QCOMPARE(text_of(row, kept), text_of(before, kept));

    // None is written as null: a full update with no end date clears it.
    QVERIFY(dm.update_task_details(id, {.title = QStringLiteral("new"), .end_date = std::nullopt}));
    row = raw_task(dm, id);
    QCOMPARE(text_of(row, "end_date"), QStringLiteral("NULL"));
    QCOMPARE(text_of(row, "depends_on"), QStringLiteral("NULL"));
    QCOMPARE(text_of(row, "project"), QStringLiteral("NULL"));
    QCOMPARE(text_of(row, "status"), QStringLiteral("text:done"));

    // A null title violates the table's constraint: nothing changes.
    LogCapture log;
    QVERIFY(!dm.update_task_details(id, {}));
    QCOMPARE(log.matching(QStringLiteral("ERROR | Ошибка обновления задачи: NOT NULL")).size(), 1);
    QCOMPARE(text_of(raw_task(dm, id), "title"), QStringLiteral("text:new"));
}

void TestTaskStore::partial_update_writes_only_its_three_fields_data()
{
    QTest::addColumn<TaskDetails>("details");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("end_date");
    QTest::addColumn<QString>("depends_on");

    QTest::newRow("matrix drop: priority and end date")
        << TaskDetails{.title = QStringLiteral("ignored"), .estimate_sec = 1,
                       .end_date = QStringLiteral("2025-06-01"), .priority = QStringLiteral("high")}
        << "text:high" << "text:2025-06-01" << "text:[5]";
    QTest::newRow("gantt: clear links")
        << TaskDetails{.depends_on = TaskDependsOn{QStringLiteral("[]")}} << "text:low" << "text:2025-01-02"
        << "text:[]";
    QTest::newRow("nothing given changes nothing") << TaskDetails{.title = QStringLiteral("x")} << "text:low"
                                                   << "text:2025-01-02" << "text:[5]";
    QTest::newRow("empty text counts as given")
        << TaskDetails{.end_date = QString(QLatin1String("")), .priority = QString(QLatin1String(""))} << "text:"
        << "text:" << "text:[5]";
    QTest::newRow("null dependency written") << TaskDetails{.depends_on = TaskDependsOn{}} << "text:low"
                                             << "text:2025-01-02" << "NULL";
}

void TestTaskStore::partial_update_writes_only_its_three_fields()
{
    QFETCH(TaskDetails, details);
    QFETCH(QString, priority);
    QFETCH(QString, end_date);
    QFETCH(QString, depends_on);
    TempAppData env;
    DataManager dm;
    const std::int64_t id = dm.add_task(QStringLiteral("keep"), QStringLiteral("P"), QStringLiteral("k"), 60,
                                        QStringLiteral("d"), QStringLiteral("2025-01-01"), QStringLiteral("2025-01-02"),
                                        QStringLiteral("[5]"), QStringLiteral("low"));
    const RawRow before = raw_task(dm, id);
    QVERIFY(dm.update_task_details(id, details, true));
    const RawRow row = raw_task(dm, id);
    QCOMPARE(text_of(row, "priority"), priority);
    QCOMPARE(text_of(row, "end_date"), end_date);
    QCOMPARE(text_of(row, "depends_on"), depends_on);
    for (const auto &[column, value] : before) {
        if (column != "priority" && column != "end_date" && column != "depends_on")
            QCOMPARE(describe(row.at(column)), describe(value));
    }
}

void TestTaskStore::delete_keeps_sessions_and_never_reuses_ids()
{
    TempAppData env;
    DataManager dm;
    dm.add_task(QStringLiteral("first"), QString(), QString(), 0);
    const std::int64_t id = dm.add_task(QStringLiteral("gone"), QString(), QString(), 0);
    const std::int64_t other = dm.add_task(QStringLiteral("depends"), QString(), QString(), 0, QString(),
                                           std::nullopt, std::nullopt, QString::number(id));
    insert_task_session(dm, id, 120, QStringLiteral("Да"), QStringLiteral("2025-03-01T10:00:00"));

    QVERIFY(dm.delete_task(id));
    QVERIFY(raw_task(dm, id).empty());
    QVERIFY(!find(dm.get_all_tasks_with_time(), id));
    QCOMPARE(dm.get_all_tasks_with_time().size(), std::size_t(2));
    // The session keeps the id; the other task's list keeps it as well.
    db::Connection conn = raw_connection(dm);
    QCOMPARE(conn.query_int("SELECT task_id FROM activities"), std::optional<std::int64_t>(id));
    conn.close();
    QCOMPARE(text_of(raw_task(dm, other), "depends_on"), QStringLiteral("int:%1").arg(id));

    // A new task never takes the deleted id, so the old time never counts for it.
    QVERIFY(dm.delete_task(other));
    const std::int64_t next = dm.add_task(QStringLiteral("new"), QString(), QString(), 0);
    QVERIFY(next > other);
    QCOMPARE(find(dm.get_all_tasks_with_time(), next)->spent_sec, std::int64_t(0));
}

void TestTaskStore::unknown_ids_are_no_failure()
{
    TempAppData env;
    DataManager dm;
    LogCapture log;
    QVERIFY(dm.update_task_status(404, QStringLiteral("done")));
    QVERIFY(dm.delete_task(404));
    QVERIFY(dm.update_task_details(404, {.title = QStringLiteral("x")}));
    QVERIFY(dm.update_task_details(404, {.priority = QStringLiteral("high")}, true));
    QVERIFY(dm.get_task_time_history(404).empty());
    QCOMPARE(count_rows(dm.db_name(), QStringLiteral("tasks")), 0);
    QVERIFY(log.lines().isEmpty());
}

void TestTaskStore::listing_counts_productive_bound_time()
{
    TempAppData env;
    DataManager dm;
    const std::int64_t busy = dm.add_task(QStringLiteral("busy"), QStringLiteral("P"), QStringLiteral("kw"), 3600);
    const std::int64_t idle = dm.add_task(QStringLiteral("idle"), QString(), QString(), 0);
    insert_task_session(dm, busy, 100, QStringLiteral("Да"), QStringLiteral("2025-03-01T10:00:00"));
    insert_task_session(dm, busy, 250, QStringLiteral("Да"), QStringLiteral("2025-03-02T10:00:00"));
    insert_task_session(dm, busy, 999, QStringLiteral("Нет"), QStringLiteral("2025-03-02T11:00:00"));
    insert_task_session(dm, idle, 40, QStringLiteral("Нет"), QStringLiteral("2025-03-02T11:00:00"));

    std::vector<TaskRecord> tasks = dm.get_all_tasks_with_time();
    QCOMPARE(tasks.size(), std::size_t(2)); // each task once, whatever its sessions
    const TaskRecord *b = find(tasks, busy);
    QCOMPARE(b->spent_sec, std::int64_t(350));
    QCOMPARE(b->title, QStringLiteral("busy"));
    QCOMPARE(b->project, QStringLiteral("P"));
    QCOMPARE(b->keyword, QStringLiteral("kw"));
    QCOMPARE(b->status, QStringLiteral("todo"));
    QCOMPARE(b->estimate_sec, std::int64_t(3600));
    QCOMPARE(b->priority, QStringLiteral("medium"));
    QCOMPARE(b->start_date, std::optional<QString>(day(0)));
    QCOMPARE(find(tasks, idle)->spent_sec, std::int64_t(0));

    // A session still in the buffer counts once it is written.
    SessionRecord r = make_session_record(QStringLiteral("2025-03-03T09:00:00"), 30);
    r.task_id = busy;
    dm.add_session_data(r);
    QCOMPARE(find(dm.get_all_tasks_with_time(), busy)->spent_sec, std::int64_t(350));
    dm.flush();
    QCOMPARE(find(dm.get_all_tasks_with_time(), busy)->spent_sec, std::int64_t(380));

    // Rows written before the date columns existed list with null dates.
    {
        db::Connection conn = raw_connection(dm);
        conn.run("UPDATE tasks SET start_date = NULL, end_date = NULL WHERE id = ?", idle);
    }
    tasks = dm.get_all_tasks_with_time();
    const TaskRecord *i = find(tasks, idle);
    QVERIFY(!i->start_date && !i->end_date);
}

void TestTaskStore::listing_order()
{
    TempAppData env;
    DataManager dm;
    // Created in this order, with the clock moving on between them.
    std::vector<std::int64_t> ids;
    for (const char *title : {"a", "b", "c", "d"}) {
        ids.push_back(dm.add_task(QString::fromLatin1(title), QString(), QString(), 0));
        QTest::qWait(2);
    }
    const auto titles = [&dm] {
        QStringList out;
        for (const TaskRecord &t : dm.get_all_tasks_with_time())
            out << t.title;
        return out.join(QLatin1Char(' '));
    };
    // Equal sort order: newest first, the first created last.
    QCOMPARE(titles(), QStringLiteral("d c b a"));
    // One step up lists "a" above every task never moved.
    QVERIFY(dm.move_task_order(ids[0], QStringLiteral("up")));
    QCOMPARE(titles(), QStringLiteral("a d c b"));
    QVERIFY(dm.move_task_order(ids[3], QStringLiteral("down")));
    QCOMPARE(titles(), QStringLiteral("a c b d"));
    // A null sort order counts as 0.
    {
        db::Connection conn = raw_connection(dm);
        conn.run("UPDATE tasks SET sort_order = NULL WHERE id = ?", ids[3]);
    }
    QCOMPARE(titles(), QStringLiteral("a d c b"));
}

void TestTaskStore::history_lists_productive_sessions_newest_first()
{
    TempAppData env;
    DataManager dm;
    const std::int64_t id = dm.add_task(QStringLiteral("t"), QString(), QString(), 0);
    const std::int64_t other = dm.add_task(QStringLiteral("o"), QString(), QString(), 0);
    insert_task_session(dm, id, 60, QStringLiteral("Да"), QStringLiteral("2025-03-01T10:00:00"), QStringLiteral("old"));
    insert_task_session(dm, id, 90, QStringLiteral("Да"), QStringLiteral("2025-03-03T08:30:15"), QStringLiteral("new"));
    insert_task_session(dm, id, 70, QStringLiteral("Нет"), QStringLiteral("2025-03-04T10:00:00"), QStringLiteral("no"));
    insert_task_session(dm, other, 80, QStringLiteral("Да"), QStringLiteral("2025-03-05T10:00:00"));

    const auto rows = dm.get_task_time_history(id);
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0].date_str, QStringLiteral("2025-03-03"));
    QCOMPARE(rows[0].time_str, QStringLiteral("08:30:15"));
    QCOMPARE(rows[0].duration, std::int64_t(90));
    QCOMPARE(rows[0].app_name, QStringLiteral("code.exe"));
    QCOMPARE(rows[0].window_title, QStringLiteral("new"));
    QCOMPARE(rows[1].window_title, QStringLiteral("old"));
}

void TestTaskStore::engine_sees_the_listed_tasks()
{
    TempAppData env;
    DataManager dm;
    const std::int64_t a = dm.add_task(QStringLiteral("Отчёт"), QStringLiteral("P"), QStringLiteral("отчёт, report"), 0);
    QTest::qWait(2);
    const std::int64_t b = dm.add_task(QStringLiteral("Релиз"), QString(), QString(), 0);
    QVERIFY(dm.update_task_status(b, QStringLiteral("done")));
    DataManagerTrackerStorage storage(dm);
    const std::vector<TrackerTask> tasks = storage.get_all_tasks_with_time();
    QCOMPARE(tasks.size(), std::size_t(2));
    QCOMPARE(tasks[0].id, b);
    QCOMPARE(tasks[0].status, QStringLiteral("done"));
    QCOMPARE(tasks[1].id, a);
    QCOMPARE(tasks[1].title, QStringLiteral("Отчёт"));
    QCOMPARE(tasks[1].project, QStringLiteral("P"));
    QCOMPARE(tasks[1].keyword, QStringLiteral("отчёт, report"));
    QCOMPARE(tasks[1].status, QStringLiteral("todo"));
}

using StoreOp = std::function<bool(DataManager &)>;
Q_DECLARE_METATYPE(StoreOp)

void TestTaskStore::failures_answer_neutrally_and_log_data()
{
    QTest::addColumn<StoreOp>("op");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("add") << StoreOp([](DataManager &dm) { return dm.add_task(QStringLiteral("t"), {}, {}, 0) == -1; })
                         << "Ошибка добавления задачи: ";
    QTest::newRow("status") << StoreOp([](DataManager &dm) { return !dm.update_task_status(1, "done"); })
                            << "Ошибка обновления статуса задачи: ";
    QTest::newRow("delete") << StoreOp([](DataManager &dm) { return !dm.delete_task(1); })
                            << "Ошибка удаления задачи: ";
    QTest::newRow("details") << StoreOp([](DataManager &dm) { return !dm.update_task_details(1, {.title = "x"}); })
                             << "Ошибка обновления задачи: ";
    QTest::newRow("listing") << StoreOp([](DataManager &dm) { return dm.get_all_tasks_with_time().empty(); })
                             << "Ошибка получения задач: ";
    QTest::newRow("history") << StoreOp([](DataManager &dm) {
        db::Connection conn = raw_connection(dm);
        conn.exec("ALTER TABLE activities RENAME TO activities_hidden");
        conn.close();
        const bool empty = dm.get_task_time_history(1).empty();
        conn = raw_connection(dm);
        conn.exec("ALTER TABLE activities_hidden RENAME TO activities");
        return empty;
    }) << "Ошибка получения истории задачи: ";
}

void TestTaskStore::failures_answer_neutrally_and_log()
{
    QFETCH(StoreOp, op);
    QFETCH(QString, prefix);
    TempAppData env;
    DataManager dm;
    insert_task_session(dm, 1, 60, QStringLiteral("Да"), QStringLiteral("2025-03-01T10:00:00"));
    hide_tasks(dm, true);
    LogCapture log;
    QVERIFY(op(dm));
    const QStringList lines = log.matching(prefix);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith("ERROR | " + prefix) && lines[0].size() > prefix.size() + 8, qPrintable(lines[0]));
    hide_tasks(dm, false);
    // The storage lock was let go: the buffer and the listing work again.
    dm.add_session_data(make_session_record(QStringLiteral("2025-03-01T11:00:00")));
    dm.flush();
    QCOMPARE(count_rows(dm.db_name(), QStringLiteral("activities")), 2);
    QVERIFY(dm.get_all_tasks_with_time().empty());
}

QTEST_GUILESS_MAIN(TestTaskStore)
#include "test_task_store.moc"
