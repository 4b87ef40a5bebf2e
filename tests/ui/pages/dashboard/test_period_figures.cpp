// The dashboard's figures of a period, worked out from seeded sources:
// Today's live view and the stored views of Today, the week and the month
// share the rings, the metrics and the goal, and keep their own wording,
// tooltip rule and insights.
#include "core/current_stats.h"
#include "ui/pages/dashboard/period_figures.h"
#include "ui/theme.h"
#include "utils/local_time.h"

#include <QtTest>

using dashboard::PeriodFigures;
using dashboard::PeriodSource;

namespace {

const ColorTable &kColors = ThemeColors::DARK;

// A source of `period` with these seconds; productive categories are the
// ones named "работа…".
PeriodSource source_of(int period, double productive, double previous, double goal, double efficiency)
{
    PeriodSource s;
    s.period = period;
    s.productive_sec = productive;
    s.unproductive_sec = 1800;
    s.previous_productive_sec = previous;
    s.goal_sec = goal;
    s.efficiency = efficiency;
    s.categories = {{QStringLiteral("работа"), productive}, {QStringLiteral("соцсети"), 1800}};
    s.projects = {{QStringLiteral("Альфа"), productive / 2}, {QStringLiteral("Бета"), productive / 4}};
    s.top_app = QStringLiteral("code.exe");
    s.metrics.context_switches = 12;
    s.metrics.avg_focus_sec = 1500;
    s.metrics.deep_work_sec = 7200;
    s.is_productive = [](const QString &c) { return c.startsWith(QStringLiteral("работа")); };
    return s;
}

} // namespace

class TestPeriodFigures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void figures_of_a_period_data();
    void figures_of_a_period();
    void tooltips_data();
    void tooltips();
    void live_today_insights_data();
    void live_today_insights();
    void goal_of_a_period_data();
    void goal_of_a_period();
};

void TestPeriodFigures::figures_of_a_period_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<double>("productive");
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("goal");
    QTest::addColumn<double>("efficiency");
    QTest::addColumn<QString>("goal_title");
    QTest::addColumn<qint64>("goal_percent");
    QTest::addColumn<QString>("trend");
    QTest::addColumn<QString>("to_goal");
    QTest::addColumn<QString>("insights_title");
    QTest::addColumn<QStringList>("insights"); // parts the insights hold, in order

    QTest::newRow("week, half the goal, twice the week before")
        << 1 << 90000.0 << 45000.0 << 201600.0 << 80.0 << "ЦЕЛЬ НЕДЕЛИ" << qint64(44)
        << "▲ +100.0% к прошлому периоду" << "31ч 0м" << "💡 ИНСАЙТЫ НЕДЕЛИ"
        << QStringList{"В среднем <b>3.6ч</b>", "Главный проект: <b>Альфа</b> (12ч)",
                       "Главный инструмент: <b>VS Code</b>", "Среднее время фокуса: <b>25 мин</b>"};
    QTest::newRow("month over the goal: burn-out, fine discipline")
        << 2 << 468000.0 << 500000.0 << 360000.0 << 80.4 << "ЦЕЛЬ МЕСЯЦА" << qint64(100)
        << "▼ -6.4% к прошлому периоду" << "Цель достигнута! 🎉" << "💡 ИНСАЙТЫ МЕСЯЦА"
        << QStringList{"Марафон: <b>130 часов</b>", "Отличная дисциплина! Средний КПД: <b>80%</b>",
                       "Основной фокус месяца: <b>работа</b>", "Риск выгорания"};
    QTest::newRow("month, low efficiency, nothing before")
        << 2 << 36000.0 << 0.0 << 360000.0 << 39.9 << "ЦЕЛЬ МЕСЯЦА" << qint64(10)
        << "Нет данных для сравнения" << "90ч 0м" << "💡 ИНСАЙТЫ МЕСЯЦА"
        << QStringList{"Марафон: <b>10 часов</b>", "Средний КПД: <b>39%</b>. Есть куда расти."};
    QTest::newRow("stored today without a goal: no insights of its own")
        << 0 << 0.0 << 0.0 << 0.0 << 0.0 << "ЦЕЛЬ ДНЯ" << qint64(0) << "Нет данных для сравнения"
        << "Одни выходные! 🌴" << "💡 ИНСАЙТЫ ДНЯ" << QStringList{"Недостаточно данных за этот период."};
}

void TestPeriodFigures::figures_of_a_period()
{
    QFETCH(int, period);
    QFETCH(double, productive);
    QFETCH(double, previous);
    QFETCH(double, goal);
    QFETCH(double, efficiency);
    const PeriodSource source = source_of(period, productive, previous, goal, efficiency);
    const PeriodFigures f = dashboard::period_figures(source, kColors);
    QTEST(f.goal_title, "goal_title");
    QTEST(qint64(f.goal_percent), "goal_percent");
    QTEST(f.trend.text, "trend");
    QTEST(f.time_to_goal.text, "to_goal");
    QTEST(f.insights_title, "insights_title");
    QCOMPARE(f.efficiency, static_cast<std::int64_t>(efficiency));
    QCOMPARE(f.unproductive_time.text, QStringLiteral("0ч 30м (12 раз)"));
    QCOMPARE(f.average_focus.text, QStringLiteral("25 мин"));
    QCOMPARE(f.deep_work_time, QStringLiteral("2ч 0м"));
    QCOMPARE(f.top_project.text, QStringLiteral("Альфа"));
    QVERIFY(f.top_project.tooltip.contains(QStringLiteral("Потрачено за период: ")));
    QFETCH(QStringList, insights);
    qsizetype from = 0;
    for (const QString &part : insights) {
        const qsizetype at = f.insights_html.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(part + QStringLiteral(" in ") + f.insights_html));
        from = at + part.size();
    }
    QVERIFY(f.insights_html.startsWith(QStringLiteral("<span style='color:") + kColors.text_main));
}

