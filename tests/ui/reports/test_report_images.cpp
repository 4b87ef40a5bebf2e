// The report pictures drawn off screen with Qt Charts and the real timeline
// widgets, their Base64 text decoded back into PNG images: sizes, the cases
// without a picture, the pie's slices and labels, the bar chart's axis and
// colours. With TEMPOVIA_SHOTS_DIR set, the pictures are written there.
#include "support/query_fixture.h"
#include "support/report_fixture.h"
#include "ui/app_context.h"
#include "ui/charts/report_charts.h"
#include "ui/reports/report_images.h"
#include "ui/theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QImage>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QtTest>

#include <cmath>
#include <memory>

using report_probe::decoded;

namespace {

// The chart a report's picture shows, without its view (the caller owns it).
QChart *report_chart(const ReportFixture &f, const PeriodStats &stats, const QString &type,
                     const std::vector<WeeklyTrendEntry> *trend = nullptr)
{
    return build_report_chart(stats, type, ReportImages(*f.context)._chart_week(trend), f.context->colors());
}

void keep(const QString &base64, const QString &name)
{
    const QString folder = qEnvironmentVariable("TEMPOVIA_SHOTS_DIR");
    if (!folder.isEmpty())
        decoded(base64).save(folder + QLatin1Char('/') + name);
}

TimelineEntry entry(const QString &start, double minutes, const QString &category, bool productive,
                    const QString &project = QString(), const QString &task = QString())
{
    TimelineEntry e;
    e.start_time = *LocalDateTime::parse(start);
    e.end_time = e.start_time.add_secs(minutes * 60);
    e.duration = minutes * 60;
    e.category = category;
    e.productive = productive;
    if (!project.isEmpty())
        e.project = project;
    e.task_title = task;
    e.window_info.app_name = "code.exe";
    return e;
}

std::vector<TimelineEntry> working_day()
{
    return {entry("2025-03-12T08:10:00", 50, "разработка", true, "Tempovia", "Релиз 2.0"),
            entry("2025-03-12T09:05:00", 20, "общение", false),
            entry("2025-03-12T10:00:00", 90, "разработка", true, "Сайт", "Макет"),
            entry("2025-03-12T12:00:00", 40, "бездействие", false),
            entry("2025-03-12T13:00:00", 120, "работа_офис", true, "Отчётность", "Квартальный отчёт"),
            entry("2025-03-12T15:30:00", 45, "игры", false)};
}

PeriodStats with_categories(const NamedTotals &categories)
{
    PeriodStats stats;
    stats.category_stats = categories;
    for (const auto &c : categories)
        stats.total_sec += c.second;
    return stats;
}

// Pixels of `colour`, or of `colour` laid at least half strong over white
// with `blended` (the pictures are opaque on white).
int count_of(const QImage &image, const QColor &colour, bool blended = false)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (!blended) {
                n += p == colour;
                continue;
            }
            const double t = double(255 - p.red()) / (255 - colour.red());
            auto near = [t](int got, int full) { return std::abs(255 - t * (255 - full) - got) <= 3; };
            n += t >= 0.5 && t <= 1.01 && near(p.green(), colour.green()) && near(p.blue(), colour.blue());
        }
    return n;
}

struct ChartsOff
{
    ChartsOff() { ReportImages::CHARTS_AVAILABLE = false; }
    ~ChartsOff() { ReportImages::CHARTS_AVAILABLE = true; }
};

} // namespace

class TestReportImages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pictures_and_their_sizes();
    void no_picture_data();
    void no_picture();
    void pie_slices_data();
    void pie_slices();
    void bar_chart_of_the_week_data();
    void bar_chart_of_the_week();
};

void TestReportImages::pictures_and_their_sizes()
{
    ReportFixture f(ReportFixture::kToday, /*dark=*/true); // the pictures stay light in the dark look
    const ReportImages images(*f.context);
    const PeriodStats stats = with_categories({{"разработка", 9000}, {"общение", 2400}, {"игры", 1800}});

    const QString pie = images._generate_chart_base64(&stats);
    QVERIFY(!pie.contains(QLatin1Char('\n')));
    QCOMPARE(decoded(pie).size(), QSize(1200, 600));
    QCOMPARE(decoded(pie).pixelColor(3, 3), QColor(Qt::white));
    keep(pie, QStringLiteral("report_pie.png"));
    const QString bar = images._generate_chart_base64(&stats, QStringLiteral("bar"));
    QCOMPARE(decoded(bar).size(), QSize(1200, 600));
    keep(bar, QStringLiteral("report_bar.png"));
    // Statistics without any category: the title alone, still a picture.
    const PeriodStats empty;
    QCOMPARE(decoded(images._generate_chart_base64(&empty)).size(), QSize(1200, 600));

    const std::vector<TimelineEntry> day = working_day();
    const QImage strip = decoded(images._generate_timeline_base64(day));
    QCOMPARE(strip.size(), QSize(1000, 80));
    keep(images._generate_timeline_base64(day), QStringLiteral("report_strip.png"));
    // Three projects: 3 x 30 + 40 px; one: the 80 px floor.
    const QImage projects = decoded(images._generate_project_timeline_base64(day));
    QCOMPARE(projects.size(), QSize(1000, 130));
    keep(images._generate_project_timeline_base64(day), QStringLiteral("report_projects.png"));
    QCOMPARE(decoded(images._generate_project_timeline_base64({day[0]})).size(), QSize(1000, 80));
    QCOMPARE(decoded(images._generate_task_timeline_base64(day)).size(), QSize(1000, 130));
    keep(images._generate_task_timeline_base64(day), QStringLiteral("report_tasks.png"));
    // Laid onto white, opaque.
    QVERIFY(!strip.hasAlphaChannel() && !projects.hasAlphaChannel());
    QCOMPARE(strip.pixelColor(2, 2), QColor(Qt::white));
    // In the light palette, whatever the look.
    QCOMPARE(count_of(strip, QColor("#1e293b")), 0);
    QVERIFY(count_of(strip, QColor(Qt::white)) > 10000);
    QCOMPARE(count_of(projects, QColor("#334155"), /*blended=*/true), 0);
    QVERIFY(count_of(projects, QColor("#cbd5e1"), /*blended=*/true) > 1000);
}

