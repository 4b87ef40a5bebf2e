#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/query_fixture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "utils/paths.h"
#include "support/storage_test_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

// The switch of the database encryption: on, off, a new password, and what
// it must never lose.
class TestEncryptionSwitch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
#if TEMPOVIA_HAS_SQLCIPHER
    void encryption_transitions_data();
    void encryption_transitions();
    void writers_during_switch_lose_nothing();
    void failed_switch_changes_nothing();
    void leftover_export_removed();
    void interrupted_switch_recovered_at_start();
    void backups_take_the_new_form_data();
    void backups_take_the_new_form();
#else
    void switch_fails_without_cipher();
#endif
};

#if TEMPOVIA_HAS_SQLCIPHER

void TestEncryptionSwitch::encryption_transitions_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("off to on") << "" << "новый пароль";
    QTest::newRow("on to off") << "старый" << "";
    QTest::newRow("on to on, new password") << "старый" << "новый'пароль";
    QTest::newRow("off to off") << "" << "";
}

void TestEncryptionSwitch::encryption_transitions()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    TempAppData env;
    LogCapture log;
    DataManager dm(QStringLiteral("activity_data.db"), 10, password_or_none(from));
    add_sessions(dm, 25);
    dm.log_audit_event("TEST", "before the switch");
    dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T11:00:00"))); // still buffered
    {
        // An idle connection, keyed the old way and open on the old file, waits for reuse.
        db::Connection idle = raw_connection(dm);
        idle.exec("CREATE TEMP TABLE mark(x)");
    }

    QVERIFY(dm.change_db_encryption(password_or_none(to)));
    {
        db::Connection next = raw_connection(dm);
        QCOMPARE(*next.query_int("SELECT count(*) FROM sqlite_temp_master WHERE name = 'mark'"), 0);
    }
    QCOMPARE(log.matching(QStringLiteral("Шифрование БД успешно изменено.")),
             QStringList{QStringLiteral("SUCCESS | Шифрование БД успешно изменено.")});
    QCOMPARE(dm.is_encrypted(), !to.isEmpty());
    QCOMPARE(has_plain_header(database_file()), to.isEmpty());
    QVERIFY(!QFile::exists(database_file() + ".tmp"));

    // Every row kept, the buffered one included; ids go on where they were.
    QCOMPARE(rows_of(dm, "activities"), 26);
    QCOMPARE(rows_of(dm, "audit_log"), 1);
    add_sessions(dm, 1, QStringLiteral("after"));
    {
        db::Connection conn = raw_connection(dm);
        QCOMPARE(*conn.query_int("SELECT max(id) FROM activities"), 27);
        QCOMPARE(*conn.query_int("SELECT count(*) FROM activities WHERE session_id = 'after0' AND id = 27"), 1);
    }

    // The old key no longer opens the file.
    if (from != to) {
        try {
            DataManager old(QStringLiteral("activity_data.db"), 10, password_or_none(from));
            QFAIL("the old password still opens the database");
        } catch (const DatabaseAccessError &e) {
            QCOMPARE(e.message(), from.isEmpty() ? DatabaseAccessError::password_required()
                                                 : DatabaseAccessError::wrong_password());
        }
    }
    DataManager reopened(QStringLiteral("activity_data.db"), 10, password_or_none(to));
    QCOMPARE(reopened._sessions_for_date("2024-03-01").size(), std::size_t(27));
}

