#include "core/data_manager.h"
#include "support/export_fixture.h"
#include "support/log_capture.h"
#include "support/storage_support.h"
#include "support/temp_appdata.h"
#include "support/test_locale.h"
#include "support/test_files.h"
#include "support/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The timesheet workbook, read back from the .xlsx file (its failures are
// in test_exports, beside the other formats').
class TestTimesheetExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void workbook_layout_and_header_style();
    void summary_rows_data();
    void summary_rows();
    void detail_rows();
    void empty_selection_is_refused();
    void empty_results_data();
    void empty_results();
    void buffered_sessions_are_included();
};

namespace {

const QStringList kSummaryHeaders{"Дата", "Проект", "Начало", "Окончание", "Всего (ЧЧ:ММ)", "Продуктивно (ЧЧ:ММ)",
                                  "К оплате (Часы)"};
const QStringList kDetailHeaders{"Дата", "Время", "Проект", "Приложение", "Заголовок окна (Задача)", "Длительность",
                                 "Продуктивно"};
const QStringList &kSelected = kTimesheetSelection;

QStringList row_texts(const XlsxSheet &sheet, int row)
{
    QStringList out;
    for (char col = 'A'; col <= 'G'; ++col)
        out << sheet.text(QStringLiteral("%1%2").arg(QLatin1Char(col)).arg(row));
    return out;
}

XlsxBook export_book(DataManager &dm, const QString &path, const QString &start = QStringLiteral("2025-05-05"),
                     const QString &end = QStringLiteral("2025-05-11"))
{
    const auto [ok, message] = dm.export_timesheet_excel(start, end, path, kSelected);
    if (!ok)
        qWarning("%s", qPrintable(message));
    return read_xlsx(path);
}

} // namespace

void TestTimesheetExport::workbook_layout_and_header_style()
{
    TempAppData env;
    DataManager dm;
    seed_timesheet_sessions(dm);
    const QString path = QDir(env.root()).filePath(QStringLiteral("timesheet.xlsx"));
    LogCapture log;
    const auto [ok, message] =
        dm.export_timesheet_excel(QStringLiteral("2025-05-05"), QStringLiteral("2025-05-11"), path, kSelected);
    QVERIFY2(ok, qPrintable(message));
    QCOMPARE(message, QStringLiteral("Таймшит выгружен в Excel.\nСводка: 8 дн.\nДетали: 10 записей."));
    QVERIFY(log.lines().isEmpty());

    const XlsxBook book = read_xlsx(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 2);
    QCOMPARE(book.sheets[0].name, QStringLiteral("Сводка (Summary)"));
    QCOMPARE(book.sheets[1].name, QStringLiteral("Детализация (Proof of Work)"));
    QCOMPARE(book.active_sheet, book.sheets[0].name);
    QCOMPARE(row_texts(book.sheets[0], 1), kSummaryHeaders);
    QCOMPARE(row_texts(book.sheets[1], 1), kDetailHeaders);

    // Widths as Excel shows them (the file holds them with the cell padding).
    const QList<double> widths[2] = {{18, 18, 18, 18, 18, 18, 18}, {12, 10, 20, 25, 60, 15, 15}};
    for (int s = 0; s < 2; ++s) {
        for (int col = 0; col < 7; ++col) {
            const double w = book.sheets[s].widths.value(col, -1);
            QVERIFY2(w >= widths[s][col] && w < widths[s][col] + 1,
                     qPrintable(QStringLiteral("sheet %1 column %2: %3").arg(s + 1).arg(col).arg(w)));
        }
    }

    for (const XlsxSheet &sheet : book.sheets) {
        for (char col = 'A'; col <= 'G'; ++col) {
            const XlsxCell header = sheet.cells.value(QString(QLatin1Char(col)) + QStringLiteral("1"));
            const XlsxStyle style = book.styles.value(header.style);
            QVERIFY(style.bold);
            QCOMPARE(style.font_color, QStringLiteral("FFFFFFFF"));
            QCOMPARE(style.pattern, QStringLiteral("solid"));
            QCOMPARE(style.fg_color, QStringLiteral("FF4F46E5"));
            QCOMPARE(style.bg_color, QStringLiteral("FF4F46E5"));
            QCOMPARE(style.horizontal, QStringLiteral("center"));
            QCOMPARE(style.vertical, QStringLiteral("center"));
            // Data cells keep the default format.
            const XlsxCell data = sheet.cells.value(QString(QLatin1Char(col)) + QStringLiteral("2"));
            QVERIFY(!book.styles.value(data.style).bold);
            QVERIFY(book.styles.value(data.style).pattern != QLatin1String("solid"));
        }
    }
    // No temporary file is left beside the workbook.
    QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"timesheet.xlsx"});
}

