#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "utils/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <thread>

// The schema of a new file and of a migrated old one, and the start-up backups.
class TestStorageSchema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fresh_start_schema();
    void restart_changes_nothing();
    void old_layout_migrated();
    void migration_failure_reported_and_rolled_back();
    void old_corrections_take_their_time_from_the_audit_log();
    void first_start_takes_no_backup();
    void backup_is_a_copy_of_the_previous_file();
    void rotation_keeps_three_greatest_names();
    void copy_is_whole_while_sessions_are_written();
};

namespace {

// "name type notnull default pk" for each column of `table`, in order.
QStringList columns(db::Connection &conn, const QString &table)
{
    QStringList out;
    db::Statement st = conn.prepare(("PRAGMA table_info(" + table + ")").toStdString());
    while (st.step()) {
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(st.text("name"), st.text("type"), QString::number(st.int64("notnull")),
                        st.is_null("dflt_value") ? QStringLiteral("-") : st.text("dflt_value"),
                        QString::number(st.int64("pk")));
    }
    return out;
}

// "index on table(columns) [where ...]" for every index we made.
QStringList indexes(db::Connection &conn)
{
    QStringList out;
    db::Statement st = conn.prepare(
        "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    while (st.step()) {
        QStringList cols;
        db::Statement info = conn.prepare(("PRAGMA index_info(" + st.text(0) + ")").toStdString());
        while (info.step())
            cols << info.text("name");
        QString line = st.text(0) + " " + st.text(1) + "(" + cols.join(",") + ")";
        const QString sql = st.text(2);
        if (const qsizetype w = sql.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive); w >= 0)
            line += QLatin1Char(' ') + sql.mid(w).simplified().replace(QLatin1String("WHERE"), QLatin1String("where"));
        out << line;
    }
    return out;
}

QStringList tables(db::Connection &conn)
{
    QStringList out;
    db::Statement st = conn.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (st.step())
        out << st.text(0);
    return out;
}

const QStringList kActivities = {
    "id INTEGER 0 - 1",          "timestamp TEXT 0 - 0",    "date_str TEXT 0 - 0",    "time_str TEXT 0 - 0",
    "app_name TEXT 0 - 0",       "window_title TEXT 0 - 0", "app_path TEXT 0 - 0",    "duration INTEGER 0 - 0",
    "category TEXT 0 - 0",       "productive TEXT 0 - 0",   "start_time TEXT 0 - 0",  "end_time TEXT 0 - 0",
    "session_id TEXT 0 - 0",     "window_id TEXT 0 - 0",    "confidence TEXT 0 - 0",  "classifier_type TEXT 0 - 0",
    "project TEXT 0 - 0",        "task_hint TEXT 0 - 0",    "task_id INTEGER 0 - 0",   "corrected_at TEXT 0 - 0"};
const QStringList kTasks = {
    "id INTEGER 0 - 1",        "title TEXT 1 - 0",           "project TEXT 0 - 0",        "keyword TEXT 0 - 0",
    "status TEXT 0 'todo' 0",  "estimate_sec INTEGER 0 0 0", "created_at TEXT 0 - 0",     "completed_at TEXT 0 - 0",
    "description TEXT 0 '' 0", "checklist TEXT 0 '[]' 0",    "tags TEXT 0 '[]' 0",        "start_date TEXT 0 - 0",
    "end_date TEXT 0 - 0",     "depends_on INTEGER 0 - 0",   "sort_order INTEGER 0 0 0",  "priority TEXT 0 'medium' 0"};
const QStringList kAuditLog = {"id INTEGER 0 - 1", "timestamp TEXT 0 - 0", "username TEXT 0 - 0",
                               "action_type TEXT 0 - 0", "details TEXT 0 - 0"};
const QStringList kArchived = {"id INTEGER 0 - 1", "total_deep_work_sec INTEGER 0 0 0"};
const QStringList kIndexes = {
    "idx_category activities(category)",
    "idx_classifier_corrected activities(classifier_type,corrected_at,timestamp) where corrected_at IS NOT NULL",
    "idx_classifier_time activities(classifier_type,timestamp)",
    "idx_date activities(date_str)",
    "idx_date_prod_cat activities(date_str,productive,category)",
    "idx_date_project activities(date_str,project)",
    "idx_date_timestamp activities(date_str,timestamp)",
    "idx_prod activities(productive)",
    "idx_project_date activities(project,date_str,app_name,duration)",
    "idx_start_time activities(start_time)",
    "idx_stats_category_project stats_category_project(category,project,total_sec)",
    "idx_stats_day_app stats_day_app(date_str,app_name,total_sec)",
    "idx_stats_day_category stats_day_category(date_str,productive,category,total_sec)",
    "idx_stats_day_project stats_day_project(date_str,project,total_sec)",
    "idx_stats_day_punch stats_day_punch(date_str,start_day,start_hour,total_sec)",
    "idx_task_hint activities(task_hint) where task_hint IS NOT NULL",
    "idx_task_hint_time activities(task_hint,productive,duration) where task_hint IS NOT NULL",
    "idx_task_id activities(task_id)",
    "idx_task_keyword tasks(keyword) where keyword IS NOT NULL AND keyword != ''",
    "idx_task_status tasks(status)",
    "idx_task_time activities(task_id,productive,duration)"};

