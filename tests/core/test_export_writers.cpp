#include "core/export/csv_writer.h"
#include "core/export/ics_writer.h"

#include <QtTest>

// The CSV field rules and the iCalendar text, time and line rules.
class TestExportWriters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void csv_fields_data();
    void csv_fields();
    void csv_plain_field_is_never_prefixed();
    void ics_text_data();
    void ics_text();
    void ics_time_data();
    void ics_time();
    void ics_folding_data();
    void ics_folding();
};

void TestExportWriters::csv_fields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "main.cpp — VS Code" << "main.cpp — VS Code";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("separator quoted") << "a;b" << "\"a;b\"";
    QTest::newRow("quote doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed kept inside quotes") << "one\ntwo" << "\"one\ntwo\"";
    QTest::newRow("comma needs no quotes") << "a, b" << "a, b";
    QTest::newRow("formula neutralised") << "=1+2" << "'=1+2";
    QTest::newRow("plus") << "+7" << "'+7";
    QTest::newRow("minus") << "-2" << "'-2";
    QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
    QTest::newRow("tab") << "\tx" << "'\tx";
    QTest::newRow("carriage return, also quoted") << "\rx" << "\"'\rx\"";
    QTest::newRow("formula with separator") << "=HYPERLINK(\"u\";\"x\")" << "\"'=HYPERLINK(\"\"u\"\";\"\"x\"\")\"";
    QTest::newRow("sign inside is harmless") << "a=b" << "a=b";
}

void TestExportWriters::csv_fields()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    QByteArray out;
    CsvWriter csv(out);
    csv.text_field(field.toUtf8());
    csv.text_field(QByteArray("end"));
    csv.end_record();
    QCOMPARE(QString::fromUtf8(out), written + ";end\r\n");
}

void TestExportWriters::csv_plain_field_is_never_prefixed()
{
    QByteArray out;
    CsvWriter csv(out);
    csv.plain_field("-5", 2);
    csv.plain_field("", 0);
    csv.end_record();
    csv.plain_field("12", 2);
    csv.end_record();
    QCOMPARE(out, QByteArray("-5;\r\n12\r\n"));
}

void TestExportWriters::ics_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Окно редактора" << "Окно редактора";
    QTest::newRow("comma and semicolon") << "a, b; c" << "a\\, b\\; c";
    QTest::newRow("backslash") << "C:\\Users\\me" << "C:\\\\Users\\\\me";
    QTest::newRow("line feed") << "one\ntwo" << "one two";
    QTest::newRow("CR LF is one break") << "one\r\ntwo" << "one two";
    QTest::newRow("lone CR") << "one\rtwo" << "one two";
    QTest::newRow("other control characters") << QString::fromUtf8("a\x01" "b\x7f" "c") << "a b c";
    QTest::newRow("tab kept") << "a\tb" << "a\tb";
}

void TestExportWriters::ics_text()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(escape_ics_text(text), escaped);
}

void TestExportWriters::ics_time_data()
{
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QString>("ics");
    QTest::newRow("whole second") << "2025-03-10T09:10:00" << "20250310T091000";
    QTest::newRow("fraction dropped") << "2025-03-10T09:10:00.999999" << "20250310T091000";
    QTest::newRow("date only is midnight") << "2025-03-10" << "20250310T000000";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("words") << "вчера" << "";
    QTest::newRow("no such day") << "2025-02-30T10:00:00" << "";
    QTest::newRow("no such hour") << "2025-03-10T25:00:00" << "";
}

void TestExportWriters::ics_time()
{
    QFETCH(QString, iso);
    QFETCH(QString, ics);
    QCOMPARE(format_ics_time(iso), ics);
}

void TestExportWriters::ics_folding_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("pieces"); // the physical lines, without CR LF
    const QString a75(75, QLatin1Char('a'));
    QTest::newRow("75 octets stay whole") << a75 << QStringList{a75};
    QTest::newRow("76 octets fold") << a75 + "b" << QStringList{a75, " b"};
    QTest::newRow("continuations hold 74 octets")
        << a75 + QString(74, QLatin1Char('b')) + "c" << QStringList{a75, " " + QString(74, QLatin1Char('b')), " c"};
    // "ж" is two octets: 37 of them are 74 octets, a 38th would cross 75.
    const QString zh(40, QChar(0x0436));
    QTest::newRow("never inside a UTF-8 sequence")
        << "x" + zh << QStringList{"x" + zh.left(37), " " + zh.mid(37)};
}

void TestExportWriters::ics_folding()
{
    QFETCH(QString, line);
    QFETCH(QStringList, pieces);
    QByteArray out;
    append_ics_line(out, line);
    QVERIFY(out.endsWith("\r\n"));
    const QList<QByteArray> physical = out.chopped(2).split('\n');
    QStringList got;
    for (const QByteArray &p : physical) {
        const QByteArray piece = p.endsWith('\r') ? p.chopped(1) : p;
        QVERIFY2(piece.size() <= 75, piece.constData());
        got << QString::fromUtf8(piece);
    }
    QCOMPARE(got, pieces);
    // Unfolding gives the line back.
    QByteArray unfolded = out.chopped(2);
    unfolded.replace("\r\n ", "");
    QCOMPARE(QString::fromUtf8(unfolded), line);
}

QTEST_GUILESS_MAIN(TestExportWriters)
#include "test_export_writers.moc"
