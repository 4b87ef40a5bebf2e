#include "ui/reports/week_report.h"

#include "core/storage/session_store.h"
#include "core/storage/stats_store.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/reports/report_dialog.h"
#include "ui/reports/report_files.h"
#include "ui/reports/report_html.h"
#include "ui/reports/report_images.h"
#include "ui/reports/report_rows.h"
#include "ui/wait_cursor.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"

#include <spdlog/spdlog.h>

#include <QDate>

#include <algorithm>
#include <memory>
#include <utility>

using report_text::no_decimals;
using report_text::one_decimal;
using namespace report_html;

namespace {

// The preview's style sheet, rule by rule.
const QString kWeekStyle = QStringLiteral(
    "body{font-family:'Segoe UI',Arial,sans-serif;color:#1e293b;background:#fff;margin:0;padding:20px}\n"
    ".header{border-bottom:2px solid #e2e8f0;padding-bottom:10px;margin-bottom:20px}\n"
    ".title{color:#4f46e5;font-size:26px;font-weight:bold;margin:0}\n"
    ".summary-table{width:100%;border-collapse:separate;border-spacing:10px 0;margin-bottom:30px;margin-left:-10px}\n"
    ".card{background:#f8fafc;border:1px solid #e2e8f0;padding:15px;text-align:center}\n"
    ".card-title{color:#64748b;font-size:11px;text-transform:uppercase}\n"
    ".card-value{font-size:24px;font-weight:bold;margin-top:8px}\n"
    ".text-green{color:#059669}\n"
    ".text-red{color:#dc2626}\n"
    ".text-blue{color:#2563eb}\n"
    ".text-orange{color:#d97706}\n"
    "h2{color:#334155;font-size:16px;margin-top:25px;border-bottom:1px solid #e2e8f0;padding-bottom:5px}\n"
    ".data-table{width:100%;border-collapse:collapse;margin-bottom:20px}\n"
    ".data-table th{background:#f1f5f9;color:#475569;padding:10px;text-align:left;"
    "font-size:12px;text-transform:uppercase;border-bottom:2px solid #cbd5e1}\n"
    ".data-table td{padding:10px;border-bottom:1px solid #e2e8f0;font-size:13px}\n"
    ".footer{margin-top:40px;text-align:center;color:#94a3b8;font-size:11px}\n");

constexpr int kTimelineWidth = 650;

const QString kDayNames[7] = {QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"), QStringLiteral("Чт"),
                              QStringLiteral("Пт"), QStringLiteral("Сб"), QStringLiteral("Вс")};

QStringList text_list(const nlohmann::ordered_json &value)
{
    return config_values::to_text_list(value);
}

// The marker of a week report being made for a context (a child of it).
const char *const kBuildingMarker = "week_report_building";

} // namespace

WeekReport::Period WeekReport::period_ending(const LocalDateTime &end_date)
{
    Period p;
    p.end_date = end_date;
    p.start_date = end_date.add_days(-6);
    p.start_str = p.start_date.date_str();
    p.end_str = p.end_date.date_str();
    return p;
}

WeekReport::Figures WeekReport::figures_of(const PeriodStats &stats, const AdvancedMetrics &adv)
{
    Figures f;
    f.prod_h = static_cast<double>(stats.productive_sec) / 3600;
    f.unprod_h = static_cast<double>(stats.unproductive_sec) / 3600;
    f.total_h = static_cast<double>(stats.total_sec) / 3600;
    f.eff = stats.efficiency_pct;
    f.dw_h = static_cast<double>(adv.deep_work_sec) / 3600;
    f.switches = adv.context_switches;
    f.avg_focus_m = whole_minutes(adv.avg_focus_sec);
    return f;
}