void verify_current_schema(db::Connection &conn)
{
    // Besides the tables of record, the summaries behind the period statistics.
    QCOMPARE(tables(conn), (QStringList{"activities", "archived_stats", "audit_log", "sqlite_sequence",
                                        "stats_category_project", "stats_day_app", "stats_day_category",
                                        "stats_day_project", "stats_day_punch", "tasks"}));
    QCOMPARE(columns(conn, "activities"), kActivities);
    QCOMPARE(columns(conn, "tasks"), kTasks);
    QCOMPARE(columns(conn, "audit_log"), kAuditLog);
    QCOMPARE(columns(conn, "archived_stats"), kArchived);
    QCOMPARE(indexes(conn), kIndexes);
}

QStringList backup_names()
{
    QStringList names = QDir(get_config_path("backups")).entryList(QDir::Files, QDir::Name);
    return names;
}

} // namespace

void TestStorageSchema::fresh_start_schema()
{
    TempAppData env;
    LogCapture log;
    DataManager dm;
    QCOMPARE(QDir::fromNativeSeparators(dm.db_name()), env.data_dir() + "/activity_data.db");
    QVERIFY(QFileInfo(env.data_dir() + "/backups").isDir());
    QVERIFY(QFileInfo(env.data_dir() + "/exports").isDir());
    db::Connection conn = open_database(dm.db_name());
    verify_current_schema(conn);
    QCOMPARE(*conn.query_text("SELECT id || ',' || total_deep_work_sec FROM archived_stats"), QStringLiteral("1,0"));
    // The archive holds one row only.
    QVERIFY_THROWS_EXCEPTION(db::Error, conn.run("INSERT INTO archived_stats (id) VALUES (2)"));
    // Nothing is logged on success but the engine lines.
    QCOMPARE(log.matching(QStringLiteral("ERROR")), QStringList());
}

void TestStorageSchema::restart_changes_nothing()
{
    TempAppData env;
    QString dump_before;
    {
        DataManager dm;
        db::Connection conn = open_database(dm.db_name());
        conn.run("UPDATE archived_stats SET total_deep_work_sec = 5000");
        dump_before = *conn.query_text("SELECT group_concat(sql, ';') FROM sqlite_master");
    }
    DataManager again;
    db::Connection conn = open_database(again.db_name());
    QCOMPARE(*conn.query_text("SELECT group_concat(sql, ';') FROM sqlite_master"), dump_before);
    QCOMPARE(*conn.query_int("SELECT total_deep_work_sec FROM archived_stats WHERE id = 1"), 5000);
    QCOMPARE(*conn.query_int("SELECT count(*) FROM archived_stats"), 1);
}

void TestStorageSchema::old_layout_migrated()
{
    TempAppData env;
    get_data_dir();
    QVERIFY(QFile::copy(QStringLiteral(TEMPOVIA_TEST_DATA_DIR "/old_layout.db"), database_file()));
    QFile::setPermissions(database_file(), QFile::ReadOwner | QFile::WriteOwner);
    DataManager dm;
    db::Connection conn = open_database(dm.db_name());
    verify_current_schema(conn);

    // Old rows read the defaults of the added columns, or NULL where there is none.
    {
        db::Statement task = conn.prepare("SELECT title, description, checklist, tags, sort_order, priority, "
                                          "start_date IS NULL, end_date IS NULL, depends_on IS NULL FROM tasks ORDER BY id");
        QVERIFY(task.step());
        QCOMPARE(task.text(0), QStringLiteral("Отчёт за май"));
        QCOMPARE(task.text(1), QStringLiteral(""));
        QCOMPARE(task.text(2), QStringLiteral("[]"));
        QCOMPARE(task.text(3), QStringLiteral("[]"));
        QCOMPARE(task.int64(4), 0);
        QCOMPARE(task.text(5), QStringLiteral("medium"));
        QCOMPARE(task.int64(6) + task.int64(7) + task.int64(8), 3);
    }
    QCOMPARE(*conn.query_int("SELECT count(*) FROM activities WHERE project IS NULL AND task_hint IS NULL "
                             "AND task_id IS NULL"),
             3);
    QCOMPARE(*conn.query_text("SELECT window_title FROM activities WHERE id = 1"),
             QStringLiteral("main.py - Visual Studio Code"));
    QCOMPARE(*conn.query_text("SELECT id || ',' || total_deep_work_sec FROM archived_stats"), QStringLiteral("1,0"));

    // The migrated file works: new sessions get the next id.
    dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:00:00")));
    dm.flush();
    QCOMPARE(*conn.query_int("SELECT max(id) FROM activities"), 4);
    QCOMPARE(dm._sessions_for_date(QStringLiteral("2023-05-02")).size(), std::size_t(3));
}

