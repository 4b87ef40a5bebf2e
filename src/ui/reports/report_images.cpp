#include "ui/reports/report_images.h"

#include "core/storage/stats_store.h"
#include "ui/app_context.h"
#include "ui/chart_module.h"
#include "ui/chart_parts.h"
#include "ui/widgets/activity_timeline.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"
#include "utils/config_manager.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <memory>

namespace {

constexpr int kTimelineWidth = 1000;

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

QString ReportImages::_generate_chart_base64(const PeriodStats *stats, const QString &chart_type,
                                            const std::vector<WeeklyTrendEntry> *trend) const
{
    if (!CHARTS_AVAILABLE || !stats)
        return QString();
    // Without the chart module the report goes without its chart.
    ChartParts *charts = ChartModule::parts();
    if (!charts)
        return QString();
    const std::vector<WeeklyTrendEntry> week =
        chart_type == QLatin1String("bar") ? _chart_week(trend) : std::vector<WeeklyTrendEntry>{};
    const std::unique_ptr<QWidget> view = charts->report_chart(*stats, chart_type, week, context_.colors());
    return grab_base64(*view);
}

std::vector<WeeklyTrendEntry> ReportImages::_chart_week(const std::vector<WeeklyTrendEntry> *trend) const
{
    if (trend)
        return *trend;
    StatsStore *store = context_.stats();
    return store ? store->get_weekly_trend() : std::vector<WeeklyTrendEntry>{};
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
