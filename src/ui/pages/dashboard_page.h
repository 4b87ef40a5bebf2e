#pragma once

#include "ui/pages/page.h"

class Achievements;
class CategoryLimitAlerts;
class QFrame;
class QHBoxLayout;
class QPushButton;
struct CurrentStats;

// The dashboard page (page 0): the live session, the day's figures, the goal
// rings, the heat map and the achievements strip.
class DashboardPage : public Page
{
    Q_OBJECT
public:
    explicit DashboardPage(AppContext &context, QWidget *parent = nullptr);

    // The window's game layer: the achievements with the strip and the rank,
    // and the category-limit alerts (owned by the window; either may be null).
    void set_gamification(Achievements *achievements, CategoryLimitAlerts *limit_alerts);
    Achievements *achievements() const { return achievements_; }
    CategoryLimitAlerts *limit_alerts() const { return limit_alerts_; }

    // Today's statistics from the tracker thread, about once a second while
    // tracking (connected to AppContext::statsUpdated).
    virtual void update_dashboard(const CurrentStats &stats) { Q_UNUSED(stats); }
    // The rank line of the sidebar, from the all-time deep-work time.
    virtual void update_user_rank();
    // The dashboard's badge strip.
    virtual void update_achievements_ui();

    void update_colors(const ColorTable &colors) override;

    // The badge strip at the right end of the period bar (filled by Achievements).
    QWidget *achievements_container = nullptr;
    QHBoxLayout *achievements_layout = nullptr;
    // "✨ Что поделать?" on the insights card.
    QPushButton *btn_ai_suggest = nullptr;

    // The deep-work card of the focus metrics (null until it is built). Its
    // tooltip names the deep-work categories and projects: set whenever one
    // of the two settings changes (the deep-work dialog writes both), and by
    // Today's refresh.
    QFrame *deep_work_frame = nullptr;
    void update_deep_work_tooltip();

public Q_SLOTS:
    // Offers the "todo" task that fits the habit of this hour (dashboard_coach.cpp).
    void _on_ai_suggest_clicked();

private:
    Achievements *achievements_ = nullptr;
    CategoryLimitAlerts *limit_alerts_ = nullptr;
};
