#include "ui/category_limit_alerts.h"

#include "core/current_stats.h"
#include "core/timeline_entry.h"
#include "core/tracker_services.h"
#include "ui/app_context.h"
#include "ui/shell_actions.h"
#include "utils/config_manager.h"
#include "utils/config_values.h"
#include "utils/local_time.h"

#include <QHash>
#include <QRegularExpression>
#include <QSystemTrayIcon>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using json = ConfigManager::json;

// A time of day as "%H:%M" reads it: one or two digits for the hour (0-23)
// and for the minute (0-59), nothing around them.
std::optional<QTime> read_clock_time(const json &value)
{
    if (!value.is_string())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^(2[0-3]|[01][0-9]|[0-9]):([0-5][0-9]|[0-9])$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromStdString(value.get<std::string>()));
    if (!m.hasMatch())
        return std::nullopt;
    return QTime(m.captured(1).toInt(), m.captured(2).toInt());
}

// One limit as the pass applies it today.
struct ActiveLimit
{
    QString category;
    QString limit_text; // `limit_min` as stored, for the alert's text
    double limit_sec = 0;
    bool all_day = true;
    bool window_readable = true;
    LocalDateTime window_start;
    LocalDateTime window_end;
    double spent_sec = 0;
};

bool applies_on(const json &record, int weekday)
{
    const auto days = record.find("days");
    if (days == record.end() || !days->is_array())
        return true; // all seven days
    return std::any_of(days->begin(), days->end(),
                       [weekday](const json &d) { return d.is_number() && d.get<double>() == weekday; });
}

// The allowance in minutes: a number (a flag counts as 0 or 1); anything else none.
double limit_minutes(const json &record)
{
    const auto it = record.find("limit_min");
    if (it == record.end())
        return 0;
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (it->is_number())
        return it->get<double>();
    return 0;
}

// The limit `record` of `category` as it stands today (weekday 0: Monday),
// with its time window; none when it does not apply today or limits nothing.
std::optional<ActiveLimit> active_limit(const std::string &category, const json &record, int weekday,
                                        const QDate &today)
{
    if (!record.is_object() || !applies_on(record, weekday))
        return std::nullopt;
    const double limit_sec = limit_minutes(record) * 60;
    if (limit_sec <= 0)
        return std::nullopt;
    ActiveLimit limit;
    limit.category = QString::fromStdString(category);
    limit.limit_text = config_values::to_text(record.at("limit_min")).value_or(QString());
    limit.limit_sec = limit_sec;
    const auto all_day = record.find("all_day");
    limit.all_day = all_day == record.end() || config_values::to_truth(*all_day);
    if (!limit.all_day) {
        const auto start = record.find("start_time");
        const auto end = record.find("end_time");
        const auto start_time = start == record.end() ? std::optional<QTime>(QTime(0, 0)) : read_clock_time(*start);
        const auto end_time = end == record.end() ? std::optional<QTime>(QTime(23, 59)) : read_clock_time(*end);
        limit.window_readable = start_time && end_time;
        if (limit.window_readable) {
            limit.window_start = LocalDateTime(today, *start_time, 0);
            limit.window_end = LocalDateTime(today, *end_time, 0);
        }
    }
    return limit;
}

} // namespace

CategoryLimitAlerts::CategoryLimitAlerts(AppContext &context, QObject *parent)
    : QObject(parent), context_(context), _current_date(context.clock().now().date())
{
    setObjectName(QStringLiteral("category_limit_alerts"));
}

void CategoryLimitAlerts::rearm(const QString &category)
{
    _notified_limits.remove(category);
    _notified_limits.remove(category + QStringLiteral("_warn"));
}

void CategoryLimitAlerts::_check_category_limits(const CurrentStats &stats)
{
    _check_category_limits(stats.today_sessions);
}

// The day's active limits as read from the settings, and the time each
// limit's category had in the shared part of the last timeline seen. Kept
// while the settings, the day and that part stay the same, so a pass adds
// only the entry after the shared part (the running session).
struct CategoryLimitAlerts::Plan
{
    json limits;                  // as read; empty: no limits
    std::uint64_t generation = 0; // of the settings they were read from
    QDate day;
    std::vector<ActiveLimit> active;
    QHash<QString, std::size_t> by_category;

    std::shared_ptr<const SharedTimeline::List> part; // null: nothing kept
    std::vector<double> part_spent;                   // per active limit

    // Adds `entry` to its category's limit in `spent` (an entry without an
    // end up to `now`), within the limit's window unless it is all day;
    // false when the entry counted up to now, so the sum holds only for now.
    bool add(const TimelineEntry &entry, const LocalDateTime &now, std::vector<double> &spent) const
    {
        const auto found = by_category.constFind(entry.category);
        if (found == by_category.constEnd() || !entry.start_time.is_valid())
            return true;
        const ActiveLimit &limit = active[*found];
        const bool ended = entry.end_time.is_valid();
        const LocalDateTime end = ended ? entry.end_time : now;
        if (limit.all_day) {
            spent[*found] += entry.start_time.secs_to(end);
        } else if (limit.window_readable) {
            const LocalDateTime from = std::max(limit.window_start, entry.start_time);
            const LocalDateTime to = std::min(limit.window_end, end);
            if (from < to)
                spent[*found] += from.secs_to(to);
        }
        return ended;
    }
};

CategoryLimitAlerts::~CategoryLimitAlerts() = default;

