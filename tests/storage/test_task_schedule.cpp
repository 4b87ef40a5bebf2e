#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/storage_support.h"
#include "support/task_support.h"
#include "support/temp_appdata.h"
#include "support/storage_test_access.h"

#include <QtTest>

#include <functional>

// The Gantt chart's writes: planned dates, dependency links, manual order.
class TestTaskSchedule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void add_dependency_data();
    void add_dependency();
    void links_keep_the_order_they_were_drawn();
    void dependency_on_missing_target_is_refused_quietly();
    void dependency_list_reading_data();
    void dependency_list_reading();
    void dependency_ids_for_views_data();
    void dependency_ids_for_views();
    void move_order_data();
    void move_order();
    void move_of_missing_task_is_refused_quietly();
    void update_dates_data();
    void update_dates();
    void update_many_dates_all_or_none();
    void failures_answer_false_and_log_data();
    void failures_answer_false_and_log();
};

namespace {

// Stores `stored` as the raw depends_on of `id` ("NULL", "int:N", "text:...",
// "real:N"); text of digits alone turns into an integer by the column's affinity.
void store_depends_on(DataManager &dm, std::int64_t id, const QString &stored)
{
    db::Connection conn = raw_connection(dm);
    db::Statement st = conn.prepare("UPDATE tasks SET depends_on = ? WHERE id = ?");
    if (stored == QLatin1String("NULL"))
        st.bind(1, nullptr);
    else if (stored.startsWith(QLatin1String("int:")))
        st.bind(1, stored.mid(4).toLongLong());
    else if (stored.startsWith(QLatin1String("real:")))
        st.bind(1, stored.mid(5).toDouble());
    else
        st.bind(1, stored.mid(5));
    st.bind(2, id);
    st.run();
}

std::int64_t new_task(DataManager &dm, const QString &title = QStringLiteral("t"))
{
    return dm.add_task(title, QString(), QString(), 0, QString(), QStringLiteral("2025-01-01"),
                       QStringLiteral("2025-01-02"));
}

} // namespace

void TestTaskSchedule::add_dependency_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("source"); // 0: the target itself
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("logged");

    QTest::newRow("null list") << "NULL" << 4 << true << "text:[4]" << false;
    QTest::newRow("empty array") << "text:[]" << 4 << true << "text:[4]" << false;
    QTest::newRow("empty text") << "text:" << 4 << true << "text:[4]" << false;
    QTest::newRow("zero is no dependency") << "int:0" << 4 << true << "text:[4]" << false;
    QTest::newRow("single id of an older version") << "int:7" << 9 << true << "text:[7, 9]" << false;
    QTest::newRow("appended last") << "text:[3, 1]" << 2 << true << "text:[3, 1, 2]" << false;
    QTest::newRow("source already listed") << "text:[3, 4]" << 4 << false << "text:[3, 4]" << false;
    QTest::newRow("single id already listed") << "int:4" << 4 << false << "int:4" << false;
    QTest::newRow("self link is stored") << "NULL" << 0 << true << "self" << false;
    QTest::newRow("source naming no task is stored") << "text:[]" << 999 << true << "text:[999]" << false;
    // A list that cannot be read is somebody's data: it stays and is reported.
    QTest::newRow("list cut after its first element") << "text:[3," << 4 << false << "text:[3," << true;
    QTest::newRow("array of texts") << R"(text:["a"])" << 4 << false << R"(text:["a"])" << true;
    QTest::newRow("JSON object") << R"(text:[{"id": 1}])" << 4 << false << R"(text:[{"id": 1}])" << true;
    QTest::newRow("words") << "text:abc" << 4 << false << "text:abc" << true;
    QTest::newRow("fractional number") << "real:2.5" << 4 << false << "real:2.5" << true;
}