WeekReport::WeekDays WeekReport::read_days(StatsStore *stats, const LocalDateTime &start_date)
{
    WeekDays days;
    if (!stats)
        return days;
    for (int i = 0; i < 7; ++i) {
        const QString day = start_date.add_days(i).date_str();
        for (const JournalRow &row : stats->get_log_for_period(day, day, StatsStore::kMaxJournalLimit))
            if (std::optional<TimelineEntry> entry = journal_timeline_entry(row))
                days[std::size_t(i)].push_back(std::move(*entry));
    }
    return days;
}

WeekReport::Data WeekReport::read(StatsStore *stats, const Period &period, const QStringList &deep_categories,
                                  const QStringList &deep_projects, const std::optional<QStringList> &limited)
{
    Data d;
    d.period = period;
    if (!stats)
        return d;
    d.stats = stats->get_period_stats(period.start_str, period.end_str);
    d.adv = stats->get_advanced_metrics(period.start_str, period.end_str, deep_categories, deep_projects);
    d.task_stats = stats->get_task_stats_for_period(period.start_str, period.end_str);
    d.days = read_days(stats, period.start_date);
    if (limited)
        d.daily_cat = stats->get_daily_category_totals(period.start_str, period.end_str, limited);
    return d;
}

WeekReport::Query WeekReport::query_now() const
{
    // Sessions finished so far are counted; the running one is not.
    if (SessionStore *sessions = context_.sessions())
        sessions->flush();
    const ConfigManager &config = context_.config();
    return {context_.stats(), period_ending(context_.clock().now()), text_list(config.deep_work_categories()),
            text_list(config.deep_work_projects()), ReportRows(context_).limited_categories()};
}

WeekReport::Content WeekReport::build() const
{
    const Query q = query_now();
    return build_from(read(q.stats, q.period, q.deep_categories, q.deep_projects, q.limited));
}

void WeekReport::show_weekly_report()
{
    if (context_.findChild<QObject *>(QLatin1String(kBuildingMarker), Qt::FindDirectChildrenOnly))
        return;
    auto *building = new QObject(&context_);
    building->setObjectName(QLatin1String(kBuildingMarker));
    AppContext *context = &context_;
    auto wait = std::make_shared<WaitCursor>();
    context_.jobs().run(
        [q = query_now()](const JobControl &) {
            // Storage answers its own failures with neutral records. Any
            // other failure still delivers (an empty week), so the marker
            // goes and the button keeps working.
            try {
                return read(q.stats, q.period, q.deep_categories, q.deep_projects, q.limited);
            } catch (const std::exception &e) {
                spdlog::error("Отчёт недели: {}", e.what());
                Data d;
                d.period = q.period;
                return d;
            }
        },
        [context, building, wait](const Data &data) mutable {
            delete building;
            const WeekReport report(*context);
            const Content content = report.build_from(data);
            wait.reset();
            report.run_preview(content);
        },
        building);
}

namespace {

// Whether two entries draw alike: what the timelines read of an entry.
bool same_drawing(const TimelineEntry &a, const TimelineEntry &b)
{
    return a.start_time == b.start_time && a.end_time == b.end_time && a.productive == b.productive
           && a.category == b.category && a.duration == b.duration && a.project == b.project
           && a.task_title == b.task_title;
}

} // namespace

const WeekReport::DrawnDay &WeekReport::drawn(const std::vector<TimelineEntry> &entries) const
{
    for (const DrawnDay &day : drawn_)
        if (std::equal(day.entries.begin(), day.entries.end(), entries.begin(), entries.end(), same_drawing))
            return day;
    const ReportImages images(context_);
    DrawnDay day;
    day.entries = entries;
    day.strip = images._generate_timeline_base64(entries);
    if (!day.strip.isEmpty()) {
        day.projects = images._generate_project_timeline_base64(entries);
        day.tasks = images._generate_task_timeline_base64(entries);
    }
    drawn_.push_back(std::move(day));
    return drawn_.back();
}

