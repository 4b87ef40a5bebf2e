#include "ui/reports/day_report.h"

#include "core/storage/session_store.h"
#include "core/storage/stats_store.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/reports/report_dialog.h"
#include "ui/reports/report_files.h"
#include "ui/reports/report_html.h"
#include "ui/reports/report_images.h"
#include "ui/reports/report_rows.h"
#include "ui/wait_cursor.h"
#include "utils/app_mapper.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/local_time.h"

#include <QDate>
#include <QLocale>


using report_text::duration_text;
using report_text::escaped;
using report_text::no_decimals;
using report_text::one_decimal;
using namespace report_html;

namespace {

// The preview's style sheet, rule by rule.
const QString kDayStyle = QStringLiteral(
    "body{font-family:'Segoe UI',Arial,sans-serif;color:#1e293b;background:#fff;margin:0;padding:20px}\n"
    ".header{border-bottom:2px solid #e2e8f0;padding-bottom:10px;margin-bottom:20px}\n"
    ".title{color:#4f46e5;font-size:26px;font-weight:bold;margin:0}\n"
    ".subtitle{color:#64748b;font-size:14px;margin-top:5px}\n"
    ".summary-table{width:100%;border-collapse:separate;border-spacing:10px 0;margin-bottom:30px;margin-left:-10px}\n"
    ".card{background:#f8fafc;border:1px solid #e2e8f0;padding:15px;text-align:center}\n"
    ".card-title{color:#64748b;font-size:11px;text-transform:uppercase;letter-spacing:1px}\n"
    ".card-value{font-size:24px;font-weight:bold;margin-top:8px}\n"
    ".text-green{color:#059669}\n"
    ".text-red{color:#dc2626}\n"
    ".text-blue{color:#2563eb}\n"
    ".text-orange{color:#d97706}\n"
    "h2{color:#334155;font-size:16px;margin-top:25px;margin-bottom:10px;"
    "border-bottom:1px solid #e2e8f0;padding-bottom:5px;"
    "text-transform:uppercase;letter-spacing:1px}\n"
    ".data-table{width:100%;border-collapse:collapse;margin-bottom:20px}\n"
    ".data-table th{background:#f1f5f9;color:#475569;padding:10px;text-align:left;"
    "font-size:12px;text-transform:uppercase;border-bottom:2px solid #cbd5e1}\n"
    ".data-table td{padding:10px;border-bottom:1px solid #e2e8f0;font-size:13px}\n"
    ".footer{margin-top:40px;text-align:center;color:#94a3b8;font-size:11px;"
    "border-top:1px solid #e2e8f0;padding-top:10px}\n");

// The PDF's style sheet.
const QString kPdfStyle = QStringLiteral(
    "body{font-family:Arial,sans-serif;color:#1e293b;font-size:11pt}"
    "h1{color:#0f172a;border-bottom:2px solid #3b82f6;padding-bottom:10px;font-size:20pt}"
    "h2{color:#1e40af;font-size:14pt;margin-top:25px;margin-bottom:10px;background:#f1f5f9;padding:5px}"
    "table{border-collapse:collapse;margin-top:10px;width:100%}"
    "th{background:#e2e8f0;color:#334155;text-align:left;font-size:11pt;font-weight:bold;padding:8px}"
    "td{font-size:11pt;color:#333;padding:8px;border-bottom:1px solid #cbd5e1}");

QStringList text_list(const nlohmann::ordered_json &value)
{
    return config_values::to_text_list(value);
}

} // namespace

DayReport::Content DayReport::build() const
{
    Content c;
    c.today = context_.clock().now().date_str();
    // Sessions finished so far are counted; the running one is not.
    if (SessionStore *sessions = context_.sessions())
        sessions->flush();
    if (StatsStore *stats = context_.stats()) {
        c.stats = stats->get_period_stats(c.today, c.today);
        c.adv = stats->get_advanced_metrics(c.today, c.today, text_list(context_.config().deep_work_categories()),
                                            text_list(context_.config().deep_work_projects()));
        c.task_stats = stats->get_task_stats_for_period(c.today, c.today);
    }
    c.html = _build_day_html(c.today, c.stats, static_cast<double>(c.stats.productive_sec) / 3600,
                             static_cast<double>(c.stats.unproductive_sec) / 3600,
                             static_cast<double>(c.stats.total_sec) / 3600, c.stats.efficiency_pct,
                             static_cast<double>(c.adv.deep_work_sec) / 3600, c.adv.context_switches,
                             whole_minutes(c.adv.avg_focus_sec), c.task_stats);
    return c;
}

void DayReport::show_day_report()
{
    // The report as it is now; the saves write what the preview shows.
    const Content c = build();
    run_report_preview(
        context_, QStringLiteral("Отчёт дня"), c.html,
        [this, &c](QWidget *dialog) {
            const QString path =
                report_saving::ask_path(context_, dialog, QStringLiteral("Сохранить отчёт"),
                                        QStringLiteral("report_") + c.today + QStringLiteral(".html"),
                                        QStringLiteral("HTML (*.html)"));
            if (!path.isEmpty())
                report_saving::save_html(context_, dialog, path, c.html, QStringLiteral("Отчёт сохранён: "));
        },
        [this, &c](QWidget *dialog) {
            const QString path =
                report_saving::ask_path(context_, dialog, QStringLiteral("Сохранить PDF"),
                                        QStringLiteral("Executive_Report_") + c.today + QStringLiteral(".pdf"),
                                        QStringLiteral("PDF (*.pdf)"));
            if (!path.isEmpty())
                _save_pdf(path, c.today, c.stats, c.adv, c.task_stats);
        });
}

