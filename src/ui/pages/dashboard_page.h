#pragma once

#include "core/current_stats.h"
#include "core/storage_stats.h"
#include "ui/pages/dashboard_texts.h"
#include "ui/pages/page.h"
#include "ui/quiet_passes.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Achievements;
class AnalyticsPage;
class CategoryLimitAlerts;
class DayStripCard;
class FiguresCard;
class FocusCard;
class HeatmapCard;
class InsightsCard;
class LiveCard;
class PeriodBar;
class QFileIconProvider;
class QFrame;
class QGridLayout;
class QWidget;
class QWindow;
class TimelinesCard;
namespace dashboard {
struct PeriodFigures;
}

// The dashboard page (page 0), made of cards (ui/pages/dashboard/): the live
// card, the period bar with the badge strip, the figures card with the two
// rings, the deep-work and insights cards, today's 24-hour strip, the 14-day
// heat map and the project and task timelines.
//
// The page runs the live pass that the window runs for every statistics
// record of the tracker thread (dashboard_live.cpp), keeps the figures read
// from storage, works out a period's figures (dashboard/period_figures) and
// hands each card what it shows; the cards own their widgets. Outside texts
// (titles, application, category, task and project names) are shown as
// plain text.

class DashboardPage : public Page
{
    Q_OBJECT
public:
    explicit DashboardPage(AppContext &context, QWidget *parent = nullptr);
    ~DashboardPage() override;

    // What the floating overlay is handed on a pass (productive dot, timer,
    // category for its tooltip, current focus, task line).
    struct OverlayUpdate
    {
        bool productive = false;
        QString timer_text;
        QString category;
        double current_focus = 0.0;
        QString task_title;

        bool operator==(const OverlayUpdate &) const = default;
    };

    // --- The live pass (the window runs it in this order) -----------------------
    // Steps 1-2: keeps the record as last_stats and shows the AI coach's
    // message once per hour of the day.
    void update_dashboard_start(const CurrentStats &stats);
    // Steps 4-11, after focus mode has had the record: the pause state, or
    // the live card, the overlay, the Today blocks, the timelines and the heat
    // map. A paused record changes nothing but the card's pause texts.
    //
    // What reaches beyond the page (the streak notice, the overlay, the
    // achievement and limit checks, the tray line) runs on every pass; the
    // page's own widgets change only while the page is on screen, and the
    // first moment it is on screen again brings them up to the last record
    // (one catch-up pass). The figures of the page that come from storage
    // are read once and kept until storage announces a change, the day
    // changes or a setting they use changes.
    void update_dashboard_rest(const CurrentStats &stats);

    // The page is on screen: the current page of a shown, not minimized window.
    bool is_on_screen() const;
    // After a pass over `stats`: the terms within which the next records
    // change nothing this page's pass reaches (off screen, no overlay); false
    // when every record counts (on screen, the overlay shown).
    bool quiet_terms(const CurrentStats &stats, QuietPasses::Terms &terms);
    // A record within those terms that the pass did not get: kept as the
    // last one, as the pass would have kept it.
    void take_quiet_record(const CurrentStats &stats);
    // History changed under the page (a deletion by hand): every figure kept
    // from storage is read again when next shown.
    void forget_stored_figures();

    // The unproductive-streak notice for the running session of a pass.
    void _check_unproductive_streak(const RunningSession &session);

    // The heat map: the last 14 days from storage, coloured by productive
    // hours, with a tooltip each; a press on a day opens its journal. The
    // days are read in the background (once, and again after storage
    // announced a change or on another day); the cells keep what they show
    // until the read has come.
    void update_heatmap();

    // The cards below the fold (today's strip, the heat map and the
    // timelines) are built in the step after the window's first picture,
    // or at once when something needs them before; this builds them now
    // when they are not yet.
    void finish_build();

    // How the drill-downs reach the analytics page (owned by the window,
    // which builds it when it is first asked for).
    void set_analytics_page(std::function<AnalyticsPage *()> page) { analytics_ = std::move(page); }
    // Where the pass sends the overlay's data; none: the window's overlay.
    void set_overlay_target(std::function<void(const OverlayUpdate &)> target) { overlay_target_ = std::move(target); }

    // The window's game layer: the achievements with the strip and the rank,
    // and the category-limit alerts (owned by the window; either may be null).
    void set_gamification(Achievements *achievements, CategoryLimitAlerts *limit_alerts);
    Achievements *achievements() const { return achievements_; }
    CategoryLimitAlerts *limit_alerts() const { return limit_alerts_; }

