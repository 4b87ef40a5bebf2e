// The dashboard's cards, put together once with the colours of the look in
// force; the live pass (dashboard_live.cpp), the heat map
// (dashboard_heatmap.cpp), the period view and the badge strip fill them.
#include "ui/pages/dashboard_page.h"

#include "ui/achievements.h"
#include "ui/app_context.h"
#include "ui/dialogs/deep_work_dialog.h"
#include "ui/pages/dashboard/day_strip_card.h"
#include "ui/pages/dashboard/figures_card.h"
#include "ui/pages/dashboard/focus_card.h"
#include "ui/pages/dashboard/heatmap_card.h"
#include "ui/pages/dashboard/insights_card.h"
#include "ui/pages/dashboard/live_card.h"
#include "ui/pages/dashboard/period_bar.h"
#include "ui/pages/dashboard/period_figures.h"
#include "ui/pages/dashboard/timelines_card.h"
#include "ui/theme.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/local_time.h"
#include "utils/setting_keys.h"

#include <QFileIconProvider>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// About the height of the three lower cards at the page's usual sizes:
// their place before they are built, so the page scrolls as it will.
constexpr int kLowerCardsHeight = 372;

// The step after the window's first exposure at the latest this long after
// the page was first shown (a window the system never exposes).
constexpr int kLowerCardsAtLatestMs = 1000;

// A style sheet written with the colours of `from`, in those of `to`: the
// text, state and border colours and the page background. (No colour of one
// table is a colour of the other here, so the replacements never chain.)
QString in_look(QString sheet, const ColorTable &from, const ColorTable &to)
{
    for (QString ColorTable::*field : {&ColorTable::text_main, &ColorTable::text_dim, &ColorTable::accent,
                                       &ColorTable::success, &ColorTable::warning, &ColorTable::error,
                                       &ColorTable::border, &ColorTable::bg_app})
        sheet.replace(from.*field, to.*field, Qt::CaseInsensitive);
    return sheet;
}

} // namespace

DashboardPage::DashboardPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    _setup_dashboard_content();
    // The figures kept from storage go when what they are made of changes.
    connect(&context, &AppContext::sessionsChanged, this, [this] { _forget_stored(true, false, false); });
    connect(&context, &AppContext::tasksChanged, this, [this] { _forget_stored(false, true, false); });
    connect(&context, &AppContext::settingChanged, this, [this](const QString &key) {
        if (key == QLatin1String(setting_keys::deep_work_categories)
            || key == QLatin1String(setting_keys::deep_work_projects)) {
            update_deep_work_tooltip();
            _forget_stored(false, false, true);
        }
        // New goals (the goals page writes all seven at each change): the
        // selected period shows them at once.
        if (key == QLatin1String(setting_keys::daily_goals))
            _on_period_changed(checked_period());
    });
}

void DashboardPage::forget_stored_figures()
{
    today_fresh_ = false;
    ++today_generation_;
    for (auto &period : period_stored_)
        period.reset();
    heat_fresh_ = false;
    ++heat_generation_;
    stored_day_fresh_ = false;
    ++stored_day_generation_;
}

void DashboardPage::_forget_stored(bool sessions, bool tasks, bool deep_work)
{
    // Today's figures hold the day's metrics (sessions, deep-work settings)
    // and the planning figures (tasks and the time spent on them); the
    // periods hold sessions and deep-work metrics; the heat map sessions.
    if (sessions || tasks || deep_work) {
        today_fresh_ = false;
        ++today_generation_;
        // New deep-work settings make the kept metrics wrong, not just old.
        if (deep_work)
            today_stored_.reset();
    }
    if (sessions || deep_work) {
        stored_day_fresh_ = false;
        ++stored_day_generation_;
        for (auto &period : period_stored_)
            period.reset();
    }
    if (sessions) {
        heat_fresh_ = false;
        ++heat_generation_;
    }
    // Off screen the catch-up shows them; on screen Today's figures and the
    // heat map are redrawn once, after the changes of this turn of the event
    // loop. (The week and the month are read again when chosen.)
    if (!is_on_screen()) {
        page_stale_ = true;
        return;
    }
    if (refresh_queued_)
        return;
    refresh_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        refresh_queued_ = false;
        if (!is_on_screen()) {
            page_stale_ = true;
            return;
        }
        // Before the first record the page shows the stored day and the heat
        // map; during a pause nothing of the pass changes (the next running
        // pass reads).
        if (!last_stats) {
            update_heatmap();
            _show_stored_day();
            return;
        }
        if (last_stats->is_paused)
            return;
        update_heatmap();
        if (checked_period() == 0)
            _update_today_figures(*last_stats);
    });
}

