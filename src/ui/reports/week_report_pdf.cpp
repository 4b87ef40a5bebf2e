// The week report's detailed PDF.
#include "ui/reports/week_report.h"

#include "core/storage/stats_store.h"
#include "ui/app_context.h"
#include "ui/reports/report_files.h"
#include "ui/reports/report_html.h"
#include "ui/reports/report_images.h"
#include "ui/reports/report_rows.h"
#include "ui/wait_cursor.h"
#include "utils/app_mapper.h"

using report_text::no_decimals;
using report_text::one_decimal;
using namespace report_html;

namespace {

// The PDF's style sheet.
const QString kWeekPdfStyle = QStringLiteral(
    "body{font-family:Arial,sans-serif;color:#1e293b;font-size:11pt}"
    "h1{color:#0f172a;border-bottom:2px solid #3b82f6;padding-bottom:10px;font-size:20pt}"
    "h2{color:#1e40af;font-size:14pt;margin-top:25px;background:#f1f5f9;padding:5px}"
    "table{border-collapse:collapse;width:100%}"
    "th{background:#e2e8f0;text-align:left;font-size:11pt;font-weight:bold;padding:8px}"
    "td{font-size:11pt;padding:8px;border-bottom:1px solid #cbd5e1}");

// One row per day of the trend: its total, productive and other hours and
// its efficiency.
QString daily_rows(const std::vector<WeeklyTrendEntry> &trend)
{
    QString rows;
    for (const WeeklyTrendEntry &day : trend) {
        const double total = day.prod_hours + day.unprod_hours;
        const double eff = total > 0 ? day.prod_hours / total * 100 : 0.0;
        rows += QStringLiteral("<tr><td>") + day.date + QStringLiteral(" (") + day.day_name
                + QStringLiteral(")</td><td align='right'>") + one_decimal(total)
                + QStringLiteral(" ч</td><td align='right' style='color:#059669'><b>") + one_decimal(day.prod_hours)
                + QStringLiteral(" ч</b></td><td align='right' style='color:#dc2626'>") + one_decimal(day.unprod_hours)
                + QStringLiteral(" ч</td><td align='right'><b>") + no_decimals(eff) + QStringLiteral("%</b></td></tr>");
    }
    return rows;
}

} // namespace