    // The rank line of the sidebar, from the all-time deep-work time read
    // afresh.
    virtual void update_user_rank();
    // The dashboard's badge strip (filled by Achievements).
    virtual void update_achievements_ui();

    void update_deep_work_tooltip();

    // The goal of the days from `start_date` to `end_date` (both counted) in
    // seconds: each day's goal hours (`daily_goals`, Monday first) times 3600;
    // 0 when the start is after the end.
    std::int64_t _calculate_period_goal_sec(const QDate &start_date, const QDate &end_date) const;

    // The days of a period (0 today, 1 the last 7 days, 2 the last 30, today
    // included) and of the period of the same length before it.
    struct PeriodRanges
    {
        QDate start, end, prev_start, prev_end;
    };
    static PeriodRanges period_ranges(int period_id, const QDate &today);

    // The period bar's chosen period (0 Today, 1 the week, 2 the month).
    int checked_period() const;
    // The holder of the badge strip (the game layer fills it).
    QWidget *badge_strip() const;

    // The rings, the strip of the day and the two timelines take the look.
    void set_dark_charts(bool is_dark) override;
    // The project and task timelines alone.
    void set_dark_timelines(bool is_dark);
    // The theme switch: the live card's labels and the insights text.
    void update_colors(const ColorTable &colors) override;

    // --- State of the pass --------------------------------------------------------
    // The latest record of the tracker thread; empty until the first one.
    std::optional<CurrentStats> last_stats;
    // Application path -> its 48 x 48 icon; a null pixmap for a path without
    // a file. Each path is looked up on disk once.
    QHash<QString, QPixmap> _icon_cache;
    // The hour of the day of the last AI-coach balloon (-1 before the first).
    int _last_coach_hour = -1;
    // Unproductive seconds counted towards the next notice.
    std::int64_t _unprod_streak_sec = 0;

public Q_SLOTS:
    // Asks for another category of the running session and hands it to the engine.
    void correct_category();
    // The period bar: 0 shows today again from the last record; the week
    // and the month view fill the same widgets for their days.
    void _on_period_changed(int period_id);
    // "✨ Что поделать?": the "todo" task that fits the habit of this hour
    // (dashboard_coach.cpp).
    void _on_ai_suggest_clicked();
    // The journal of one day, on the analytics page.
    void _drilldown_day(const QString &date_str);
    // The journal of the dashboard's period filtered to one category.
    void _drilldown_category(const QString &category);

Q_SIGNALS:
    // Today was chosen again while a record exists: the window runs the pass
    // on last_stats.
    void today_refresh_requested();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _setup_dashboard_content();
    QWidget *_build_focus_row();
    QGridLayout *_build_bottom_grid();
    // The cards below the fold are wanted: built now unless the page waits
    // for its first picture (then the step after it builds them and draws
    // what came meanwhile). True when they exist.
    bool _lower_cards();
    // Shown for the first time: the lower cards are built in the step after
    // the window's first exposure (a second later at the latest).
    void _defer_lower_cards();
    void _read_heat_days(const QDate &today);

    // Step 5.1: the icon of the running application (each path looked up on
    // disk once), or none.
    const QPixmap *_icon_for(const QString &app_path);
    // The figures, focus and insights cards show one period's figures.
    void _show_figures(const dashboard::PeriodFigures &figures);
    void _send_overlay(const OverlayUpdate &update);
    // The blocks of a pass with Today shown: the rings, metrics and insights
    // (step 7), the achievement and category-limit checks (step 10) and the
    // tray texts (step 11).
    void _update_today_figures(const CurrentStats &stats);
    void _run_today_checks(const CurrentStats &stats);
    void _update_tray_texts(const CurrentStats &stats);
    // The widgets' part of a pass that is not paused: the live card, the
    // Today figures, the timelines and the heat map.
    void _update_page(const CurrentStats &stats);
    // The pause texts of a paused record.
    void _show_pause(const CurrentStats &stats);
    // On screen again: the widgets brought up to the last record, once.
    void _catch_up();
    // Storage, a setting or the tasks changed: the kept figures go, and a
    // page on screen shows the new ones once (soon after, coalesced).
    void _forget_stored(bool sessions, bool tasks, bool deep_work);