void TestStorageSchema::old_corrections_take_their_time_from_the_audit_log()
{
    TempAppData env;
    get_data_dir();
    QVERIFY(QFile::copy(QStringLiteral(TEMPOVIA_TEST_DATA_DIR "/old_layout.db"), database_file()));
    QFile::setPermissions(database_file(), QFile::ReadOwner | QFile::WriteOwner);
    {
        // Sessions 1 and 2 were corrected by hand; the log names session 1
        // twice (the later time counts) and gave session 2 a project only.
        db::Connection conn = open_database(database_file());
        conn.exec("CREATE TABLE audit_log (id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp TEXT, username TEXT, "
                  "action_type TEXT, details TEXT)");
        conn.exec("UPDATE activities SET classifier_type = 'Ручная коррекция' WHERE id IN (1, 2)");
        conn.exec("INSERT INTO audit_log (timestamp, username, action_type, details) VALUES "
                  "('2024-01-05T10:00:00', 'u', 'MANUAL_CATEGORY_CHANGE', 'Record ID 1 changed to ''x'' (Productive: Да)'), "
                  "('2024-02-01T10:00:00', 'u', 'MANUAL_CATEGORY_CHANGE', 'Record ID 1 changed to ''y'' (Productive: Да)'), "
                  "('2024-02-02T10:00:00', 'u', 'MANUAL_PROJECT_ASSIGN', 'Record ID 2 assigned to project ''p''')");
    }
    DataManager dm;
    db::Connection conn = open_database(dm.db_name());
    QCOMPARE(*conn.query_text("SELECT group_concat(id || '=' || COALESCE(corrected_at, '-'), ' ') FROM "
                              "(SELECT id, corrected_at FROM activities ORDER BY id)"),
             QStringLiteral("1=2024-02-01T10:00:00 2=- 3=-"));
    // Corrected after a training in January; both count before any training.
    QCOMPARE(dm.get_new_corrections_count(QStringLiteral("2024-01-10T00:00:00")), 1);
    QCOMPARE(dm.get_new_corrections_count(QString()), 2);
}

void TestStorageSchema::migration_failure_reported_and_rolled_back()
{
    TempAppData env;
    get_data_dir();
    QVERIFY(QFile::copy(QStringLiteral(TEMPOVIA_TEST_DATA_DIR "/old_layout.db"), database_file()));
    QFile::setPermissions(database_file(), QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Connection conn = open_database(database_file());
        conn.query_text("PRAGMA journal_mode = WAL");
    }
    // Another program holds the write lock past the busy timeout (10 s).
    db::Connection holder = open_database(database_file());
    holder.exec("BEGIN IMMEDIATE");
    try {
        DataManager dm;
        QFAIL("the migration ignored a locked database");
    } catch (const db::Error &e) {
        QCOMPARE(e.code(), 5); // SQLITE_BUSY
    }
    holder.exec("ROLLBACK");
    holder.close();
    // Nothing of the migration reached the file.
    db::Connection conn = open_database(database_file());
    QCOMPARE(*conn.query_int("SELECT count(*) FROM sqlite_master WHERE name = 'audit_log'"), 0);
    QCOMPARE(columns(conn, "tasks").size(), 8);
}

void TestStorageSchema::first_start_takes_no_backup()
{
    TempAppData env;
    DataManager dm;
    QCOMPARE(dm.run_startup_backup(), DataManager::BackupOutcome::not_needed);
    QCOMPARE(backup_names(), QStringList());
}

