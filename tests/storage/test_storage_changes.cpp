// Storage announces each committed change of the sessions and the tasks once,
// with its own lock released, and says nothing for what changed no row.
#include "core/data_manager.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"

#include <QtTest>

#include <chrono>
#include <functional>
#include <future>
#include <vector>

namespace {

QString name_of(StorageChange change)
{
    switch (change) {
    case StorageChange::sessions_written: return QStringLiteral("written");
    case StorageChange::sessions_corrected: return QStringLiteral("corrected");
    case StorageChange::idle_split: return QStringLiteral("split");
    case StorageChange::sessions_deleted: return QStringLiteral("deleted");
    case StorageChange::tasks_changed: return QStringLiteral("tasks");
    }
    return QStringLiteral("?");
}

const QString IDLE_END = QStringLiteral("2024-03-01T12:00:00");

// Storage with two stored sessions (ids 1 and 2, 2024-03-01, category "x"),
// one stored idle period "sess_idle" and one task (id 1).
struct Fixture
{
    Fixture()
    {
        dm = std::make_unique<DataManager>();
        add_sessions(*dm, 2);
        dm->add_session_data(make_session_record(IDLE_END, 1830, QStringLiteral("бездействие"),
                                                 QStringLiteral("sess_idle")));
        dm->flush();
        task = dm->add_task(QStringLiteral("Отчёт"), QStringLiteral("Проект"), QStringLiteral("kw"), 3600);
        subscription = dm->change_listeners().subscribe([this](StorageChange change) {
            heard << name_of(change);
            // Another thread can take the storage lock right now: it is not held.
            auto reader = std::async(std::launch::async, [this] { return dm->buffered_count(); });
            if (reader.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
                locked << name_of(change);
            // Kept, not waited for here: a reader stuck on a held lock ends
            // once the change returns.
            readers.push_back(std::move(reader));
        });
    }

    ~Fixture()
    {
        subscription.reset();
        readers.clear();
    }

    TempAppData env;
    std::unique_ptr<DataManager> dm;
    std::int64_t task = -1;
    QStringList heard;
    QStringList locked;
    std::vector<std::future<std::size_t>> readers;
    StorageListeners::Subscription subscription;
};

using Change = std::function<void(DataManager &, std::int64_t task)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestStorageChanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void each_change_once_data();
    void each_change_once();
};

void TestStorageChanges::each_change_once_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("heard");
    const QStringList none;

    // Sessions written: one batch, one announcement; the buffer alone is no change.
    QTest::newRow("a full batch of ten") << Change([](DataManager &dm, auto) {
        for (int i = 0; i < 10; ++i)
            dm.add_session_data(make_session_record(QStringLiteral("2024-03-02T10:00:00"), 60));
    }) << QStringList{"written"};
    QTest::newRow("three buffered, then flushed") << Change([](DataManager &dm, auto) {
        for (int i = 0; i < 3; ++i)
            dm.add_session_data(make_session_record(QStringLiteral("2024-03-02T10:00:00"), 60));
        dm.flush();
    }) << QStringList{"written"};
    QTest::newRow("flush of an empty buffer") << Change([](DataManager &dm, auto) { dm.flush(); }) << none;

    // Corrections.
    QTest::newRow("category") << Change([](DataManager &dm, auto) {
        QVERIFY(dm.update_session_category(1, QStringLiteral("разработка"), true));
    }) << QStringList{"corrected"};
    QTest::newRow("category of a missing row") << Change([](DataManager &dm, auto) {
        QVERIFY(!dm.update_session_category(999, QStringLiteral("разработка"), true));
    }) << none;
    QTest::newRow("project and task") << Change([](DataManager &dm, std::int64_t task) {
        QVERIFY(dm.update_session_project(1, QStringLiteral("Проект")));
        QVERIFY(dm.update_session_task_and_productivity(2, task));
    }) << QStringList{"corrected", "corrected"};
    QTest::newRow("idle row resolved") << Change([](DataManager &dm, auto) {
        QVERIFY(dm.update_session_by_session_id(QStringLiteral("sess_idle"), QStringLiteral("работа_офис"), true));
    }) << QStringList{"corrected"};
    QTest::newRow("category renamed") << Change([](DataManager &dm, auto) {
        dm.rename_category_in_db(QStringLiteral("x"), QStringLiteral("y"));
    }) << QStringList{"corrected"};
    QTest::newRow("renamed category without sessions") << Change([](DataManager &dm, auto) {
        dm.rename_category_in_db(QStringLiteral("nobody"), QStringLiteral("y"));
    }) << none;