    // Today's figures from storage, for `day`.
    struct TodayStored
    {
        QDate day;
        AdvancedMetrics metrics;
        PlanningAccuracy accuracy;
        std::optional<LeadTime> lead;
    };
    // The figures of `today` to show: the last ones read when they are of
    // today, else none (neutral figures shown). When they are missing or
    // storage changed since, one read starts in the background; its result
    // redraws Today's figures once.
    const TodayStored *_today_stored(const QDate &today);
    void _read_today_stored(const QDate &today);
    // The period view's figures from storage, for `day`.
    struct PeriodStored
    {
        QDate day;
        PeriodStats stats;
        PeriodStats prev_stats;
        AdvancedMetrics adv;
    };
    const PeriodStored &_period_stored(int period_id, const QDate &today);
    // The figures, focus and insights cards show a period read from storage.
    void _show_period(int idx, const PeriodStored &stored);

    // Until a first record comes (a tracker that does not run sends none),
    // Today is shown from storage: the day's figures against yesterday, the
    // strip of the day and the timelines. Read in the background once the
    // page is on screen, and again after storage announced a change or on
    // another day; the first record takes over and they are no longer used.
    struct StoredDay
    {
        QDate day;
        PeriodStored period;
        decltype(CurrentStats::today_sessions) sessions;
    };
    void _show_stored_day();
    void _draw_stored_day();
    // The heat map and the stored day, drawn in a queued step (once the
    // window is up), coalesced.
    void _queue_stored_view();
    QStringList _project_names() const;
    std::optional<StoredDay> stored_day_;
    bool stored_day_fresh_ = false;
    bool stored_day_reading_ = false;
    bool stored_day_shown_ = false;     // drawn since it was read
    bool stored_view_queued_ = false;
    quint64 stored_day_generation_ = 0;

    std::optional<TodayStored> today_stored_;
    bool today_fresh_ = false;      // nothing changed since they were read
    bool today_reading_ = false;    // a read runs
    quint64 today_generation_ = 0;  // counts the changes; a read of an older one is stale
    std::optional<PeriodStored> period_stored_[3];
    // The heat map's 14 days and the day they were read on (the card
    // draws its cells again only when the days or the look changed); a
    // change storage announced since makes them stale.
    std::optional<std::vector<DailyStatsEntry>> heat_days_;
    QDate heat_day_;
    bool heat_fresh_ = false;
    bool heat_reading_ = false;
    bool heat_unseen_ = false;      // read, not yet drawn
    quint64 heat_generation_ = 0;
    // The lower cards: not yet built (a placeholder of about their height
    // holds their place, so the scroll bar and the cards above stay where
    // they will be), waiting for the first picture, and the looks their
    // charts take when built.
    QWidget *lower_placeholder_ = nullptr;
    bool lower_waiting_ = false;
    bool dark_charts_ = true;
    bool dark_timelines_ = true;
    QPointer<QWindow> watched_handle_;
    // Passes came while the page was off screen; a paused record among them
    // leaves the last record that was not paused here for the catch-up.
    bool page_stale_ = false;
    std::optional<CurrentStats> pending_live_;
    // The window whose minimizing and restoring the page follows.
    QPointer<QWidget> watched_window_;
    bool refresh_queued_ = false;

    // The cards.
    LiveCard *live_card_ = nullptr;
    PeriodBar *period_bar_ = nullptr;
    FiguresCard *figures_card_ = nullptr;
    FocusCard *focus_card_ = nullptr;
    InsightsCard *insights_card_ = nullptr;
    DayStripCard *day_strip_card_ = nullptr;
    HeatmapCard *heatmap_card_ = nullptr;
    TimelinesCard *timelines_card_ = nullptr;

    std::function<AnalyticsPage *()> analytics_;
    Achievements *achievements_ = nullptr;
    CategoryLimitAlerts *limit_alerts_ = nullptr;
    // Made on the first icon asked for (it needs the running application).
    std::unique_ptr<QFileIconProvider> icon_provider_;
    std::function<void(const OverlayUpdate &)> overlay_target_;
    // The session of the last unproductive-streak notice and its duration
    // then: a notice restarts the count of its own session only.
    QString notice_session_;
    LocalDateTime notice_start_;
    std::int64_t notice_duration_ = 0;
    // What the pass reads of the settings every second, read again only
    // after the settings changed (ConfigManager::generation).
    struct PassSettings
    {
        std::uint64_t generation = 0;
        bool show_overlay = false;
        bool notification_enabled = false;
        int notification_minutes = 0;
    };
    std::optional<PassSettings> pass_settings_;
    const PassSettings &_pass_settings();
    // The whole hours, minutes and efficiency of the tray line last set: the
    // line is written again only when one of them moved.
    std::optional<std::array<std::int64_t, 3>> tray_figures_;
};
