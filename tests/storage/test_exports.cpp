#include "core/data_manager.h"
#include "support/export_fixture.h"
#include "support/log_capture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/test_locale.h"
#include "support/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The CSV and calendar exports against golden files, with their messages;
// the failures of every export format.
namespace {

// The same files whatever locale the C library runs under (QApplication sets
// it from the environment; ru_RU writes a decimal comma).
void locale_rows()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "";
    QTest::newRow("ru_RU.UTF-8") << kRussianLocale;
}

} // namespace

class TestExports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void csv_matches_golden_file_data() { locale_rows(); }
    void csv_matches_golden_file();
    void csv_of_empty_range_data();
    void csv_of_empty_range();
    void csv_includes_buffered_sessions();
    // Every format × every way of failing: a clear message, the earlier file kept.
    void failures_data();
    void failures();
    void ics_matches_golden_file_data() { locale_rows(); }
    void ics_matches_golden_file();
    void ics_is_valid_calendar();
    void ics_without_sessions_writes_nothing_data();
    void ics_without_sessions_writes_nothing();
    void ics_with_only_unreadable_times();
    void ics_minute_boundary();
    void ics_includes_buffered_sessions();
};

namespace {

// Regenerates the golden files instead of comparing (after a deliberate change).
bool update_golden()
{
    return qEnvironmentVariableIsSet("TEMPOVIA_UPDATE_GOLDEN");
}

void compare_with_golden(const QByteArray &written, const QString &name)
{
    if (update_golden()) {
        QVERIFY(write_bytes(golden_path(name), written));
        return;
    }
    const QByteArray golden = read_bytes(golden_path(name));
    QVERIFY2(!golden.isEmpty(), qPrintable(golden_path(name)));
    if (written != golden) {
        const QList<QByteArray> a = written.split('\n'), b = golden.split('\n');
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
            const QByteArray x = i < a.size() ? a[i] : QByteArray("<none>");
            const QByteArray y = i < b.size() ? b[i] : QByteArray("<none>");
            if (x != y)
                QFAIL(qPrintable(QStringLiteral("line %1 differs:\n  written: %2\n  golden:  %3")
                                     .arg(i + 1)
                                     .arg(QString::fromUtf8(x.toPercentEncoding(" ;:\"'=-+@,()[]/\\.")))
                                     .arg(QString::fromUtf8(y.toPercentEncoding(" ;:\"'=-+@,()[]/\\.")))));
        }
    }
}

// The one line of the calendar that changes with every export.
QByteArray without_dtstamp(QByteArray ics, const QDateTime &from, const QDateTime &to)
{
    static const QRegularExpression stamp(QStringLiteral("DTSTAMP:(\\d{8}T\\d{6})Z\r\n"));
    QString text = QString::fromUtf8(ics);
    auto it = stamp.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QDateTime t = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd'T'HHmmss"));
        t.setTimeSpec(Qt::UTC);
        if (!(t >= from.addSecs(-1) && t <= to.addSecs(1)))
            qWarning("DTSTAMP %s outside the export", qPrintable(m.captured(1)));
    }
    text.replace(stamp, QStringLiteral("DTSTAMP:<stamp>\r\n"));
    return text.toUtf8();
}

const QByteArray kCsvHeader = QByteArray("\xEF\xBB\xBF")
    + "Время_записи;Дата;Время;Имя_процесса;Заголовок_окна;Путь_к_исполняемому_файлу;Длительность_секунды;"
      "Категория;Проект;Задача;Продуктивность;Время_начала;Время_окончания;Уникальный_ID_сессии;"
      "Уникальный_ID_окна;Уверенность_категории;Классификатор\r\n";

} // namespace

void TestExports::csv_matches_golden_file()
{
    QFETCH(QString, locale);
    const ScopedCLocale in_locale(locale);
    QVERIFY2(in_locale.ok(), kNoLocaleMessage);
    TempAppData env;
    DataManager dm;
    seed_export_sessions(dm);
    const QString path = QDir(env.root()).filePath(QStringLiteral("out.csv"));
    LogCapture log;
    const auto [ok, message] = dm.export_to_csv_range(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11"), path);
    QVERIFY2(ok, qPrintable(message));
    QCOMPARE(message, QStringLiteral("Экспортировано 6 строк"));
    compare_with_golden(read_bytes(path), QStringLiteral("sessions.csv"));
    QVERIFY(log.lines().isEmpty());

    // A second export overwrites the file.
    const auto again = dm.export_to_csv_range(QStringLiteral("2025-03-09"), QStringLiteral("2025-03-09"), path);
    QCOMPARE(again.second, QStringLiteral("Экспортировано 1 строк"));
    QVERIFY(read_bytes(path).startsWith(kCsvHeader + "2025-03-09T23:59:00;2025-03-09;"));
}

void TestExports::csv_of_empty_range_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("no sessions") << "2024-01-01" << "2024-12-31";
    QTest::newRow("start after end") << "2025-03-11" << "2025-03-10";
}