QString WeekReport::_weekly_pdf_html(const LocalDateTime &start_date, const LocalDateTime &end_date,
                                     const QString &start_str, const QString &end_str, const PeriodStats &stats,
                                     const AdvancedMetrics & /*adv: its figures come computed*/,
                                     const std::vector<TaskStatsRow> &task_stats, double prod_h, double unprod_h,
                                     double total_h, double eff, double dw_h, std::int64_t switches,
                                     std::int64_t avg_focus_m) const
{
    StatsStore *store = context_.stats();

    // The trend against the same seven days a week earlier.
    QString delta_html;
    if (store) {
        const PeriodStats previous =
            store->get_period_stats(start_date.add_days(-7).date_str(), end_date.add_days(-7).date_str());
        delta_html =
            trend_note(prod_h, static_cast<double>(previous.productive_sec) / 3600, QStringLiteral("к прошлой нед."));
    }

    // The charts: the category pie, and the bars of the week that was opened.
    const std::vector<WeeklyTrendEntry> trend =
        store ? store->get_weekly_trend(end_date.date()) : std::vector<WeeklyTrendEntry>{};
    const ReportImages images(context_);
    const QString pie = image_or_nothing(images._generate_chart_base64(&stats, QStringLiteral("pie")), 700);
    const QString bar = image_or_nothing(images._generate_chart_base64(&stats, QStringLiteral("bar"), &trend), 700);

    const QString timelines = weekly_timelines_html(read_days(store, start_date), start_date);

    const ReportRows rows(context_);
    const QString cat_rows = time_rows(stats.category_stats, 20, true, RowLook::plain, &as_is);
    const QString app_rows = time_rows(stats.top_apps, 20, false, RowLook::plain, &get_friendly_app_name);
    const QString proj_rows =
        time_rows(stats.project_stats, stats.project_stats.size(), true, RowLook::project, &as_is);
    const QString task_rows = rows._task_rows_html(task_stats);
    const QString viol_rows = rows._weekly_violations_html(start_str, end_str);

    QString html = QStringLiteral("<html><head><style>") + kWeekPdfStyle + QStringLiteral("</style></head><body>");
    html += QStringLiteral("<h1>Детальный еженедельный отчёт</h1><p><b>Период:</b> ")
            + start_date.format(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" — ")
            + end_date.format(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("</p>");

    html += QStringLiteral("<h2>1. Сводные показатели</h2>") + key_figures(total_h, prod_h, unprod_h, eff, delta_html);
    html += QStringLiteral("<h2>2. Инсайты</h2>") + focus_box(avg_focus_m, QStringLiteral("Среднее переключение раз в"));
    html += QStringLiteral("<h2>3. Паттерны работы (Таймлайн за неделю)</h2>") + timelines;
    html += QStringLiteral("<h2>4. Глубокая работа</h2>") + deep_work_table(dw_h, avg_focus_m, switches);

    html += QStringLiteral("<h2>5. Динамика по дням</h2>")
            + bordered_table(QStringLiteral("<th>Дата</th><th align='right'>Всего</th><th align='right'>Продуктивно</th>"
                                            "<th align='right'>Отвлечения</th><th align='right'>КПД</th>"),
                             daily_rows(trend))
            + QStringLiteral("<div align='center' style='margin:20px'>") + bar + QStringLiteral("<br><br>") + pie
            + QStringLiteral("</div>");

    html += QStringLiteral("<h2>6. Работа по задачам</h2>")
            + bordered_table(QStringLiteral("<th>Задача</th><th align='center'>Статус</th>"
                                            "<th align='right'>Потрачено</th>"),
                             task_rows);
    html += QStringLiteral("<h2>7. Проекты</h2>")
            + bordered_table(QStringLiteral("<th width='70%'>Проект</th><th width='30%' align='right'>Время</th>"),
                             proj_rows.isEmpty() ? kNoData : proj_rows);
    html += QStringLiteral("<h2>8. Топ категорий</h2>")
            + bordered_table(QStringLiteral("<th width='70%'>Категория</th><th width='30%' align='right'>Время</th>"),
                             cat_rows.isEmpty() ? kNoData : cat_rows);
    html += QStringLiteral("<h2>9. Топ приложений</h2>")
            + bordered_table(QStringLiteral("<th width='70%'>Приложение</th><th width='30%' align='right'>Время</th>"),
                             app_rows);
    html += QStringLiteral("<h2>10. Нарушения лимитов</h2>")
            + bordered_table(QStringLiteral("<th width='20%'>Дата</th><th width='30%'>Категория</th><th>Статус</th>"),
                             viol_rows);

    html += QStringLiteral("<div style='text-align:center;font-size:9pt;color:#94a3b8;margin-top:40px'>"
                           "Документ сгенерирован автоматически.</div></body></html>");
    return html;
}

void WeekReport::_save_weekly_pdf(const QString &filepath, const LocalDateTime &start_date,
                                  const LocalDateTime &end_date, const QString &start_str, const QString &end_str,
                                  const PeriodStats &stats, const AdvancedMetrics &adv,
                                  const std::vector<TaskStatsRow> &task_stats, double prod_h, double unprod_h,
                                  double total_h, double eff, double dw_h, std::int64_t switches,
                                  std::int64_t avg_focus_m) const
{
    QString html;
    {
        const WaitCursor wait;
        html = _weekly_pdf_html(start_date, end_date, start_str, end_str, stats, adv, task_stats, prod_h, unprod_h,
                                total_h, eff, dw_h, switches, avg_focus_m);
    }
    report_saving::save_pdf(context_, filepath, html, QStringLiteral("PDF недели сохранён: "),
                            QStringLiteral("Еженедельный PDF успешно сохранён!"));
}
