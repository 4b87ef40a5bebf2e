// StatsStore: planning analytics of finished tasks (estimate accuracy, lead
// time against touch time).
#include "core/storage/stats_store.h"

#include "utils/pymath.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace {

// The task hint that a task's sessions carry: the task's whole keyword text,
// or "[title]" when the keyword is empty; NULL (matching no session) when the
// keyword is NULL. Over the tasks row `t`.
#define TEMPOVIA_HINT_OF_TASK "(CASE WHEN t.keyword != '' THEN t.keyword WHEN t.keyword = '' THEN '[' || t.title || ']' END)"

// Seconds of the productive sessions that carry the task's hint, correlated
// over `t`; planned on the hint index ("+" keeps the two-valued idx_prod out
// of the choice, which would read every productive session once per task).
constexpr const char *kSpentByHint =
    "(SELECT COALESCE(SUM(a.duration), 0) FROM activities a WHERE +a.productive = '" TEMPOVIA_TEXT_YES "' AND a.task_hint = "
    TEMPOVIA_HINT_OF_TASK ")";

// The finished tasks, the last completed first, with their hints. The lead
// time is the first of them with more than an hour of such sessions: its sum
// alone is read (usually the first task's), not every finished task's.
constexpr const char *kFinishedTasksNewestFirst =
    "SELECT t.title, t.created_at, t.completed_at, " TEMPOVIA_HINT_OF_TASK " FROM tasks t "
    "WHERE t.status = 'done' AND t.completed_at IS NOT NULL ORDER BY t.completed_at DESC, t.id DESC";
// Seconds of the productive sessions of one hint, from the hint-and-time index.
constexpr const char *kSpentOfHint =
    "SELECT COALESCE(SUM(a.duration), 0) FROM activities a WHERE +a.productive = '" TEMPOVIA_TEXT_YES "' "
    "AND a.task_hint = ?";

#undef TEMPOVIA_HINT_OF_TASK

constexpr std::int64_t kUsecPerDay = 86'400'000'000LL;

} // namespace

PlanningAccuracy StatsStore::get_planning_accuracy()
{
    PlanningAccuracy result;
    try {
        std::vector<std::pair<std::int64_t, std::int64_t>> tasks; // estimate, spent
        {
            db::Connection conn = _connect();
            db::Statement st = conn.prepare(std::string("SELECT t.estimate_sec, ") + kSpentByHint
                                            + " FROM tasks t WHERE t.status = 'done' AND t.estimate_sec > 0");
            while (st.step())
                tasks.emplace_back(st.int64(0), st.int64(1));
        }
        if (tasks.empty())
            return result;
        std::int64_t total_estimate = 0;
        std::int64_t total_spent = 0;
        std::int64_t underestimated = 0;
        for (const auto &[estimate, spent] : tasks) {
            total_estimate += estimate;
            total_spent += spent;
            if (spent > estimate)
                ++underestimated;
        }
        const double accuracy = total_spent > 0
                                    ? static_cast<double>(total_estimate) / static_cast<double>(total_spent) * 100
                                    : 100.0;
        const auto count = static_cast<std::int64_t>(tasks.size());
        result.total_tasks = count;
        result.accuracy_pct = std::min<std::int64_t>(100, pymath::trunc(accuracy));
        result.underestimated_pct =
            pymath::trunc(static_cast<double>(underestimated) / static_cast<double>(count) * 100);
    } catch (const std::exception &e) {
        spdlog::error("Ошибка get_planning_accuracy: {}", e.what());
        return PlanningAccuracy{};
    }
    return result;
}

std::optional<LeadTime> StatsStore::get_lead_time_analytics()
{
    try {
        QString title;
        QString created_text;
        QString completed_text;
        std::int64_t spent = 0;
        bool found = false;
        {
            db::Connection conn = _connect();
            db::Statement tasks = conn.prepare(kFinishedTasksNewestFirst);
            db::Statement spent_of = conn.prepare(kSpentOfHint);
            while (!found && tasks.step()) {
                // A task without a keyword (NULL) has no sessions.
                if (tasks.is_null(3))
                    continue;
                spent_of.reset();
                spent_of.bind(1, tasks.text(3));
                const std::int64_t task_spent = spent_of.step() ? spent_of.int64(0) : 0;
                if (task_spent <= 3600)
                    continue;
                title = tasks.text(0);
                created_text = tasks.text(1);
                completed_text = tasks.text(2);
                spent = task_spent;
                found = true;
            }
        }
        if (!found)
            return std::nullopt;
        const auto created = LocalDateTime::parse(created_text);
        const auto completed = LocalDateTime::parse(completed_text);
        if (!created)
            throw std::runtime_error("Invalid isoformat string: '" + created_text.toStdString() + "'");
        if (!completed)
            throw std::runtime_error("Invalid isoformat string: '" + completed_text.toStdString() + "'");
        LeadTime lead;
        lead.title = title;
        // Whole days, the part-day dropped (a completion before the creation
        // gives a negative count, and so the least of one day).
        lead.lead_days = std::max<std::int64_t>(1, pymath::floor_div(completed->usecs() - created->usecs(), kUsecPerDay));
        lead.touch_hours = pymath::round(static_cast<double>(spent) / 3600, 1);
        return lead;
    } catch (const std::exception &e) {
        spdlog::error("Ошибка get_lead_time_analytics: {}", e.what());
        return std::nullopt;
    }
}