void TestEncryptionSwitch::writers_during_switch_lose_nothing()
{
    TempAppData env;
    const QString password = QStringLiteral("пароль");
    DataManager dm(QStringLiteral("activity_data.db"), 3);
    add_sessions(dm, 10, QStringLiteral("pre"));
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::atomic<int> reads{0};
    std::thread writer([&] {
        for (int i = 0; !stop || i < 200; ++i) {
            dm.add_session_data(make_session_record(QStringLiteral("2024-03-01T10:00:00"), 60, QStringLiteral("x"),
                                                    QStringLiteral("w%1").arg(i)));
            ++written;
        }
    });
    std::thread reader([&] {
        while (!stop) {
            dm._sessions_for_date(QStringLiteral("2024-03-01"));
            dm.rename_category_in_db(QStringLiteral("нет такой"), QStringLiteral("и не будет"));
            ++reads;
        }
    });
    QTRY_VERIFY(written > 20);
    QVERIFY(dm.change_db_encryption(password));
    const int at_switch = written;
    QTRY_VERIFY(written > at_switch + 20);
    QVERIFY(dm.change_db_encryption(std::nullopt));
    stop = true;
    writer.join();
    reader.join();
    dm.flush();
    QVERIFY(reads > 0);
    db::Connection conn = open_database(database_file());
    QCOMPARE(*conn.query_int("SELECT count(*) FROM activities"), 10 + written.load());
    QCOMPARE(*conn.query_int("SELECT count(DISTINCT session_id) FROM activities"), 10 + written.load());
    QCOMPARE(*conn.query_text("PRAGMA integrity_check"), QStringLiteral("ok"));
}

void TestEncryptionSwitch::failed_switch_changes_nothing()
{
    TempAppData env;
    LogCapture log;
    DataManager dm(QStringLiteral("activity_data.db"), 10, QStringLiteral("старый"));
    add_sessions(dm, 5);
    // The export target cannot be created: a folder stands in its place.
    QVERIFY(QDir().mkpath(database_file() + ".tmp"));
    const QByteArray salt = read_bytes(database_file()).left(16);
    QVERIFY(!dm.change_db_encryption(QStringLiteral("новый")));
    const QStringList errors = log.matching(QStringLiteral("Критическая ошибка шифрования: "));
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith(QStringLiteral("ERROR | Критическая ошибка шифрования: ")));
    // The same file under the same key, its rows intact.
    QCOMPARE(read_bytes(database_file()).left(16), salt);
    QVERIFY(QFileInfo(database_file() + ".tmp").isDir());
    QVERIFY(dm.is_encrypted());
    add_sessions(dm, 1, QStringLiteral("after"));
    db::Connection conn = open_database(database_file(), QStringLiteral("старый"));
    QCOMPARE(*conn.query_text("SELECT group_concat(session_id) FROM (SELECT session_id FROM activities ORDER BY id)"),
             QStringLiteral("s0,s1,s2,s3,s4,after0"));
    QCOMPARE(*conn.query_text("PRAGMA integrity_check"), QStringLiteral("ok"));
}

void TestEncryptionSwitch::leftover_export_removed()
{
    TempAppData env;
    DataManager dm;
    add_sessions(dm, 2);
    QFile junk(database_file() + ".tmp");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("left by a crash");
    junk.close();
    QVERIFY(dm.change_db_encryption(QStringLiteral("пароль")));
    QVERIFY(!QFile::exists(database_file() + ".tmp"));
    QCOMPARE(rows_of(dm, "activities"), 2);
}

void TestEncryptionSwitch::interrupted_switch_recovered_at_start()
{
    TempAppData env;
    LogCapture log;
    {
        DataManager dm(QStringLiteral("activity_data.db"), 10, QStringLiteral("пароль"));
        add_sessions(dm, 4);
    }
    // An older version removed the database and died before renaming its export.
    QVERIFY(QFile::rename(database_file(), database_file() + ".tmp"));
    DataManager dm(QStringLiteral("activity_data.db"), 10, QStringLiteral("пароль"));
    QVERIFY(!QFile::exists(database_file() + ".tmp"));
    QCOMPARE(rows_of(dm, "activities"), 4);
    QCOMPARE(log.matching(QStringLiteral("восстановлена")).size(), 1);

    // A change never deletes an export that is the only copy of the data.
    QVERIFY(QFile::rename(database_file(), database_file() + ".tmp"));
    QVERIFY(!dm.change_db_encryption(std::nullopt));
    QVERIFY(QFile::exists(database_file() + ".tmp"));
    QCOMPARE(count_rows(database_file() + ".tmp", "activities", QStringLiteral("пароль")), 4);
}

