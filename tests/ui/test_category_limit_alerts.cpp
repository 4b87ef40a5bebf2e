// The category-limit alerts over today's timeline: the 90 % warning and the
// alert of a used-up allowance, once per category and day, on a real window
// over real settings, with the time from a clock of the test's own.
#include "core/timeline_entry.h"
#include "support/shell_window.h"
#include "ui/app_context.h"
#include "ui/category_limit_alerts.h"
#include "ui/main_window.h"
#include "ui/pages/dashboard_page.h"
#include "utils/config_manager.h"

#include <QtTest>

#include <memory>

using json = nlohmann::ordered_json;

namespace {

LocalDateTime at(const QString &iso) { return *LocalDateTime::parse(iso); }

// "start>end" (ISO times; an empty end: an entry without one) of one category.
std::vector<TimelineEntry> timeline(const QStringList &spans, const QString &category = QStringLiteral("видео"))
{
    std::vector<TimelineEntry> entries;
    for (const QString &span : spans) {
        const QStringList parts = span.split(QLatin1Char('>'));
        TimelineEntry e;
        e.category = category;
        e.start_time = at(parts[0]);
        if (!parts.value(1).isEmpty())
            e.end_time = at(parts[1]);
        entries.push_back(e);
    }
    return entries;
}

struct Limits
{
    explicit Limits(const QString &now_iso, const json &limits, bool gamification = true)
        : clock(at(now_iso)), w(options(limits, gamification))
    {
        w.context->set_clock(&clock);
        alerts = w.window->findChild<CategoryLimitAlerts *>();
    }

    static ShellWindow::Options options(const json &limits, bool gamification)
    {
        ShellWindow::Options o;
        o.configure = [limits, gamification](ConfigManager &c) {
            c.set_category_limits(limits);
            c.set_gamification_enabled(gamification);
        };
        return o;
    }

    // The balloons since the last call, as "icon msecs | title | text".
    QStringList take()
    {
        QStringList lines;
        for (const auto &b : w.balloons)
            lines << QStringLiteral("%1 %2 | %3 | %4").arg(int(b.icon)).arg(b.msecs).arg(b.title, b.text);
        w.balloons.clear();
        return lines;
    }

    void set_now(const QString &iso)
    {
        clocks.push_back(std::make_unique<FakeClock>(at(iso)));
        w.context->set_clock(clocks.back().get());
    }

    FakeClock clock;
    std::vector<std::unique_ptr<FakeClock>> clocks; // outlive the window
    ShellWindow w;
    CategoryLimitAlerts *alerts = nullptr;
};

json limit(int minutes) { return json{{"limit_min", minutes}, {"days", {0, 1, 2, 3, 4, 5, 6}}, {"all_day", true}}; }

QString warning(const QString &category, int left)
{
    return QStringLiteral("2 5000 | ⚠️ Лимит близко! | Исчерпано 90% времени на «") + category
           + QStringLiteral("». Осталось ~") + QString::number(left) + QStringLiteral(" мин.");
}

QString exhausted(const QString &category, const QString &limit_text)
{
    return QStringLiteral("3 7000 | 🛑 Лимит исчерпан! | Превышен лимит (") + limit_text + QStringLiteral(" мин) для «")
           + category + QStringLiteral("».");
}

} // namespace

class TestCategoryLimitAlerts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void alerts_over_a_timeline_data();
    void alerts_over_a_timeline();
    void each_alert_once_a_day();
    void passes_over_a_shared_day();
    void the_day_rolls_over_and_the_clock_goes_back();
    void rearm_lets_both_alerts_come_again();
    void several_categories_in_the_stored_order();
    void the_window_hands_the_object_to_the_dashboard();
};