void TestExports::csv_of_empty_range()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    TempAppData env;
    DataManager dm;
    seed_export_sessions(dm);
    const QString path = QDir(env.root()).filePath(QStringLiteral("empty.csv"));
    const auto [ok, message] = dm.export_to_csv_range(start, end, path);
    QVERIFY(ok);
    QCOMPARE(message, QStringLiteral("Экспортировано 0 строк"));
    QCOMPARE(read_bytes(path), kCsvHeader);
}

void TestExports::csv_includes_buffered_sessions()
{
    TempAppData env;
    DataManager dm;
    dm.add_session_data(make_session_record(QStringLiteral("2025-03-10T12:00:00"), 90));
    QCOMPARE(dm.buffered_count(), std::size_t(1));
    const QString path = QDir(env.root()).filePath(QStringLiteral("buffered.csv"));
    const auto [ok, message] = dm.export_to_csv_range(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-10"), path);
    QVERIFY(ok);
    QCOMPARE(message, QStringLiteral("Экспортировано 1 строк"));
    QCOMPARE(dm.buffered_count(), std::size_t(0));
    QVERIFY(read_bytes(path).contains(";VS Code;main.cpp — Tempovia;"));
}

void TestExports::ics_matches_golden_file()
{
    QFETCH(QString, locale);
    const ScopedCLocale in_locale(locale);
    QVERIFY2(in_locale.ok(), kNoLocaleMessage);
    TempAppData env;
    DataManager dm;
    seed_export_sessions(dm);
    const QString path = QDir(env.root()).filePath(QStringLiteral("out.ics"));
    LogCapture log;
    const QDateTime from = QDateTime::currentDateTimeUtc();
    const auto [ok, message] = dm.export_to_ics_range(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11"), path);
    const QDateTime to = QDateTime::currentDateTimeUtc();
    QVERIFY2(ok, qPrintable(message));
    QCOMPARE(message, QStringLiteral("Экспортировано 4 событий в календарь."));
    compare_with_golden(without_dtstamp(read_bytes(path), from, to), QStringLiteral("sessions.ics"));
    QVERIFY(log.lines().isEmpty());
}

void TestExports::ics_is_valid_calendar()
{
    TempAppData env;
    DataManager dm;
    seed_export_sessions(dm);
    const QString path = QDir(env.root()).filePath(QStringLiteral("out.ics"));
    QVERIFY(dm.export_to_ics_range(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11"), path).first);
    const QByteArray ics = read_bytes(path);
    QVERIFY(!ics.startsWith("\xEF\xBB\xBF"));
    QVERIFY(ics.endsWith("END:VCALENDAR\r\n"));
    // Every physical line ends with CR LF and holds at most 75 octets.
    QCOMPARE(ics.count("\n"), ics.count("\r\n"));
    QByteArray unfolded = ics;
    unfolded.replace("\r\n ", "");
    for (const QByteArray &line : ics.split('\n'))
        QVERIFY2(line.size() <= 76, line.constData());
    // Each event has one UID, all different, and one DTSTAMP in UTC.
    QStringList uids;
    int events = 0, stamps = 0;
    for (QByteArray line : unfolded.split('\n')) {
        line = line.trimmed();
        if (line == "BEGIN:VEVENT")
            ++events;
        if (line.startsWith("UID:"))
            uids << QString::fromUtf8(line.mid(4));
        if (line.startsWith("DTSTAMP:")) {
            ++stamps;
            QVERIFY(QRegularExpression(QStringLiteral("^DTSTAMP:\\d{8}T\\d{6}Z$")).match(QString::fromUtf8(line)).hasMatch());
        }
        // Text values carry no bare comma or semicolon once unescaped ones are removed.
        if (line.startsWith("SUMMARY:") || line.startsWith("DESCRIPTION:")) {
            QString value = QString::fromUtf8(line.mid(line.indexOf(':') + 1));
            value.remove(QStringLiteral("\\\\")).remove(QStringLiteral("\\,")).remove(QStringLiteral("\\;"));
            QVERIFY2(!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char(';'))
                         && !value.contains(QLatin1Char('\\')),
                     qPrintable(value));
        }
    }
    QCOMPARE(events, 4);
    QCOMPARE(stamps, 4);
    QCOMPARE(uids.size(), 4);
    uids.removeDuplicates();
    QCOMPARE(uids.size(), 4);
    // The same sessions keep their identities in the next export.
    QVERIFY(dm.export_to_ics_range(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11"), path).first);
    for (const QString &uid : uids)
        QVERIFY(read_bytes(path).contains(("UID:" + uid).toUtf8()));
}

void TestExports::ics_without_sessions_writes_nothing_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("no sessions") << "2024-01-01" << "2024-12-31";
    QTest::newRow("start after end") << "2025-03-11" << "2025-03-10";
    QTest::newRow("all shorter than a minute") << "2025-03-05" << "2025-03-05";
}

void TestExports::ics_without_sessions_writes_nothing()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    TempAppData env;
    DataManager dm;
    seed_export_sessions(dm);
    for (int d = 1; d <= 3; ++d)
        dm.add_session_data(make_session_record(QStringLiteral("2025-03-05T10:0%1:00").arg(d), 59));
    const QString path = QDir(env.root()).filePath(QStringLiteral("none.ics"));
    const auto [ok, message] = dm.export_to_ics_range(start, end, path);
    QVERIFY(!ok);
    QCOMPARE(message, QStringLiteral("Нет данных для экспорта за этот период (сессии > 1 мин)."));
    QVERIFY(!QFile::exists(path));
}

void TestExports::ics_with_only_unreadable_times()
{
    TempAppData env;
    DataManager dm;
    ActivityRow r;
    r.date_str = QStringLiteral("2025-04-01");
    r.duration = 300;
    r.start_time = QStringLiteral("not a time");
    r.end_time = QStringLiteral("2025-04-01T10:00:00");
    insert_activity(dm, r);
    r.start_time = QStringLiteral("2025-04-01T09:00:00");
    r.end_time = QString(); // missing
    insert_activity(dm, r);
    const QString path = QDir(env.root()).filePath(QStringLiteral("header.ics"));
    const auto [ok, message] = dm.export_to_ics_range(QStringLiteral("2025-04-01"), QStringLiteral("2025-04-01"), path);
    QVERIFY(ok);
    QCOMPARE(message, QStringLiteral("Экспортировано 0 событий в календарь."));
    QCOMPARE(read_bytes(path), QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tempovia//RU\r\n"
                                         "CALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\nEND:VCALENDAR\r\n"));
}

void TestExports::ics_minute_boundary()
{
    TempAppData env;
    DataManager dm;
    // Same category twice in a row: two events, never merged.
    dm.add_session_data(make_session_record(QStringLiteral("2025-04-02T10:00:59"), 59));
    dm.add_session_data(make_session_record(QStringLiteral("2025-04-02T10:02:00.500000"), 60));
    dm.add_session_data(make_session_record(QStringLiteral("2025-04-02T10:03:01"), 61));
    const QString path = QDir(env.root()).filePath(QStringLiteral("minute.ics"));
    const auto [ok, message] = dm.export_to_ics_range(QStringLiteral("2025-04-02"), QStringLiteral("2025-04-02"), path);
    QVERIFY(ok);
    QCOMPARE(message, QStringLiteral("Экспортировано 2 событий в календарь."));
    const QByteArray ics = read_bytes(path);
    QVERIFY(ics.contains("DTSTART:20250402T100100\r\nDTEND:20250402T100200\r\n"));
    QVERIFY(ics.contains("DTSTART:20250402T100200\r\nDTEND:20250402T100301\r\n"));
    QVERIFY(!ics.contains("DTEND:20250402T100059"));
}

void TestExports::ics_includes_buffered_sessions()
{
    TempAppData env;
    DataManager dm;
    dm.add_session_data(make_session_record(QStringLiteral("2025-04-03T10:00:00"), 600));
    const QString path = QDir(env.root()).filePath(QStringLiteral("buffered.ics"));
    const auto [ok, message] = dm.export_to_ics_range(QStringLiteral("2025-04-03"), QStringLiteral("2025-04-03"), path);
    QVERIFY2(ok, qPrintable(message));
    QVERIFY(read_bytes(path).contains("SUMMARY:разработка (VS Code)\r\n"));
}

namespace {

enum class ExportFormat { Csv, Ics, Timesheet };

// What each format's export is given and answers when it fails.
struct FormatCase
{
    QString file_name;
    QByteArray earlier;                 // the target's text before the export
    QString message_prefix;             // every failure message starts with it
    bool logs_error;                    // the failure is logged as "ERROR | <log_prefix><message>"
    QString log_prefix;
    QString leftover;                   // no file named with it is left beside the target
    void (*seed)(DataManager &);
    std::pair<bool, QString> (*run)(DataManager &, const QString &path);
};

FormatCase format_case(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Csv:
        return {QStringLiteral("target.csv"), "earlier export", {}, false, {}, QStringLiteral("target.csv."),
                [](DataManager &dm) { seed_export_sessions(dm); },
                [](DataManager &dm, const QString &path) {
                    return dm.export_to_csv_range(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11"), path);
                }};
    case ExportFormat::Ics:
        return {QStringLiteral("target.ics"), "earlier export", QStringLiteral("Ошибка генерации ICS: "), false, {},
                {}, [](DataManager &dm) { seed_export_sessions(dm); },
                [](DataManager &dm, const QString &path) {
                    return dm.export_to_ics_range(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11"), path);
                }};
    case ExportFormat::Timesheet:
        break;
    }
    return {QStringLiteral("target.xlsx"), "earlier timesheet", {}, true,
            QStringLiteral("Ошибка экспорта Excel: "), QStringLiteral(".part"), seed_timesheet_sessions,
            [](DataManager &dm, const QString &path) {
                return dm.export_timesheet_excel(QStringLiteral("2025-05-05"), QStringLiteral("2025-05-11"), path,
                                                 kTimesheetSelection);
            }};
}

} // namespace

Q_DECLARE_METATYPE(ExportFormat)

void TestExports::failures_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<ExportFailure>("failure");
    QTest::addColumn<QString>("text"); // the message contains it
    const QString no_table = QStringLiteral("no such table: activities");
    QTest::newRow("csv, missing folder") << ExportFormat::Csv << ExportFailure::MissingFolder
                                         << "No such file or directory";
    QTest::newRow("csv, path is a folder") << ExportFormat::Csv << ExportFailure::PathIsFolder << "/target.csv'";
    QTest::newRow("csv, database fails") << ExportFormat::Csv << ExportFailure::BrokenDatabase << no_table;
    QTest::newRow("ics, missing folder") << ExportFormat::Ics << ExportFailure::MissingFolder
                                         << "No such file or directory";
    QTest::newRow("ics, path is a folder") << ExportFormat::Ics << ExportFailure::PathIsFolder << "/target.ics'";
    QTest::newRow("ics, database fails") << ExportFormat::Ics << ExportFailure::BrokenDatabase << no_table;
    QTest::newRow("timesheet, missing folder") << ExportFormat::Timesheet << ExportFailure::MissingFolder
                                               << "out.xlsx'";
    QTest::newRow("timesheet, path is a folder") << ExportFormat::Timesheet << ExportFailure::PathIsFolder
                                                 << "target.xlsx'";
    QTest::newRow("timesheet, database fails") << ExportFormat::Timesheet << ExportFailure::BrokenDatabase
                                               << no_table;
}

void TestExports::failures()
{
    QFETCH(ExportFormat, format);
    QFETCH(ExportFailure, failure);
    QFETCH(QString, text);
    const FormatCase f = format_case(format);
    TempAppData env;
    DataManager dm;
    f.seed(dm);
    const QString path = prepare_export_failure(dm, env.root(), f.file_name, failure, f.earlier);
    QVERIFY(!path.isEmpty());
    LogCapture log;
    const auto [ok, message] = f.run(dm, path);
    QVERIFY(!ok);
    QVERIFY2(message.contains(text), qPrintable(message));
    if (f.message_prefix.isEmpty())
        QVERIFY(!message.startsWith(QStringLiteral("Ошибка")));
    else
        QVERIFY2(message.startsWith(f.message_prefix), qPrintable(message));
    if (f.logs_error)
        QCOMPARE(log.lines(), QStringList{"ERROR | " + f.log_prefix + message});
    else
        QVERIFY(log.lines().isEmpty());
    if (failure == ExportFailure::MissingFolder)
        QVERIFY(!QFile::exists(path));
    if (failure == ExportFailure::BrokenDatabase)
        QCOMPARE(read_bytes(path), f.earlier);
    // No temporary file is left beside the target.
    if (!f.leftover.isEmpty()) {
        for (const QString &name : QDir(env.root()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!name.contains(f.leftover), qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestExports)
#include "test_exports.moc"
