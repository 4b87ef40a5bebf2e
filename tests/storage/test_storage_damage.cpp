#include "core/data_manager.h"
#include "support/log_capture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "utils/paths.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QtTest>

#include <atomic>
#include <random>

Q_DECLARE_METATYPE(Damage)

// A damaged, empty or missing database never displaces the good copies in
// "backups", is logged at ERROR and named to the user with the newest good
// copy; a damaged plain file is not taken for an encrypted one.
class TestStorageDamage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damaged_file_never_displaces_good_copies_data();
    void damaged_file_never_displaces_good_copies();
    void missing_file_beside_copies_is_named();
    void malformed_write_is_reported_once_and_keeps_the_buffer();
    void damaged_header_is_not_called_encrypted_data();
    void damaged_header_is_not_called_encrypted();
};

namespace {

const QStringList kGoodCopies = {"activity_data_20240101_090000.db", "activity_data_20240102_090000.db",
                                 "activity_data_20240103_090000.db"};

QString backups_dir()
{
    return get_config_path(QStringLiteral("backups"));
}

// Name → content of every file in "backups".
QMap<QString, QByteArray> backups_now()
{
    QMap<QString, QByteArray> files;
    const QDir dir(backups_dir());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, read_bytes(dir.filePath(name)));
    return files;
}

// A database with some history and three good copies of it in "backups".
void make_history_with_copies(int sessions = 600)
{
    {
        DataManager dm;
        add_sessions(dm, sessions);
    }
    const QByteArray good = read_bytes(database_file());
    QVERIFY(!good.isEmpty());
    for (const QString &name : kGoodCopies)
        QVERIFY(write_bytes(QDir(backups_dir()).filePath(name), good));
}

// One start of the storage as start-up makes it: the constructor, then the
// start-up copy. Answers what the user is told (empty: nothing).
QString start_once()
{
    try {
        DataManager dm;
        dm.run_startup_backup();
        return dm.take_damage_notice().value_or(QString());
    } catch (const DatabaseDamagedError &e) {
        return e.message();
    }
}

} // namespace

void TestStorageDamage::damaged_file_never_displaces_good_copies_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("told_on_starts"); // the first n starts tell the user
    QTest::newRow("interior pages") << Damage::InteriorPages << 3;
    QTest::newRow("a leaf page") << Damage::LeafPage << 3;
    QTest::newRow("cut short") << Damage::CutShort << 3;
    // Start 1 makes a new database; an empty one is never copied over copies.
    QTest::newRow("0 bytes") << Damage::Empty << 1;
}

void TestStorageDamage::damaged_file_never_displaces_good_copies()
{
    QFETCH(Damage, damage);
    QFETCH(int, told_on_starts);
    TempAppData env;
    make_history_with_copies();
    QVERIFY(damage_database(database_file(), damage));
    const QByteArray damaged = read_bytes(database_file());
    const QMap<QString, QByteArray> copies = backups_now();
    QCOMPARE(copies.keys(), kGoodCopies);

    const QString newest_good = QDir::toNativeSeparators(QDir(backups_dir()).filePath(kGoodCopies.last()));
    for (int start = 1; start <= 3; ++start) {
        LogCapture log;
        const QString told = start_once();
        QCOMPARE(backups_now(), copies); // not one copy added, rotated out or changed
        if (start <= told_on_starts) {
            QVERIFY2(told.contains(QDir::toNativeSeparators(database_file())), qPrintable(told));
            QVERIFY2(told.contains(newest_good), qPrintable(told));
            QCOMPARE(log.matching(QStringLiteral("ERROR | ❌")).size(), 1);
            QVERIFY(log.matching(QStringLiteral("ERROR | ❌"))[0].contains(QDir::toNativeSeparators(database_file())));
        } else {
            QVERIFY2(told.isEmpty(), qPrintable(told));
        }
        if (damage != Damage::Empty)
            QCOMPARE(read_bytes(database_file()), damaged); // kept as it was
    }
}