void TestTaskSchedule::add_dependency()
{
    QFETCH(QString, stored);
    QFETCH(int, source);
    QFETCH(bool, answer);
    QFETCH(QString, after);
    QFETCH(bool, logged);
    TempAppData env;
    DataManager dm;
    const std::int64_t target = new_task(dm);
    store_depends_on(dm, target, stored);
    const std::int64_t source_id = source == 0 ? target : source;
    if (after == QLatin1String("self"))
        after = QStringLiteral("text:[%1]").arg(target);

    LogCapture log;
    QCOMPARE(dm.add_task_dependency(target, source_id), answer);
    QCOMPARE(describe(raw_task(dm, target).at("depends_on")), after);
    const QStringList warnings = log.matching(QStringLiteral("не распознаны"));
    QCOMPARE(warnings.size(), logged ? 1 : 0);
    if (logged)
        QVERIFY2(warnings[0].startsWith(QStringLiteral("WARNING | ")), qPrintable(warnings[0]));
    QCOMPARE(log.lines().size(), logged ? 1 : 0);
}

void TestTaskSchedule::links_keep_the_order_they_were_drawn()
{
    TempAppData env;
    DataManager dm;
    const std::int64_t a = new_task(dm), b = new_task(dm), c = new_task(dm);
    QVERIFY(dm.add_task_dependency(c, b));
    QVERIFY(dm.add_task_dependency(c, a));
    QVERIFY(!dm.add_task_dependency(c, b));
    QCOMPARE(describe(raw_task(dm, c).at("depends_on")), QStringLiteral("text:[%1, %2]").arg(b).arg(a));
    // Nothing else of the task changed.
    QCOMPARE(describe(raw_task(dm, c).at("start_date")), QStringLiteral("text:2025-01-01"));
    QCOMPARE(describe(raw_task(dm, c).at("status")), QStringLiteral("text:todo"));
}

void TestTaskSchedule::dependency_on_missing_target_is_refused_quietly()
{
    TempAppData env;
    DataManager dm;
    LogCapture log;
    QVERIFY(!dm.add_task_dependency(404, 1));
    QCOMPARE(count_rows(dm.db_name(), QStringLiteral("tasks")), 0);
    QVERIFY(log.lines().isEmpty());
}

void TestTaskSchedule::dependency_list_reading_data()
{
    QTest::addColumn<TaskDependsOn>("value");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("ids"); // as format_task_dependencies writes them
    QTest::newRow("null") << TaskDependsOn{} << true << "[]";
    QTest::newRow("zero") << TaskDependsOn{std::int64_t(0)} << true << "[]";
    QTest::newRow("one id") << TaskDependsOn{std::int64_t(12)} << true << "[12]";
    QTest::newRow("empty text") << TaskDependsOn{QString(QLatin1String(""))} << true << "[]";
    QTest::newRow("array") << TaskDependsOn{QStringLiteral("[5,6, 7]")} << true << "[5, 6, 7]";
    QTest::newRow("whole-number floats") << TaskDependsOn{QStringLiteral("[5.0]")} << true << "[5]";
    QTest::newRow("digits as text") << TaskDependsOn{QStringLiteral(" 8 ")} << true << "[8]";
    QTest::newRow("cut array") << TaskDependsOn{QStringLiteral("[1, ")} << false << "";
    QTest::newRow("fraction in array") << TaskDependsOn{QStringLiteral("[1.5]")} << false << "";
    QTest::newRow("null in array") << TaskDependsOn{QStringLiteral("[null]")} << false << "";
    QTest::newRow("not a number") << TaskDependsOn{QStringLiteral("seven")} << false << "";
}

void TestTaskSchedule::dependency_list_reading()
{
    QFETCH(TaskDependsOn, value);
    QFETCH(bool, readable);
    QFETCH(QString, ids);
    const auto parsed = parse_task_dependencies(value);
    QCOMPARE(parsed.has_value(), readable);
    if (parsed)
        QCOMPARE(format_task_dependencies(*parsed), ids);
}

void TestTaskSchedule::dependency_ids_for_views_data()
{
    QTest::addColumn<TaskDependsOn>("value");
    QTest::addColumn<QString>("ids");
    QTest::newRow("null") << TaskDependsOn{} << "[]";
    QTest::newRow("an integer") << TaskDependsOn{std::int64_t(12)} << "[12]";
    QTest::newRow("digits as text") << TaskDependsOn{QStringLiteral("8")} << "[8]";
    QTest::newRow("array") << TaskDependsOn{QStringLiteral("[5,6, 7]")} << "[5, 6, 7]";
    QTest::newRow("other elements link nothing")
        << TaskDependsOn{QStringLiteral(R"([3, "4", 2.0, null, true, [5], 9])")} << "[3, 9]";
    QTest::newRow("empty text") << TaskDependsOn{QString(QLatin1String(""))} << "[]";
    QTest::newRow("digits with blanks are no id") << TaskDependsOn{QStringLiteral(" 8 ")} << "[]";
    QTest::newRow("a JSON number that is no list") << TaskDependsOn{QStringLiteral("-4")} << "[]";
    QTest::newRow("an object") << TaskDependsOn{QStringLiteral(R"({"id": 3})")} << "[]";
    QTest::newRow("cut array") << TaskDependsOn{QStringLiteral("[1, ")} << "[]";
    QTest::newRow("digits beyond 64 bits") << TaskDependsOn{QStringLiteral("99999999999999999999")} << "[]";
    QTest::newRow("words") << TaskDependsOn{QStringLiteral("seven")} << "[]";
}