void CategoryLimitAlerts::_check_category_limits(const SharedTimeline &today_sessions)
{
    const LocalDateTime now = context_.clock().now();
    const QDate today = now.date();
    if (today > _current_date) {
        _notified_limits.clear();
        _current_date = today;
    }
    if (!_plan_limits(today))
        return;
    _sum_spent(today_sessions, now);
    _notify_limits();
}

bool CategoryLimitAlerts::_plan_limits(const QDate &today)
{
    // The settings are read again only after they changed.
    ConfigManager &config = context_.config();
    const std::uint64_t generation = config.generation();
    if (plan_ && plan_->day == today && plan_->generation == generation) {
        if (plan_->limits.empty())
            return false;
    } else if (json limits = config.category_limits(); limits.empty()) {
        plan_ = std::make_unique<Plan>();
        plan_->day = today;
        plan_->generation = generation;
        return false;
    } else if (plan_ && plan_->day == today && plan_->limits == limits) {
        plan_->generation = generation;
    } else {
        auto plan = std::make_unique<Plan>();
        plan->day = today;
        const int weekday = today.dayOfWeek() - 1; // 0 = Monday
        for (auto it = limits.begin(); it != limits.end(); ++it) {
            std::optional<ActiveLimit> limit = active_limit(it.key(), it.value(), weekday, today);
            if (!limit)
                continue;
            plan->by_category.insert(limit->category, plan->active.size());
            plan->active.push_back(std::move(*limit));
        }
        plan->limits = std::move(limits);
        plan->generation = generation;
        plan_ = std::move(plan);
    }
    return !plan_->active.empty();
}

void CategoryLimitAlerts::_sum_spent(const SharedTimeline &today_sessions, const LocalDateTime &now)
{
    // One walk over the timeline adds each entry to its category's limit;
    // the shared part's sums are kept for the next pass.
    const std::shared_ptr<const SharedTimeline::List> &part = today_sessions.shared_entries();
    if (!part || part != plan_->part) {
        plan_->part.reset();
        plan_->part_spent.assign(plan_->active.size(), 0.0);
        bool lasting = true; // no entry counted up to now: the sums hold for later passes
        if (part)
            for (const TimelineEntry &entry : *part)
                lasting = plan_->add(entry, now, plan_->part_spent) && lasting;
        if (lasting)
            plan_->part = part;
    }
    std::vector<double> spent = plan_->part_spent;
    if (const std::shared_ptr<const TimelineEntry> &last = today_sessions.last_entry())
        plan_->add(*last, now, spent);
    std::vector<ActiveLimit> &active = plan_->active;
    for (std::size_t i = 0; i < active.size(); ++i)
        active[i].spent_sec = spent[i];
}

bool CategoryLimitAlerts::quiet_terms(const SharedTimeline &today_sessions, QuietPasses::Terms &terms) const
{
    if (!plan_)
        return false;
    if (plan_->active.empty())
        return true;
    // The closed entries' sums must hold for later passes; then only the
    // last entry's category can reach a mark, and its sum only grows with
    // the entry's length (a part of it within a window of the day).
    if (today_sessions.shared_entries() != plan_->part)
        return false;
    const std::shared_ptr<const TimelineEntry> &last = today_sessions.last_entry();
    if (!last)
        return true;
    const auto found = plan_->by_category.constFind(last->category);
    if (found == plan_->by_category.constEnd())
        return true;
    const ActiveLimit &limit = plan_->active[*found];
    // A window that does not read counts nothing.
    if (!limit.all_day && !limit.window_readable)
        return true;
    std::optional<std::pair<LocalDateTime, LocalDateTime>> window;
    if (!limit.all_day)
        window.emplace(limit.window_start, limit.window_end);
    const double spent = plan_->part_spent[*found];
    if (!_notified_limits.contains(limit.category + QStringLiteral("_warn")) && limit.spent_sec < 0.9 * limit.limit_sec)
        terms.last_entry_bounds.push_back({spent, 0.9 * limit.limit_sec, window});
    if (!_notified_limits.contains(limit.category))
        terms.last_entry_bounds.push_back({spent, limit.limit_sec, window});
    return true;
}

void CategoryLimitAlerts::_notify_limits()
{
    ShellActions &shell = context_.shell();
    for (const ActiveLimit &limit : plan_->active) {
        // The key is made only within the warning's band.
        const bool warn = limit.spent_sec >= 0.9 * limit.limit_sec && limit.spent_sec < limit.limit_sec;
        const QString warn_key = warn ? limit.category + QStringLiteral("_warn") : QString();
        if (warn && !_notified_limits.contains(warn_key)) {
            const auto remaining = static_cast<long long>((limit.limit_sec - limit.spent_sec) / 60);
            shell.show_tray_message(QStringLiteral("⚠️ Лимит близко!"),
                                    QStringLiteral("Исчерпано 90% времени на «") + limit.category
                                        + QStringLiteral("». Осталось ~") + QString::number(remaining)
                                        + QStringLiteral(" мин."),
                                    QSystemTrayIcon::Warning, 5000);
            _notified_limits.insert(warn_key);
        }
        if (limit.spent_sec >= limit.limit_sec && !_notified_limits.contains(limit.category)) {
            shell.show_tray_message(QStringLiteral("🛑 Лимит исчерпан!"),
                                    QStringLiteral("Превышен лимит (") + limit.limit_text + QStringLiteral(" мин) для «")
                                        + limit.category + QStringLiteral("»."),
                                    QSystemTrayIcon::Critical, 7000);
            _notified_limits.insert(limit.category);
        }
    }
}