    // Idle splits: once, whichever way the row is rewritten.
    QTest::newRow("idle split in work and break") << Change([](DataManager &dm, auto) {
        QVERIFY(dm.split_and_update_idle_session(QStringLiteral("sess_idle"), QStringLiteral("работа_офис"), true,
                                                 QString(), QStringLiteral("Офлайн работа"), 1200, 630));
    }) << QStringList{"split"};
    QTest::newRow("idle split: all work") << Change([](DataManager &dm, auto) {
        QVERIFY(dm.split_and_update_idle_session(QStringLiteral("sess_idle"), QStringLiteral("работа_офис"), true,
                                                 QString(), QStringLiteral("Офлайн работа"), 1830, 0));
    }) << QStringList{"split"};
    QTest::newRow("idle split: all break") << Change([](DataManager &dm, auto) {
        QVERIFY(dm.split_and_update_idle_session(QStringLiteral("sess_idle"), QStringLiteral("бездействие"), false,
                                                 QString(), QStringLiteral("Перерыв / Обед"), 0, 1830));
    }) << QStringList{"split"};
    QTest::newRow("split of a missing session") << Change([](DataManager &dm, auto) {
        QVERIFY(!dm.split_and_update_idle_session(QStringLiteral("sess_gone"), QStringLiteral("работа_офис"), true,
                                                  QString(), QString(), 1200, 630));
    }) << none;

    // Deletions.
    QTest::newRow("a range deleted") << Change([](DataManager &dm, auto) {
        QVERIFY(dm.delete_data_range(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-01")).first);
    }) << QStringList{"deleted"};
    QTest::newRow("an empty range") << Change([](DataManager &dm, auto) {
        QVERIFY(!dm.delete_data_range(QStringLiteral("2030-01-01"), QStringLiteral("2030-01-02")).first);
    }) << none;
    QTest::newRow("retention") << Change([](DataManager &dm, auto) {
        dm.set_reference_date(QDate(2024, 4, 1));
        dm.cleanup_old_data(7, {}, {});
    }) << QStringList{"deleted"};
    QTest::newRow("retention with nothing old") << Change([](DataManager &dm, auto) {
        dm.set_reference_date(QDate(2024, 3, 2));
        dm.cleanup_old_data(7, {}, {});
    }) << none;

    // Tasks.
    QTest::newRow("every task operation") << Change([](DataManager &dm, std::int64_t task) {
        const std::int64_t other = dm.add_task(QStringLiteral("Другая"), QString(), QString(), 0);
        QVERIFY(dm.update_task_status(task, QStringLiteral("in_progress")));
        TaskDetails details;
        details.priority = QStringLiteral("high");
        QVERIFY(dm.update_task_details(task, details, true));
        QVERIFY(dm.update_task_dates(task, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-05")));
        QVERIFY(dm.update_task_dates_many({{task, QStringLiteral("2024-03-02"), QStringLiteral("2024-03-06")},
                                           {other, QStringLiteral("2024-03-07"), std::nullopt}}));
        QVERIFY(dm.add_task_dependency(other, task));
        QVERIFY(dm.move_task_order(task, QStringLiteral("up")));
        QVERIFY(dm.delete_task(other));
    }) << QStringList{"tasks", "tasks", "tasks", "tasks", "tasks", "tasks", "tasks", "tasks"};
    QTest::newRow("task operations that change no row") << Change([](DataManager &dm, std::int64_t task) {
        QVERIFY(dm.update_task_status(999, QStringLiteral("done")));
        QVERIFY(dm.delete_task(999));
        QVERIFY(dm.update_task_dates(999, std::nullopt, std::nullopt));
        QVERIFY(dm.update_task_dates_many({{999, std::nullopt, std::nullopt}}));
        QVERIFY(dm.update_task_dates_many({}));
        QVERIFY(dm.update_task_details(task, TaskDetails{}, true)); // a partial update of nothing
        QVERIFY(!dm.add_task_dependency(999, task));
        QVERIFY(!dm.move_task_order(999, QStringLiteral("up")));
    }) << none;
}

void TestStorageChanges::each_change_once()
{
    QFETCH(Change, change);
    QFETCH(QStringList, heard);
    Fixture f;
    change(*f.dm, f.task);
    QCOMPARE(f.heard, heard);
    QCOMPARE(f.locked, QStringList{});
}

QTEST_GUILESS_MAIN(TestStorageChanges)
#include "test_storage_changes.moc"
