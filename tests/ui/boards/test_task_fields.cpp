// The task fields as the boards, the task forms and the Gantt chart read and
// write them: durations, stored task dates, the tags and checklist texts and
// the priority icons. Runs under TZ=Europe/Berlin, so that a time inside the
// spring daylight-saving gap is among the dates read.
#include "ui/boards/task_fields.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

class TestTaskFields : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void format_time_data();
    void format_time();
    void task_dates_data();
    void task_dates();
    void date_and_time_written_without_seconds();
    void tags_data();
    void tags();
    void checklist_data();
    void checklist();
    void written_lists_use_the_spaced_form();
    void priority_icons_data();
    void priority_icons();
};

void TestTaskFields::format_time_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0м";
    QTest::newRow("negative") << -5.0 << "0м";
    QTest::newRow("59 s") << 59.0 << "0м";
    QTest::newRow("60 s") << 60.0 << "1м";
    QTest::newRow("3599 s") << 3599.0 << "59м";
    QTest::newRow("one hour") << 3600.0 << "1ч 0м";
    QTest::newRow("3725 s") << 3725.0 << "1ч 2м";
    QTest::newRow("25 h 61 s, no days") << 25.0 * 3600 + 61 << "25ч 1м";
    QTest::newRow("a fraction is dropped") << 3725.9 << "1ч 2м";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0м";
    QTest::newRow("a year of seconds") << 366.0 * 86400 << "8784ч 0м";
}

void TestTaskFields::format_time()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(task_fields::format_time(seconds), text);
}

void TestTaskFields::task_dates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("has_time");
    QTest::addColumn<QString>("iso"); // the moment read
    QTest::newRow("date and time") << "2025-03-05 09:30" << true << true << "2025-03-05T09:30:00";
    QTest::newRow("date alone is midnight") << "2025-03-05" << true << false << "2025-03-05T00:00:00";
    QTest::newRow("inside the spring gap, as written") << "2025-03-30 02:30" << true << true << "2025-03-30T02:30:00";
    QTest::newRow("last minute of a day") << "2024-02-29 23:59" << true << true << "2024-02-29T23:59:00";
    QTest::newRow("T separator") << "2025-03-05T09:30" << false << false << "";
    QTest::newRow("unpadded hour") << "2025-03-05 9:30" << false << false << "";
    QTest::newRow("with seconds") << "2025-03-05 09:30:00" << false << false << "";
    QTest::newRow("unpadded month and day") << "2025-3-5" << false << false << "";
    QTest::newRow("no such day") << "2025-02-30" << false << false << "";
    QTest::newRow("hour 24") << "2025-03-05 24:00" << false << false << "";
    QTest::newRow("leading blank makes it long") << " 2025-03-05" << false << false << "";
    QTest::newRow("trailing blank after the time") << "2025-03-05 09:30 " << false << false << "";
    QTest::newRow("empty") << "" << false << false << "";
    QTest::newRow("words") << "tomorrow" << false << false << "";
    QTest::newRow("non-ASCII digits") << "２０２５-03-05" << false << false << "";
}

void TestTaskFields::task_dates()
{
    QFETCH(QString, stored);
    QFETCH(bool, readable);
    QFETCH(bool, has_time);
    QFETCH(QString, iso);
    const std::optional<task_fields::TaskDate> date = task_fields::read_task_date(stored);
    QCOMPARE(date.has_value(), readable);
    if (!date)
        return;
    QCOMPARE(date->has_time, has_time);
    QCOMPARE(date->value.to_iso(), iso);
    // Written back in its own form, the text is the stored one.
    QCOMPARE(task_fields::write_task_date(*date), stored);
}

void TestTaskFields::date_and_time_written_without_seconds()
{
    const LocalDateTime moment(QDate(2025, 3, 5), QTime(9, 30, 59), 999999);
    QCOMPARE(task_fields::write_task_date_time(moment), QStringLiteral("2025-03-05 09:30"));
    QCOMPARE(task_fields::write_task_date({moment, false}), QStringLiteral("2025-03-05"));
}

void TestTaskFields::tags_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("two keys in their order") << R"(["bug", "urgent"])" << QStringList{"bug", "urgent"};
    QTest::newRow("a number keeps its place") << R"([1, "idea"])" << QStringList{"", "idea"};
    QTest::newRow("empty list") << "[]" << QStringList{};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("not JSON") << "urgent, bug" << QStringList{};
    QTest::newRow("an object") << R"({"urgent": true})" << QStringList{};
}

void TestTaskFields::tags()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, keys);
    QCOMPARE(task_fields::read_tags(stored), keys);
}

void TestTaskFields::checklist_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("items"); // "+text" checked, "-text" open
    QTest::newRow("checked and open")
        << R"([{"text": "Макет", "checked": true}, {"text": "Текст", "checked": false}])" << true
        << QStringList{"+Макет", "-Текст"};
    QTest::newRow("no checked key is open") << R"([{"text": "a"}])" << true << QStringList{"-a"};
    QTest::newRow("a checked text is no tick") << R"([{"text": "a", "checked": "yes"}])" << true << QStringList{"-a"};
    QTest::newRow("empty list") << "[]" << true << QStringList{};
    QTest::newRow("empty text") << "" << true << QStringList{};
    QTest::newRow("an element that is no object") << R"([{"text": "a"}, 1])" << false << QStringList{};
    QTest::newRow("an object") << R"({"text": "a"})" << false << QStringList{};
    QTest::newRow("not JSON") << "[{text: a}]" << false << QStringList{};
}

void TestTaskFields::checklist()
{
    QFETCH(QString, stored);
    QFETCH(bool, readable);
    QFETCH(QStringList, items);
    const auto read = task_fields::read_checklist(stored);
    QCOMPARE(read.has_value(), readable);
    if (!read)
        return;
    QStringList got;
    for (const task_fields::ChecklistItem &item : *read)
        got << (item.checked ? QLatin1Char('+') : QLatin1Char('-')) + item.text;
    QCOMPARE(got, items);
}

void TestTaskFields::written_lists_use_the_spaced_form()
{
    const QStringList keys = {QStringLiteral("urgent"), QStringLiteral("bug")};
    QCOMPARE(task_fields::write_tags(keys), QStringLiteral(R"(["urgent", "bug"])"));
    QCOMPARE(task_fields::write_tags(QStringList()), QStringLiteral("[]"));
    const std::vector<task_fields::ChecklistItem> items = {{QStringLiteral("Макет \"v2\""), true},
                                                           {QStringLiteral("b"), false}};
    QCOMPARE(task_fields::write_checklist(items),
             QStringLiteral("[{\"text\": \"Макет \\\"v2\\\"\", \"checked\": true}, "
                            "{\"text\": \"b\", \"checked\": false}]"));
    QCOMPARE(task_fields::write_checklist(std::vector<task_fields::ChecklistItem>()), QStringLiteral("[]"));
}

void TestTaskFields::priority_icons_data()
{
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("icon");
    QTest::newRow("high") << "high" << "🚩";
    QTest::newRow("medium") << "medium" << "🔹";
    QTest::newRow("low") << "low" << "💤";
    QTest::newRow("empty") << "" << "🔹";
    QTest::newRow("other case") << "HIGH" << "🔹";
    QTest::newRow("unknown") << "urgent" << "🔹";
}

void TestTaskFields::priority_icons()
{
    QFETCH(QString, priority);
    QFETCH(QString, icon);
    QCOMPARE(task_fields::priority_icon(priority), icon);
}

int main(int argc, char **argv)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QCoreApplication app(argc, argv);
    TestTaskFields test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_task_fields.moc"
