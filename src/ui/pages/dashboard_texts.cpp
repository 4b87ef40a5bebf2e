#include "ui/pages/dashboard_texts.h"

#include "core/current_stats.h"
#include "core/running_session.h"
#include "utils/app_mapper.h"
#include "utils/pymath.h"
#include "utils/text_cut.h"

#include <cmath>

namespace dashboard_texts {

namespace {

QString two_digits(std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace

QString _fmt_time(double seconds)
{
    const auto hours = static_cast<std::int64_t>(std::floor(seconds / 3600));
    const auto minutes = static_cast<std::int64_t>(std::floor(std::fmod(seconds, 3600.0) / 60));
    return QString::number(hours) + QStringLiteral("ч ") + QString::number(minutes) + QStringLiteral("м");
}

QString timer_text(std::int64_t seconds)
{
    const std::int64_t hours = pymath::floor_div(seconds, 3600);
    const std::int64_t rest = pymath::floor_mod(seconds, 3600);
    return two_digits(hours) + QLatin1Char(':') + two_digits(rest / 60) + QLatin1Char(':') + two_digits(rest % 60);
}

QString overlay_timer_text(std::int64_t seconds)
{
    const std::int64_t rest = pymath::floor_mod(seconds, 3600);
    return two_digits(rest / 60) + QLatin1Char(':') + two_digits(rest % 60);
}

QString category_text(const RunningSession &session)
{
    const double confidence = session.confidence * 100;
    const QString upper = session.category.toUpper();
    if (session.classifier == QLatin1String("ML") || confidence > 0)
        return upper + QStringLiteral(" (AI: ") + QString::number(pymath::trunc(confidence)) + QStringLiteral("%)");
    return upper;
}

NameLines name_lines(const CurrentStats &stats, const RunningSession &session)
{
    const QString friendly = get_friendly_app_name(QString::fromStdString(session.window_info.app_name));
    const QString title = QString::fromStdString(session.window_info.window_title);
    const QString task = stats.active_task_title.isEmpty() ? session.task_hint : stats.active_task_title;
    const QString project = session.project.value_or(QString());

    NameLines lines;
    if (!task.isEmpty()) {
        lines.app_line = QStringLiteral("🎯 ") + text_cut::first_code_points(task, 25);
        lines.title_line = friendly + QStringLiteral(" - ") + text_cut::first_code_points(title, 45);
        if (!project.isEmpty())
            lines.title_line = QStringLiteral("📁 ") + project + QStringLiteral(" | ") + lines.title_line;
    } else if (!project.isEmpty()) {
        lines.app_line = QStringLiteral("📁 ") + text_cut::first_code_points(project, 25);
        lines.title_line = friendly + QStringLiteral(" - ") + text_cut::first_code_points(title, 45);
    } else {
        lines.app_line = text_cut::first_code_points(friendly, 25);
        lines.title_line = text_cut::first_code_points(title, 60);
    }
    return lines;
}

QString heat_colour(std::int64_t productive_sec, const QString &bg_app)
{
    const double hours = static_cast<double>(productive_sec) / 3600;
    if (hours < 0.1)
        return bg_app;
    if (hours < 2)
        return QStringLiteral("#064e3b");
    if (hours < 4)
        return QStringLiteral("#047857");
    if (hours < 6)
        return QStringLiteral("#10b981");
    return QStringLiteral("#34d399");
}

QString heat_tooltip(const QString &date_line, std::int64_t productive_sec, std::int64_t total_sec)
{
    const double hours = static_cast<double>(productive_sec) / 3600;
    const std::int64_t whole_hours = pymath::trunc(hours);
    const std::int64_t minutes = pymath::floor_div(pymath::floor_mod(productive_sec, 3600), 60);
    const double total_hours = pymath::round(static_cast<double>(total_sec) / 3600, 1);
    const double efficiency =
        total_sec > 0 ? static_cast<double>(productive_sec) / static_cast<double>(total_sec) * 100 : 0.0;
    return date_line + QStringLiteral("\nПродуктивно: ") + QString::number(whole_hours) + QStringLiteral("ч ")
           + QString::number(minutes) + QStringLiteral("м\nВсего: ") + QString::number(total_hours, 'f', 1)
           + QStringLiteral("ч | КПД: ") + QString::number(pymath::round_int(efficiency))
           + QStringLiteral("%\nНажмите для просмотра журнала");
}

} // namespace dashboard_texts
