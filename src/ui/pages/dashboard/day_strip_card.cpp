#include "ui/pages/dashboard/day_strip_card.h"

#include "ui/pages/card.h"
#include "ui/widgets/activity_timeline.h"

#include <QLabel>
#include <QVBoxLayout>

DayStripCard::DayStripCard(QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    auto *strip = new QVBoxLayout(this);
    strip->setContentsMargins(20, 15, 20, 20);
    strip->addWidget(make_card_title(QStringLiteral("ХРОНОЛОГИЯ"), this));
    timeline = new ActivityTimeline(this);
    timeline->setObjectName(QStringLiteral("timeline"));
    strip->addWidget(timeline);
}

void DayStripCard::show_day(const decltype(CurrentStats::today_sessions) &sessions) { timeline->set_data(sessions); }

void DayStripCard::set_dark_charts(bool is_dark) { timeline->update_colors(is_dark); }
