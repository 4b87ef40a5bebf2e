#include "support/temp_appdata.h"
#include "utils/atomic_file.h"
#include "utils/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

class TestPaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void data_dir_under_appdata();
    void data_dir_under_home_without_appdata();
    void config_path_creates_folder_not_file();
    void recreated_after_deletion();
    void atomic_write_replaces_whole_file();
    void bad_file_kept_aside();
};

void TestPaths::data_dir_under_appdata()
{
    TempAppData env;
    const QString dir = get_data_dir();
    QCOMPARE(QDir::fromNativeSeparators(dir), env.data_dir());
    QVERIFY(QFileInfo(dir).isDir());
#ifndef Q_OS_WIN
    QCOMPARE(QFileInfo(dir).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
#endif
    // A second call changes nothing.
    QFile f(QDir(dir).filePath("keep.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(get_data_dir(), dir);
    QVERIFY(f.exists());
}

void TestPaths::data_dir_under_home_without_appdata()
{
    TempAppData guard; // restores APPDATA afterwards
    QTemporaryDir home;
    const QByteArray old_home = qgetenv("HOME");
    qunsetenv("APPDATA");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString dir = QDir::fromNativeSeparators(get_data_dir());
    qputenv("HOME", old_home);
    QCOMPARE(dir, QDir(home.path()).filePath("Tempovia/data"));
}

void TestPaths::config_path_creates_folder_not_file()
{
    TempAppData env;
    const QString path = get_config_path("config.json");
    QCOMPARE(QDir::fromNativeSeparators(path), env.data_dir() + "/config.json");
    QVERIFY(QFileInfo(env.data_dir()).isDir());
    QVERIFY(!QFile::exists(path));
}

void TestPaths::recreated_after_deletion()
{
    TempAppData env;
    const QString dir = get_data_dir();
    QVERIFY(QDir(dir).removeRecursively());
    QCOMPARE(get_data_dir(), dir);
    QVERIFY(QFileInfo(dir).isDir());
}

void TestPaths::atomic_write_replaces_whole_file()
{
    TempAppData env;
    const QString path = get_config_path("x.json");
    QVERIFY(write_file_atomically(path, "first version, long text", nullptr, true));
    QVERIFY(write_file_atomically(path, "second", nullptr, true));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("second"));
#ifndef Q_OS_WIN
    QCOMPARE(f.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
#endif
    QCOMPARE(QDir(get_data_dir()).entryList(QDir::Files).size(), 1); // no temp file left
    QString error;
    QVERIFY(!write_file_atomically(get_config_path("no/such/folder.json"), "x", &error));
    QVERIFY(!error.isEmpty());
}

void TestPaths::bad_file_kept_aside()
{
    TempAppData env;
    const QString path = get_config_path("config.json");
    QVERIFY(write_file_atomically(path, "{broken"));
    QCOMPARE(keep_aside_bad_file(path), path + ".bad");
    QVERIFY(write_file_atomically(path, "{broken again"));
    QCOMPARE(keep_aside_bad_file(path), path + ".bad.2");
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
