#include "platform/fake/fake_platform.h"
#include "platform/screen_lock_listener.h"
#include "support/temp_appdata.h"
#include "ui/background_jobs.h"
#include "utils/log_sink.h"
#include "utils/logging.h"
#include "utils/paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <stdexcept>

class TestLogging : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void line_format_and_levels();
    void rotates_and_keeps_three();
    void every_layer_writes_the_same_log();

private:
    static QStringList read_lines(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

void TestLogging::line_format_and_levels()
{
    TempAppData env;
    const QString path = get_config_path("app.log");
    init_file_logging(path.toStdString());
    spdlog::debug("невидимая строка");
    spdlog::info("✅ Приложение запущено");
    log_success("сохранено {}", 3);
    spdlog::warn("предупреждение");
    spdlog::error("ошибка");
    spdlog::critical("КРИТИЧЕСКАЯ ОШИБКА (CRASH)");
    spdlog::info("после успеха");

    const QStringList lines = read_lines(path);
    QCOMPARE(lines.size(), 6);
    static const QRegularExpression stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \| )");
    const QStringList expected = {
        "INFO | ✅ Приложение запущено", "SUCCESS | сохранено 3", "WARNING | предупреждение",
        "ERROR | ошибка", "CRITICAL | КРИТИЧЕСКАЯ ОШИБКА (CRASH)", "INFO | после успеха"};
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(stamp.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        QCOMPARE(lines[i].mid(22), expected[i]);
    }
    spdlog::drop_all();
}

void TestLogging::rotates_and_keeps_three()
{
    TempAppData env;
    const QString path = get_config_path("app.log");
    // A small limit shows the same rule as the real 5,000,000 bytes.
    init_file_logging(path.toStdString(), 1000, 3);
    const std::string payload(200, 'x');
    for (int i = 0; i < 60; ++i)
        spdlog::info("{} {}", i, payload);

    QDir dir(get_data_dir());
    const QStringList rotated = dir.entryList({"app.*.log"}, QDir::Files);
    QCOMPARE(rotated.size(), 3);
    static const QRegularExpression name(R"(^app\.\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}_\d{6}(\.\d+)?\.log$)");
    for (const QString &r : rotated)
        QVERIFY2(name.match(r).hasMatch(), qPrintable(r));
    for (const QString &f : dir.entryList({"app*.log"}, QDir::Files))
        QVERIFY(QFileInfo(dir.filePath(f)).size() <= 1000);
    // The newest entry is in app.log, nothing was lost from its current file.
    QVERIFY(read_lines(path).last().endsWith("59 " + QString::fromStdString(payload)));
    spdlog::drop_all();
}

// The layers log through one logger registry: the file set up here (core)
// receives the lines of the platform layer and of the window's job helper,
// and a line logged after them here, in the order they were written.
void TestLogging::every_layer_writes_the_same_log()
{
    TempAppData env;
    const QString path = get_config_path("app.log");
    init_file_logging(path.toStdString());
    spdlog::info("до слоёв");

    // Platform: the screen-lock listener without any source of lock events.
    auto fake = std::make_shared<platform::FakePlatform>();
    fake->set_lock_events_available(false);
    ScreenLockListener listener([] {}, [] {}, fake);
    listener.start();
    QVERIFY(!listener.is_running());

    // Window: a background job that fails is logged by the job helper.
    {
        BackgroundJobs jobs;
        jobs.run([](const JobControl &) { throw std::runtime_error("сбой задачи"); });
        QVERIFY(jobs.wait_all(10000));
    }
    spdlog::info("после слоёв");

    const QStringList lines = read_lines(path);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].mid(22), QStringLiteral("INFO | до слоёв"));
    QCOMPARE(lines[1].mid(22),
             QStringLiteral("WARNING | ScreenLockListener loop error: no source of lock events"));
    QCOMPARE(lines[2].mid(22), QStringLiteral("ERROR | ❌ Ошибка фоновой задачи (job): сбой задачи"));
    QCOMPARE(lines[3].mid(22), QStringLiteral("INFO | после слоёв"));
    spdlog::drop_all();
}

QTEST_GUILESS_MAIN(TestLogging)
#include "test_logging.moc"