void TestStorageSchema::backup_is_a_copy_of_the_previous_file()
{
    TempAppData env;
    {
        DataManager dm;
        dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:00:00")));
    }
    {
        QFile db(database_file());
        QVERIFY(db.open(QIODevice::ReadWrite));
        QVERIFY(db.setFileTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), QFileDevice::FileModificationTime));
    }
    const QDateTime stamp_before = QDateTime::currentDateTime();
    DataManager dm;
    QCOMPARE(backup_names(), QStringList()); // taken once the window is up, not by the constructor
    QCOMPARE(dm.run_startup_backup(), DataManager::BackupOutcome::copied);
    QCOMPARE(dm.run_startup_backup(), DataManager::BackupOutcome::not_needed); // once per start
    const QStringList names = backup_names();
    QCOMPARE(names.size(), 1);
    static const QRegularExpression pattern(QStringLiteral(R"(^activity_data_(\d{8}_\d{6})\.db$)"));
    const auto m = pattern.match(names[0]);
    QVERIFY2(m.hasMatch(), qPrintable(names[0]));
    const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd_HHmmss"));
    QVERIFY(qAbs(stamp.secsTo(stamp_before)) <= 2);
    const QString copy = get_config_path("backups/" + names[0]);
    QCOMPARE(QFileInfo(copy).lastModified(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    QCOMPARE(count_rows(copy, "activities"), 1);
    // A whole database of its own, with nothing beside it.
    QCOMPARE(*open_database(copy).query_text("PRAGMA quick_check"), QStringLiteral("ok"));
    QCOMPARE(*open_database(copy).query_text("SELECT window_title FROM activities"),
             *open_database(database_file()).query_text("SELECT window_title FROM activities"));
    QCOMPARE(QDir(get_config_path("backups")).entryList(QDir::Files | QDir::Hidden), names);
}

void TestStorageSchema::rotation_keeps_three_greatest_names()
{
    TempAppData env;
    {
        DataManager first;
        add_sessions(first, 1);
    }
    const QString dir = get_config_path("backups");
    for (const char *name : {"activity_data_20000101_000000.db", "activity_data_20000102_000000.db",
                             "activity_data_20000103_000000.db", "activity_data_zzz_foreign.db", "notes.txt",
                             "old_activity_data_1.db"})
        QVERIFY(write_bytes(dir + "/" + name, "x"));
    DataManager dm;
    QCOMPARE(dm.run_startup_backup(), DataManager::BackupOutcome::copied);
    QStringList names = backup_names();
    QCOMPARE(names.size(), 5);
    QCOMPARE(names[0], QStringLiteral("activity_data_20000103_000000.db"));
    QVERIFY(names[1].startsWith(QStringLiteral("activity_data_2"))); // today's copy
    QCOMPARE(names.mid(2), (QStringList{"activity_data_zzz_foreign.db", "notes.txt", "old_activity_data_1.db"}));

    // Further starts: always the three greatest copies remain.
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1050));
        DataManager again;
        QCOMPARE(again.run_startup_backup(), DataManager::BackupOutcome::copied);
    }
    names = backup_names();
    QCOMPARE(names.size(), 5);
    QVERIFY(names[0].startsWith(QStringLiteral("activity_data_2")));
    QVERIFY(names[1].startsWith(QStringLiteral("activity_data_2")));
    QVERIFY(names[0] < names[1]);
    QCOMPARE(names[2], QStringLiteral("activity_data_zzz_foreign.db"));
}

void TestStorageSchema::copy_is_whole_while_sessions_are_written()
{
    // The copy runs beside the tracker's writes: it neither waits for them
    // nor makes them wait, and it holds one consistent state of the file.
    TempAppData env;
    {
        DataManager first;
        add_sessions(first, 3000);
    }
    DataManager dm;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done; ++i) {
            dm.add_session_data(make_session_record(QStringLiteral("2024-03-02T10:00:00"), 60, QStringLiteral("x"),
                                                    QStringLiteral("w%1").arg(i)));
            if (i % 10 == 9)
                dm.flush();
        }
    });
    const DataManager::BackupOutcome outcome = dm.run_startup_backup();
    done = true;
    writer.join();
    dm.flush();
    QCOMPARE(outcome, DataManager::BackupOutcome::copied);
    const QString copy = get_config_path("backups/" + backup_names().value(0));
    QCOMPARE(*open_database(copy).query_text("PRAGMA quick_check"), QStringLiteral("ok"));
    const std::int64_t copied = count_rows(copy, "activities");
    QVERIFY(copied >= 3000);
    QVERIFY(copied <= rows_of(dm, "activities"));
    // The summary tables in the copy agree with its rows: one state, not a mix.
    QCOMPARE(*open_database(copy).query_int("SELECT SUM(sessions) FROM stats_day_category"), copied);
}

QTEST_GUILESS_MAIN(TestStorageSchema)
#include "test_storage_schema.moc"
