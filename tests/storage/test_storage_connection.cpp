#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "utils/paths.h"
#include "support/storage_test_access.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

// The connection: keying, refused passwords and the engine check, on real files.
class TestStorageConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void engine_announced_once_per_process();
    void engine_check_logged_once();
    void plain_database_is_plain_and_in_wal();
    void idle_connection_reused_only_when_clean_data();
    void idle_connection_reused_only_when_clean();
    void pool_keeps_its_capacity();
#if TEMPOVIA_HAS_SQLCIPHER
    void refused_passwords_data();
    void refused_passwords();
    void new_file_with_password_is_encrypted();
    void derived_key_reads_the_passphrase_format();
#else
    void password_refused_without_cipher();
#endif
};

void TestStorageConnection::engine_announced_once_per_process()
{
    TempAppData env;
    LogCapture log;
    { DataManager first; }
    { DataManager second; }
#if TEMPOVIA_HAS_SQLCIPHER
    QCOMPARE(log.matching(QStringLiteral("Движок")),
             QStringList{QStringLiteral("INFO | 🚀 Движок: Локальный SQLCipher (через libsqlcipher)")});
#else
    QCOMPARE(log.matching(QStringLiteral("Движок")),
             QStringList{QStringLiteral("WARNING | ⚠️ Движок: стандартный sqlite3 (шифрование может не работать)")});
#endif
}

void TestStorageConnection::engine_check_logged_once()
{
    TempAppData env;
    LogCapture log;
    DataManager dm;
    for (int i = 0; i < 100; ++i)
        raw_connection(dm);
#if TEMPOVIA_HAS_SQLCIPHER
    QCOMPARE(log.matching(QStringLiteral("SQLCipher")),
             QStringList{QStringLiteral("INFO | 🛡️ SQLCipher активен (Версия: 3.4.1)")});
#else
    QCOMPARE(log.matching(QStringLiteral("SQLite")),
             QStringList{QStringLiteral(
                 "WARNING | ⚠️ ВНИМАНИЕ: Используется стандартный SQLite! Шифрование работать не будет.")});
#endif
    // A second storage object checks again.
    log.clear();
    DataManager again;
    QCOMPARE(log.lines().size(), 1);
}

void TestStorageConnection::plain_database_is_plain_and_in_wal()
{
    TempAppData env;
    DataManager dm;
    QVERIFY(!dm.is_encrypted());
    QVERIFY(has_plain_header(dm.db_name()));
    db::Connection conn = raw_connection(dm);
    QCOMPARE(*conn.query_text("PRAGMA journal_mode"), QStringLiteral("wal"));
}

namespace {

bool marked(db::Connection &conn)
{
    return *conn.query_int("SELECT count(*) FROM sqlite_temp_master WHERE name = 'mark'") == 1;
}

} // namespace

void TestStorageConnection::idle_connection_reused_only_when_clean_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("left");  // how the first connection is given back
    QTest::addColumn<bool>("reused");
    QStringList passwords{QString()};
#if TEMPOVIA_HAS_SQLCIPHER
    passwords << QStringLiteral("пароль");
#endif
    for (const QString &password : passwords) {
        const char *form = password.isEmpty() ? "plain" : "encrypted";
        QTest::addRow("%s, closed clean", form) << password << "clean" << true;
        QTest::addRow("%s, closed in a transaction", form) << password << "transaction" << false;
        QTest::addRow("%s, a statement still open", form) << password << "statement" << false;
        QTest::addRow("%s, set aside by its user", form) << password << "left pool" << false;
    }
}

void TestStorageConnection::idle_connection_reused_only_when_clean()
{
    QFETCH(QString, password);
    QFETCH(QString, left);
    QFETCH(bool, reused);
    TempAppData env;
    DataManager dm(QStringLiteral("activity_data.db"), 10, password_or_none(password));
    add_sessions(dm, 3);
    db::Statement open_statement;
    {
        db::Connection first = raw_connection(dm);
        first.exec("CREATE TEMP TABLE mark(x)");
        if (left == "transaction") {
            first.exec("BEGIN IMMEDIATE");
            first.exec("INSERT INTO audit_log (action_type) VALUES ('rolled back')");
        } else if (left == "statement") {
            open_statement = first.prepare("SELECT id FROM activities");
            QVERIFY(open_statement.step());
        } else if (left == "left pool") {
            first.leave_pool();
        }
    }
    {
        db::Connection next = raw_connection(dm);
        QCOMPARE(marked(next), reused);
        QVERIFY(!next.in_transaction());
        QCOMPARE(*next.query_int("SELECT count(*) FROM activities"), 3);
        // Nothing of a dropped transaction stays, and no lock holds writers off.
        QCOMPARE(*next.query_int("SELECT count(*) FROM audit_log"), 0);
        next.exec("BEGIN IMMEDIATE; COMMIT");
    }
    open_statement = db::Statement();
    // The storage goes on over reused connections.
    add_sessions(dm, 2, QStringLiteral("later"));
    QCOMPARE(rows_of(dm, "activities"), 5);
}

