#pragma once

#include "core/ml/training_row.h"
#include "core/storage/store_base.h"
#include "core/storage_stats.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The statistics queries: the journal and the period figures
// (stats_store.cpp), focus metrics, the habit profile and the time per task
// (stats_focus.cpp), planning accuracy and lead time (stats_planning.cpp),
// the classifier's training rows and the count of corrections
// (stats_training.cpp); their summary tables in summary_tables.cpp.
// Read-only. Periods are two "%Y-%m-%d" dates, both included, matched
// against the date on which a session ended. Failures are logged and
// answered with the record as far as it was filled (lists of days stay
// complete, with zeros). Sessions still in the buffer are not seen.
class StatsStore : public StoreBase
{
public:
    explicit StatsStore(Database &db) : StoreBase(db) {}

    static constexpr std::int64_t kDefaultJournalLimit = 500;
    // The most rows one journal call reads, whatever the caller asks for.
    static constexpr std::int64_t kMaxJournalLimit = 10000;

    // Journal rows of the period, most recently saved first. `limit` is
    // bounded to 0..kMaxJournalLimit; a negative limit reads the maximum.
    std::vector<JournalRow> get_log_for_period(const QString &start_date_str, const QString &end_date_str,
                                               std::int64_t limit = kDefaultJournalLimit);
    PeriodStats get_period_stats(const QString &start_date_str, const QString &end_date_str);
    // `days` entries, oldest first, ending with today; empty for days <= 0.
    std::vector<DailyStatsEntry> get_daily_stats(int days = 14);
    // Seven entries, oldest first, ending with today.
    std::vector<WeeklyTrendEntry> get_weekly_trend();
    // Seven entries, oldest first, ending with `last_day`.
    std::vector<WeeklyTrendEntry> get_weekly_trend(const QDate &last_day);
    // The seconds of each category on each date of the period, counted over
    // every session (no row cap), in the order the journal would first name
    // them: dates ascending, within a date the category whose latest session
    // was saved last first. With `only` given, just those categories.
    std::vector<DailyCategoryTotal> get_daily_category_totals(const QString &start_date_str,
                                                              const QString &end_date_str,
                                                              const std::optional<QStringList> &only = std::nullopt);
    PunchCardMatrix get_punch_card_data(const QString &start_date_str, const QString &end_date_str);

    // The newest `limit` sessions categorised by the rules or by hand.
    std::vector<MLTrainingRow> get_all_data_for_ml(std::int64_t limit = 10000);
    // Sessions corrected by hand since `since_timestamp` (ISO text, compared as
    // text): saved after it, or corrected after it (the journal, the return
    // from idle), each session once; all sessions corrected by hand when it
    // is empty.
    std::int64_t get_new_corrections_count(const QString &since_timestamp);

    // Deep work, focus streaks and context switches of the period, walked in
    // time order over its 10,000 most recently saved sessions.
    AdvancedMetrics get_advanced_metrics(const QString &start_date_str, const QString &end_date_str,
                                         const QStringList &deep_cats, const QStringList &deep_projs);
    HabitProfile get_habit_profile(int days = 14);
    std::vector<TaskStatsRow> get_task_stats_for_period(const QString &start_date_str, const QString &end_date_str);

    PlanningAccuracy get_planning_accuracy();
    std::optional<LeadTime> get_lead_time_analytics();
};
