// What the program maps at start: logging is compiled into it (spdlog and
// fmt from their headers), and the workbook writer is opened only when the
// first workbook is made. This test program links the layers as the program
// does, so its own mappings show theirs.
#include "core/export/xlsx_workbook.h"
#include "support/xlsx_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestLibraryLoading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs first: nothing here has made a workbook yet.
    void not_mapped_at_start_data();
    void not_mapped_at_start();
    void writer_opened_by_the_first_workbook();

private:
    // True when a file whose name starts with `name` is mapped into this
    // process (Linux: /proc/self/maps).
    static bool mapped(const QString &name)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const int slash = line.lastIndexOf('/');
            if (slash >= 0 && QString::fromUtf8(line.mid(slash + 1)).startsWith(name))
                return true;
        }
        return false;
    }
};

void TestLibraryLoading::not_mapped_at_start_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("spdlog") << "libspdlog.so";
    QTest::newRow("fmt") << "libfmt.so";
    QTest::newRow("xlsxwriter") << "libxlsxwriter.so";
    QTest::newRow("minizip") << "libminizip.so";
}

void TestLibraryLoading::not_mapped_at_start()
{
#ifndef __linux__
    QSKIP("reads /proc/self/maps");
#endif
    QFETCH(QString, library);
    QVERIFY(mapped(QStringLiteral("libQt6Core.so"))); // the check itself sees libraries
    QVERIFY2(!mapped(library), qPrintable(library));
}

void TestLibraryLoading::writer_opened_by_the_first_workbook()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("книга.xlsx"));
    {
        XlsxWorkbook book(path, 0x336699);
        book.add_sheet(QStringLiteral("Сессии"));
        book.append_header({QStringLiteral("Приложение"), QStringLiteral("Минуты")});
        book.append_row({QStringLiteral("main.cpp — VS Code"), 12.5});
        book.set_column_width(0, 30);
        book.save();
    }
#ifdef __linux__
    QVERIFY(mapped(QStringLiteral("libxlsxwriter.so")));
#endif
    const XlsxBook read = read_xlsx(path);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.sheets.size(), 1);
    const XlsxSheet &sheet = read.sheets[0];
    QCOMPARE(sheet.name, QStringLiteral("Сессии"));
    QCOMPARE(sheet.text(QStringLiteral("A1")), QStringLiteral("Приложение"));
    QCOMPARE(sheet.text(QStringLiteral("B2")), QStringLiteral("12.5"));
    QCOMPARE(sheet.text(QStringLiteral("A2")), QStringLiteral("main.cpp — VS Code"));
    QCOMPARE(sheet.widths.value(0), 30.7109375); // 30 characters with the cell padding the file stores
    QVERIFY(read.styles.size() > sheet.cells.value(QStringLiteral("A1")).style);
    QVERIFY(read.styles[sheet.cells.value(QStringLiteral("A1")).style].bold);
}

QTEST_GUILESS_MAIN(TestLibraryLoading)
#include "test_library_loading.moc"