void DashboardPage::update_deep_work_tooltip()
{
    if (!focus_card_)
        return;
    const ConfigManager &config = context().config();
    focus_card_->setToolTip(
        deep_work_tooltip(config_values::to_text_list(config.deep_work_categories()),
                          config_values::to_text_list(config.deep_work_projects())));
}

DashboardPage::~DashboardPage() = default;

void DashboardPage::_setup_dashboard_content()
{
    const ColorTable &c = context().colors();
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(25, 25, 25, 25);

    live_card_ = new LiveCard(c, this);
    connect(live_card_, &LiveCard::correct_requested, this, &DashboardPage::correct_category);
    layout->addWidget(live_card_);
    period_bar_ = new PeriodBar(c, this);
    connect(period_bar_, &PeriodBar::period_clicked, this, &DashboardPage::_on_period_changed);
    layout->addWidget(period_bar_);
    figures_card_ = new FiguresCard(c, this);
    layout->addWidget(figures_card_);
    layout->addWidget(_build_focus_row());
    // Today's strip, the heat map and the timelines are below the fold at
    // the window's first size: they come in the step after the window's
    // first picture (finish_build).
    lower_placeholder_ = new QWidget(this);
    lower_placeholder_->setObjectName(QStringLiteral("lower_cards_placeholder"));
    lower_placeholder_->setFixedHeight(kLowerCardsHeight);
    layout->addWidget(lower_placeholder_);
    layout->addStretch();
}

void DashboardPage::finish_build()
{
    if (!lower_placeholder_)
        return;
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const int at = layout->indexOf(lower_placeholder_);
    delete lower_placeholder_;
    lower_placeholder_ = nullptr;
    lower_waiting_ = false;
    if (watched_handle_)
        watched_handle_->removeEventFilter(this);
    layout->insertLayout(at, _build_bottom_grid());
    // What came for them meanwhile: the looks, the stored day, the heat map.
    day_strip_card_->set_dark_charts(dark_charts_);
    timelines_card_->set_dark_charts(dark_timelines_);
    if (!last_stats && stored_day_ && stored_day_shown_) {
        day_strip_card_->show_day(stored_day_->sessions);
        timelines_card_->show_day(stored_day_->sessions, _project_names());
    }
    if (heat_days_) {
        heatmap_card_->show_days(*heat_days_, true, heat_day_.toString(kDateFormat), context().colors());
        heat_unseen_ = false;
    }
}

bool DashboardPage::_lower_cards()
{
    if (!lower_placeholder_)
        return true;
    if (lower_waiting_ && isVisible())
        return false;
    finish_build();
    return true;
}

void DashboardPage::_defer_lower_cards()
{
    if (!lower_placeholder_ || lower_waiting_)
        return;
    lower_waiting_ = true;
    QWindow *handle = window()->windowHandle();
    // Already on screen (or no native window): the next step.
    if (!handle || handle->isExposed()) {
        QMetaObject::invokeMethod(this, &DashboardPage::finish_build, Qt::QueuedConnection);
        return;
    }
    watched_handle_ = handle;
    handle->installEventFilter(this);
    QTimer::singleShot(kLowerCardsAtLatestMs, this, &DashboardPage::finish_build);
}