void TestTimesheetExport::summary_rows_data()
{
    // The workbook's numbers never follow the C library's locale, which
    // QApplication takes from the environment (a decimal comma under ru_RU).
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "";
    QTest::newRow("ru_RU.UTF-8") << kRussianLocale;
}

void TestTimesheetExport::summary_rows()
{
    QFETCH(QString, locale);
    const ScopedCLocale in_locale(locale);
    QVERIFY2(in_locale.ok(), kNoLocaleMessage);
    TempAppData env;
    DataManager dm;
    seed_timesheet_sessions(dm);
    const XlsxBook book = export_book(dm, QDir(env.root()).filePath(QStringLiteral("t.xlsx")));
    QCOMPARE(book.sheets.size(), 2);
    const XlsxSheet &sheet = book.sheets[0];
    QCOMPARE(sheet.rows, 9);
    for (int col = 0; col < 7; ++col)
        QVERIFY(sheet.widths.value(col, -1) >= 18); // written as numbers too
    const QList<QStringList> expected{
        // The idle session counts in the total, "Начало"/"Окончание" are end times of day.
        {"2025-05-05", "Альфа", "09:00:00", "11:00:00", "00:18", "00:07", "0.12"},
        {"2025-05-05", "Бета", "08:00:00", "12:00:00", "00:23", "00:22", "0.38"},
        {"2025-05-06", "Альфа", "10:00:00", "10:00:00", "00:59", "00:59", "1"},
        {"2025-05-07", "Альфа", "10:00:00", "10:00:00", "01:00", "01:00", "1"},
        {"2025-05-08", "Альфа", "10:00:00", "10:00:00", "100:00", "100:00", "100"},
        {"2025-05-09", "Альфа", "10:00:00", "10:00:00", "01:30", "01:30", "1.5"},
        {"2025-05-10", "Альфа", "10:00:00", "10:00:00", "00:00", "00:00", "0.01"},
        {"2025-05-11", "Альфа", "10:00:00", "10:00:00", "00:01", "00:01", "0.03"},
    };
    for (int i = 0; i < expected.size(); ++i) {
        QStringList got = row_texts(sheet, i + 2);
        bool number = false;
        got[6] = QString::number(got[6].toDouble(&number), 'g', 15);
        QVERIFY2(number, qPrintable(row_texts(sheet, i + 2).value(6)));
        QCOMPARE(got, expected[i]);
        // Hours to bill are a number; everything else is text.
        for (char col = 'A'; col <= 'G'; ++col) {
            const XlsxCell cell = sheet.cells.value(QStringLiteral("%1%2").arg(QLatin1Char(col)).arg(i + 2));
            if (col == 'G')
                QVERIFY2(cell.type.isEmpty() || cell.type == QLatin1String("n"), qPrintable(cell.type));
            else
                QVERIFY2(cell.type == QLatin1String("s") || cell.type == QLatin1String("inlineStr")
                             || cell.type == QLatin1String("str"),
                         qPrintable(cell.type));
        }
    }
}