QString WeekReport::weekly_timelines_html(const WeekDays &days, const LocalDateTime &start_date) const
{
    const QString caption =
        QStringLiteral("<div style='margin-top: 8px; margin-bottom: 2px; font-size: 10pt; font-weight: bold; "
                       "color: #475569;'>");
    QString html;
    for (int i = 0; i < 7; ++i) {
        const QDate day = start_date.add_days(i).date();
        // A copy: drawing a later day may move the kept ones.
        const DrawnDay pictures = drawn(days[std::size_t(i)]);
        QString content;
        if (!pictures.strip.isEmpty()) {
            content = image(pictures.strip, kTimelineWidth);
            if (!pictures.projects.isEmpty())
                content += QStringLiteral("<br>") + caption + QStringLiteral("Проекты:</div>")
                           + image(pictures.projects, kTimelineWidth);
            if (!pictures.tasks.isEmpty())
                content += QStringLiteral("<br>") + caption + QStringLiteral("Задачи:</div>")
                           + image(pictures.tasks, kTimelineWidth);
        } else {
            content = QStringLiteral("<div style='color: #94a3b8; font-size: 10pt; padding: 10px;'>Нет активности</div>");
        }
        html += QStringLiteral("<table border='0' cellpadding='0' cellspacing='0' width='100%' "
                               "style='margin-bottom: 20px; border-bottom: 1px dashed #e2e8f0; padding-bottom: 10px;'>"
                               "<tr><td width='10%' valign='top' "
                               "style='font-size: 11pt; color: #1e293b; padding-top: 2px;'><b>")
                + kDayNames[day.dayOfWeek() - 1]
                + QStringLiteral("</b><br><span style='font-size: 9pt; color: #64748b;'>")
                + day.toString(QStringLiteral("dd.MM")) + QStringLiteral("</span></td><td width='90%' valign='top'>")
                + content + QStringLiteral("</td></tr></table>\n");
    }
    return html;
}