QWidget *DashboardPage::_build_focus_row()
{
    const ColorTable &c = context().colors();
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    focus_card_ = new FocusCard(c, holder);
    row->addWidget(focus_card_, 1);
    insights_card_ = new InsightsCard(c, holder);
    connect(insights_card_, &InsightsCard::suggest_requested, this, &DashboardPage::_on_ai_suggest_clicked);
    row->addWidget(insights_card_, 1);
    return holder;
}

QGridLayout *DashboardPage::_build_bottom_grid()
{
    auto *grid = new QGridLayout();
    grid->setSpacing(20);
    day_strip_card_ = new DayStripCard(this);
    grid->addWidget(day_strip_card_, 0, 0, 1, 2);
    heatmap_card_ = new HeatmapCard(context().colors(), this);
    connect(heatmap_card_, &HeatmapCard::day_pressed, this, &DashboardPage::_drilldown_day);
    grid->addWidget(heatmap_card_, 1, 0);
    timelines_card_ = new TimelinesCard(this);
    grid->addWidget(timelines_card_, 1, 1);
    return grid;
}

int DashboardPage::checked_period() const { return period_bar_->checked_period(); }

QWidget *DashboardPage::badge_strip() const { return period_bar_->badge_strip(); }

void DashboardPage::_show_figures(const dashboard::PeriodFigures &figures)
{
    figures_card_->show_figures(figures);
    focus_card_->show_figures(figures);
    insights_card_->show_figures(figures);
}

void DashboardPage::set_dark_charts(bool is_dark)
{
    figures_card_->set_dark_charts(is_dark);
    dark_charts_ = dark_timelines_ = is_dark;
    if (lower_placeholder_)
        return;
    day_strip_card_->set_dark_charts(is_dark);
    timelines_card_->set_dark_charts(is_dark);
}

void DashboardPage::set_dark_timelines(bool is_dark)
{
    dark_timelines_ = is_dark;
    if (!lower_placeholder_)
        timelines_card_->set_dark_charts(is_dark);
}

void DashboardPage::set_gamification(Achievements *achievements, CategoryLimitAlerts *limit_alerts)
{
    achievements_ = achievements;
    limit_alerts_ = limit_alerts;
}

void DashboardPage::update_user_rank()
{
    // The window's calls (its build, a deletion of history) read the
    // all-time deep work afresh; the look and the game switch reuse it.
    if (achievements_) {
        achievements_->forget_deep_work();
        achievements_->_update_user_rank();
    }
}

void DashboardPage::update_achievements_ui()
{
    if (achievements_)
        achievements_->_update_achievements_ui();
}

void DashboardPage::update_colors(const ColorTable &colors)
{
    // The labels and lines built, or last styled by a pass, in the other
    // look: the day's figures, the captions, the separators and the icon's
    // box would keep its colours (a near-white figure on a white card) until
    // the next pass.
    const ColorTable &other = colors.bg_app == ThemeColors::DARK.bg_app ? ThemeColors::LIGHT : ThemeColors::DARK;
    for (QFrame *frame : findChildren<QFrame *>()) {
        if (!qobject_cast<QLabel *>(frame) && frame->frameShape() != QFrame::VLine)
            continue;
        const QString sheet = frame->styleSheet();
        if (sheet.isEmpty())
            continue;
        const QString recoloured = in_look(sheet, other, colors);
        if (recoloured != sheet)
            frame->setStyleSheet(recoloured);
    }
    // The live card's labels and the insights, in the new look.
    live_card_->update_colors(colors);
    insights_card_->update_colors(colors);
    // Before the first record the stored day's figures carry the look they
    // were drawn in (the rings' colours): they are drawn again in this one.
    if (!last_stats && stored_day_ && stored_day_shown_ && checked_period() == 0)
        _show_period(0, stored_day_->period);
}