void TestCategoryLimitAlerts::alerts_over_a_timeline_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("spans");
    QTest::addColumn<QStringList>("alerts");

    // 2025-03-12 is a Wednesday (weekday 2).
    const QString every_day = QStringLiteral(R"("days": [0, 1, 2, 3, 4, 5, 6], "all_day": true)");
    auto whole_day = [&](const QString &minutes) { return "{\"limit_min\": " + minutes + ", " + every_day + "}"; };
    auto window = [](const QString &minutes, const QString &start, const QString &end) {
        return "{\"limit_min\": " + minutes + R"(, "all_day": false, "start_time": ")" + start
               + R"(", "end_time": ")" + end + "\"}";
    };
    const QString now = QStringLiteral("2025-03-12T18:00:00");

    QTest::newRow("53 min 59 s of 60") << now << whole_day("60")
                                       << QStringList{"2025-03-12T10:00:00>2025-03-12T10:53:59"} << QStringList{};
    QTest::newRow("54 min: the warning") << now << whole_day("60")
                                         << QStringList{"2025-03-12T10:00:00>2025-03-12T10:54:00"}
                                         << QStringList{warning("видео", 6)};
    QTest::newRow("59 min 30 s: 0 minutes left") << now << whole_day("60")
                                                 << QStringList{"2025-03-12T10:00:00>2025-03-12T10:59:30"}
                                                 << QStringList{warning("видео", 0)};
    QTest::newRow("60 min: used up, no warning") << now << whole_day("60")
                                                 << QStringList{"2025-03-12T10:00:00>2025-03-12T10:30:00",
                                                                "2025-03-12T11:00:00>2025-03-12T11:30:00"}
                                                 << QStringList{exhausted("видео", "60")};
    QTest::newRow("fractions of a second count") << now << whole_day("1")
                                                 << QStringList{"2025-03-12T10:00:00>2025-03-12T10:00:59.999999"}
                                                 << QStringList{warning("видео", 0)};
    QTest::newRow("minutes as stored") << now << whole_day("1.5")
                                       << QStringList{"2025-03-12T10:00:00>2025-03-12T10:02:00"}
                                       << QStringList{exhausted("видео", "1.5")};
    QTest::newRow("an entry without end counts up to now")
        << now << whole_day("60") << QStringList{"2025-03-12T17:05:00>"} << QStringList{warning("видео", 5)};
    QTest::newRow("whole day: across midnight counts all of it")
        << "2025-03-12T09:00:00" << whole_day("60") << QStringList{"2025-03-11T23:30:00>2025-03-12T00:30:00"}
        << QStringList{exhausted("видео", "60")};
    QTest::newRow("window: across midnight counts from midnight")
        << "2025-03-12T09:00:00" << window("30", "00:00", "08:00")
        << QStringList{"2025-03-11T23:30:00>2025-03-12T00:30:00"} << QStringList{exhausted("видео", "30")};
    QTest::newRow("window: begun before it") << now << window("30", "09:00", "12:00")
                                             << QStringList{"2025-03-12T08:30:00>2025-03-12T09:30:00"}
                                             << QStringList{exhausted("видео", "30")};
    QTest::newRow("window: begun before it, 31 min") << now << window("31", "09:00", "12:00")
                                                     << QStringList{"2025-03-12T08:30:00>2025-03-12T09:30:00"}
                                                     << QStringList{warning("видео", 1)};
    QTest::newRow("window: after it") << now << window("1", "09:00", "12:00")
                                      << QStringList{"2025-03-12T12:00:00>2025-03-12T13:00:00"} << QStringList{};
    QTest::newRow("whole day: the same time before a window") << now << whole_day("60")
                                                              << QStringList{"2025-03-12T08:00:00>2025-03-12T09:00:00"}
                                                              << QStringList{exhausted("видео", "60")};
    QTest::newRow("window: the default end leaves the last minute out")
        << "2025-03-12T23:59:59" << R"({"limit_min": 60, "all_day": false, "start_time": "23:00"})"
        << QStringList{"2025-03-12T23:00:00>2025-03-12T23:59:59"} << QStringList{warning("видео", 1)};
    QTest::newRow("window: the default start is midnight")
        << now << R"({"limit_min": 60, "all_day": false, "end_time": "12:00"})"
        << QStringList{"2025-03-12T00:00:00>2025-03-12T01:00:00"} << QStringList{exhausted("видео", "60")};
    QTest::newRow("window: one-digit times read") << now << window("60", "9:5", "12:00")
                                                  << QStringList{"2025-03-12T09:05:00>2025-03-12T10:05:00"}
                                                  << QStringList{exhausted("видео", "60")};
    QTest::newRow("window: a time that does not read") << now << window("1", "9:00 AM", "12:00")
                                                       << QStringList{"2025-03-12T09:00:00>2025-03-12T12:00:00"}
                                                       << QStringList{};
    QTest::newRow("window: a time with seconds") << now << window("1", "09:00", "12:00:00")
                                                 << QStringList{"2025-03-12T09:00:00>2025-03-12T12:00:00"}
                                                 << QStringList{};
    QTest::newRow("window: not a text") << now << R"({"limit_min": 1, "all_day": false, "start_time": 9})"
                                        << QStringList{"2025-03-12T09:00:00>2025-03-12T12:00:00"} << QStringList{};
    QTest::newRow("window: ends before it starts") << now << window("1", "22:00", "02:00")
                                                   << QStringList{"2025-03-12T00:00:00>2025-03-12T17:00:00"}
                                                   << QStringList{};
    QTest::newRow("no fields but the allowance: whole day, every day")
        << now << R"({"limit_min": 60})" << QStringList{"2025-03-12T10:00:00>2025-03-12T11:00:00"}
        << QStringList{exhausted("видео", "60")};
    QTest::newRow("no allowance") << now << R"({"days": [2], "all_day": true})"
                                  << QStringList{"2025-03-12T00:00:00>2025-03-12T17:00:00"} << QStringList{};
    QTest::newRow("an allowance of 0") << now << whole_day("0")
                                       << QStringList{"2025-03-12T00:00:00>2025-03-12T17:00:00"} << QStringList{};
    QTest::newRow("an allowance that is no number") << now << whole_day("\"60\"")
                                                    << QStringList{"2025-03-12T00:00:00>2025-03-12T17:00:00"}
                                                    << QStringList{};
    QTest::newRow("a weekday not listed") << now << R"({"limit_min": 1, "days": [0, 1, 3, 4, 5, 6]})"
                                          << QStringList{"2025-03-12T00:00:00>2025-03-12T17:00:00"} << QStringList{};
    QTest::newRow("today listed alone") << now << R"({"limit_min": 1, "days": [2]})"
                                        << QStringList{"2025-03-12T10:00:00>2025-03-12T10:01:00"}
                                        << QStringList{exhausted("видео", "1")};
}

