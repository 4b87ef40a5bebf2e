// StatsStore: focus metrics (deep work, focus streaks, context switches),
// the habit profile and the productive time per task.
#include "core/storage/stats_store.h"

#include "core/idle_category.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace {

const QString &kProductive = stored_text::kYes;

constexpr std::int64_t kIdleBreakSec = 300;        // a longer idle row ends both streaks
constexpr std::int64_t kSwitchNoiseSec = 10;       // shorter unproductive rows are noise
constexpr std::int64_t GRACE_PERIOD_MAX = 60;      // non-deep time a deep streak absorbs
constexpr std::int64_t DEEP_WORK_THRESHOLD = 900;  // the least deep streak that counts
constexpr std::int64_t kMetricsRowLimit = 10000;

struct FocusRow
{
    std::int64_t duration = 0;
    QString category;
    QString project;
    bool productive = false;
};

// The walk over a period's sessions, oldest first.
class FocusWalk
{
public:
    FocusWalk(AdvancedMetrics &out, const QStringList &deep_cats, const QStringList &deep_projs)
        : m_(out), deep_cats_(deep_cats), deep_projs_(deep_projs)
    {
    }

    void step(const FocusRow &row)
    {
        const std::int64_t dur = row.duration;
        if (row.category == kIdleCategory) {
            if (dur > kIdleBreakSec && in_deep_)
                close_deep();
            if (dur > kIdleBreakSec && focus_ > 0) {
                streaks_.push_back(focus_);
                focus_ = 0;
                last_ = Last::Unset;
            }
            return;
        }

        if (row.productive)
            focus_ += dur;
        else if (dur > kSwitchNoiseSec && last_ == Last::Productive && focus_ > 0) {
            streaks_.push_back(focus_);
            ++m_.context_switches;
            focus_ = 0;
        }
        if (dur > kSwitchNoiseSec || row.productive)
            last_ = row.productive ? Last::Productive : Last::Unproductive;

        const bool deep = deep_cats_.contains(row.category) || deep_projs_.contains(row.project);
        if (deep) {
            if (!in_deep_) {
                in_deep_ = true;
                deep_streak_ = dur;
            } else {
                deep_streak_ += dur;
            }
            grace_used_ = 0;
        } else if (in_deep_) {
            grace_used_ += dur;
            if (grace_used_ > GRACE_PERIOD_MAX)
                close_deep();
            else
                deep_streak_ += dur;
        }
    }

    void finish()
    {
        // A streak still running counts only once it reached the threshold.
        if (in_deep_ && deep_streak_ >= DEEP_WORK_THRESHOLD) {
            m_.deep_work_sec += deep_streak_;
            m_.max_deep_streak_sec = std::max(m_.max_deep_streak_sec, deep_streak_);
        }
        if (focus_ > 0)
            streaks_.push_back(focus_);
        if (!streaks_.empty()) {
            double sum = 0;
            for (const std::int64_t s : streaks_)
                sum += static_cast<double>(s);
            m_.avg_focus_sec = sum / static_cast<double>(streaks_.size());
        }
    }

private:
    void close_deep()
    {
        if (deep_streak_ >= DEEP_WORK_THRESHOLD)
            m_.deep_work_sec += deep_streak_;
        m_.max_deep_streak_sec = std::max(m_.max_deep_streak_sec, deep_streak_);
        in_deep_ = false;
        deep_streak_ = 0;
    }

    AdvancedMetrics &m_;
    const QStringList &deep_cats_;
    const QStringList &deep_projs_;
    std::vector<std::int64_t> streaks_;
    std::int64_t focus_ = 0;
    // Whether the last row that counted was productive; unset at the start
    // and after an idle break.
    enum class Last { Unset, Productive, Unproductive } last_ = Last::Unset;
    bool in_deep_ = false;
    std::int64_t deep_streak_ = 0;
    std::int64_t grace_used_ = 0;
};

} // namespace

AdvancedMetrics StatsStore::get_advanced_metrics(const QString &start_date_str, const QString &end_date_str,
                                                  const QStringList &deep_cats, const QStringList &deep_projs)
{
    AdvancedMetrics metrics;
    try {
        // The period's most recently saved sessions (as the journal picks
        // them), walked in the order they happened: a row saved late (the
        // break part of a split idle period) still falls into its place.
        std::vector<FocusRow> rows;
        {
            db::Connection conn = _connect(); // a reader: no storage lock
            db::Statement st = conn.prepare(
                "SELECT duration, category, project, productive FROM activities "
                "WHERE id IN (SELECT id FROM activities WHERE date_str >= ?1 AND date_str <= ?2 "
                "ORDER BY timestamp DESC, id DESC LIMIT ?3) "
                "ORDER BY start_time ASC, end_time ASC, id ASC");
            st.bind_all(start_date_str, end_date_str, kMetricsRowLimit);
            while (st.step())
                rows.push_back(FocusRow{st.int64(0), st.text(1), st.text(2), st.text(3) == kProductive});
        }
        FocusWalk walk(metrics, deep_cats, deep_projs);
        for (const FocusRow &row : rows)
            walk.step(row);
        walk.finish();
    } catch (const std::exception &e) {
        spdlog::error("⚠️ Ошибка get_advanced_metrics: {}", e.what());
    }
    return metrics;
}

HabitProfile StatsStore::get_habit_profile(int days)
{
    HabitProfile profile;
    try {
        const QString first = _today().addDays(-days).toString(kDateFormat);
        db::Connection conn = _connect();
        // "+productive" keeps the two-valued mark out of the index choice:
        // without statistics the planner would take idx_prod and read the
        // whole history instead of the window's dates.
        db::Statement st = conn.prepare(
            "SELECT strftime('%H', start_time) AS hour, category, SUM(duration) AS total FROM activities "
            "WHERE date_str >= ? AND +productive = '" TEMPOVIA_TEXT_YES "' GROUP BY hour, category ORDER BY hour ASC, total DESC");
        st.bind(1, first);
        while (st.step()) {
            // Sessions whose start cannot be read have no hour; they are left
            // out rather than spoiling the whole profile.
            bool ok = false;
            const int hour = st.text(0).toInt(&ok);
            if (!ok || hour < 0 || hour > 23 || st.is_null(1))
                continue;
            profile.try_emplace(hour, st.text(1));
        }
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка get_habit_profile: {}", e.what());
    }
    return profile;
}

std::vector<TaskStatsRow> StatsStore::get_task_stats_for_period(const QString &start_date_str,
                                                                 const QString &end_date_str)
{
    std::vector<TaskStatsRow> rows;
    try {
        db::Connection conn = _connect();
        // Planned on the period's dates ("+" keeps idx_prod out of the choice).
        db::Statement st = conn.prepare(
            "SELECT t.title, t.status, t.estimate_sec, t.project, SUM(a.duration) AS period_spent_sec "
            "FROM activities a JOIN tasks t ON t.id = a.task_id "
            "WHERE a.date_str >= ? AND a.date_str <= ? AND +a.productive = '" TEMPOVIA_TEXT_YES "' "
            "GROUP BY t.id ORDER BY period_spent_sec DESC, t.id ASC");
        st.bind_all(start_date_str, end_date_str);
        while (st.step()) {
            TaskStatsRow r;
            r.title = st.text(0);
            r.status = st.text(1);
            r.estimate_sec = st.int64(2);
            r.project = st.opt_text(3);
            r.period_spent_sec = st.int64(4);
            rows.push_back(std::move(r));
        }
    } catch (const std::exception &e) {
        spdlog::error("Ошибка get_task_stats_for_period: {}", e.what());
    }
    return rows;
}
