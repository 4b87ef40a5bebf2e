#include "ui/charts/analytics_charts.h"

#include "ui/theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFont>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr std::size_t kMaxSlices = 10;
constexpr double kMinSliceSeconds = 60.0; // a category needs more than this
constexpr double kMinLabelPercent = 4.0;  // labels from this share on
constexpr int kMinAxisHours = 4;

// Qt Charts' own pie decoration gives every slice a shade of one colour; the
// categories take distinct colours of the look instead, in slice order.
constexpr std::array<const char *, kMaxSlices> kDarkSlices = {
    "#6366f1", "#10b981", "#f59e0b", "#ef4444", "#38bdf8",
    "#a855f7", "#14b8a6", "#f97316", "#ec4899", "#84cc16"};
constexpr std::array<const char *, kMaxSlices> kLightSlices = {
    "#4f46e5", "#059669", "#d97706", "#dc2626", "#0284c7",
    "#9333ea", "#0d9488", "#ea580c", "#db2777", "#65a30d"};

QFont title_font()
{
    QFont font(QStringLiteral("Segoe UI"), 10);
    font.setBold(true);
    return font;
}

QFont legend_font()
{
    return QFont(QStringLiteral("Segoe UI"), 9);
}

QFont slice_font()
{
    return QFont(QStringLiteral("Segoe UI"), 8);
}