void TestCategoryLimitAlerts::alerts_over_a_timeline()
{
    QFETCH(QString, now);
    QFETCH(QString, record);
    QFETCH(QStringList, spans);
    QFETCH(QStringList, alerts);

    Limits l(now, json{{"видео", json::parse(record.toStdString())}, {"музыка", limit(1)}});
    // Other categories of the timeline do not count; a limited category that
    // never occurs ("музыка") never alerts.
    std::vector<TimelineEntry> day = timeline(spans);
    for (TimelineEntry &e : timeline({"2025-03-12T00:00:00>2025-03-12T17:00:00"}, QStringLiteral("видеомонтаж")))
        day.push_back(e);
    l.alerts->_check_category_limits(day);
    QCOMPARE(l.take(), alerts);
}

void TestCategoryLimitAlerts::each_alert_once_a_day()
{
    Limits l(QStringLiteral("2025-03-12T18:00:00"), json{{"видео", limit(60)}});
    // The check takes the statistics of a pass as the live pass has them.
    CurrentStats stats;
    stats.today_sessions = timeline({"2025-03-12T10:00:00>2025-03-12T10:54:00"});
    l.alerts->_check_category_limits(stats);
    QCOMPARE(l.take(), QStringList{warning("видео", 6)});

    stats.today_sessions = timeline({"2025-03-12T10:00:00>2025-03-12T10:55:00"});
    l.alerts->_check_category_limits(stats);
    QCOMPARE(l.take(), QStringList{});
    stats.today_sessions = timeline({"2025-03-12T10:00:00>2025-03-12T11:00:00"});
    l.alerts->_check_category_limits(stats);
    QCOMPARE(l.take(), QStringList{exhausted("видео", "60")});
    stats.today_sessions = timeline({"2025-03-12T10:00:00>2025-03-12T12:00:00"});
    l.alerts->_check_category_limits(stats);
    QCOMPARE(l.take(), QStringList{});
    QCOMPARE(l.alerts->notified_limits(), (QSet<QString>{"видео", "видео_warn"}));
}