QString DayReport::_build_day_html(const QString &today, const PeriodStats &stats, double prod_h, double unprod_h,
                                   double total_h, double eff, double dw_h, std::int64_t switches,
                                   std::int64_t avg_focus_m, const std::vector<TaskStatsRow> &task_stats) const
{
    const ReportRows rows(context_);
    const QString cat_rows = rows._cat_rows_html(stats, total_h);
    const QString app_rows = rows._app_rows_html(stats);
    const QString task_rows = rows._task_rows_html(task_stats);
    const QString proj_rows = rows._proj_rows_html(stats);
    const QString viol_rows = rows._violations_rows_html(stats, today);

    const LocalDateTime now = context_.clock().now();
    const QString right = QStringLiteral(" style=\"text-align:right\"");
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>\n") + kDayStyle
                   + QStringLiteral("</style></head><body>\n");
    html += QStringLiteral("<div class=\"header\"><div class=\"title\">Tempovia</div>"
                           "<div class=\"subtitle\">Ежедневный отчёт: ")
            + QLocale::c().toString(now.date(), QStringLiteral("dd MMMM yyyy, dddd"))
            + QStringLiteral("</div></div>\n");

    html += QStringLiteral("<table class=\"summary-table\" width=\"100%\"><tr>\n");
    html += card(QStringLiteral("Продуктивно"), QStringLiteral("class=\"card-value text-green\""),
                 one_decimal(prod_h) + QStringLiteral("ч"));
    html += card(QStringLiteral("Отвлечения"), QStringLiteral("class=\"card-value text-red\""),
                 one_decimal(unprod_h) + QStringLiteral("ч"));
    html += card(QStringLiteral("Всего за ПК"), QStringLiteral("class=\"card-value text-blue\""),
                 one_decimal(total_h) + QStringLiteral("ч"));
    html += card(QStringLiteral("КПД"), QStringLiteral("class=\"card-value text-orange\""),
                 no_decimals(eff) + QStringLiteral("%"));
    html += QStringLiteral("</tr><tr>\n");
    html += card(QStringLiteral("Глубокая работа"), QStringLiteral("class=\"card-value\" style=\"color:#6366f1\""),
                 one_decimal(dw_h) + QStringLiteral("ч"), kSecondRow);
    html += card(QStringLiteral("Расфокус (раз)"), QStringLiteral("class=\"card-value\" style=\"color:#ef4444\""),
                 QString::number(switches), kSecondRow);
    html += card(QStringLiteral("Ср. фокус"), QStringLiteral("class=\"card-value\" style=\"color:#0ea5e9\""),
                 QString::number(avg_focus_m) + QStringLiteral("м"), kSecondRow);
    html += QStringLiteral("<td class=\"card\"") + kSecondRow + QStringLiteral("></td>\n</tr></table>\n");

    html += section(QStringLiteral("🎯 Работа по задачам"),
                    QStringLiteral("<th>Задача</th><th style=\"text-align:center\">Статус</th><th") + right
                        + QStringLiteral(">Потрачено</th>"),
                    task_rows);
    html += section(QStringLiteral("📁 Проекты"),
                    QStringLiteral("<th>Проект</th><th") + right + QStringLiteral(">Время</th>"), proj_rows);
    html += section(QStringLiteral("📊 Категории"),
                    QStringLiteral("<th>Категория</th><th") + right
                        + QStringLiteral(">Время</th><th colspan=\"2\">Доля</th>"),
                    cat_rows);
    html += section(QStringLiteral("💻 Топ приложений"),
                    QStringLiteral("<th>Приложение</th><th") + right + QStringLiteral(">Время</th>"), app_rows);
    html += section(QStringLiteral("⚠️ Нарушения лимитов"), QStringLiteral("<th>Категория</th><th>Статус</th>"),
                    viol_rows);

    html += QStringLiteral("<div class=\"footer\">Сгенерировано ") + now.format(QStringLiteral("dd.MM.yyyy"))
            + QStringLiteral(" в ") + now.format(QStringLiteral("HH:mm")) + QStringLiteral(" · Tempovia</div>\n")
            + QStringLiteral("</body></html>\n");
    return html;
}

