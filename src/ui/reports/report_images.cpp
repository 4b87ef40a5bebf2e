#include "ui/reports/report_images.h"

#include "core/storage/stats_store.h"
#include "ui/app_context.h"
#include "ui/reports/report_rows.h"
#include "ui/theme.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"
#include "utils/config_manager.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBuffer>
#include <QByteArray>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace {

constexpr int kChartWidth = 1200;
constexpr int kChartHeight = 600;
constexpr int kTimelineWidth = 1000;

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

QString ReportImages::grab_base64(QWidget &widget)
{
    // The timelines paint no background of their own: the picture is laid
    // onto the white of the page it is meant for. Opaque, it encodes faster
    // and smaller, and prints without a transparency mask. The fastest zlib
    // level (quality 85 in Qt's PNG writer) encodes a week's timelines in
    // about two thirds of the default's time, for a fifth more bytes.
    const QPixmap pixmap = widget.grab();
    QImage image(pixmap.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.drawPixmap(0, 0, pixmap);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 85);
    return QString::fromLatin1(bytes.toBase64());
}

QChart *ReportImages::_build_chart(const PeriodStats &stats, const QString &chart_type,
                                   const std::vector<WeeklyTrendEntry> *trend) const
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
    else if (chart_type == QLatin1String("bar")) {
        StatsStore *store = context_.stats();
        add_bars(*chart,
                 trend ? *trend : (store ? store->get_weekly_trend() : std::vector<WeeklyTrendEntry>{}),
                 context_.colors());
    }
    chart->setTitle(QStringLiteral("Распределение времени по категориям"));
    chart->setTitleFont(arial(20, true));
    return chart;
}

QString ReportImages::_generate_chart_base64(const PeriodStats *stats, const QString &chart_type,
                                            const std::vector<WeeklyTrendEntry> *trend) const
{
    if (!CHARTS_AVAILABLE || !stats)
        return QString();
    QChartView view(_build_chart(*stats, chart_type, trend)); // the view owns the chart
    view.setRenderHint(QPainter::Antialiasing);
    view.setFrameShape(QFrame::NoFrame); // the picture is the chart alone
    view.resize(kChartWidth, kChartHeight);
    return grab_base64(view);
}

QString ReportImages::_generate_timeline_base64(const std::vector<TimelineEntry> &sessions) const
{
    if (sessions.empty())
        return QString();
    ActivityTimeline strip;
    strip.update_colors(false);
    strip.resize(kTimelineWidth, 75); // the strip keeps its fixed 80 px height
    strip.set_data(sessions);
    return grab_base64(strip);
}

QString ReportImages::_generate_project_timeline_base64(const std::vector<TimelineEntry> &sessions) const
{
    if (std::none_of(sessions.begin(), sessions.end(),
                     [](const TimelineEntry &e) { return !ProjectTimelineWidget::row_key(e).isEmpty(); }))
        return QString();
    QStringList names;
    const auto projects = context_.config().projects();
    if (projects.is_object())
        for (auto it = projects.begin(); it != projects.end(); ++it)
            names << QString::fromStdString(it.key());
    ProjectTimelineWidget timeline;
    timeline.update_colors(false);
    timeline.set_data(sessions, names);
    timeline.resize(kTimelineWidth, timeline.height());
    return grab_base64(timeline);
}

QString ReportImages::_generate_task_timeline_base64(const std::vector<TimelineEntry> &sessions) const
{
    if (std::none_of(sessions.begin(), sessions.end(),
                     [](const TimelineEntry &e) { return !TaskTimelineWidget::row_key(e).isEmpty(); }))
        return QString();
    TaskTimelineWidget timeline;
    timeline.update_colors(false);
    timeline.set_data(sessions);
    timeline.resize(kTimelineWidth, timeline.height());
    return grab_base64(timeline);
}
