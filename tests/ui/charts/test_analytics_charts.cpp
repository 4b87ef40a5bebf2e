// The analytics page's category pie and week bars, read from the real chart
// model: which categories get a slice, their labels and label visibility,
// the hour axis, and the drill-down request of a slice's click.
#include "core/current_stats.h"
#include "core/data_manager.h"
#include "core/storage_stats.h"
#include "support/analytics_fixture.h"
#include "support/query_fixture.h"
#include "ui/app_context.h"
#include "ui/charts/analytics_charts.h"
#include "ui/pages/analytics_page.h"
#include "ui/theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QtTest>

#include <algorithm>
#include <memory>

class TestAnalyticsCharts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pie_slices_data();
    void pie_slices();
    void pie_of_either_statistics();
    void week_bars_data();
    void week_bars();
    void week_without_sessions();
    void slice_click_requests_one_drilldown();
};

namespace {

// "name=seconds" items, in the order the statistics list them.
CategorySeconds stats_of(const QStringList &items)
{
    CategorySeconds out;
    for (const QString &item : items) {
        const auto parts = item.split(u'=');
        out.items.emplace_back(parts[0], parts[1].toDouble());
    }
    return out;
}

QStringList numbered(int count, int first_seconds, int step)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("c%1=%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(first_seconds - i * step);
    return out;
}

QPieSeries *pie_series(QChart *chart)
{
    return qobject_cast<QPieSeries *>(chart->series().value(0));
}

WeeklyTrendEntry day(const char *name, double prod, double unprod)
{
    WeeklyTrendEntry e;
    e.day_name = QString::fromUtf8(name);
    e.prod_hours = prod;
    e.unprod_hours = unprod;
    return e;
}

} // namespace

void TestAnalyticsCharts::pie_slices_data()
{
    QTest::addColumn<QStringList>("stats");
    QTest::addColumn<QStringList>("labels");  // the slices, in order
    QTest::addColumn<QString>("label_shown"); // one 1/0 per slice

    QTest::newRow("share of all categories") << QStringList{"dev=5400", "video=9000"}
                                             << QStringList{"video (62.5%)", "dev (37.5%)"} << "11";
    QTest::newRow("60 s gets no slice, 61 s does")
        << QStringList{"a=60", "b=61", "c=9879"} << QStringList{"c (98.8%)", "b (0.6%)"} << "10";
    QTest::newRow("4.0 % shows its label")
        << QStringList{"big=9600", "edge=400"} << QStringList{"big (96.0%)", "edge (4.0%)"} << "11";
    QTest::newRow("3.96 % reads 4.0 but stays hidden")
        << QStringList{"big=9604", "edge=396"} << QStringList{"big (96.0%)", "edge (4.0%)"} << "10";
    // Twelve categories: the ten largest, their shares of all twelve (7800 s).
    QStringList twelve = numbered(12, 1200, 100);
    QStringList ten_labels;
    for (int i = 0; i < 10; ++i)
        ten_labels << QStringLiteral("c%1 (%2%)")
                          .arg(i + 1, 2, 10, QLatin1Char('0'))
                          .arg(QString::number((1200 - i * 100) / 7800.0 * 100, 'f', 1));
    QTest::newRow("only the ten largest") << twelve << ten_labels << "1111111110"; // the tenth: 3.8 %
    // Equal seconds on the tenth and eleventh place: the first listed wins.
    QStringList tie = numbered(9, 2000, 100);
    tie << "late=500" << "early=500";
    QStringList tie_labels;
    for (int i = 0; i < 9; ++i)
        tie_labels << QStringLiteral("c%1 (%2%)")
                          .arg(i + 1, 2, 10, QLatin1Char('0'))
                          .arg(QString::number((2000 - i * 100) / 15400.0 * 100, 'f', 1));
    tie_labels << QStringLiteral("late (3.2%)"); // 500 of 15,400 s
    QTest::newRow("tie at the cut") << tie << tie_labels << "1111111110";
    QTest::newRow("smallest listed first")
        << QStringList{"x=100", "y=300", "z=200"} << QStringList{"y (50.0%)", "z (33.3%)", "x (16.7%)"} << "111";
    QTest::newRow("names escaped") << QStringList{"R&D <b>x</b>=300", "b=100"}
                                   << QStringList{"R&amp;D &lt;b&gt;x&lt;/b&gt; (75.0%)", "b (25.0%)"} << "11";
    QTest::newRow("nothing above 60 s") << QStringList{"a=60", "b=12"} << QStringList() << "";
    QTest::newRow("no categories") << QStringList() << QStringList() << "";
}

