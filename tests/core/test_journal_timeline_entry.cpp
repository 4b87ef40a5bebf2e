// A journal row turned into the timeline entry of a day's pictures: the end
// from its date and time, the start its duration earlier, the productive
// mark, and the rows that are left out.
#include "core/storage_stats.h"
#include "core/timeline_entry.h"

#include <QtTest>

class TestJournalTimelineEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void conversion_data();
    void conversion();
    void carries_the_row_and_no_window();
};

void TestJournalTimelineEntry::conversion_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("start"); // ISO; empty: the row is left out
    QTest::addColumn<bool>("productive");

    QTest::newRow("productive") << "2025-03-12" << "10:30:00" << qint64(600) << "Да" << "2025-03-12T10:20:00" << true;
    QTest::newRow("unproductive") << "2025-03-12" << "10:30:00" << qint64(600) << "Нет" << "2025-03-12T10:20:00"
                                  << false;
    QTest::newRow("any other mark") << "2025-03-12" << "10:30:00" << qint64(1) << "да" << "2025-03-12T10:29:59"
                                    << false;
    QTest::newRow("ended after midnight, began the day before")
        << "2025-03-12" << "00:20:00" << qint64(3600) << "Да" << "2025-03-11T23:20:00" << true;
    QTest::newRow("a date that does not exist") << "2025-02-30" << "10:00:00" << qint64(60) << "Да" << "" << false;
    QTest::newRow("a date with a time") << "2025-03-12T10:00:00" << "10:00:00" << qint64(60) << "Да" << "" << false;
    QTest::newRow("no date") << "" << "10:00:00" << qint64(60) << "Да" << "" << false;
    QTest::newRow("an hour past 23") << "2025-03-12" << "24:00:00" << qint64(60) << "Да" << "" << false;
    QTest::newRow("no seconds") << "2025-03-12" << "10:00" << qint64(60) << "Да" << "" << false;
    QTest::newRow("a fraction") << "2025-03-12" << "10:00:00.5" << qint64(60) << "Да" << "" << false;
    // The journal reads a NULL or text duration as 0.
    QTest::newRow("zero, null or text duration") << "2025-03-12" << "10:00:00" << qint64(0) << "Да" << "" << false;
    QTest::newRow("negative duration") << "2025-03-12" << "10:00:00" << qint64(-30) << "Да" << "" << false;
}

void TestJournalTimelineEntry::conversion()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(qint64, duration);
    QFETCH(QString, mark);
    QFETCH(QString, start);
    QFETCH(bool, productive);
    JournalRow row;
    row.date_str = date;
    row.time_str = time;
    row.duration = duration;
    row.productive = mark;
    const std::optional<TimelineEntry> entry = journal_timeline_entry(row);
    QCOMPARE(entry.has_value(), !start.isEmpty());
    if (!entry)
        return;
    QCOMPARE(entry->start_time.to_iso(), start);
    QCOMPARE(entry->end_time.to_iso(), date + 'T' + time);
    QCOMPARE(entry->duration, std::optional<double>(double(duration)));
    QCOMPARE(entry->length(), double(duration));
    QCOMPARE(entry->productive, productive);
}

void TestJournalTimelineEntry::carries_the_row_and_no_window()
{
    JournalRow row;
    row.date_str = QStringLiteral("2025-03-12");
    row.time_str = QStringLiteral("10:00:00");
    row.duration = 90;
    row.productive = QStringLiteral("Да");
    row.category = QStringLiteral("разработка");
    row.app_name = QStringLiteral("code.exe");
    row.window_title = QStringLiteral("main.cpp");
    row.project = QStringLiteral("Tempovia");
    row.task_hint = QStringLiteral("подсказка");
    row.task_title = QStringLiteral("Релиз 2.0");
    std::optional<TimelineEntry> entry = journal_timeline_entry(row);
    QVERIFY(entry);
    QCOMPARE(entry->category, QStringLiteral("разработка"));
    QCOMPARE(entry->project, std::optional<QString>(QStringLiteral("Tempovia")));
    QCOMPARE(entry->task_title, QStringLiteral("Релиз 2.0")); // the bound task's title, not the hint
    QVERIFY(entry->window_info.app_name.empty() && entry->window_info.window_title.empty());

    row.project.reset();
    row.task_title.reset();
    entry = journal_timeline_entry(row);
    QVERIFY(entry);
    QCOMPARE(entry->project, std::optional<QString>());
    QVERIFY(entry->task_title.isEmpty());
}

QTEST_GUILESS_MAIN(TestJournalTimelineEntry)
#include "test_journal_timeline_entry.moc"
