#include "utils/local_time.h"
#include "utils/pymath.h"

#include <QtTest>

class TestPyMath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void round_half_even_data();
    void round_half_even();
    void floor_division();
    void iso_round_trip_data();
    void iso_round_trip();
    void wall_clock_arithmetic();
};

void TestPyMath::round_half_even_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");
    QTest::newRow("6.25 -> 6.2") << 6.25 << 1 << 6.2;
    QTest::newRow("100/1600*100") << 100.0 / 1600 * 100 << 1 << 6.2;
    QTest::newRow("2.675 binary below") << 2.675 << 2 << 2.67;
    QTest::newRow("0.5 -> 0") << 0.5 << 0 << 0.0;
    QTest::newRow("1.5 -> 2") << 1.5 << 0 << 2.0;
    QTest::newRow("-2.5 -> -2") << -2.5 << 0 << -2.0;
    QTest::newRow("33.333") << 100.0 / 3 << 1 << 33.3;
}

void TestPyMath::round_half_even()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, expected);
    QCOMPARE(pymath::round(value, digits), expected);
}

void TestPyMath::floor_division()
{
    QCOMPARE(pymath::floor_div(7, 2), 3);
    QCOMPARE(pymath::floor_div(-7, 2), -4);
    QCOMPARE(pymath::floor_mod(-7, 3), 2);
    QCOMPARE(pymath::round_int(2.5), 2);
    QCOMPARE(pymath::round_int(3.5), 4);
    QCOMPARE(pymath::trunc(57.0 / 100 * 100), 56);
}

void TestPyMath::iso_round_trip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    QTest::newRow("micro") << "2026-03-29T01:02:03.000450" << "2026-03-29T01:02:03.000450";
    QTest::newRow("zero fraction dropped") << "2026-03-29T01:02:03.000000" << "2026-03-29T01:02:03";
    QTest::newRow("millis") << "2026-03-29T01:02:03.5" << "2026-03-29T01:02:03.500000";
    QTest::newRow("space separator") << "2026-03-29 23:59:59" << "2026-03-29T23:59:59";
    QTest::newRow("date only") << "2026-03-29" << "2026-03-29T00:00:00";
    QTest::newRow("no seconds") << "2026-03-29 9:00" << "";
    QTest::newRow("garbage") << "yesterday" << "";
}

void TestPyMath::iso_round_trip()
{
    QFETCH(QString, text);
    QFETCH(QString, iso);
    const auto parsed = LocalDateTime::parse(text);
    if (iso.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(parsed->to_iso(), iso);
}

void TestPyMath::wall_clock_arithmetic()
{
    // Across the spring DST change the wall clock counts 3.375 days, not 3.333.
    const auto a = *LocalDateTime::parse("2026-03-29T00:00:00");
    const auto b = *LocalDateTime::parse("2026-04-01T09:00:00");
    QCOMPARE(a.secs_to(b) / 86400.0, 3.375);
    QCOMPARE(b.add_secs(-9 * 3600.0).date_str(), QString("2026-04-01"));
    QCOMPARE(a.add_days(-1).date_str(), QString("2026-03-28"));
    const auto now = LocalDateTime::now();
    QVERIFY(now.is_valid());
    QCOMPARE(now.date_str(), QDate::currentDate().toString("yyyy-MM-dd"));
}

QTEST_GUILESS_MAIN(TestPyMath)
#include "test_pymath.moc"
