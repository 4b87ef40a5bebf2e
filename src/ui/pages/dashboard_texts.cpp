#include "ui/pages/dashboard_texts.h"

#include "core/current_stats.h"
#include "core/running_session.h"
#include "ui/theme.h"
#include "utils/app_mapper.h"
#include "utils/pymath.h"
#include "utils/text_cut.h"

#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include <algorithm>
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

QString one_decimal(double value)
{
    return QString::number(pymath::round(value, 1), 'f', 1);
}

Styled trend(double current, double previous, const QString &ending, const QString &no_data, const ColorTable &c)
{
    QString text;
    QString colour;
    if (previous > 0) {
        const double change = (current - previous) / previous * 100;
        if (change > 0) {
            text = QStringLiteral("▲ +") + one_decimal(change) + ending;
            colour = c.success;
        } else {
            text = QStringLiteral("▼ ") + one_decimal(change) + ending;
            colour = c.error;
        }
    } else {
        text = no_data;
        colour = c.text_dim;
    }
    return {text, QStringLiteral("color:") + colour + QStringLiteral("; font-size: 12px;")};
}

QString efficiency_colour(std::int64_t efficiency, const ColorTable &c)
{
    if (efficiency >= 75)
        return c.success;
    if (efficiency < 40)
        return c.error;
    return c.accent;
}

std::int64_t goal_percent(double productive_sec, double goal_sec)
{
    if (goal_sec > 0)
        return std::min<std::int64_t>(100, pymath::trunc(productive_sec / goal_sec * 100));
    return productive_sec > 0 ? 100 : 0;
}

QString goal_colour(std::int64_t percent, const ColorTable &c)
{
    return percent >= 100 ? QStringLiteral("#f59e0b") : c.success;
}

Styled time_to_goal(double goal_sec, double productive_sec, const QString &no_goal, const ColorTable &c)
{
    if (goal_sec <= 0)
        return {no_goal, QStringLiteral("color:") + c.success + QStringLiteral(";font-size:18px;")};
    const double rest = std::max(0.0, goal_sec - productive_sec);
    if (rest > 0)
        return {_fmt_time(rest), QStringLiteral("color:") + c.text_main + QStringLiteral(";font-size:20px;")};
    return {QStringLiteral("Цель достигнута! 🎉"), QStringLiteral("color:") + c.success + QStringLiteral(";font-size:16px;")};
}

Styled unproductive_time(double unproductive_sec, std::int64_t switches, const ColorTable &c)
{
    const QString &colour = switches > 50 ? c.error : switches > 20 ? c.warning : c.success;
    return {_fmt_time(unproductive_sec) + QStringLiteral(" (") + QString::number(switches) + QStringLiteral(" раз)"),
            QStringLiteral("color:") + colour + QStringLiteral(";font-size:24px;")};
}

Styled average_focus(std::int64_t minutes, const ColorTable &c)
{
    const QString &colour = minutes >= 25 ? c.success : minutes >= 10 ? c.accent : c.error;
    return {QString::number(minutes) + QStringLiteral(" мин"),
            QStringLiteral("color:") + colour + QStringLiteral(";font-size:26px;")};
}

QString hours_minutes(double seconds) { return _fmt_time(seconds); }

const std::pair<QString, double> *top_entry(const Totals &totals)
{
    const std::pair<QString, double> *best = nullptr;
    for (const auto &entry : totals)
        if (!best || entry.second > best->second)
            best = &entry;
    return best;
}

QString top_three_tooltip(const QString &title, const Totals &entries)
{
    Totals sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QString tooltip = QStringLiteral("<b>") + title + QStringLiteral("</b><br>");
    for (std::size_t i = 0; i < sorted.size() && i < 3; ++i)
        tooltip += QStringLiteral("• ") + sorted[i].first.toHtmlEscaped() + QStringLiteral(": ")
                   + hours_minutes(sorted[i].second) + QStringLiteral("<br>");
    return tooltip;
}

TopProject top_project(const Totals &project_stats, const QString &spent_label)
{
    const auto *top = top_entry(project_stats);
    if (!top)
        return {QStringLiteral("Нет данных"), QString()};
    return {text_cut::first_code_points(top->first, 15),
            QStringLiteral("<b>") + top->first.toHtmlEscaped() + QStringLiteral("</b><br>") + spent_label
                + hours_minutes(top->second)};
}

void apply_style(QWidget *widget, const QString &style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

QString insights_html(const QString &insight_text, const ColorTable &c)
{
    return QStringLiteral("<span style='color:") + c.text_main + QStringLiteral(";'>") + insight_text
           + QStringLiteral("</span>");
}

} // namespace dashboard_texts

QString recolour_insights(const QString &html, const ColorTable &colors)
{
    // Coloured parts come as spans or as bold parts with a style of their
    // own: every span goes and every inline colour is dropped, bold and line
    // breaks stay; the whole text takes the new main colour.
    static const QRegularExpression span_open(QStringLiteral("<span[^>]*>"));
    static const QRegularExpression colour_style(
        QStringLiteral("\\s+style\\s*=\\s*(['\"])[^'\">]*color[^'\">]*\\1"),
        QRegularExpression::CaseInsensitiveOption);
    QString clean = html;
    clean.remove(span_open);
    clean.remove(QStringLiteral("</span>"));
    clean.remove(colour_style);
    return QStringLiteral("<span style='color:") + colors.text_main + QStringLiteral(";'>") + clean
           + QStringLiteral("</span>");
}