void TestCategoryLimitAlerts::passes_over_a_shared_day()
{
    // The passes of the tracker share the day's closed entries and bring a
    // new running entry each time; an entry without an end counts up to now.
    Limits l(QStringLiteral("2025-03-12T17:00:00"), json{{"видео", limit(60)}});
    const auto closed = std::make_shared<const SharedTimeline::List>(
        timeline({"2025-03-12T10:00:00>2025-03-12T10:40:00", "2025-03-12T16:50:00>"}));
    auto running = [](const QString &end) {
        return std::make_shared<const TimelineEntry>(timeline({"2025-03-12T11:00:00>" + end}).front());
    };
    l.alerts->_check_category_limits(SharedTimeline(closed, running("2025-03-12T11:03:00")));
    QCOMPARE(l.take(), QStringList{}); // 40 + 10 + 3 minutes
    l.set_now(QStringLiteral("2025-03-12T17:01:00"));
    l.alerts->_check_category_limits(SharedTimeline(closed, running("2025-03-12T11:03:00")));
    QCOMPARE(l.take(), QStringList{warning("видео", 6)}); // the open entry went on

    // A change of the settings counts at the next pass, over the same day.
    l.w.config->set_category_limits(json{{"видео", limit(55)}});
    l.alerts->_check_category_limits(SharedTimeline(closed, running("2025-03-12T11:04:00")));
    QCOMPARE(l.take(), QStringList{exhausted("видео", "55")});

    // A closed entry added to the day counts from its pass on.
    l.w.config->set_category_limits(json{{"музыка", limit(10)}});
    auto more = std::make_shared<SharedTimeline::List>(*closed);
    for (const TimelineEntry &e : timeline({"2025-03-12T12:00:00>2025-03-12T12:10:00"}, QStringLiteral("музыка")))
        more->push_back(e);
    l.alerts->_check_category_limits(SharedTimeline(closed, running("2025-03-12T11:05:00")));
    QCOMPARE(l.take(), QStringList{});
    l.alerts->_check_category_limits(SharedTimeline(more, running("2025-03-12T11:05:00")));
    QCOMPARE(l.take(), QStringList{exhausted("музыка", "10")});
}

void TestCategoryLimitAlerts::the_day_rolls_over_and_the_clock_goes_back()
{
    Limits l(QStringLiteral("2025-03-12T23:50:00"), json{{"видео", limit(60)}});
    const auto over = timeline({"2025-03-12T20:00:00>2025-03-12T21:30:00"});
    l.alerts->_check_category_limits(over);
    QCOMPARE(l.take(), QStringList{exhausted("видео", "60")});
    QCOMPARE(l.alerts->current_date(), QDate(2025, 3, 12));

    // After midnight the first pass starts a new day: the same category can
    // warn and alert again.
    l.set_now(QStringLiteral("2025-03-13T09:00:00"));
    l.alerts->_check_category_limits(timeline({"2025-03-13T08:00:00>2025-03-13T08:55:00"}));
    QCOMPARE(l.take(), QStringList{warning("видео", 5)});
    QCOMPARE(l.alerts->current_date(), QDate(2025, 3, 13));

    // A clock set back to the day before clears nothing.
    l.set_now(QStringLiteral("2025-03-12T23:55:00"));
    l.alerts->_check_category_limits(timeline({"2025-03-12T22:00:00>2025-03-12T22:55:00"}));
    QCOMPARE(l.take(), QStringList{});
    QCOMPARE(l.alerts->current_date(), QDate(2025, 3, 13));
    l.set_now(QStringLiteral("2025-03-13T10:00:00"));
    l.alerts->_check_category_limits(timeline({"2025-03-13T08:00:00>2025-03-13T09:10:00"}));
    QCOMPARE(l.take(), QStringList{exhausted("видео", "60")});
}