void TestPeriodFigures::tooltips_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("classifier");
    QTest::addColumn<bool>("keeps"); // no tooltips: the labels keep theirs
    QTest::addColumn<QString>("productive");
    QTest::addColumn<QString>("unproductive");

    QTest::newRow("live with a classifier")
        << true << true << false << "<b>Топ продуктивных дел:</b><br>• работа: 2ч 0м<br>"
        << "<b>Главные похитители времени:</b><br>• соцсети: 0ч 30м<br>";
    QTest::newRow("live without a classifier keeps both") << true << false << true << QString() << QString();
    QTest::newRow("stored without a classifier: all unproductive, productive emptied")
        << false << false << false << ""
        << "<b>Главные похитители времени:</b><br>• работа: 2ч 0м<br>• соцсети: 0ч 30м<br>";
}

// Idle time is in neither list.
void TestPeriodFigures::tooltips()
{
    QFETCH(bool, live);
    QFETCH(bool, classifier);
    PeriodSource s = source_of(1, 7200, 0, 0, 50);
    s.categories.emplace_back(QStringLiteral("бездействие"), 9000);
    if (!classifier)
        s.is_productive = nullptr;
    CurrentStats stats;
    const LocalDateTime now(QDate(2025, 3, 10), QTime(12, 0), 0);
    if (live) {
        s.live = &stats;
        s.now = &now;
    }
    const PeriodFigures f = dashboard::period_figures(s, kColors);
    QFETCH(bool, keeps);
    if (keeps) {
        QVERIFY(!f.productive_tooltip);
        QVERIFY(!f.unproductive_tooltip);
        return;
    }
    QVERIFY(f.productive_tooltip && f.unproductive_tooltip);
    QTEST(*f.productive_tooltip, "productive");
    QTEST(*f.unproductive_tooltip, "unproductive");
}

void TestPeriodFigures::live_today_insights_data()
{
    QTest::addColumn<double>("productive");
    QTest::addColumn<double>("yesterday");
    QTest::addColumn<QStringList>("holds");
    QTest::addColumn<QStringList>("lacks");

    QTest::newRow("over the day's goal, past yesterday")
        << 36000.0 << 30000.0 << QStringList{"Переработка", "Вы уже побили вчерашний результат"}
        << QStringList{"До вчерашнего рекорда"};
    QTest::newRow("under the goal, behind yesterday")
        << 3600.0 << 7200.0 << QStringList{"До вчерашнего рекорда осталось: <b>1ч 0м</b>"}
        << QStringList{"Переработка", "Нет перерывов"};
}

void TestPeriodFigures::live_today_insights()
{
    QFETCH(double, productive);
    QFETCH(double, yesterday);
    CurrentStats stats;
    stats.productive_time = productive;
    stats.yesterday_productive_sec = yesterday;
    stats.peak_hour = 10;
    const LocalDateTime now(QDate(2025, 3, 10), QTime(12, 0), 0);
    PeriodSource s = source_of(0, productive, yesterday, 28800, 75);
    s.live = &stats;
    s.now = &now;
    s.day_goal_sec = 28800;
    const PeriodFigures f = dashboard::period_figures(s, kColors);
    QCOMPARE(f.goal_title, QStringLiteral("ЦЕЛЬ ДНЯ"));
    QCOMPARE(f.insights_title, QStringLiteral("💡 ИНСАЙТЫ ДНЯ"));
    QVERIFY(f.trend.text.endsWith(QStringLiteral("% ко вчерашнему дню")));
    QVERIFY(f.top_project.tooltip.contains(QStringLiteral("Потрачено сегодня: ")));
    QVERIFY(f.insights_html.contains(QStringLiteral("Пик продуктивности: <b>10:00 - 11:00</b>")));
    QFETCH(QStringList, holds);
    QFETCH(QStringList, lacks);
    for (const QString &part : holds)
        QVERIFY2(f.insights_html.contains(part), qPrintable(part));
    for (const QString &part : lacks)
        QVERIFY2(!f.insights_html.contains(part), qPrintable(part));
}

void TestPeriodFigures::goal_of_a_period_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<qint64>("seconds");
    // Monday 2025-03-10; goals Monday first, a fractional hour cut per day.
    QTest::newRow("one Monday") << QDate(2025, 3, 10) << QDate(2025, 3, 10) << qint64(27000);
    QTest::newRow("a week") << QDate(2025, 3, 10) << QDate(2025, 3, 16) << qint64(27000 + 4 * 28800 + 3600);
    QTest::newRow("start after end") << QDate(2025, 3, 11) << QDate(2025, 3, 10) << qint64(0);
}

void TestPeriodFigures::goal_of_a_period()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    const nlohmann::ordered_json goals = {7.5, 8, 8, 8, 8, 1, "x"};
    QTEST(qint64(dashboard::period_goal_sec(start, end, goals)), "seconds");
}

QTEST_MAIN(TestPeriodFigures)
#include "test_period_figures.moc"