void TestReportImages::no_picture_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("chart without charts") << "pie without charts";
    QTest::newRow("bar chart without charts") << "bar without charts";
    QTest::newRow("chart without statistics") << "pie without stats";
    QTest::newRow("bar chart without statistics") << "bar without stats";
    QTest::newRow("strip without entries") << "strip";
    QTest::newRow("projects without a project") << "projects";
    QTest::newRow("tasks without a task title") << "tasks";
}

void TestReportImages::no_picture()
{
    QFETCH(QString, picture);
    ReportFixture f;
    const ReportImages images(*f.context);
    const PeriodStats stats = with_categories({{"разработка", 600}});
    const std::vector<TimelineEntry> untitled = {entry("2025-03-12T09:00:00", 30, "разработка", true)};
    if (picture.endsWith(QLatin1String("without charts"))) {
        const ChartsOff off;
        QCOMPARE(images._generate_chart_base64(&stats, picture.left(3)), QString());
    } else if (picture.endsWith(QLatin1String("without stats"))) {
        QCOMPARE(images._generate_chart_base64(nullptr, picture.left(3)), QString());
    } else if (picture == QLatin1String("strip")) {
        QCOMPARE(images._generate_timeline_base64({}), QString());
        QVERIFY(!images._generate_timeline_base64(untitled).isEmpty());
    } else if (picture == QLatin1String("projects")) {
        QCOMPARE(images._generate_project_timeline_base64(untitled), QString());
        std::vector<TimelineEntry> empty_project = untitled;
        empty_project[0].project = QString();
        QCOMPARE(images._generate_project_timeline_base64(empty_project), QString());
    } else {
        QCOMPARE(images._generate_task_timeline_base64(untitled), QString());
        // The entry's own task title (a bound task or the hint) counts.
        std::vector<TimelineEntry> titled = untitled;
        titled[0].task_title = QStringLiteral("Релиз");
        QVERIFY(!images._generate_task_timeline_base64(titled).isEmpty());
    }
}

void TestReportImages::pie_slices_data()
{
    QTest::addColumn<QString>("categories"); // name=seconds;...
    QTest::addColumn<QStringList>("labels"); // the slices' labels in order
    QTest::addColumn<QList<bool>>("visible");
    QTest::newRow("4.0 % labelled, 3.9 % not")
        << "а=960;б=40" << QStringList{"а (96.0%)", "б (4.0%)"} << QList<bool>{true, true};
    QTest::newRow("3.9 % without label")
        << "а=961;б=39" << QStringList{"а (96.1%)", "б (3.9%)"} << QList<bool>{true, false};
    QTest::newRow("sorted, equal seconds in given order")
        << "в=100;а=300;б=100" << QStringList{"а (60.0%)", "в (20.0%)", "б (20.0%)"} << QList<bool>{true, true, true};
    QTest::newRow("no slice for zero seconds")
        << "а=100;б=0" << QStringList{"а (100.0%)"} << QList<bool>{true};
    // Qt Charts draws labels as rich text: a name shows as it is written.
    QTest::newRow("names escaped") << "R&D <b>x</b>=300;б=100"
                                   << QStringList{"R&amp;D &lt;b&gt;x&lt;/b&gt; (75.0%)", "б (25.0%)"}
                                   << QList<bool>{true, true};
    QTest::newRow("every category at zero") << "а=0;б=0" << QStringList{} << QList<bool>{};
    // Twelve categories: the ten largest get slices, shares of all twelve.
    QStringList twelve;
    QStringList labels;
    QList<bool> shown;
    for (int i = 12; i >= 1; --i) {
        twelve << QStringLiteral("к%1=%2").arg(i).arg(i * 100);
        const double pct = i * 100.0 / 7800 * 100;
        if (i > 2) {
            labels << QStringLiteral("к%1 (%2%)").arg(i).arg(pct, 0, 'f', 1);
            shown << (pct >= 4.0);
        }
    }
    QTest::newRow("twelve categories") << twelve.join(';') << labels << shown;
}

