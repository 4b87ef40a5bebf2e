// The texts of a wall-clock timestamp: ISO form, date and time, the same as
// Qt's own formatting of the same fields gives, across the ranges that matter.
#include "utils/local_time.h"

#include <QtTest>

class TestLocalTime : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void texts_data();
    void texts();
    void parse_data();
    void parse();
};

void TestLocalTime::texts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("micro");
    QTest::addColumn<QString>("iso");

    QTest::newRow("midnight") << QDate(2025, 3, 12) << QTime(0, 0, 0) << 0 << "2025-03-12T00:00:00";
    QTest::newRow("last microsecond of the day") << QDate(2025, 12, 31) << QTime(23, 59, 59) << 999999
                                                 << "2025-12-31T23:59:59.999999";
    QTest::newRow("small fraction") << QDate(2024, 2, 29) << QTime(9, 5, 7) << 42 << "2024-02-29T09:05:07.000042";
    QTest::newRow("before 1970") << QDate(1969, 12, 31) << QTime(23, 0, 1) << 500000
                                 << "1969-12-31T23:00:01.500000";
    QTest::newRow("year below 1000") << QDate(999, 1, 2) << QTime(3, 4, 5) << 0 << "0999-01-02T03:04:05";
    QTest::newRow("year 9999") << QDate(9999, 12, 31) << QTime(12, 0, 0) << 1 << "9999-12-31T12:00:00.000001";
}

void TestLocalTime::texts()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(int, micro);
    QFETCH(QString, iso);
    const LocalDateTime t(date, time, micro);
    QCOMPARE(t.to_iso(), iso);
    QCOMPARE(t.date_str(), date.toString(kDateFormat));
    QCOMPARE(t.time_str(), time.toString(kTimeFormat));
    QCOMPARE(LocalDateTime::parse(iso), std::optional<LocalDateTime>(t));
    QCOMPARE(LocalDateTime().to_iso(), QString());
}

void TestLocalTime::parse_data()
{
    // A text and what it reads as (its ISO form), or nothing. The stored form
    // is read digit by digit, every other form by the pattern: both read a
    // text the same way.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso"); // empty: not a time
    QTest::newRow("stored form") << "2024-03-05T09:08:07" << "2024-03-05T09:08:07";
    QTest::newRow("stored form with microseconds") << "2024-03-05T09:08:07.000123" << "2024-03-05T09:08:07.000123";
    QTest::newRow("space for T") << "2024-03-05 09:08:07" << "2024-03-05T09:08:07";
    QTest::newRow("comma fraction") << "2024-03-05T09:08:07,500000" << "2024-03-05T09:08:07.500000";
    QTest::newRow("three-digit fraction") << "2024-03-05T09:08:07.5" << "2024-03-05T09:08:07.500000";
    QTest::newRow("seven-digit fraction") << "2024-03-05T09:08:07.1234567" << "";
    QTest::newRow("no seconds") << "2024-03-05T09:08" << "2024-03-05T09:08:00";
    QTest::newRow("date only") << "2024-03-05" << "2024-03-05T00:00:00";
    QTest::newRow("blanks around") << "  2024-03-05T09:08:07\n" << "2024-03-05T09:08:07";
    QTest::newRow("31 February") << "2024-02-31T09:08:07" << "";
    QTest::newRow("29 February of a leap year") << "2024-02-29T23:59:59.999999" << "2024-02-29T23:59:59.999999";
    QTest::newRow("hour 24") << "2024-03-05T24:00:00" << "";
    QTest::newRow("minute 60") << "2024-03-05T09:60:00" << "";
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("2024-03-05T09:08:0\u0667") << "";
    QTest::newRow("letter in the fraction") << "2024-03-05T09:08:07.00012x" << "";
    QTest::newRow("other separator") << "2024/03/05T09:08:07" << "";
    QTest::newRow("trailing letter") << "2024-03-05T09:08:07Z" << "";
    QTest::newRow("empty") << "" << "";
}

void TestLocalTime::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, iso);
    const std::optional<LocalDateTime> read = LocalDateTime::parse(text);
    QCOMPARE(read.has_value(), !iso.isEmpty());
    if (read)
        QCOMPARE(read->to_iso(), iso);
}

QTEST_GUILESS_MAIN(TestLocalTime)
#include "test_local_time.moc"
