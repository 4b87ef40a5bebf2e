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

QTEST_GUILESS_MAIN(TestLocalTime)
#include "test_local_time.moc"