void TestStorageConnection::pool_keeps_its_capacity()
{
    TempAppData env;
    const QString path = QDir(get_data_dir()).filePath(QStringLiteral("pool.db"));
    db::ConnectionPool pool(2);
    {
        std::vector<db::Connection> open;
        for (int i = 0; i < 3; ++i) {
            open.push_back(db::Connection::open(path, 1s));
            open.back().return_to(pool);
        }
        QCOMPARE(pool.idle_count(), std::size_t(0));
    }
    QCOMPARE(pool.idle_count(), std::size_t(2));
    db::Connection a = pool.take();
    db::Connection b = pool.take();
    db::Connection none = pool.take();
    QVERIFY(a.is_open() && b.is_open());
    QVERIFY(!none.is_open());
    a.close();
    QCOMPARE(pool.idle_count(), std::size_t(1));
    pool.clear();
    QCOMPARE(pool.idle_count(), std::size_t(0));
}

#if TEMPOVIA_HAS_SQLCIPHER

void TestStorageConnection::refused_passwords_data()
{
    QTest::addColumn<QString>("made_with");
    QTest::addColumn<QString>("opened_with");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << "верный" << "неверный" << DatabaseAccessError::wrong_password();
    QTest::newRow("no password for an encrypted file") << "верный" << "" << DatabaseAccessError::password_required();
    QTest::newRow("password for a plain file") << "" << "лишний" << DatabaseAccessError::wrong_password();
}

void TestStorageConnection::refused_passwords()
{
    QFETCH(QString, made_with);
    QFETCH(QString, opened_with);
    QFETCH(QString, message);
    TempAppData env;
    {
        DataManager dm(QStringLiteral("activity_data.db"), 10, password_or_none(made_with));
        add_sessions(dm, 3);
    }
    const QByteArray before = read_bytes(database_file());
    const QStringList backups_before = QDir(get_config_path("backups")).entryList(QDir::Files);
    try {
        DataManager dm(QStringLiteral("activity_data.db"), 10, password_or_none(opened_with));
        QFAIL("the database opened");
    } catch (const DatabaseAccessError &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    // Nothing written, nothing left open, and no backup rotated by a refused start.
    QCOMPARE(read_bytes(database_file()), before);
    QVERIFY(!QFile::exists(database_file() + "-wal"));
    QCOMPARE(QDir(get_config_path("backups")).entryList(QDir::Files), backups_before);
    // The right password still opens it.
    DataManager dm(QStringLiteral("activity_data.db"), 10, password_or_none(made_with));
    QCOMPARE(rows_of(dm, "activities"), 3);
}

void TestStorageConnection::new_file_with_password_is_encrypted()
{
    TempAppData env;
    // Quotes in a password are data, never SQL.
    const QString password = QStringLiteral("it's \"секрет\"''; DROP TABLE x; --");
    {
        DataManager dm(QStringLiteral("activity_data.db"), 10, password);
        QVERIFY(dm.is_encrypted());
        add_sessions(dm, 2);
    }
    QVERIFY(!has_plain_header(database_file()));
    QVERIFY(!read_bytes(database_file()).contains("code.exe"));
    QCOMPARE(count_rows(database_file(), "activities", password), 2);
    QVERIFY_THROWS_EXCEPTION(db::Error, count_rows(database_file(), "activities"));
    DataManager again(QStringLiteral("activity_data.db"), 10, password);
    QCOMPARE(again._sessions_for_date("2024-03-01").size(), std::size_t(2));
}

void TestStorageConnection::derived_key_reads_the_passphrase_format()
{
    TempAppData env;
    const QString password = QStringLiteral("пароль");
    {
        // A file keyed the ordinary way (passphrase, 256000 iterations).
        db::Connection conn = open_database(database_file(), password);
        conn.exec("CREATE TABLE marker (v TEXT); INSERT INTO marker VALUES ('ok')");
    }
    DataManager dm(QStringLiteral("activity_data.db"), 10, password);
    for (int i = 0; i < 3; ++i) {
        db::Connection conn = raw_connection(dm); // the later ones use the derived raw key
        QCOMPARE(*conn.query_text("SELECT v FROM marker"), QStringLiteral("ok"));
    }
    add_sessions(dm, 4);
    // What the raw key wrote still opens with the passphrase.
    QCOMPARE(count_rows(database_file(), "activities", password), 4);
}

#else

void TestStorageConnection::password_refused_without_cipher()
{
    TempAppData env;
    try {
        DataManager dm(QStringLiteral("activity_data.db"), 10, QStringLiteral("пароль"));
        QFAIL("a build without SQLCipher accepted a password");
    } catch (const DatabaseAccessError &e) {
        QCOMPARE(e.message(), DatabaseAccessError::cipher_unavailable());
    }
    QVERIFY(!QFile::exists(database_file())); // no plain file made in its place
    DataManager dm;
    QVERIFY(!dm.is_encrypted());
    QVERIFY(!DataManager::cipher_available());
}

#endif

QTEST_GUILESS_MAIN(TestStorageConnection)
#include "test_storage_connection.moc"
