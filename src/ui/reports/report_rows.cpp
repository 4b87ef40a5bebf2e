#include "ui/reports/report_rows.h"

#include "core/classifier.h"
#include "core/storage/stats_store.h"
#include "ui/app_context.h"
#include "utils/app_mapper.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"

#include <nlohmann/json.hpp>

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

using json = nlohmann::ordered_json;

namespace report_text {

namespace {

QString fixed(double value, int decimals)
{
    // std::to_chars writes what printf("%.*f") writes in the C locale.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

QString one_decimal(double value)
{
    return fixed(value, 1);
}

QString no_decimals(double value)
{
    return fixed(value, 0);
}

QString duration_text(std::int64_t seconds)
{
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = (seconds % 3600) / 60;
    return QString::number(hours) + QStringLiteral("ч ") + QString::number(minutes) + QStringLiteral("м");
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString page_for_text_layout(const QString &html)
{
    // The bar as _cat_rows_html writes it.
    static const QRegularExpression bar(QStringLiteral(
        "<div style='background:#e2e8f0;border-radius:3px;height:10px;width:100%'>"
        "<div style='background:(#[0-9a-f]{6});border-radius:3px;height:10px;width:(\\d+)%'></div></div>"));
    // Cells without the table's padding, as high as a 7 px line.
    const QString cell = QStringLiteral("<td width='%1%' bgcolor='%2' style='padding:0;font-size:7px;border:none'>"
                                        "&nbsp;</td>");
    QString out;
    qsizetype copied = 0;
    for (auto it = bar.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int share = std::clamp(m.captured(2).toInt(), 0, 100);
        out += QStringView(html).mid(copied, m.capturedStart() - copied);
        out += QStringLiteral("<table width='100%' cellspacing='0' cellpadding='0' border='0'><tr>");
        if (share > 0)
            out += cell.arg(share).arg(m.captured(1));
        if (share < 100)
            out += cell.arg(100 - share).arg(QStringLiteral("#e2e8f0"));
        out += QStringLiteral("</tr></table>");
        copied = m.capturedEnd();
    }
    out += QStringView(html).mid(copied);
    // The rows' own cells (their style comes first); the bars' cells, whose
    // style does not, keep none.
    out.replace(QStringLiteral("<td style='"), QStringLiteral("<td style='border-bottom:1px solid #e2e8f0;"));
    // The header cells the reports write with a style of their own.
    out.replace(QStringLiteral("<th style=\""), QStringLiteral("<th style=\"border-bottom:2px solid #cbd5e1;"));
    return out;
}

} // namespace report_text

namespace {

using report_text::duration_text;
using report_text::escaped;

const QString kDone = QStringLiteral("done");

QString status_name(const QString &status)
{
    if (status == QLatin1String("todo"))
        return QStringLiteral("Сделать");
    if (status == QLatin1String("in_progress"))
        return QStringLiteral("В работе");
    if (status == kDone)
        return QStringLiteral("Готово");
    return status;
}

// The pairs by seconds, most first; equal seconds keep their order.
NamedTotals by_seconds(NamedTotals totals)
{
    std::stable_sort(totals.begin(), totals.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return totals;
}

// A limit record applies on `weekday` (0 = Monday) unless its `days` list
// leaves the day out; a record without a list applies every day.
bool applies_on(const json &record, int weekday)
{
    const auto days = record.find("days");
    if (days == record.end() || !days->is_array())
        return true;
    return std::any_of(days->begin(), days->end(),
                       [weekday](const json &d) { return d.is_number() && d.get<double>() == weekday; });
}

// The allowance in seconds: `limit_min` minutes when it is a number (a flag
// counts as 0 or 1), otherwise none.
double allowance_sec(const json &record)
{
    const auto it = record.find("limit_min");
    if (it == record.end())
        return 0;
    if (it->is_boolean())
        return it->get<bool>() ? 60 : 0;
    if (it->is_number())
        return it->get<double>() * 60;
    return 0;
}

// `limit_min` as the setting holds it ("60", "2.5").
QString stored_limit(const json &record)
{
    const auto it = record.find("limit_min");
    if (it == record.end())
        return QStringLiteral("0");
    return config_values::to_text(*it).value_or(QString::fromStdString(it->dump()));
}

// Whole minutes by which `spent` seconds exceed `allowance`, when the limit
// counts (a positive allowance, strictly exceeded).
std::optional<std::int64_t> minutes_over(double spent, double allowance)
{
    if (!(allowance > 0) || !(spent > allowance))
        return std::nullopt;
    return static_cast<std::int64_t>((spent - allowance) / 60);
}

int weekday_of(const QString &date_str)
{
    const QDate date = QDate::fromString(date_str, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.dayOfWeek() - 1 : -1;
}

QString no_violations(int columns)
{
    return QStringLiteral("<tr><td colspan='%1' style='text-align:center;color:#059669;font-weight:bold'>"
                          "Нарушений нет 🎉</td></tr>")
        .arg(columns);
}

} // namespace

QString ReportRows::_task_rows_html(const std::vector<TaskStatsRow> &task_stats) const
{
    if (task_stats.empty())
        return QStringLiteral("<tr><td colspan='3' style='text-align:center;color:#94a3b8'>"
                              "Нет данных по задачам</td></tr>");
    QString rows;
    for (const TaskStatsRow &task : task_stats) {
        QString first = QStringLiteral("<b>") + escaped(task.title) + QStringLiteral("</b>");
        if (task.project && !task.project->isEmpty())
            first += QStringLiteral("<br><span style='font-size:10px;color:#3b82f6'>📁 ") + escaped(*task.project)
                     + QStringLiteral("</span>");
        if (task.estimate_sec > 0) {
            const auto used = static_cast<std::int64_t>(static_cast<double>(task.period_spent_sec)
                                                        / static_cast<double>(task.estimate_sec) * 100);
            first += QStringLiteral("<br><span style='font-size:10px;color:#94a3b8'>Оценка: ")
                     + QString::number(task.estimate_sec / 3600) + QStringLiteral("ч (")
                     + QString::number(std::min<std::int64_t>(used, 100)) + QStringLiteral("%)</span>");
        }
        const QString colour = task.status == kDone ? QStringLiteral("#10b981") : QStringLiteral("#64748b");
        rows += QStringLiteral("<tr><td>") + first + QStringLiteral("</td><td style='text-align:center;color:")
                + colour + QStringLiteral("'><b>") + escaped(status_name(task.status))
                + QStringLiteral("</b></td><td style='text-align:right;color:#4f46e5'><b>")
                + duration_text(task.period_spent_sec) + QStringLiteral("</b></td></tr>");
    }
    return rows;
}

QString ReportRows::_proj_rows_html(const PeriodStats &stats) const
{
    if (stats.project_stats.empty())
        return QStringLiteral("<tr><td colspan='2' style='text-align:center;color:#94a3b8'>Нет проектов</td></tr>");
    QString rows;
    for (const auto &[project, seconds] : by_seconds(stats.project_stats))
        rows += QStringLiteral("<tr><td><b>") + escaped(project)
                + QStringLiteral("</b></td><td style='text-align:right;color:#2563eb'><b>") + duration_text(seconds)
                + QStringLiteral("</b></td></tr>");
    return rows;
}

QString ReportRows::_cat_rows_html(const PeriodStats &stats, double total_h) const
{
    const MLCategoryClassifier *classifier = context_.classifier();
    const double divisor = std::max(total_h, 0.01);
    QString rows;
    for (const auto &[category, seconds] : by_seconds(stats.category_stats)) {
        const double hours = static_cast<double>(seconds) / 3600;
        const QString share = QString::number(static_cast<std::int64_t>(hours / divisor * 100));
        const bool productive = classifier && classifier->is_productive(category);
        rows += QStringLiteral("<tr><td>") + escaped(category) + QStringLiteral("</td><td style='text-align:right'>")
                + duration_text(seconds)
                + QStringLiteral("</td><td style='width:40%'>"
                                 "<div style='background:#e2e8f0;border-radius:3px;height:10px;width:100%'>"
                                 "<div style='background:")
                + (productive ? QStringLiteral("#10b981") : QStringLiteral("#f59e0b"))
                + QStringLiteral(";border-radius:3px;height:10px;width:") + share
                + QStringLiteral("%'></div></div></td><td style='text-align:right;color:#64748b'>") + share
                + QStringLiteral("%</td></tr>");
    }
    return rows;
}

QString ReportRows::_app_rows_html(const PeriodStats &stats) const
{
    QString rows;
    const std::size_t shown = std::min<std::size_t>(stats.top_apps.size(), 20);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto &[app, seconds] = stats.top_apps[i];
        rows += QStringLiteral("<tr><td>") + escaped(get_friendly_app_name(app))
                + QStringLiteral("</td><td style='text-align:right'>") + duration_text(seconds)
                + QStringLiteral("</td></tr>");
    }
    return rows;
}

QString ReportRows::_violations_rows_html(const PeriodStats &stats, const QString &date_str) const
{
    const json limits = context_.config().category_limits();
    if (!limits.is_object() || limits.empty())
        return no_violations(2);
    const int weekday = weekday_of(date_str);
    QHash<QString, std::int64_t> spent;
    for (const auto &[category, seconds] : stats.category_stats)
        if (!spent.contains(category))
            spent.insert(category, seconds);

    QString rows;
    for (auto it = limits.begin(); it != limits.end(); ++it) {
        const json &record = it.value();
        if (!record.is_object() || !applies_on(record, weekday))
            continue;
        const QString category = QString::fromStdString(it.key());
        const auto over = minutes_over(static_cast<double>(spent.value(category, 0)), allowance_sec(record));
        if (!over)
            continue;
        rows += QStringLiteral("<tr><td>") + escaped(category) + QStringLiteral("</td><td style='color:#dc2626'>")
                + QStringLiteral("Превышен на ") + QString::number(*over) + QStringLiteral(" мин (Лимит: ")
                + escaped(stored_limit(record)) + QStringLiteral("м)</td></tr>");
    }
    return rows.isEmpty() ? no_violations(2) : rows;
}

std::optional<QStringList> ReportRows::limited_categories() const
{
    const json limits = context_.config().category_limits();
    if (!limits.is_object() || limits.empty())
        return std::nullopt;
    QStringList names;
    for (auto it = limits.begin(); it != limits.end(); ++it)
        if (it.value().is_object())
            names << QString::fromStdString(it.key());
    return names;
}

QString ReportRows::_weekly_violations_html(const QString &start_str, const QString &end_str) const
{
    const std::optional<QStringList> limited = limited_categories();
    if (!limited)
        return no_violations(3);
    StatsStore *stats = context_.stats();
    return _weekly_violations_html(stats ? stats->get_daily_category_totals(start_str, end_str, limited)
                                         : std::vector<DailyCategoryTotal>{});
}

QString ReportRows::_weekly_violations_html(const std::vector<DailyCategoryTotal> &daily_cat) const
{
    const json limits = context_.config().category_limits();
    if (!limits.is_object() || limits.empty())
        return no_violations(3);

    QString rows;
    for (const DailyCategoryTotal &total : daily_cat) {
        if (total.category.isNull())
            continue;
        const auto record = limits.find(total.category.toStdString());
        if (record == limits.end() || !record->is_object() || !applies_on(*record, weekday_of(total.date_str)))
            continue;
        const auto over = minutes_over(static_cast<double>(total.total_sec), allowance_sec(*record));
        if (!over)
            continue;
        const QDate date = QDate::fromString(total.date_str, QStringLiteral("yyyy-MM-dd"));
        rows += QStringLiteral("<tr><td>") + date.toString(QStringLiteral("dd.MM")) + QStringLiteral("</td><td>")
                + escaped(total.category) + QStringLiteral("</td><td style='color:#dc2626'>Превышен на ")
                + QString::number(*over) + QStringLiteral(" мин</td></tr>");
    }
    return rows.isEmpty() ? no_violations(3) : rows;
}