void TestEncryptionSwitch::backups_take_the_new_form_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("off to on") << "" << "пароль";
    QTest::newRow("on to off") << "пароль" << "";
    QTest::newRow("on to on, new password") << "старый" << "новый";
}

void TestEncryptionSwitch::backups_take_the_new_form()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    TempAppData env;
    LogCapture log;
    { DataManager first(QStringLiteral("activity_data.db"), 10, password_or_none(from)); }
    DataManager dm(QStringLiteral("activity_data.db"), 10, password_or_none(from));
    QCOMPARE(dm.run_startup_backup(), DataManager::BackupOutcome::copied);
    const QDir backups(get_config_path("backups"));
    QStringList copies = backups.entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    // An older copy in the same form, one left plain from before encryption
    // was switched on, and one that no form opens.
    QVERIFY(QFile::copy(backups.filePath(copies[0]), backups.filePath("activity_data_20240101_120000.db")));
    exec_sql(backups.filePath("activity_data_20230101_120000.db"),
             "CREATE TABLE archived_stats (id INTEGER); INSERT INTO archived_stats VALUES (1)");
    const QByteArray junk = QByteArray("not a database ").repeated(300);
    QVERIFY(write_bytes(backups.filePath("activity_data_20220101_120000.db"), junk));
    const QDateTime modified = QFileInfo(backups.filePath("activity_data_20240101_120000.db")).lastModified();

    QVERIFY(dm.change_db_encryption(password_or_none(to)));
    copies = backups.entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(copies.size(), 4); // the same names, no temporary file left
    for (const QString &name : copies) {
        const QString copy = backups.filePath(name);
        if (name == "activity_data_20220101_120000.db") {
            QCOMPARE(read_bytes(copy), junk); // kept as it was
            continue;
        }
        QVERIFY2(name.startsWith("activity_data_") && name.endsWith(".db"), qPrintable(name));
        QCOMPARE(has_plain_header(copy), to.isEmpty());
        QCOMPARE(count_rows(copy, "archived_stats", password_or_none(to)), 1);
        if (!from.isEmpty() && !to.isEmpty())
            QVERIFY_THROWS_EXCEPTION(db::Error, count_rows(copy, "archived_stats", from));
    }
    QCOMPARE(QFileInfo(backups.filePath("activity_data_20240101_120000.db")).lastModified(), modified);
    const QStringList errors = log.matching(QStringLiteral("Резервная копия"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith("ERROR | ") && errors[0].contains("activity_data_20220101_120000.db"),
             qPrintable(errors[0]));
    QCOMPARE(log.matching(QStringLiteral("Резервные копии переведены в новое шифрование: 3")).size(), 1);
}

#else

void TestEncryptionSwitch::switch_fails_without_cipher()
{
    TempAppData env;
    LogCapture log;
    DataManager dm;
    add_sessions(dm, 3);
    QVERIFY(!dm.change_db_encryption(QStringLiteral("пароль")));
    QVERIFY(!dm.change_db_encryption(std::nullopt)); // the plain engine has no export function
    QCOMPARE(log.matching(QStringLiteral("ERROR | Критическая ошибка шифрования: ")).size(), 2);
    QVERIFY(!QFile::exists(database_file() + ".tmp"));
    QVERIFY(has_plain_header(database_file()));
    QVERIFY(!dm.is_encrypted());
    // The same rows, and the storage goes on working.
    add_sessions(dm, 1, QStringLiteral("after"));
    db::Connection conn = open_database(database_file());
    QCOMPARE(*conn.query_text("SELECT group_concat(session_id) FROM (SELECT session_id FROM activities ORDER BY id)"),
             QStringLiteral("s0,s1,s2,after0"));
}

#endif

QTEST_GUILESS_MAIN(TestEncryptionSwitch)
#include "test_encryption_switch.moc"
