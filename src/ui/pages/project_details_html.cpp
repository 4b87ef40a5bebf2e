#include "ui/pages/project_details_html.h"

#include "core/storage_stats.h"
#include "ui/theme.h"
#include "utils/app_mapper.h"

#include <algorithm>
#include <cstdint>

namespace {

QString num(std::int64_t value)
{
    return QString::number(value);
}

// "<H>ч <M>м" of whole hours and whole minutes of the remainder.
QString hours_minutes(std::int64_t seconds)
{
    return num(seconds / 3600) + QStringLiteral("ч ") + num((seconds % 3600) / 60) + QStringLiteral("м");
}

QString bar(int percent, const QString &fill, const QString &track, int height_px, const QString &extra_style);

QString application_row(const QString &app_name, std::int64_t seconds, std::int64_t total_sec,
                        const ColorTable &colors)
{
    // The share is not rescaled: the five shares may add up to less than 100.
    const auto share = static_cast<std::int64_t>(static_cast<double>(seconds) / static_cast<double>(total_sec) * 100);
    const QString shown = get_friendly_app_name(app_name).toHtmlEscaped();
    return QStringLiteral("<tr>")
           + QStringLiteral("<td width='40%' style='color:") + colors.text_main + QStringLiteral(";'>") + shown
           + QStringLiteral("</td>")
           + QStringLiteral("<td width='20%' style='color:") + colors.text_dim + QStringLiteral(";'>")
           + hours_minutes(seconds) + QStringLiteral("</td>")
           + QStringLiteral("<td width='30%' valign='middle'>")
           + bar(static_cast<int>(share), colors.accent, colors.border, 5, QString()) + QStringLiteral("</td>")
           + QStringLiteral("<td width='10%' align='right' style='color:") + colors.text_dim + QStringLiteral(";'>")
           + num(share) + QStringLiteral("%</td>")
           + QStringLiteral("</tr>");
}

// A bar of `percent` of its width in `fill` over a track in `track`. Qt's
// rich text gives a <div> neither a width nor a height of its own, so the bar
// is a one-row table: a cell of the filled share and one of the rest.
QString bar(int percent, const QString &fill, const QString &track, int height_px, const QString &extra_style)
{
    auto cell = [&](int width, const QString &color) {
        return QStringLiteral("<td width='") + num(width) + QStringLiteral("%' style='background-color:") + color
               + QStringLiteral("; font-size:") + num(height_px) + QStringLiteral("px;'>&nbsp;</td>");
    };
    QString html = QStringLiteral("<table width='100%' cellspacing='0' cellpadding='0' style='") + extra_style
                   + QStringLiteral("'><tr>");
    if (percent > 0)
        html += cell(percent, fill);
    if (percent < 100)
        html += cell(100 - percent, track);
    return html + QStringLiteral("</tr></table>");
}

} // namespace

int budget_use_percent(std::int64_t spent_sec, int budget_hours)
{
    if (budget_hours <= 0)
        return 0;
    // In this order, as the figure is defined: spent / budget, then × 100.
    const double use = static_cast<double>(spent_sec) / (static_cast<double>(budget_hours) * 3600.0) * 100.0;
    return use >= 100.0 ? 100 : static_cast<int>(use);
}

const QString &budget_use_color(int percent, const ColorTable &colors)
{
    if (percent < 80)
        return colors.success;
    if (percent < 100)
        return colors.warning;
    return colors.error;
}

QString project_details_html(const QString &project_name, int budget_hours, const ProjectDetails &details,
                             const ColorTable &colors)
{
    const QString name = project_name.toHtmlEscaped();
    if (details.total_sec == 0)
        return QStringLiteral("<div style='color:") + colors.text_main + QStringLiteral("; font-size:14px;'><b>") + name
               + QStringLiteral("</b><br><br><span style='color:") + colors.text_dim
               + QStringLiteral("'>Нет активности по этому проекту за последние 30 дней.</span></div>");

    QString html = QStringLiteral("<div style='color:") + colors.text_main + QStringLiteral(";'>");
    html += QStringLiteral("<b style='font-size:18px; color:") + colors.accent + QStringLiteral("'>") + name
            + QStringLiteral("</b><br>");
    html += QStringLiteral("Потрачено времени (30 дней): <b>") + hours_minutes(details.total_sec)
            + QStringLiteral("</b><br><br>");
    if (budget_hours > 0) {
        const int use = budget_use_percent(details.total_sec, budget_hours);
        const QString &bar_color = budget_use_color(use, colors);
        html += QStringLiteral("<span style='font-size:12px; color:") + colors.text_dim + QStringLiteral("'>Бюджет: <b>")
                + num(budget_hours) + QStringLiteral("ч</b> | Использовано: <b style='color:") + bar_color
                + QStringLiteral("'>") + num(use) + QStringLiteral("%</b></span><br>");
        html += bar(use, bar_color, colors.border, 8, QStringLiteral("margin-top:5px; margin-bottom:15px;"));
    }
    html += QStringLiteral("<b style='font-size:12px; color:") + colors.text_dim
            + QStringLiteral(";'>ТОП ПРИЛОЖЕНИЙ:</b><br>");
    html += QStringLiteral("<table width='100%' style='margin-top:10px;'>");
    for (const auto &[app, seconds] : details.top_apps)
        html += application_row(app, seconds, details.total_sec, colors);
    html += QStringLiteral("</table></div>");
    return html;
}
