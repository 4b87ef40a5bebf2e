#include "ui/reports/report_html.h"

#include "ui/reports/report_rows.h"

#include <algorithm>
#include <cmath>

using report_text::duration_text;
using report_text::escaped;
using report_text::no_decimals;
using report_text::one_decimal;

namespace report_html {

std::int64_t whole_minutes(double seconds)
{
    return static_cast<std::int64_t>(std::floor(seconds / 60));
}

const QString kSecondRow = QStringLiteral(" style=\"border-top:10px solid transparent\"");

QString card(const QString &title, const QString &value_attributes, const QString &value,
             const QString &cell_attributes)
{
    return QStringLiteral("<td class=\"card\"") + cell_attributes + QStringLiteral("><div class=\"card-title\">") + title
           + QStringLiteral("</div><div ") + value_attributes + QStringLiteral(">") + value
           + QStringLiteral("</div></td>\n");
}

QString section(const QString &heading, const QString &header_cells, const QString &rows)
{
    return QStringLiteral("<h2>") + heading + QStringLiteral("</h2>\n<table class=\"data-table\" width=\"100%\"><thead><tr>")
           + header_cells + QStringLiteral("</tr></thead><tbody>\n") + rows + QStringLiteral("</tbody></table>\n");
}

QString image(const QString &base64, int width)
{
    return QStringLiteral("<img src='data:image/png;base64,") + base64 + QStringLiteral("' width='")
           + QString::number(width) + QStringLiteral("'>");
}

QString image_or_nothing(const QString &base64, int width)
{
    return base64.isEmpty() ? QString() : image(base64, width);
}

FocusGrade focus_grade(std::int64_t avg_focus_m)
{
    if (avg_focus_m >= 25)
        return {"A", QStringLiteral("Отлично"), "#059669"};
    if (avg_focus_m >= 15)
        return {"B", QStringLiteral("Хорошо"), "#2563eb"};
    if (avg_focus_m >= 5)
        return {"C", QStringLiteral("Удовлетворительно"), "#d97706"};
    return {"D", QStringLiteral("Тревожно"), "#dc2626"};
}

QString focus_box(std::int64_t avg_focus_m, const QString &line_text)
{
    const FocusGrade grade = focus_grade(avg_focus_m);
    return QStringLiteral("<table border='0' cellpadding='12' width='100%' "
                          "style='background:#f8fafc;border-left:4px solid #6366f1;margin-bottom:20px'><tr><td>"
                          "<p style='margin:0 0 8px 0'><b>Индекс фокуса: <span style='color:")
           + QLatin1String(grade.colour) + QStringLiteral("'>") + QLatin1String(grade.grade) + QStringLiteral(" (")
           + grade.word + QStringLiteral(")</span></b><br>") + line_text + QStringLiteral(" ")
           + QString::number(avg_focus_m) + QStringLiteral(" мин.</p></td></tr></table>");
}

QString key_figures(double total_h, double prod_h, double unprod_h, double eff, const QString &trend_html)
{
    const QString cell = QStringLiteral("<td width='25%' align='center' bgcolor='#f8fafc'>");
    return QStringLiteral("<table border='1' cellpadding='10' cellspacing='0' bordercolor='#cbd5e1'><tr>") + cell
           + QStringLiteral("Всего за ПК<br><span style='font-size:16pt;font-weight:bold'>") + one_decimal(total_h)
           + QStringLiteral(" ч</span></td>") + cell
           + QStringLiteral("Продуктивно<br><span style='font-size:16pt;color:#059669'>") + one_decimal(prod_h)
           + QStringLiteral(" ч</span>") + trend_html + QStringLiteral("</td>") + cell
           + QStringLiteral("Отвлечения<br><span style='font-size:16pt;color:#dc2626'>") + one_decimal(unprod_h)
           + QStringLiteral(" ч</span></td>") + cell
           + QStringLiteral("КПД<br><span style='font-size:16pt;color:#d97706;font-weight:bold'>") + no_decimals(eff)
           + QStringLiteral("%</span></td></tr></table>");
}

QString trend_note(double current_h, double previous_h, const QString &suffix)
{
    if (!(previous_h > 0))
        return QString();
    const double change = (current_h - previous_h) / previous_h * 100;
    const bool up = change >= 0;
    return QStringLiteral("<br><span style='font-size:10pt;color:") + QLatin1String(up ? "#059669" : "#dc2626")
           + QStringLiteral("'>") + QLatin1String(up ? "+" : "") + one_decimal(change) + QStringLiteral("% ") + suffix
           + QStringLiteral("</span>");
}

QString deep_work_table(double dw_h, std::int64_t avg_focus_m, std::int64_t switches)
{
    return QStringLiteral("<table border='0' cellpadding='8' width='100%'>"
                          "<tr><td width='60%'><b>Время в Deep Work:</b></td><td align='right'>"
                          "<span style='color:#4f46e5;font-weight:bold'>")
           + one_decimal(dw_h)
           + QStringLiteral(" ч</span></td></tr><tr><td><b>Среднее время фокуса:</b></td><td align='right'><b>")
           + QString::number(avg_focus_m)
           + QStringLiteral(" мин</b></td></tr><tr><td><b>Переключений контекста:</b></td><td align='right'>"
                            "<span style='color:#ef4444;font-weight:bold'>")
           + QString::number(switches) + QStringLiteral(" раз</span></td></tr></table>");
}

QString time_rows(const NamedTotals &totals, std::size_t at_most, bool sorted, RowLook look,
                  QString (*shown)(const QString &))
{
    NamedTotals rows = totals;
    if (sorted)
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (rows.size() > at_most)
        rows.resize(at_most);
    QString html;
    for (const auto &[name, seconds] : rows) {
        if (look == RowLook::project)
            html += QStringLiteral("<tr><td><b>") + escaped(shown(name))
                    + QStringLiteral("</b></td><td align='right' style='color:#2563eb'><b>");
        else
            html += QStringLiteral("<tr><td>") + escaped(shown(name)) + QStringLiteral("</td><td align='right'><b>");
        html += duration_text(seconds) + QStringLiteral("</b></td></tr>");
    }
    return html;
}

QString as_is(const QString &name)
{
    return name;
}

QString bordered_table(const QString &header_cells, const QString &rows)
{
    return QStringLiteral("<table border='1' cellpadding='8' bordercolor='#cbd5e1' width='100%'><tr>") + header_cells
           + QStringLiteral("</tr>") + rows + QStringLiteral("</table>");
}

const QString kNoData = QStringLiteral("<tr><td colspan='2' align='center'>Нет данных</td></tr>");

} // namespace report_html
