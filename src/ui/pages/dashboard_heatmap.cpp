// The dashboard's 14-day heat map and the two drill-downs into the journal
// of the analytics page (a day of the map, a category of the pie).
#include "ui/pages/dashboard_page.h"

#include "core/storage/stats_store.h"
#include "core/storage_stats.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/pages/analytics_page.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/shell_actions.h"
#include "ui/theme.h"
#include "ui/widgets/heatmap_cell.h"
#include "utils/local_time.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <exception>
#include <vector>

void DashboardPage::update_heatmap()
{
    const ColorTable &colors = context().colors();
    const QDate today = context().clock().now().date();
    // The 14 days are read once and again only after storage announced a
    // change or on a new day; the cells are drawn again only when the days
    // or the look changed.
    if (!heat_days_ || heat_day_ != today) {
        std::vector<DailyStatsEntry> days;
        if (StatsStore *storage = context().stats()) {
            try {
                days = storage->get_daily_stats(14);
            } catch (const std::exception &) {
                days.clear();
            }
        }
        heat_days_ = std::move(days);
        heat_day_ = today;
        heat_drawn_ = false;
    }
    const QString look = colors.bg_app + colors.border;
    if (heat_drawn_ && look == heat_drawn_look_)
        return;
    heat_drawn_ = true;
    heat_drawn_look_ = look;

    const std::vector<DailyStatsEntry> &days = *heat_days_;
    const QString today_str = today.toString(kDateFormat);
    const auto count = std::min<qsizetype>(day_widgets.size(), static_cast<qsizetype>(days.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const DailyStatsEntry &day = days[static_cast<std::size_t>(i)];
        HeatmapCell *cell = day_widgets[i];
        const QString style = QStringLiteral("background-color:")
                              + dashboard_texts::heat_colour(day.productive_sec, colors.bg_app)
                              + QStringLiteral(";border-radius:4px;border:1px solid ") + colors.border
                              + QStringLiteral(";");
        // Putting a style sheet on costs a re-polish of the cell; the same
        // sheet again would change nothing.
        if (cell->styleSheet() != style)
            cell->setStyleSheet(style);
        const QString date_line = day.date == today_str ? QStringLiteral("Сегодня") : day.date;
        cell->setToolTip(dashboard_texts::heat_tooltip(date_line, day.productive_sec, day.total_sec));
        if (cell->cursor().shape() != Qt::PointingHandCursor)
            cell->setCursor(Qt::PointingHandCursor);
        cell->set_target_date(day.date);
    }
}

void DashboardPage::_drilldown_day(const QString &date_str)
{
    context().shell().show_page(ShellActions::PAGE_ANALYTICS);
    if (analytics_) {
        analytics_->date_from->setDate(QDate::fromString(date_str, kDateFormat));
        analytics_->date_to->setDate(QDate::fromString(date_str, kDateFormat));
        // Every category and no search: these filter the rows still shown.
        analytics_->filter_cat_combo->setCurrentIndex(0);
        analytics_->search_journal_input->clear();
        analytics_->load_journal();
    }
    context().shell().log_msg(QStringLiteral("📅 Показан журнал за ") + date_str);
}

void DashboardPage::_drilldown_category(const QString &category)
{
    const LocalDateTime now = context().clock().now();
    const QString today = now.date_str();
    QString first;
    switch (period_group->checkedId()) {
    case 0: first = today; break;
    case 1: first = now.add_days(-6).date_str(); break;
    default: first = now.add_days(-29).date_str(); break;
    }
    context().shell().show_page(ShellActions::PAGE_ANALYTICS);
    if (analytics_) {
        analytics_->date_from->setDate(QDate::fromString(first, kDateFormat));
        analytics_->date_to->setDate(QDate::fromString(today, kDateFormat));
        // The combo lists the categories of the rows just loaded; a category
        // none of them has is looked for as a search text instead.
        analytics_->load_journal();
        const int item = analytics_->filter_cat_combo->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            analytics_->filter_cat_combo->setCurrentIndex(item);
        else
            analytics_->search_journal_input->setText(category);
    }
    context().shell().log_msg(QStringLiteral("🔍 Показана категория «") + category + QStringLiteral("»"));
}