void TestReportImages::pie_slices()
{
    QFETCH(QString, categories);
    QFETCH(QStringList, labels);
    QFETCH(QList<bool>, visible);
    ReportFixture f;
    NamedTotals totals;
    for (const QString &pair : categories.split(';'))
        totals.emplace_back(pair.section('=', 0, 0), pair.section('=', 1).toLongLong());
    const std::unique_ptr<QChart> chart(report_chart(f, with_categories(totals), "pie"));
    QCOMPARE(chart->title(), QStringLiteral("Распределение времени по категориям"));
    QCOMPARE(chart->series().size(), 1);
    auto *series = qobject_cast<QPieSeries *>(chart->series().at(0));
    QVERIFY(series);
    QCOMPARE(series->pieSize(), 0.8);
    QStringList seen;
    QList<bool> seen_visible;
    const char *palette[] = {"#1f77b4", "#2ca02c", "#ff7f0e", "#d62728", "#9467bd",
                             "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
    for (int i = 0; i < series->count(); ++i) {
        QPieSlice *slice = series->slices().at(i);
        seen << slice->label();
        seen_visible << slice->isLabelVisible();
        QCOMPARE(slice->brush().color(), QColor(palette[i]));
        QVERIFY(slice->labelFont().bold());
    }
    QCOMPARE(seen, labels);
    QCOMPARE(seen_visible, visible);
}

void TestReportImages::bar_chart_of_the_week_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<double>("top");
    QTest::newRow("quiet week, light") << false << false << 4.0;
    QTest::newRow("busiest day 7.5 h, dark") << true << true << 8.5;
}

void TestReportImages::bar_chart_of_the_week()
{
    QFETCH(bool, dark);
    QFETCH(bool, busy);
    QFETCH(double, top);
    ReportFixture f(ReportFixture::kToday, dark);
    if (busy)
        store_sessions(f.db(), {productive_session("2025-03-10T08:00:00", 5 * 3600),
                                unproductive_session("2025-03-10T14:00:00", 9000),
                                productive_session("2025-03-12T09:00:00", 3600)});
    const PeriodStats stats;
    const std::unique_ptr<QChart> chart(report_chart(f, stats, "bar"));
    auto *series = qobject_cast<QStackedBarSeries *>(chart->series().at(0));
    QVERIFY(series);
    QCOMPARE(series->barWidth(), 0.5);
    const ColorTable &colors = dark ? ThemeColors::DARK : ThemeColors::LIGHT;
    QCOMPARE(series->barSets().at(0)->label(), QStringLiteral("Продуктивно"));
    QCOMPARE(series->barSets().at(0)->color(), QColor(colors.success));
    QCOMPARE(series->barSets().at(1)->label(), QStringLiteral("Отвлечения"));
    QCOMPARE(series->barSets().at(1)->color(), QColor(colors.error));
    // The seven days ending today (a Wednesday), oldest first.
    auto *x = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).at(0));
    QCOMPARE(x->categories(), (QStringList{"Чт", "Пт", "Сб", "Вс", "Пн", "Вт", "Ср"}));
    // The labels read on the white chart in either look.
    QCOMPARE(x->labelsColor(), QColor(ThemeColors::LIGHT.text_main));
    QCOMPARE(series->barSets().at(0)->at(4), busy ? 5.0 : 0.0);
    QCOMPARE(series->barSets().at(1)->at(4), busy ? 2.5 : 0.0);
    auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).at(0));
    QCOMPARE(y->min(), 0.0);
    QCOMPARE(y->max(), top);
    QCOMPARE(y->labelFormat(), QStringLiteral("%d"));
    QCOMPARE(y->titleText(), QStringLiteral("Часы"));
    QCOMPARE(y->labelsColor(), QColor(ThemeColors::LIGHT.text_main));
    QCOMPARE(y->titleBrush().color(), QColor(ThemeColors::LIGHT.text_main));

    // A week given by the caller: its days, not the last seven.
    std::vector<WeeklyTrendEntry> given(7);
    const QStringList names{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    for (int i = 0; i < 7; ++i) {
        given[std::size_t(i)].day_name = names[i];
        given[std::size_t(i)].prod_hours = i;
    }
    const std::unique_ptr<QChart> week(report_chart(f, stats, "bar", &given));
    QCOMPARE(qobject_cast<QBarCategoryAxis *>(week->axes(Qt::Horizontal).at(0))->categories(), names);
    QCOMPARE(qobject_cast<QStackedBarSeries *>(week->series().at(0))->barSets().at(0)->at(6), 6.0);
    QCOMPARE(qobject_cast<QValueAxis *>(week->axes(Qt::Vertical).at(0))->max(), 7.0);
}

QTEST_MAIN(TestReportImages)
#include "test_report_images.moc"