void TestStorageDamage::missing_file_beside_copies_is_named()
{
    TempAppData env;
    make_history_with_copies(30);
    QVERIFY(QFile::remove(database_file()));
    LogCapture log;
    DataManager dm;
    QVERIFY(dm.damage_found());
    QCOMPARE(log.matching(QStringLiteral("ERROR | ❌ Файл базы данных не найден")).size(), 1);
    const QString told = dm.take_damage_notice().value_or(QString());
    QVERIFY(told.contains(QStringLiteral("не найден")));
    QVERIFY(told.contains(QDir::toNativeSeparators(QDir(backups_dir()).filePath(kGoodCopies.last()))));
    QVERIFY(!dm.take_damage_notice()); // shown once
    QCOMPARE(dm.run_startup_backup(), DataManager::BackupOutcome::not_needed);
    QCOMPARE(backups_now().keys(), kGoodCopies);
}

void TestStorageDamage::malformed_write_is_reported_once_and_keeps_the_buffer()
{
    TempAppData env;
    {
        DataManager dm;
        add_sessions(dm, 600);
    }
    DataManager dm;
    std::atomic<int> told{0};
    dm.set_damage_listener([&] { ++told; });
    // The pages that the next rows go to are damaged under the running program.
    const TablePages pages = table_pages(database_file(), QStringLiteral("activities"));
    QVERIFY(!pages.interior.isEmpty());
    for (const int page : pages.interior)
        QVERIFY(damage_page(database_file(), pages.page_size, page));
    QVERIFY(damage_page(database_file(), pages.page_size, pages.leaves.last()));

    LogCapture log;
    for (int i = 0; i < 25; ++i)
        dm.add_session_data(make_session_record(QStringLiteral("2024-03-02T10:00:00"), 60, QStringLiteral("x"),
                                                QStringLiteral("late%1").arg(i)));
    dm.flush();
    QCOMPARE(dm.buffered_count(), std::size_t(25)); // nothing lost
    QCOMPARE(log.matching(QStringLiteral("ERROR | ❌ База данных повреждена")).size(), 1);
    QCOMPARE(told.load(), 1);
    QVERIFY(dm.take_damage_notice());
    QVERIFY(!dm.take_damage_notice());
}

void TestStorageDamage::damaged_header_is_not_called_encrypted_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("encrypted"); // the file really is an encrypted one
    QTest::newRow("random header") << "random header" << false;
    QTest::newRow("cut inside its header") << "cut inside its header" << false;
#if TEMPOVIA_HAS_SQLCIPHER
    QTest::newRow("encrypted, no password") << "encrypted" << true;
#endif
}

void TestStorageDamage::damaged_header_is_not_called_encrypted()
{
    QFETCH(QString, form);
    QFETCH(bool, encrypted);
    TempAppData env;
    {
        DataManager dm(QStringLiteral("activity_data.db"), 10,
                       encrypted ? std::optional<QString>(QStringLiteral("ключ")) : std::nullopt);
        add_sessions(dm, 50);
    }
    QByteArray bytes = read_bytes(database_file());
    if (form == QLatin1String("random header")) {
        std::mt19937 rng(7);
        for (int i = 0; i < 100; ++i)
            bytes[i] = static_cast<char>(rng() & 0xff);
    } else if (form == QLatin1String("cut inside its header")) {
        bytes.truncate(60);
    }
    QVERIFY(write_bytes(database_file(), bytes));

    LogCapture log;
    QString refusal;
    bool damaged = false;
    try {
        DataManager dm;
        QFAIL("the file opened");
    } catch (const DatabaseAccessError &e) {
        refusal = e.message();
    } catch (const DatabaseDamagedError &e) {
        damaged = true;
        QVERIFY(e.message().contains(QStringLiteral("повреждена")));
        QVERIFY(e.message().contains(QDir::toNativeSeparators(database_file())));
    }
    if (encrypted) {
        QCOMPARE(refusal, DatabaseAccessError::password_required());
        QCOMPARE(log.matching(QStringLiteral("ERROR | 🔒")).size(), 1);
    } else {
        QVERIFY2(damaged, qPrintable(refusal));
        QCOMPARE(log.matching(QStringLiteral("ERROR | ❌ База данных повреждена")).size(), 1);
    }
    QCOMPARE(read_bytes(database_file()), bytes); // kept
}

QTEST_GUILESS_MAIN(TestStorageDamage)
#include "test_storage_damage.moc"