QString DayReport::_pdf_html(const QString &date_str, const PeriodStats &stats, const AdvancedMetrics &adv,
                             const std::vector<TaskStatsRow> &task_stats) const
{
    const double total_h = static_cast<double>(stats.total_sec) / 3600;
    const double prod_h = static_cast<double>(stats.productive_sec) / 3600;
    const std::int64_t avg_focus_m = whole_minutes(adv.avg_focus_sec);

    // The pictures: the category pie, and the timelines of the day reported.
    const ReportImages images(context_);
    const QString pie = image_or_nothing(images._generate_chart_base64(&stats, QStringLiteral("pie")), 700);
    std::vector<TimelineEntry> day;
    if (SessionStore *sessions = context_.sessions())
        day = sessions->_sessions_for_date(date_str);
    QString timelines;
    timelines += image_or_nothing(images._generate_timeline_base64(day), 700);
    const QString subheading =
        QStringLiteral("<h3 style='color:#475569; font-size:12pt; margin-top:15px; margin-bottom:5px;'>");
    if (const QString projects = images._generate_project_timeline_base64(day); !projects.isEmpty())
        timelines += subheading + QStringLiteral("Проекты</h3>") + image(projects, 700);
    if (const QString tasks = images._generate_task_timeline_base64(day); !tasks.isEmpty())
        timelines += subheading + QStringLiteral("Задачи</h3>") + image(tasks, 700);

    // The trend against the day before.
    const QDate date = QDate::fromString(date_str, QStringLiteral("yyyy-MM-dd"));
    QString trend;
    if (StatsStore *store = context_.stats(); store && date.isValid()) {
        const QString previous = date.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        const double prev_h = static_cast<double>(store->get_period_stats(previous, previous).productive_sec) / 3600;
        trend = trend_note(prod_h, prev_h, QStringLiteral("ко вчера"));
    }

    const ReportRows rows(context_);
    const QString cat_rows = time_rows(stats.category_stats, 20, true, RowLook::plain, &as_is);
    const QString app_rows = time_rows(stats.top_apps, 20, false, RowLook::plain, &get_friendly_app_name);
    const QString proj_rows =
        time_rows(stats.project_stats, stats.project_stats.size(), true, RowLook::project, &as_is);
    const QString viol_rows = rows._violations_rows_html(stats, date_str);
    const QString task_rows = rows._task_rows_html(task_stats);
    QString html = QStringLiteral("<html><head><style>") + kPdfStyle + QStringLiteral("</style></head><body>");
    html += QStringLiteral("<h1>Детальный отчёт активности</h1><p><b>Дата:</b> ")
            + QLocale::c().toString(date, QStringLiteral("dd MMMM yyyy")) + QStringLiteral("</p>");

    html += QStringLiteral("<h2>1. Ключевые показатели</h2>")
            + key_figures(total_h, prod_h, static_cast<double>(stats.unproductive_sec) / 3600, stats.efficiency_pct,
                          trend);
    html += QStringLiteral("<h2>2. Умные инсайты</h2>") + focus_box(avg_focus_m, QStringLiteral("Переключение раз в"));

    html += QStringLiteral("<h2>3. Хронология дня</h2><div style='margin:10px 0 20px'>") + timelines
            + QStringLiteral("</div>");

    html += QStringLiteral("<h2>4. Глубокая работа</h2>")
            + deep_work_table(static_cast<double>(adv.deep_work_sec) / 3600, avg_focus_m, adv.context_switches)
            + QStringLiteral("<div align='center' style='margin:20px'>") + pie + QStringLiteral("</div>");

    html += QStringLiteral("<h2>5. Категории</h2>")
            + bordered_table(QStringLiteral("<th width='70%'>Категория</th><th width='30%' align='right'>Время</th>"),
                             cat_rows.isEmpty() ? kNoData : cat_rows);

    html += QStringLiteral("<h2>🎯 Работа по задачам</h2><table class='data-table' width='100%'><thead><tr><th>Задача</th>"
                           "<th style='text-align:center'>Статус</th><th style='text-align:right'>Потрачено</th>"
                           "</tr></thead><tbody>")
            + task_rows + QStringLiteral("</tbody></table>");

    html += QStringLiteral("<h2>6. Проекты</h2>")
            + bordered_table(QStringLiteral("<th width='70%'>Проект</th><th width='30%' align='right'>Время</th>"),
                             proj_rows.isEmpty() ? kNoData : proj_rows);
    html += QStringLiteral("<h2>7. Топ приложений</h2>")
            + bordered_table(QStringLiteral("<th width='70%'>Приложение</th><th width='30%' align='right'>Время</th>"),
                             app_rows);
    html += QStringLiteral("<h2>8. Нарушения лимитов</h2>")
            + bordered_table(QStringLiteral("<th width='40%'>Категория</th><th width='60%'>Статус</th>"), viol_rows);

    html += QStringLiteral("<div style='text-align:center;font-size:9pt;color:#94a3b8;margin-top:40px'>"
                           "Документ сгенерирован автоматически. Строго конфиденциально.</div></body></html>");
    return html;
}

void DayReport::_save_pdf(const QString &filepath, const QString &date_str, const PeriodStats &stats,
                          const AdvancedMetrics &adv, const std::vector<TaskStatsRow> &task_stats) const
{
    QString html;
    {
        const WaitCursor wait;
        html = _pdf_html(date_str, stats, adv, task_stats);
    }
    report_saving::save_pdf(context_, filepath, html, QStringLiteral("PDF сохранён: "),
                            QStringLiteral("PDF отчёт успешно сохранён!"));
}
