#include "support/temp_appdata.h"
#include "utils/log_sink.h"
#include "utils/logging.h"
#include "utils/paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestLogging : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void line_format_and_levels();
    void rotates_and_keeps_three();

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

QTEST_GUILESS_MAIN(TestLogging)
#include "test_logging.moc"
