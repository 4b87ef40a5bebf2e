#pragma once

#include "ui/pages/page.h"

struct CurrentStats;

// The dashboard page (page 0): the live session, the day's figures, the goal
// rings, the heat map and the achievements strip.
class DashboardPage : public Page
{
    Q_OBJECT
public:
    explicit DashboardPage(AppContext &context, QWidget *parent = nullptr);

    // Today's statistics from the tracker thread, about once a second while
    // tracking (connected to AppContext::statsUpdated).
    virtual void update_dashboard(const CurrentStats &stats) { Q_UNUSED(stats); }
    // The rank line of the sidebar, from the all-time deep-work time.
    virtual void update_user_rank() {}
    // The dashboard's badge strip.
    virtual void update_achievements_ui() {}
};