void TestAnalyticsCharts::pie_slices()
{
    QFETCH(QStringList, stats);
    QFETCH(QStringList, labels);
    QFETCH(QString, label_shown);
    std::unique_ptr<QChart> chart(make_category_pie(stats_of(stats), {ThemeColors::DARK, true}, {}));
    QPieSeries *series = pie_series(chart.get());
    QVERIFY(series);
    QStringList got;
    QString shown;
    for (QPieSlice *slice : series->slices()) {
        got << slice->label();
        shown += slice->isLabelVisible() ? u'1' : u'0';
        // The value is the category's seconds.
        const QString name = slice->label().section(QStringLiteral(" ("), 0, 0);
        const auto items = stats_of(stats).items;
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const auto &i) { return i.first.toHtmlEscaped() == name; });
        QVERIFY(item != items.end());
        QCOMPARE(slice->value(), item->second);
        QCOMPARE(slice->labelColor(), QColor(ThemeColors::DARK.text_main));
    }
    QCOMPARE(got, labels);
    QCOMPARE(shown, label_shown);
    QCOMPARE(series->pieSize(), 0.8);
    QCOMPARE(chart->title(), QStringLiteral("РАСПРЕДЕЛЕНИЕ ВРЕМЕНИ"));
    QCOMPARE(chart->legend()->alignment(), Qt::AlignRight);
    // Every slice keeps its legend entry, its label shown or not.
    QCOMPARE(chart->legend()->markers(series).size(), got.size());
}

void TestAnalyticsCharts::pie_of_either_statistics()
{
    // Period stats come largest first; today's stats in the order the
    // categories first got time: the pie orders both by seconds.
    PeriodStats period;
    period.category_stats = {{QStringLiteral("dev"), 900}, {QStringLiteral("mail"), 300}};
    CurrentStats today;
    today.category_stats.add(QStringLiteral("mail"), 300);
    today.category_stats.add(QStringLiteral("dev"), 900);
    for (const CategorySeconds &stats : {CategorySeconds::of(period), CategorySeconds::of(today)}) {
        std::unique_ptr<QChart> chart(make_category_pie(stats, {ThemeColors::LIGHT, false}, {}));
        QStringList labels;
        for (QPieSlice *slice : pie_series(chart.get())->slices())
            labels << slice->label();
        QCOMPARE(labels, (QStringList{"dev (75.0%)", "mail (25.0%)"}));
    }
}

void TestAnalyticsCharts::week_bars_data()
{
    QTest::addColumn<double>("busiest_prod");
    QTest::addColumn<double>("busiest_unprod");
    QTest::addColumn<int>("axis_top");
    QTest::newRow("7.5 h") << 5.0 << 2.5 << 8;
    QTest::newRow("4.0 h") << 4.0 << 0.0 << 5;
    QTest::newRow("3.2 h") << 1.2 << 2.0 << 4;
    QTest::newRow("11.9 h") << 11.9 << 0.0 << 12;
}