void TestTimesheetExport::detail_rows()
{
    TempAppData env;
    DataManager dm;
    seed_timesheet_sessions(dm);
    const XlsxBook book = export_book(dm, QDir(env.root()).filePath(QStringLiteral("t.xlsx")));
    QCOMPARE(book.sheets.size(), 2);
    const XlsxSheet &sheet = book.sheets[1];
    QCOMPARE(sheet.rows, 11);
    const QList<QStringList> expected{
        {"2025-05-05", "08:00:00", "Бета", "VS Code", "main.cpp", "22м 30с", "Да"},
        {"2025-05-05", "09:00:00", "Альфа", "VS Code", "main.cpp", "7м 30с", "Да"},
        {"2025-05-05", "11:00:00", "Альфа", "Myapp", "=x; \"y\"", "59с", "Нет"},
        {"2025-05-05", "12:00:00", "Бета", "Google Chrome", "Новости", "1м 0с", "Нет"},
        {"2025-05-06", "10:00:00", "Альфа", "VS Code", "main.cpp", "59м 59с", "Да"},
        {"2025-05-07", "10:00:00", "Альфа", "VS Code", "main.cpp", "60м 0с", "Да"},
        {"2025-05-08", "10:00:00", "Альфа", "VS Code", "main.cpp", "6000м 0с", "Да"},
        {"2025-05-09", "10:00:00", "Альфа", "VS Code", "main.cpp", "90м 0с", "Да"},
        {"2025-05-10", "10:00:00", "Альфа", "VS Code", "main.cpp", "54с", "Да"},
        {"2025-05-11", "10:00:00", "Альфа", "VS Code", "main.cpp", "1м 30с", "Да"},
    };
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(row_texts(sheet, i + 2), expected[i]);
}

void TestTimesheetExport::empty_selection_is_refused()
{
    TempAppData env;
    DataManager dm;
    seed_timesheet_sessions(dm);
    const QString path = QDir(env.root()).filePath(QStringLiteral("none.xlsx"));
    const auto [ok, message] =
        dm.export_timesheet_excel(QStringLiteral("2025-05-05"), QStringLiteral("2025-05-11"), path, {});
    QVERIFY(!ok);
    QCOMPARE(message, QStringLiteral("Не выбраны проекты для экспорта."));
    QVERIFY(!QFile::exists(path));
}

void TestTimesheetExport::empty_results_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("projects");
    QTest::newRow("projects without sessions") << "2025-05-05" << "2025-05-11" << QStringList{"Дельта"};
    QTest::newRow("start after end") << "2025-05-11" << "2025-05-05" << kSelected;
    QTest::newRow("only the empty project") << "2025-05-05" << "2025-05-11" << QStringList{""};
}

void TestTimesheetExport::empty_results()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, projects);
    TempAppData env;
    DataManager dm;
    seed_timesheet_sessions(dm);
    const QString path = QDir(env.root()).filePath(QStringLiteral("empty.xlsx"));
    const auto [ok, message] = dm.export_timesheet_excel(start, end, path, projects);
    QVERIFY(ok);
    QCOMPARE(message, QStringLiteral("Таймшит выгружен в Excel.\nСводка: 0 дн.\nДетали: 0 записей."));
    const XlsxBook book = read_xlsx(path);
    QCOMPARE(book.sheets.size(), 2);
    QCOMPARE(book.sheets[0].rows, 1);
    QCOMPARE(book.sheets[1].rows, 1);
    QCOMPARE(row_texts(book.sheets[1], 1), kDetailHeaders);
}

void TestTimesheetExport::buffered_sessions_are_included()
{
    TempAppData env;
    DataManager dm;
    SessionRecord r = make_session_record(QStringLiteral("2025-05-20T17:45:00"), 1800);
    r.project = QStringLiteral("Альфа");
    dm.add_session_data(r);
    const QString path = QDir(env.root()).filePath(QStringLiteral("buffered.xlsx"));
    const auto [ok, message] =
        dm.export_timesheet_excel(QStringLiteral("2025-05-20"), QStringLiteral("2025-05-20"), path, {"Альфа"});
    QVERIFY(ok);
    QCOMPARE(message, QStringLiteral("Таймшит выгружен в Excel.\nСводка: 1 дн.\nДетали: 1 записей."));
    const XlsxBook book = read_xlsx(path);
    QCOMPARE(row_texts(book.sheets[0], 2),
             (QStringList{"2025-05-20", "Альфа", "17:45:00", "17:45:00", "00:30", "00:30", "0.5"}));
}

QTEST_GUILESS_MAIN(TestTimesheetExport)
#include "test_timesheet_export.moc"