void TestTaskSchedule::dependency_ids_for_views()
{
    QFETCH(TaskDependsOn, value);
    QFETCH(QString, ids);
    QCOMPARE(format_task_dependencies(task_dependency_ids(value)), ids);
}

void TestTaskSchedule::move_order_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<QString>("after");
    QTest::newRow("up twice from 0") << "int:0" << QStringList{"up", "up"} << "int:2";
    QTest::newRow("down from 0") << "int:0" << QStringList{"down"} << "int:-1";
    QTest::newRow("UP lowers") << "int:0" << QStringList{"UP"} << "int:-1";
    QTest::newRow("any other text lowers") << "int:3" << QStringList{"", "left"} << "int:1";
    QTest::newRow("up and down cancel") << "int:5" << QStringList{"up", "down"} << "int:5";
    QTest::newRow("null counts as 0") << "NULL" << QStringList{"up"} << "int:1";
}

void TestTaskSchedule::move_order()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, moves);
    QFETCH(QString, after);
    TempAppData env;
    DataManager dm;
    const std::int64_t id = new_task(dm);
    const std::int64_t neighbour = new_task(dm);
    {
        db::Connection conn = raw_connection(dm);
        if (stored == QLatin1String("NULL"))
            conn.run("UPDATE tasks SET sort_order = NULL WHERE id = ?", id);
        else
            conn.run("UPDATE tasks SET sort_order = ? WHERE id = ?", stored.mid(4).toLongLong(), id);
    }
    for (const QString &direction : moves)
        QVERIFY(dm.move_task_order(id, direction));
    QCOMPARE(describe(raw_task(dm, id).at("sort_order")), after);
    // No neighbour moves.
    QCOMPARE(describe(raw_task(dm, neighbour).at("sort_order")), QStringLiteral("int:0"));
}

void TestTaskSchedule::move_of_missing_task_is_refused_quietly()
{
    TempAppData env;
    DataManager dm;
    LogCapture log;
    QVERIFY(!dm.move_task_order(404, QStringLiteral("up")));
    QVERIFY(log.lines().isEmpty());
}

void TestTaskSchedule::update_dates_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("bar moved") << "2025-02-03 09:30" << "2025-02-05 18:00";
    QTest::newRow("date-only kept as given") << "2025-02-03" << "2025-02-04";
    QTest::newRow("none written as null") << "NULL" << "NULL";
    QTest::newRow("mixed") << "2025-02-03 09:30" << "NULL";
}

void TestTaskSchedule::update_dates()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    TempAppData env;
    DataManager dm;
    const std::int64_t id = dm.add_task(QStringLiteral("t"), QStringLiteral("P"), QString(), 0, QString(),
                                        QStringLiteral("2025-01-01"), QStringLiteral("2025-01-02"),
                                        QStringLiteral("[3]"));
    QVERIFY(dm.update_task_status(id, QStringLiteral("in_progress")));
    const auto opt = [](const QString &v) { return v == QLatin1String("NULL") ? std::nullopt : std::optional(v); };
    QVERIFY(dm.update_task_dates(id, opt(start), opt(end)));
    const RawRow row = raw_task(dm, id);
    const auto shown = [](const QString &v) { return v == QLatin1String("NULL") ? v : "text:" + v; };
    QCOMPARE(describe(row.at("start_date")), shown(start));
    QCOMPARE(describe(row.at("end_date")), shown(end));
    QCOMPARE(describe(row.at("status")), QStringLiteral("text:in_progress"));
    QCOMPARE(describe(row.at("depends_on")), QStringLiteral("text:[3]"));
    QCOMPARE(describe(row.at("sort_order")), QStringLiteral("int:0"));
    // A task that does not exist: nothing changes, and the answer is still true.
    QVERIFY(dm.update_task_dates(404, opt(start), opt(end)));
    QCOMPARE(count_rows(dm.db_name(), QStringLiteral("tasks")), 1);
}

