#include "ui/charts/report_charts.h"

#include "ui/reports/report_rows.h"
#include "ui/theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFont>
#include <QGraphicsLayout>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cstdint>

namespace {


// The slices' colours by their place among the sorted categories.
const char *const kPiePalette[] = {"#1f77b4", "#2ca02c", "#ff7f0e", "#d62728", "#9467bd",
                                   "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

QFont arial(int points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

void add_pie(QChart &chart, const PeriodStats &stats)
{
    auto *series = new QPieSeries();
    series->setPieSize(0.8);
    std::int64_t total = 0;
    for (const auto &pair : stats.category_stats)
        total += pair.second;
    NamedTotals sorted = stats.category_stats;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    const std::size_t kept = std::min<std::size_t>(sorted.size(), 10);
    for (std::size_t i = 0; i < kept; ++i) {
        const auto &[category, seconds] = sorted[i];
        if (seconds <= 0)
            continue;
        const double pct = total > 0 ? static_cast<double>(seconds) / static_cast<double>(total) * 100 : 0.0;
        // The label is drawn as rich text: the name from the data is escaped.
        QPieSlice *slice = series->append(
            report_text::escaped(category) + QStringLiteral(" (") + report_text::one_decimal(pct) + QStringLiteral("%)"),
            static_cast<double>(seconds));
        slice->setBrush(QColor(QLatin1String(kPiePalette[i % 10])));
        slice->setLabelVisible(pct >= 4.0);
        slice->setLabelFont(arial(12, true));
    }
    chart.addSeries(series);
}

void add_bars(QChart &chart, const std::vector<WeeklyTrendEntry> &trend, const ColorTable &colors)
{
    // The chart stays white in the dark look too: its labels take the light
    // look's text colour, which reads on white in either.
    const QColor labels(ThemeColors::LIGHT.text_main);
    auto *productive = new QBarSet(QStringLiteral("Продуктивно"));
    productive->setColor(QColor(colors.success));
    auto *other = new QBarSet(QStringLiteral("Отвлечения"));
    other->setColor(QColor(colors.error));
    QStringList days;
    double max_hours = 0;
    for (const WeeklyTrendEntry &entry : trend) {
        days << entry.day_name;
        productive->append(entry.prod_hours);
        other->append(entry.unprod_hours);
        max_hours = std::max(max_hours, entry.prod_hours + entry.unprod_hours);
    }
    auto *series = new QStackedBarSeries();
    series->append(productive);
    series->append(other);
    series->setBarWidth(0.5);
    chart.addSeries(series);

    auto *x_axis = new QBarCategoryAxis();
    x_axis->append(days);
    x_axis->setLabelsColor(labels);
    chart.addAxis(x_axis, Qt::AlignBottom);
    series->attachAxis(x_axis);

    auto *y_axis = new QValueAxis();
    y_axis->setRange(0, std::max(4.0, max_hours + 1));
    y_axis->setLabelFormat(QStringLiteral("%d"));
    y_axis->setTitleText(QStringLiteral("Часы"));
    y_axis->setLabelsColor(labels);
    y_axis->setTitleBrush(labels);
    chart.addAxis(y_axis, Qt::AlignLeft);
    series->attachAxis(y_axis);
}

} // namespace

QChart *build_report_chart(const PeriodStats &stats, const QString &chart_type,
                           const std::vector<WeeklyTrendEntry> &week, const ColorTable &colors)
{
    auto *chart = new QChart();
    chart->setBackgroundBrush(Qt::white);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(10, 10, 10, 10));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setFont(arial(14));
    chart->legend()->setAlignment(Qt::AlignRight);
    if (chart_type == QLatin1String("pie"))
        add_pie(*chart, stats);
    else if (chart_type == QLatin1String("bar"))
        add_bars(*chart, week, colors);
    chart->setTitle(QStringLiteral("Распределение времени по категориям"));
    chart->setTitleFont(arial(20, true));
    return chart;
}

