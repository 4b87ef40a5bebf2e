#include "core/data_manager.h"
#include "core/ml/enhanced_ml_classifier.h"
#include "core/rule_store.h"
#include "platform/platform.h"
#include "support/log_capture.h"
#include "support/ml_fixtures.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/test_files.h"
#include "utils/atomic_file.h"
#include "utils/config_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// Every file we rewrite, on a real disk that fills up: the call fails, says
// so, and the file keeps its old content whole.
class TestFullDisk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void writer_fails_whole_on_a_full_disk_data();
    void writer_fails_whole_on_a_full_disk();
    void short_write_is_a_failure();
    void every_rewritten_file_survives_a_full_disk_data();
    void every_rewritten_file_survives_a_full_disk();
};

namespace {

// A 2 MB tmpfs mounted on a temporary folder for the object's life (needs
// root and the right to mount; the tests that use it skip otherwise).
class SmallDisk
{
public:
    SmallDisk()
    {
        mounted_ = dir_.isValid()
                   && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, "size=2m,mode=0755") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path(const QString &name = QString()) const { return name.isEmpty() ? dir_.path() : dir_.filePath(name); }

    // Writes a filler file until the disk refuses another byte.
    void fill()
    {
        QFile filler(path(QStringLiteral("filler-%1").arg(fillers_++)));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        QByteArray one(1, 'f');
        while (filler.write(one) == 1) {
        }
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    int fillers_ = 0;
};

bool can_mount()
{
    SmallDisk probe;
    return probe.mounted();
}

bool g_can_mount = false;

// Names a writer of a file, as a row of the table below.
enum class Writer { Config, Rules, Model, Autostart, Csv, Ics, Xlsx, RulesExport };

} // namespace

Q_DECLARE_METATYPE(Writer)

void TestFullDisk::initTestCase()
{
    g_can_mount = can_mount();
}

void TestFullDisk::writer_fails_whole_on_a_full_disk_data()
{
    QTest::addColumn<int>("payload");
    QTest::addColumn<bool>("owner_only");
    // The sizes that were reported written while nothing reached the disk.
    QTest::newRow("1,800 bytes") << 1800 << true;
    QTest::newRow("16,000 bytes") << 16000 << true;
    QTest::newRow("an export, 16,000 bytes") << 16000 << false;
}

void TestFullDisk::writer_fails_whole_on_a_full_disk()
{
    QFETCH(int, payload);
    QFETCH(bool, owner_only);
    if (!g_can_mount)
        QSKIP("needs the right to mount a tmpfs");
    SmallDisk disk;
    const QString file = disk.path(QStringLiteral("config.json"));
    const QByteArray old_content = "{\n  \"api_token\": \"kept\"\n}";
    QVERIFY(write_file_atomically(file, old_content, nullptr, owner_only));
    disk.fill();

    QString error;
    QVERIFY(!write_file_atomically(file, QByteArray(payload, 'x'), &error, owner_only));
    QVERIFY(!error.isEmpty());
    QCOMPARE(read_bytes(file), old_content);
    // No temporary file is left to hold the disk.
    QCOMPARE(QDir(disk.path()).entryList({QStringLiteral("config.json*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("config.json")});
}

void TestFullDisk::short_write_is_a_failure()
{
    // A write cut short by the system (here the file size limit, which any
    // user can set): the size written falls short and the call fails.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rules.json"));
    QVERIFY(write_file_atomically(file, "old"));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    rlimit small = before;
    small.rlim_cur = 1000;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString error;
    const bool written = write_file_atomically(file, QByteArray(1800, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(read_bytes(file), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rules.json")});
}

void TestFullDisk::every_rewritten_file_survives_a_full_disk_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("config.json") << Writer::Config;
    QTest::newRow("rules.json") << Writer::Rules;
    QTest::newRow("ml_model.pkl") << Writer::Model;
    QTest::newRow("autostart entry") << Writer::Autostart;
    QTest::newRow("CSV export") << Writer::Csv;
    QTest::newRow("calendar export") << Writer::Ics;
    QTest::newRow("timesheet export") << Writer::Xlsx;
    QTest::newRow("rules export") << Writer::RulesExport;
}

void TestFullDisk::every_rewritten_file_survives_a_full_disk()
{
    QFETCH(Writer, writer);
    if (!g_can_mount)
        QSKIP("needs the right to mount a tmpfs");
    TempAppData env; // the database lives off the small disk
    SmallDisk disk;
    QVERIFY(disk.mounted());
    const QByteArray old_xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.path()));
    const auto restore_xdg = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", old_xdg); });

    // The file as the previous, successful write left it; then the write that
    // meets the full disk. Each answers whether it reported success.
    QString file;
    std::function<bool()> write_again;
    std::unique_ptr<DataManager> dm;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<RuleStore> rules;
    std::unique_ptr<EnhancedMLClassifier> ml;
    const auto export_with = [&](const QString &name, auto call) {
        dm = std::make_unique<DataManager>();
        add_sessions(*dm, 30);
        file = disk.path(name);
        QVERIFY(call(file).first);
        write_again = [&, call] { return call(file).first; };
    };
    switch (writer) {
    case Writer::Config: {
        file = disk.path(QStringLiteral("config.json"));
        config = std::make_unique<ConfigManager>(file);
        config->set("api_token", "kept");
        write_again = [&] {
            config->set("projects", nlohmann::ordered_json::object({{"Новый", {{"keywords", {"x"}}, {"budget", 0}}}}));
            return true; // a failed save is logged, not reported (the settings store's contract)
        };
        break;
    }
    case Writer::Rules:
        file = disk.path(QStringLiteral("rules.json"));
        rules = std::make_unique<RuleStore>(file);
        write_again = [&] { return rules->add_custom_rule(QStringLiteral("новая"), QStringLiteral("x"), {}, true); };
        break;
    case Writer::Model:
        qputenv("APPDATA", QFile::encodeName(disk.path()));
        ml = std::make_unique<EnhancedMLClassifier>();
        QVERIFY(ml->train_model(ml_fixtures::separable_rows(3, 20)).first);
        file = EnhancedMLClassifier::model_path();
        write_again = [&] {
            ml->train_model(ml_fixtures::separable_rows(4, 40));
            return true; // the training answers its accuracy; the save is logged
        };
        break;
    case Writer::Autostart:
        QCOMPARE(platform::services().set_autostart("Tempovia", true, "/opt/tempovia/tempovia").status,
                 platform::AutostartResult::Status::enabled);
        file = disk.path(QStringLiteral("autostart/Tempovia.desktop"));
        write_again = [] {
            return platform::services()
                       .set_autostart("Tempovia", true, "/opt/a/much/longer/path/to/the/program/tempovia")
                       .status
                   == platform::AutostartResult::Status::enabled;
        };
        break;
    case Writer::Csv:
        export_with(QStringLiteral("out.csv"), [&](const QString &path) {
            return dm->export_to_csv_range(QStringLiteral("2000-01-01"), QStringLiteral("2100-01-01"), path);
        });
        break;
    case Writer::Ics:
        export_with(QStringLiteral("out.ics"), [&](const QString &path) {
            return dm->export_to_ics_range(QStringLiteral("2000-01-01"), QStringLiteral("2100-01-01"), path);
        });
        break;
    case Writer::Xlsx:
        export_with(QStringLiteral("out.xlsx"), [&](const QString &path) {
            return dm->export_timesheet_excel(QStringLiteral("2000-01-01"), QStringLiteral("2100-01-01"), path,
                                              QStringList{QStringLiteral("Проверка")});
        });
        break;
    case Writer::RulesExport:
        rules = std::make_unique<RuleStore>(env.root() + QStringLiteral("/rules.json"));
        file = disk.path(QStringLiteral("exported_rules.json"));
        QVERIFY(rules->export_rules(file).first);
        write_again = [&] {
            return rules->add_custom_rule(QStringLiteral("новая"), QStringLiteral("x"), {}, true)
                   && rules->export_rules(file).first;
        };
        break;
    }
    const QByteArray before = read_bytes(file);
    QVERIFY2(!before.isEmpty(), qPrintable(file));

    disk.fill();
    LogCapture log;
    const bool reported_success = write_again();

    QCOMPARE(read_bytes(file), before); // whole, as it was
    const bool say_so_themselves = writer == Writer::Config || writer == Writer::Model;
    if (say_so_themselves) {
        // The settings store and the model log the failed save.
        QCOMPARE(log.matching(writer == Writer::Config ? QStringLiteral("Ошибка сохранения конфига")
                                                       : QStringLiteral("Ошибка сохранения модели"))
                     .size(),
                 1);
    } else {
        QVERIFY(!reported_success);
    }
    QVERIFY(QDir(QFileInfo(file).absolutePath())
                .entryList({QFileInfo(file).fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                .isEmpty());
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "test_full_disk.moc"