void TestTaskSchedule::update_many_dates_all_or_none()
{
    TempAppData env;
    DataManager dm;
    const std::int64_t a = new_task(dm, QStringLiteral("a"));
    const std::int64_t b = new_task(dm, QStringLiteral("b"));
    const std::int64_t c = new_task(dm, QStringLiteral("c"));
    const auto dates = [&dm](std::int64_t id) {
        const RawRow row = raw_task(dm, id);
        return describe(row.at("start_date")) + " " + describe(row.at("end_date"));
    };
    // In order (a task named twice keeps the last), as given, nulls too.
    QVERIFY(dm.update_task_dates_many({{a, QStringLiteral("2025-02-03 09:30"), QStringLiteral("2025-02-04")},
                                       {b, std::nullopt, QStringLiteral("2025-02-05")},
                                       {a, QStringLiteral("2025-02-06"), QStringLiteral("2025-02-07 18:00")},
                                       {404, QStringLiteral("2025-01-01"), std::nullopt}}));
    QCOMPARE(dates(a), QStringLiteral("text:2025-02-06 text:2025-02-07 18:00"));
    QCOMPARE(dates(b), QStringLiteral("NULL text:2025-02-05"));
    QCOMPARE(dates(c), QStringLiteral("text:2025-01-01 text:2025-01-02"));
    QCOMPARE(count_rows(dm.db_name(), QStringLiteral("tasks")), 3);

    // A write refused part-way: none of them stays.
    raw_connection(dm).exec("CREATE TRIGGER refuse_c BEFORE UPDATE ON tasks WHEN NEW.id = 3 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    LogCapture log;
    QVERIFY(!dm.update_task_dates_many({{a, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02")},
                                        {c, QStringLiteral("2025-03-03"), QStringLiteral("2025-03-04")}}));
    QCOMPARE(dates(a), QStringLiteral("text:2025-02-06 text:2025-02-07 18:00"));
    QCOMPARE(dates(c), QStringLiteral("text:2025-01-01 text:2025-01-02"));
    QCOMPARE(log.matching(QStringLiteral("Ошибка обновления дат задачи: ")).size(), 1);
}

using ScheduleOp = std::function<bool(DataManager &)>;
Q_DECLARE_METATYPE(ScheduleOp)

void TestTaskSchedule::failures_answer_false_and_log_data()
{
    QTest::addColumn<ScheduleOp>("op");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("dates") << ScheduleOp([](DataManager &dm) {
        return dm.update_task_dates(1, QStringLiteral("2025-01-01"), std::nullopt);
    }) << "Ошибка обновления дат задачи: ";
    QTest::newRow("several tasks' dates") << ScheduleOp([](DataManager &dm) {
        return dm.update_task_dates_many({{1, QStringLiteral("2025-01-01"), std::nullopt}});
    }) << "Ошибка обновления дат задачи: ";
    QTest::newRow("dependency") << ScheduleOp([](DataManager &dm) { return dm.add_task_dependency(1, 2); })
                                << "Ошибка добавления зависимости: ";
    QTest::newRow("order") << ScheduleOp([](DataManager &dm) { return dm.move_task_order(1, "up"); })
                           << "Ошибка перемещения задачи: ";
}

void TestTaskSchedule::failures_answer_false_and_log()
{
    QFETCH(ScheduleOp, op);
    QFETCH(QString, prefix);
    TempAppData env;
    DataManager dm;
    new_task(dm);
    {
        db::Connection conn = open_database(dm.db_name());
        conn.exec("ALTER TABLE tasks RENAME TO tasks_hidden");
    }
    LogCapture log;
    QVERIFY(!op(dm));
    const QStringList lines = log.matching(prefix);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith("ERROR | " + prefix + "no such table: tasks"), qPrintable(lines[0]));
}

QTEST_GUILESS_MAIN(TestTaskSchedule)
#include "test_task_schedule.moc"
