// The dashboard's 14-day heat map and the two drill-downs into the journal
// of the analytics page (a day of the map, a category of the pie).
#include "ui/pages/dashboard_page.h"

#include "core/storage/stats_store.h"
#include "core/storage_stats.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/background_jobs.h"
#include "ui/pages/analytics_page.h"
#include "ui/pages/dashboard/heatmap_card.h"
#include "ui/shell_actions.h"
#include "utils/local_time.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <exception>
#include <vector>

void DashboardPage::update_heatmap()
{
    const QDate today = context().clock().now().date();
    // The 14 days are read once and again only after storage announced a
    // change or on a new day, in the background; the cells show the last
    // days read meanwhile. The card draws its cells again only when the
    // days or the look changed.
    if (!(heat_days_ && heat_day_ == today && heat_fresh_) && !heat_reading_)
        _read_heat_days(today);
    if (!heat_days_ || !_lower_cards())
        return;
    heatmap_card_->show_days(*heat_days_, heat_unseen_, heat_day_.toString(kDateFormat), context().colors());
    heat_unseen_ = false;
}

void DashboardPage::_read_heat_days(const QDate &today)
{
    StatsStore *storage = context().stats();
    if (!storage) {
        heat_days_.emplace();
        heat_day_ = today;
        heat_fresh_ = true;
        heat_unseen_ = true;
        return;
    }
    const quint64 generation = heat_generation_;
    heat_reading_ = true;
    context().jobs().run(
        [storage](const JobControl &) {
            try {
                return storage->get_daily_stats(14);
            } catch (const std::exception &) {
                return std::vector<DailyStatsEntry>{};
            }
        },
        [this, generation, today](const std::vector<DailyStatsEntry> &days) {
            heat_reading_ = false;
            heat_days_ = days;
            heat_day_ = today;
            heat_unseen_ = true;
            // A change that came while it read leaves it stale: it is drawn
            // and read once more.
            heat_fresh_ = generation == heat_generation_;
            update_heatmap();
        },
        this);
}

void DashboardPage::_drilldown_day(const QString &date_str)
{
    context().shell().show_page(ShellActions::PAGE_ANALYTICS);
    if (AnalyticsPage *analytics = analytics_ ? analytics_() : nullptr) {
        analytics->date_from->setDate(QDate::fromString(date_str, kDateFormat));
        analytics->date_to->setDate(QDate::fromString(date_str, kDateFormat));
        // Every category and no search: these filter the rows still shown.
        analytics->filter_cat_combo->setCurrentIndex(0);
        analytics->search_journal_input->clear();
        analytics->load_journal();
    }
    context().shell().log_msg(QStringLiteral("📅 Показан журнал за ") + date_str);
}

void DashboardPage::_drilldown_category(const QString &category)
{
    const LocalDateTime now = context().clock().now();
    const QString today = now.date_str();
    QString first;
    switch (checked_period()) {
    case 0: first = today; break;
    case 1: first = now.add_days(-6).date_str(); break;
    default: first = now.add_days(-29).date_str(); break;
    }
    context().shell().show_page(ShellActions::PAGE_ANALYTICS);
    if (AnalyticsPage *analytics = analytics_ ? analytics_() : nullptr) {
        analytics->date_from->setDate(QDate::fromString(first, kDateFormat));
        analytics->date_to->setDate(QDate::fromString(today, kDateFormat));
        // The combo lists the categories of the rows just loaded; a category
        // none of them has is looked for as a search text instead.
        analytics->load_journal();
        const int item = analytics->filter_cat_combo->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0)
            analytics->filter_cat_combo->setCurrentIndex(item);
        else
            analytics->search_journal_input->setText(category);
    }
    context().shell().log_msg(QStringLiteral("🔍 Показана категория «") + category + QStringLiteral("»"));
}