void TestAnalyticsCharts::week_bars()
{
    QFETCH(double, busiest_prod);
    QFETCH(double, busiest_unprod);
    QFETCH(int, axis_top);
    const std::vector<WeeklyTrendEntry> week{day("Сб", 0, 0),   day("Вс", 0.5, 1),
                                             day("Пн", busiest_prod, busiest_unprod), day("Вт", 1, 0.25),
                                             day("Ср", 2, 0),   day("Чт", 0, 0), day("Пт", 1.5, 0.5)};
    std::unique_ptr<QChart> chart(make_week_bars(week, {ThemeColors::DARK, true}));
    QCOMPARE(chart->title(), QStringLiteral("ДИНАМИКА ЗА 7 ДНЕЙ"));
    QCOMPARE(chart->legend()->alignment(), Qt::AlignBottom);
    auto *series = qobject_cast<QStackedBarSeries *>(chart->series().value(0));
    QVERIFY(series);
    QCOMPARE(series->count(), 2);
    QCOMPARE(series->barWidth(), 0.5);
    QBarSet *prod = series->barSets()[0];
    QBarSet *other = series->barSets()[1];
    QCOMPARE(prod->label(), QStringLiteral("Продуктивно"));
    QCOMPARE(other->label(), QStringLiteral("Отвлечения"));
    QCOMPARE(prod->color(), QColor(ThemeColors::DARK.success));
    QCOMPARE(other->color(), QColor(ThemeColors::DARK.error));
    QCOMPARE(prod->at(2), busiest_prod);
    QCOMPARE(other->at(2), busiest_unprod);
    QCOMPARE(prod->at(1), 0.5);
    QCOMPARE(other->at(3), 0.25);

    const auto days = chart->axes(Qt::Horizontal);
    auto *categories = qobject_cast<QBarCategoryAxis *>(days.value(0));
    QVERIFY(categories);
    QCOMPARE(categories->categories(), (QStringList{"Сб", "Вс", "Пн", "Вт", "Ср", "Чт", "Пт"}));
    auto *hours = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(hours);
    QCOMPARE(hours->min(), 0.0);
    QCOMPARE(hours->max(), double(axis_top));
    QCOMPARE(hours->titleText(), QStringLiteral("Часы"));
    QCOMPARE(hours->labelFormat(), QStringLiteral("%d"));
    QCOMPARE(hours->gridLineColor(), QColor(ThemeColors::DARK.border));
}

void TestAnalyticsCharts::week_without_sessions()
{
    AnalyticsFixture f;
    AnalyticsPage &page = f.make_page();
    page.load_journal();
    QChart *chart = page.chart_bar_view->chart();
    auto *series = qobject_cast<QStackedBarSeries *>(chart->series().value(0));
    QVERIFY(series);
    for (QBarSet *set : series->barSets()) {
        QCOMPARE(set->count(), 7);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(set->at(i), 0.0);
    }
    // Seven days up to today (a Friday), oldest left.
    auto *categories = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    QCOMPARE(categories->categories(), (QStringList{"Сб", "Вс", "Пн", "Вт", "Ср", "Чт", "Пт"}));
    auto *hours = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    QCOMPARE(hours->max(), 4.0);

    // With sessions: today's bar and the axis above it.
    store_sessions(f.storage->db_name(), {productive_session("2025-03-14T08:00:00", 5 * 3600),
                                          unproductive_session("2025-03-14T13:30:00", 3600)});
    page.load_journal();
    chart = page.chart_bar_view->chart();
    series = qobject_cast<QStackedBarSeries *>(chart->series().value(0));
    QCOMPARE(series->barSets()[0]->at(6), 5.0);
    QCOMPARE(series->barSets()[1]->at(6), 1.0);
    QCOMPARE(qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0))->max(), 7.0);
}

void TestAnalyticsCharts::slice_click_requests_one_drilldown()
{
    AnalyticsFixture f;
    AnalyticsPage &page = f.make_page();
    QSignalSpy requests(&page, &AnalyticsPage::category_drilldown_requested);
    page.update_charts(stats_of({"разработка=1800", "видео=600"}));
    QPieSeries *series = pie_series(page.chart_pie_view->chart());
    QVERIFY(series && series->count() == 2);
    Q_EMIT series->slices()[1]->clicked();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0][0].toString(), QStringLiteral("видео"));

    // A second drawing replaces the chart: the old one goes with its
    // connections, and a click on the new one is again one request.
    QPointer<QChart> old_chart = page.chart_pie_view->chart();
    page.update_charts(stats_of({"разработка=1800", "видео=600"}));
    QTRY_VERIFY(old_chart.isNull());
    Q_EMIT pie_series(page.chart_pie_view->chart())->slices()[0]->clicked();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1][0].toString(), QStringLiteral("разработка"));
}

QTEST_MAIN(TestAnalyticsCharts)
#include "test_analytics_charts.moc"
