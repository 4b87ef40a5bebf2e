#pragma once

#include "core/shared_timeline.h"

#include <QDate>
#include "ui/quiet_passes.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class AppContext;
struct CurrentStats;

// The daily allowances of the categories (`category_limits`): on each pass
// over today's timeline it adds up the time of every limited category and
// raises two tray alerts per category and day, a warning at 90 % of the
// allowance and an alert when it is used up. Nothing is blocked; the alerts
// only inform, whether gamification is on or off. The settings are only read.
//
// Which alerts were shown today is kept in memory only (after a restart both
// can come again). The set belongs to one date: the first pass of a later day
// empties it; a clock set back to an earlier day does not. All time comes from
// the context's clock. The window owns the object. GUI thread only.
class CategoryLimitAlerts : public QObject
{
    Q_OBJECT
public:
    explicit CategoryLimitAlerts(AppContext &context, QObject *parent = nullptr);
    ~CategoryLimitAlerts() override;

    // One pass (the live pass, while Today is shown), over the statistics'
    // `today_sessions`: the running entry counts up to the moment the
    // statistics were taken, an entry without an end up to now.
    void _check_category_limits(const CurrentStats &stats);
    void _check_category_limits(const SharedTimeline &today_sessions);

    // After a check over `today_sessions`: what the next records must keep
    // for no alert to come (the sum of the last entry's category below its
    // next mark); false when the check's sums depend on the clock.
    bool quiet_terms(const SharedTimeline &today_sessions, QuietPasses::Terms &terms) const;

    // Lets both alerts of `category` come again today (the limits editor
    // calls it after storing the category's limit).
    void rearm(const QString &category);

    // The alerts shown today: the category's name once its allowance was used
    // up, the name followed by "_warn" once the 90 % warning was shown.
    const QSet<QString> &notified_limits() const { return _notified_limits; }
    // The day the set belongs to.
    QDate current_date() const { return _current_date; }

private:
    struct Plan;
    // The day's active limits, made again only after the day or the settings
    // changed; false when no limit applies now.
    bool _plan_limits(const QDate &today);
    // Each active limit's time spent so far today.
    void _sum_spent(const SharedTimeline &today_sessions, const LocalDateTime &now);
    // The 90 % warning and the used-up alert, each once a day.
    void _notify_limits();

    AppContext &context_;
    std::unique_ptr<Plan> plan_;
    QSet<QString> _notified_limits;
    QDate _current_date;
};