WeekReport::Content WeekReport::build_from(Data data) const
{
    Content c;
    c.data = std::move(data);
    c.figures = figures_of(c.data.stats, c.data.adv);
    const Figures &f = c.figures;
    const Period &p = c.data.period;

    const ReportRows rows(context_);
    const QString cat_rows = rows._cat_rows_html(c.data.stats, f.total_h);
    const QString app_rows = rows._app_rows_html(c.data.stats);
    const QString task_rows = rows._task_rows_html(c.data.task_stats);
    const QString proj_rows = rows._proj_rows_html(c.data.stats);
    const QString viol_rows = rows._weekly_violations_html(c.data.daily_cat);
    const QString timelines = weekly_timelines_html(c.data.days, p.start_date);

    const QString right = QStringLiteral(" style=\"text-align:right\"");
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>\n") + kWeekStyle
                   + QStringLiteral("</style></head><body>\n");
    html += QStringLiteral("<div class=\"header\"><div class=\"title\">Tempovia</div>"
                           "<div style=\"color:#64748b;font-size:14px;margin-top:5px\">Еженедельный отчёт: ")
            + p.start_date.format(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" — ")
            + p.end_date.format(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("</div></div>\n");

    html += QStringLiteral("<table class=\"summary-table\" width=\"100%\"><tr>\n");
    html += card(QStringLiteral("Продуктивно"), QStringLiteral("class=\"card-value text-green\""),
                 one_decimal(f.prod_h) + QStringLiteral("ч"));
    html += card(QStringLiteral("Отвлечения"), QStringLiteral("class=\"card-value text-red\""),
                 one_decimal(f.unprod_h) + QStringLiteral("ч"));
    html += card(QStringLiteral("Всего за ПК"), QStringLiteral("class=\"card-value text-blue\""),
                 one_decimal(f.total_h) + QStringLiteral("ч"));
    html += card(QStringLiteral("Средний КПД"), QStringLiteral("class=\"card-value text-orange\""),
                 no_decimals(f.eff) + QStringLiteral("%"));
    html += QStringLiteral("</tr><tr>\n");
    html += card(QStringLiteral("Глубокая работа"), QStringLiteral("class=\"card-value\" style=\"color:#6366f1\""),
                 one_decimal(f.dw_h) + QStringLiteral("ч"), kSecondRow);
    html += card(QStringLiteral("Переключений"), QStringLiteral("class=\"card-value\" style=\"color:#ef4444\""),
                 QString::number(f.switches), kSecondRow);
    html += card(QStringLiteral("Ср. фокус"), QStringLiteral("class=\"card-value\" style=\"color:#0ea5e9\""),
                 QString::number(f.avg_focus_m) + QStringLiteral("м"), kSecondRow);
    html += QStringLiteral("<td class=\"card\"") + kSecondRow + QStringLiteral("></td>\n</tr></table>\n");

    html += QStringLiteral("<h2>3. Паттерны работы (Таймлайн за неделю)</h2>\n") + timelines;

    html += section(QStringLiteral("🎯 Работа по задачам"),
                    QStringLiteral("<th>Задача</th><th style=\"text-align:center\">Статус</th><th") + right
                        + QStringLiteral(">Потрачено</th>"),
                    task_rows);
    html += section(QStringLiteral("📁 Проекты"),
                    QStringLiteral("<th>Проект</th><th") + right + QStringLiteral(">Время</th>"), proj_rows);
    html += section(QStringLiteral("📊 Топ категорий"),
                    QStringLiteral("<th>Категория</th><th") + right
                        + QStringLiteral(">Время</th><th colspan=\"2\">Доля</th>"),
                    cat_rows);
    html += section(QStringLiteral("💻 Топ приложений"),
                    QStringLiteral("<th>Приложение</th><th") + right + QStringLiteral(">Время</th>"), app_rows);
    html += section(QStringLiteral("⚠️ Нарушения лимитов"),
                    QStringLiteral("<th>Дата</th><th>Категория</th><th>Статус</th>"), viol_rows);

    // The footer carries the moment the report was opened; its line break
    // shows as a blank.
    html += QStringLiteral("<div class=\"footer\">Сгенерировано ") + p.end_date.format(QStringLiteral("dd.MM.yyyy"))
            + QStringLiteral(" в ") + p.end_date.format(QStringLiteral("HH:mm"))
            + QStringLiteral("\n· Tempovia</div>\n</body></html>\n");
    c.html = std::move(html);
    return c;
}

void WeekReport::run_preview(const Content &c) const
{
    AppContext &context = context_;
    const WeekReport *report = this;
    run_report_preview(
        context_, QStringLiteral("Отчёт за неделю"), c.html,
        [&context, &c](QWidget *dialog) {
            const QString path =
                report_saving::ask_path(context, dialog, QStringLiteral("Сохранить"),
                                        QStringLiteral("weekly_") + c.data.period.end_str + QStringLiteral(".html"),
                                        QStringLiteral("HTML (*.html)"));
            if (!path.isEmpty())
                report_saving::save_html(context, dialog, path, c.html, QStringLiteral("Отчёт недели сохранён: "));
        },
        [&context, &c, report](QWidget *dialog) {
            const QString path = report_saving::ask_path(
                context, dialog, QStringLiteral("Сохранить PDF"),
                QStringLiteral("Executive_Weekly_") + c.data.period.end_str + QStringLiteral(".pdf"),
                QStringLiteral("PDF (*.pdf)"));
            if (path.isEmpty())
                return;
            const Period &p = c.data.period;
            const Figures &f = c.figures;
            report->_save_weekly_pdf(path, p.start_date, p.end_date, p.start_str, p.end_str, c.data.stats,
                                                 c.data.adv, c.data.task_stats, f.prod_h, f.unprod_h, f.total_h, f.eff,
                                                 f.dw_h, f.switches, f.avg_focus_m);
        });
}