void TestCategoryLimitAlerts::rearm_lets_both_alerts_come_again()
{
    Limits l(QStringLiteral("2025-03-12T18:00:00"), json{{"видео", limit(60)}, {"игры", limit(10)}});
    auto pass = [&](const QString &video_end, const QString &games_end) {
        std::vector<TimelineEntry> day = timeline({"2025-03-12T10:00:00>" + video_end});
        for (TimelineEntry &e : timeline({"2025-03-12T12:00:00>" + games_end}, QStringLiteral("игры")))
            day.push_back(e);
        l.alerts->_check_category_limits(day);
        return l.take();
    };
    QCOMPARE(pass("2025-03-12T10:55:00", "2025-03-12T12:20:00"),
             (QStringList{warning("видео", 5), exhausted("игры", "10")}));

    // The editor stored the limit of "видео" again: its warning can come back;
    // "игры" stays told.
    l.alerts->rearm(QStringLiteral("видео"));
    QCOMPARE(pass("2025-03-12T10:56:00", "2025-03-12T12:30:00"), QStringList{warning("видео", 4)});
    QCOMPARE(pass("2025-03-12T11:00:00", "2025-03-12T12:30:00"), QStringList{exhausted("видео", "60")});
    l.alerts->rearm(QStringLiteral("видео"));
    QCOMPARE(pass("2025-03-12T11:05:00", "2025-03-12T12:30:00"), QStringList{exhausted("видео", "60")});
    // A category that never alerted: nothing to re-arm, nothing breaks. Past
    // its allowance, a re-armed category does not warn any more today.
    l.alerts->rearm(QStringLiteral("музыка"));
    QCOMPARE(l.alerts->notified_limits(), (QSet<QString>{"видео", "игры"}));
}

void TestCategoryLimitAlerts::several_categories_in_the_stored_order()
{
    // The alerts work with gamification off as well.
    Limits l(QStringLiteral("2025-03-12T18:00:00"),
             json{{"соцсети", limit(20)}, {"видео", limit(60)}, {"игры", limit(10)}}, false);
    std::vector<TimelineEntry> day;
    for (const auto &[category, span] :
         std::vector<std::pair<QString, QString>>{{"игры", "2025-03-12T09:00:00>2025-03-12T09:15:00"},
                                                  {"видео", "2025-03-12T10:00:00>2025-03-12T10:58:00"},
                                                  {"соцсети", "2025-03-12T11:00:00>2025-03-12T11:25:00"}})
        for (TimelineEntry &e : timeline({span}, category))
            day.push_back(e);
    l.alerts->_check_category_limits(day);
    QCOMPARE(l.take(), (QStringList{exhausted("соцсети", "20"), warning("видео", 2), exhausted("игры", "10")}));
}

void TestCategoryLimitAlerts::the_window_hands_the_object_to_the_dashboard()
{
    Limits l(QStringLiteral("2025-03-12T18:00:00"), json{{"видео", limit(60)}});
    auto *dashboard = l.w.window->findChild<DashboardPage *>();
    QCOMPARE(dashboard->limit_alerts(), l.alerts);
    QVERIFY(dashboard->achievements());
    // The set belongs to the day the window was built on.
    QCOMPARE(l.alerts->current_date(), l.w.fakes.clock.now().date());
}

QTEST_MAIN(TestCategoryLimitAlerts)
#include "test_category_limit_alerts.moc"