// One decimal as Python's "%.1f" writes it: the exact binary value rounded,
// ties to even, whatever the locale.
QString one_decimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// A chart in the look: the Qt Charts theme of the look (set before any series
// is added, so the series take it), no background of its own (the card shows
// through), the title and the legend in the page's colours.
QChart *new_chart(const QString &title, const ChartLook &look, Qt::Alignment legend_alignment)
{
    auto *chart = new QChart();
    chart->setTheme(look.dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setBackgroundVisible(false);
    chart->setBackgroundBrush(Qt::NoBrush);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setDropShadowEnabled(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setTitle(title);
    chart->setTitleFont(title_font());
    chart->setTitleBrush(QColor(look.colors.text_dim));
    chart->legend()->setAlignment(legend_alignment);
    chart->legend()->setLabelColor(QColor(look.colors.text_main));
    chart->legend()->setFont(legend_font());
    chart->legend()->setBackgroundVisible(false);
    return chart;
}

// Whole hours between the lines of the hour axis: at most about eight lines.
int hour_step(int top)
{
    for (const int step : {1, 2, 4, 6, 12, 24})
        if (top / step <= 8)
            return step;
    return (top / 8) + 1;
}

} // namespace

QChart *make_category_pie(const CategorySeconds &stats, const ChartLook &look,
                          const std::function<void(const QString &)> &on_click)
{
    // Shares are of all categories, also those that get no slice.
    double base = 0.0;
    for (const auto &item : stats.items)
        base += item.second;

    // Largest first; equal seconds keep the order the statistics gave.
    std::vector<std::pair<QString, double>> ranked = stats.items;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    if (ranked.size() > kMaxSlices)
        ranked.resize(kMaxSlices);

    QChart *chart = new_chart(QStringLiteral("РАСПРЕДЕЛЕНИЕ ВРЕМЕНИ"), look, Qt::AlignRight);
    auto *series = new QPieSeries();
    series->setPieSize(0.8);
    const auto &palette = look.dark ? kDarkSlices : kLightSlices;
    for (const auto &[category, seconds] : ranked) {
        if (!(seconds > kMinSliceSeconds))
            continue;
        const double percentage = base > 0 ? seconds / base * 100 : 0.0;
        // Qt Charts draws slice and legend labels as rich text: the name from
        // the data is escaped to show as it is written.
        auto *slice = new QPieSlice(category.toHtmlEscaped() + QStringLiteral(" (") + one_decimal(percentage)
                                        + QStringLiteral("%)"),
                                    seconds);
        slice->setLabelVisible(percentage >= kMinLabelPercent);
        if (on_click)
            QObject::connect(slice, &QPieSlice::clicked, slice, [on_click, category] { on_click(category); });
        series->append(slice);
    }
    chart->addSeries(series);
    // The theme decorates the slices as the series is added; the look's colours go on after it.
    const auto slices = series->slices();
    for (int i = 0; i < slices.size(); ++i) {
        slices[i]->setColor(QColor(QLatin1String(palette[std::size_t(i) % palette.size()])));
        slices[i]->setBorderColor(QColor(look.colors.bg_card));
        slices[i]->setBorderWidth(2);
        slices[i]->setLabelColor(QColor(look.colors.text_main));
        slices[i]->setLabelFont(slice_font());
        // Short arms leave the labels beside the pie more room.
        slices[i]->setLabelArmLengthFactor(0.06);
    }
    return chart;
}

int week_axis_top(const std::vector<WeeklyTrendEntry> &week)
{
    double max_hours = 0.0;
    for (const WeeklyTrendEntry &day : week) {
        const double sum = day.prod_hours + day.unprod_hours;
        if (sum > max_hours)
            max_hours = sum;
    }
    return std::max(kMinAxisHours, static_cast<int>(std::trunc(max_hours)) + 1);
}

QChart *make_week_bars(const std::vector<WeeklyTrendEntry> &week, const ChartLook &look)
{
    QChart *chart = new_chart(QStringLiteral("ДИНАМИКА ЗА 7 ДНЕЙ"), look, Qt::AlignBottom);

    auto *productive = new QBarSet(QStringLiteral("Продуктивно"));
    auto *other = new QBarSet(QStringLiteral("Отвлечения"));
    productive->setColor(QColor(look.colors.success));
    other->setColor(QColor(look.colors.error));
    productive->setBorderColor(Qt::transparent);
    other->setBorderColor(Qt::transparent);

    QStringList days;
    for (const WeeklyTrendEntry &day : week) {
        days << day.day_name;
        productive->append(day.prod_hours);
        other->append(day.unprod_hours);
    }

    auto *series = new QStackedBarSeries();
    series->append(productive);
    series->append(other);
    series->setBarWidth(0.5);
    chart->addSeries(series);

    auto *axis_days = new QBarCategoryAxis();
    axis_days->append(days);
    axis_days->setLabelsColor(QColor(look.colors.text_dim));
    axis_days->setLabelsFont(legend_font());
    axis_days->setGridLineVisible(false);
    axis_days->setLinePenColor(QColor(look.colors.border));
    chart->addAxis(axis_days, Qt::AlignBottom);
    series->attachAxis(axis_days);

    auto *axis_hours = new QValueAxis();
    const int top = week_axis_top(week);
    axis_hours->setRange(0, top);
    axis_hours->setLabelFormat(QStringLiteral("%d"));
    // The labels are whole hours, so the lines stand on whole hours too (the
    // default five ticks put "2" on 2.75 h for an axis up to 11).
    axis_hours->setTickType(QValueAxis::TicksDynamic);
    axis_hours->setTickAnchor(0);
    axis_hours->setTickInterval(hour_step(top));
    axis_hours->setTitleText(QStringLiteral("Часы"));
    axis_hours->setTitleBrush(QColor(look.colors.text_dim));
    axis_hours->setTitleFont(legend_font());
    axis_hours->setLabelsColor(QColor(look.colors.text_dim));
    axis_hours->setLabelsFont(legend_font());
    axis_hours->setGridLineColor(QColor(look.colors.border));
    axis_hours->setLinePenColor(QColor(look.colors.border));
    chart->addAxis(axis_hours, Qt::AlignLeft);
    series->attachAxis(axis_hours);

    // The theme may have coloured the sets as the series was added.
    productive->setColor(QColor(look.colors.success));
    other->setColor(QColor(look.colors.error));
    productive->setBorderColor(Qt::transparent);
    other->setBorderColor(Qt::transparent);
    return chart;
}
