// The engine on the real storage and the rules classifier: what it reads of
// the database at start (yesterday, today, the habit profile) and the tasks
// it binds sessions to.
#include "core/classifier.h"
#include "core/data_manager.h"
#include "support/engine_fakes.h"
#include "support/engine_script.h"
#include "support/storage_support.h"

#include <QtTest>

class TestTrackerStorage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void figures_read_at_start();
    void coach_hint_and_task_from_storage();
};

namespace {

QString at(const QDate &day, const char *time)
{
    return day.toString("yyyy-MM-dd") + "T" + time;
}

} // namespace

void TestTrackerStorage::figures_read_at_start()
{
    const QDate today = LocalDateTime::now().date();
    EngineFakes fakes(LocalDateTime(today, QTime(9, 0, 0), 0));
    fakes.use_database();
    DataManager &dm = *fakes.data_manager;
    dm.add_session_data(make_session_record(at(today.addDays(-1), "14:30:00"), 1800, "работа_офис"));
    dm.add_session_data(make_session_record(at(today.addDays(-1), "20:00:00"), 600, "разработка"));
    SessionRecord idle = make_session_record(at(today, "00:05:00"), 200, Tempovia::kIdleCategory);
    idle.productive = "Нет";
    dm.add_session_data(make_session_record(at(today, "00:01:00"), 60, "разработка"));
    dm.add_session_data(idle);
    dm.flush();

    MLCategoryClassifier classifier;
    Tempovia engine(classifier, dm, fakes.platform);
    QCOMPARE(engine.data_manager, &dm);
    QCOMPARE(engine.classifier, &classifier);
    const CurrentStats s = engine.get_current_stats();
    QCOMPARE(s.yesterday_productive_sec, 2400.0);
    QCOMPARE(s.productive_time, 60.0);
    // The stored idle period counts as unproductive time, under "бездействие".
    QCOMPARE(s.unproductive_time, 200.0);
    QCOMPARE(s.category_stats.value(Tempovia::kIdleCategory), 200.0);
    QCOMPARE(s.today_sessions.size(), std::size_t(2));
    const auto habit = engine.habit_profile();
    QCOMPARE(habit.at(14), QStringLiteral("работа_офис"));
    QCOMPARE(habit.at(19), QStringLiteral("разработка"));
}

void TestTrackerStorage::coach_hint_and_task_from_storage()
{
    const QDate today = LocalDateTime::now().date();
    EngineFakes fakes(LocalDateTime(today, QTime(14, 20, 0), 0));
    fakes.use_database();
    DataManager &dm = *fakes.data_manager;
    dm.add_session_data(make_session_record(at(today.addDays(-2), "14:50:00"), 1800, "работа_офис"));
    dm.flush();
    const std::int64_t done_id = dm.add_task(QStringLiteral("Old"), "", "build", 0);
    dm.update_task_status(done_id, "done");
    const std::int64_t task_id = dm.add_task(QStringLiteral("Backend API"), "Core", "api, Backend", 0);
    QVERIFY(task_id > 0);

    MLCategoryClassifier classifier;
    ClassifierTrackerAdapter adapter(classifier);
    fakes.classifier_in_use = &adapter;
    auto engine = fakes.make_engine();
    engine->update_tasks_cache();
    QCOMPARE(engine->active_tasks_cache().size(), std::size_t(2));

    engine->start_tracking();
    fakes.show("chrome.exe", "Funny cats - YouTube - Google Chrome", 200);
    QVERIFY(engine->check_window_change());
    auto running = engine->current_session();
    QCOMPARE(running->category, QStringLiteral("видео_развлечения"));
    QVERIFY(!running->productive);
    QCOMPARE(running->ai_coach_msg.value_or(""),
             QStringLiteral("Обычно с 14:00 до 15:00 вы заняты: работа_офис. Вернемся к работе?"));

    fakes.wait(30);
    fakes.input();
    fakes.show("konsole", "backend build", 300);
    QVERIFY(engine->check_window_change());
    running = engine->current_session();
    QCOMPARE(running->task_id, std::optional<std::int64_t>(task_id));
    QCOMPARE(running->task_hint, QStringLiteral("backend"));
    QCOMPARE(running->project, std::optional<QString>("Core"));
    QVERIFY(running->productive);
    fakes.wait(40);
    engine->stop_tracking();

    const auto rows = fakes.stored();
    // The seeded row, then the two sessions.
    QCOMPARE(describe_records(rows), QStringLiteral("работа_офис:1800 видео_развлечения:30 Разное:40"));
    QCOMPARE(rows[2].task_id, std::optional<std::int64_t>(task_id));
    QCOMPARE(rows[2].project, std::optional<QString>("Core"));
    QCOMPARE(rows[2].productive, QStringLiteral("Да"));
    // Storage counts the session's time for the task.
    for (const TaskRecord &t : dm.get_all_tasks_with_time())
        if (t.id == task_id)
            QCOMPARE(t.spent_sec, std::int64_t(40));
}

QTEST_GUILESS_MAIN(TestTrackerStorage)
#include "test_tracker_storage.moc"
