#pragma once

#include "core/current_stats.h"

#include <QFrame>

class ActivityTimeline;

// The dashboard's strip of the day ("ХРОНОЛОГИЯ"): today's sessions over 24 hours.
class DayStripCard : public QFrame
{
    Q_OBJECT
public:
    explicit DayStripCard(QWidget *parent);

    void show_day(const decltype(CurrentStats::today_sessions) &sessions);
    void set_dark_charts(bool is_dark);

private:
    ActivityTimeline *timeline = nullptr;
};
