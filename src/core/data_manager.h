#pragma once

#include "core/storage/correction_store.h"
#include "core/storage/database.h"
#include "core/storage/export_store.h"
#include "core/storage/project_store.h"
#include "core/storage/retention_store.h"
#include "core/storage/session_store.h"
#include "core/storage/stats_store.h"
#include "core/storage/task_store.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The storage of Tempovia: the database "activity_data.db" in the data folder
// (plain SQLite, or SQLCipher-encrypted with the master password), its schema
// and migrations, the start-up backups, the buffered session writes, the
// corrections and the audit log, the statistics, tasks and exports.
//
// One instance per process, built by start-up and shared by the GUI, tracker
// and REST threads. A facade: each operation forwards to the narrow store
// that holds it (core/storage/), and the stores are given by accessor, so a
// page may include only the store it uses ("core/storage/task_store.h").
// The Database owns what the stores share (the connection gate, the storage
// lock, the listeners, the reference date); its header tells the locks and
// their order. Every operation opens its own connection and closes it;
// public operations catch their own failures, log them and answer a neutral
// result. Only the constructor lets errors out: DatabaseAccessError when the
// password (or its absence) is refused, DatabaseDamagedError when the file is
// damaged, db::Error or std::runtime_error for any other failure of the
// set-up.
class DataManager
{
public:
    // Makes the storage folders, opens the database (keyed with `db_password`
    // when it is set and not empty) and brings the schema up to date; the
    // start-up copy follows with run_startup_backup. `db_name` is a file name
    // inside the data folder.
    explicit DataManager(const QString &db_name = QStringLiteral("activity_data.db"), int buffer_size = 10,
                         const std::optional<QString> &db_password = std::nullopt)
        : database_(db_name, db_password), sessions_(database_, buffer_size), corrections_(database_, sessions_),
          tasks_(database_), stats_(database_), projects_(database_), exports_(database_, sessions_),
          retention_(database_, sessions_, corrections_)
    {
    }
    // Stops the buffer timer and writes what the buffer still holds.
    ~DataManager() = default;
    DataManager(const DataManager &) = delete;
    DataManager &operator=(const DataManager &) = delete;

    // ------------------------------------------------------------- The stores
    Database &database() { return database_; }
    SessionStore &sessions() { return sessions_; }
    CorrectionStore &corrections() { return corrections_; }
    TaskStore &tasks() { return tasks_; }
    StatsStore &stats() { return stats_; }
    ProjectStore &projects() { return projects_; }
    ExportStore &exports() { return exports_; }
    RetentionStore &retention() { return retention_; }

    QString data_dir() const { return database_.data_dir(); }
    QString db_name() const { return database_.db_name(); } // full path of the database file

    // Told of every committed change of the sessions and the tasks
    // (core/storage_changes.h).
    StorageListeners &change_listeners() { return database_.change_listeners(); }

    // ------------------------------------------------ Connection and encryption
    // (Database: core/storage/database.h)
    bool change_db_encryption(const std::optional<QString> &new_password = std::nullopt,
                              QStringList *kept_copies = nullptr)
    {
        return database_.change_db_encryption(new_password, kept_copies);
    }
    bool is_encrypted() const { return database_.is_encrypted(); }
    static bool cipher_available() { return Database::cipher_available(); }

    // ------------------------------------------ Schema, migrations and backups
    // (Database)
    using BackupOutcome = Database::BackupOutcome;
    BackupOutcome run_startup_backup() { return database_.run_startup_backup(); }
    bool verify_summary_tables() { return database_.verify_summary_tables(); }
    void set_damage_listener(std::function<void()> listener) { database_.set_damage_listener(std::move(listener)); }
    bool damage_found() const { return database_.damage_found(); }
    std::optional<QString> take_damage_notice() { return database_.take_damage_notice(); }

    // --------------------------------------- Session write buffer, today's data
    // (SessionStore: core/storage/session_store.h)
    void add_session_data(const SessionRecord &data) { sessions_.add_session_data(data); }
    void flush() { sessions_.flush(); }
    std::vector<TimelineEntry> get_today_data() { return sessions_.get_today_data(); }
    std::vector<TimelineEntry> _sessions_for_date(const QString &date_str)
    {
        return sessions_._sessions_for_date(date_str);
    }
    std::size_t buffered_count() const { return sessions_.buffered_count(); }
    void set_buffer_max_age(std::chrono::milliseconds age) { sessions_.set_buffer_max_age(age); }
    static constexpr std::size_t kMaxPendingRecords = SessionStore::kMaxPendingRecords;

    // ------------------------------------------------------------ Task store
    // (TaskStore: core/storage/task_store.h)
    std::int64_t add_task(const std::optional<QString> &title, const QString &project, const QString &keyword,
                          std::int64_t estimate_sec, const QString &description = QString(),
                          const std::optional<QString> &start_date = std::nullopt,
                          const std::optional<QString> &end_date = std::nullopt,
                          const TaskDependsOn &depends_on = {}, const QString &priority = QStringLiteral("medium"),
                          const QString &checklist = QStringLiteral("[]"), const QString &tags = QStringLiteral("[]"))
    {
        return tasks_.add_task(title, project, keyword, estimate_sec, description, start_date, end_date, depends_on,
                               priority, checklist, tags);
    }
    bool update_task_status(std::int64_t task_id, const QString &new_status)
    {
        return tasks_.update_task_status(task_id, new_status);
    }
    bool delete_task(std::int64_t task_id) { return tasks_.delete_task(task_id); }
    bool update_task_details(std::int64_t task_id, const TaskDetails &details, bool partial_update = false)
    {
        return tasks_.update_task_details(task_id, details, partial_update);
    }
    std::vector<TaskRecord> get_all_tasks_with_time() { return tasks_.get_all_tasks_with_time(); }
    std::vector<TaskSummary> get_task_summaries() { return tasks_.get_task_summaries(); }
    std::vector<TaskTimeHistoryRow> get_task_time_history(std::int64_t task_id)
    {
        return tasks_.get_task_time_history(task_id);
    }

    // ------------------------------------ Task schedule, dependencies and order
    // (TaskStore)
    bool update_task_dates(std::int64_t task_id, const std::optional<QString> &start_date,
                           const std::optional<QString> &end_date)
    {
        return tasks_.update_task_dates(task_id, start_date, end_date);
    }
    bool update_task_dates_many(const std::vector<TaskDates> &dates) { return tasks_.update_task_dates_many(dates); }
    bool add_task_dependency(std::int64_t target_id, std::int64_t source_id)
    {
        return tasks_.add_task_dependency(target_id, source_id);
    }
    bool move_task_order(std::int64_t task_id, const QString &direction)
    {
        return tasks_.move_task_order(task_id, direction);
    }

    // ------------------------------------------------------------- Exports
    // (ExportStore: core/storage/export_store.h)
    std::pair<bool, QString> export_to_csv_range(const QString &start_date_str, const QString &end_date_str,
                                                 const QString &filepath)
    {
        return exports_.export_to_csv_range(start_date_str, end_date_str, filepath);
    }
    std::pair<bool, QString> export_timesheet_excel(const QString &start_date_str, const QString &end_date_str,
                                                    const QString &filepath, const QStringList &selected_projects)
    {
        return exports_.export_timesheet_excel(start_date_str, end_date_str, filepath, selected_projects);
    }
    std::pair<bool, QString> export_to_ics_range(const QString &start_date_str, const QString &end_date_str,
                                                 const QString &filepath)
    {
        return exports_.export_to_ics_range(start_date_str, end_date_str, filepath);
    }

    // ---------------------------------------------- Corrections and audit log
    // (CorrectionStore: core/storage/correction_store.h)
    bool update_session_category(std::int64_t record_id, const QString &new_category, bool productive)
    {
        return corrections_.update_session_category(record_id, new_category, productive);
    }
    bool update_session_project(std::int64_t record_id, const QString &project_name)
    {
        return corrections_.update_session_project(record_id, project_name);
    }
    bool update_session_task_and_productivity(std::int64_t record_id, std::optional<std::int64_t> task_id)
    {
        return corrections_.update_session_task_and_productivity(record_id, task_id);
    }
    std::vector<std::int64_t> update_sessions_category(const std::vector<std::int64_t> &record_ids,
                                                       const QString &new_category, bool productive)
    {
        return corrections_.update_sessions_category(record_ids, new_category, productive);
    }
    std::vector<std::int64_t> update_sessions_project(const std::vector<std::int64_t> &record_ids,
                                                      const QString &project_name, bool mark_productive)
    {
        return corrections_.update_sessions_project(record_ids, project_name, mark_productive);
    }
    std::vector<std::int64_t> update_sessions_task(const std::vector<std::int64_t> &record_ids,
                                                   std::optional<std::int64_t> task_id)
    {
        return corrections_.update_sessions_task(record_ids, task_id);
    }
    std::vector<std::int64_t> bind_sessions_to_project(const std::vector<CorrectionStore::ShownCategory> &rows,
                                                       const QString &project_name)
    {
        return corrections_.bind_sessions_to_project(rows, project_name);
    }
    bool update_session_by_session_id(const QString &session_id, const QString &new_category, bool productive,
                                      const QString &project = QString(), const QString &new_title = QString())
    {
        return corrections_.update_session_by_session_id(session_id, new_category, productive, project, new_title);
    }
    bool split_and_update_idle_session(const QString &session_id, const QString &new_category, bool productive,
                                       const QString &project, const QString &new_title, std::int64_t work_sec,
                                       std::int64_t break_sec)
    {
        return corrections_.split_and_update_idle_session(session_id, new_category, productive, project, new_title,
                                                          work_sec, break_sec);
    }
    void rename_category_in_db(const QString &old_name, const QString &new_name)
    {
        corrections_.rename_category_in_db(old_name, new_name);
    }
    void log_audit_event(const QString &action_type, const QString &details)
    {
        corrections_.log_audit_event(action_type, details);
    }

    // ------------------------------------------------- Statistics queries
    // (StatsStore: core/storage/stats_store.h; ProjectStore:
    // core/storage/project_store.h)
    static constexpr std::int64_t kDefaultJournalLimit = StatsStore::kDefaultJournalLimit;
    static constexpr std::int64_t kMaxJournalLimit = StatsStore::kMaxJournalLimit;

    std::vector<JournalRow> get_log_for_period(const QString &start_date_str, const QString &end_date_str,
                                               std::int64_t limit = kDefaultJournalLimit)
    {
        return stats_.get_log_for_period(start_date_str, end_date_str, limit);
    }
    PeriodStats get_period_stats(const QString &start_date_str, const QString &end_date_str)
    {
        return stats_.get_period_stats(start_date_str, end_date_str);
    }
    std::vector<DailyStatsEntry> get_daily_stats(int days = 14) { return stats_.get_daily_stats(days); }
    std::vector<WeeklyTrendEntry> get_weekly_trend() { return stats_.get_weekly_trend(); }
    std::vector<WeeklyTrendEntry> get_weekly_trend(const QDate &last_day) { return stats_.get_weekly_trend(last_day); }
    std::vector<DailyCategoryTotal> get_daily_category_totals(const QString &start_date_str,
                                                              const QString &end_date_str,
                                                              const std::optional<QStringList> &only = std::nullopt)
    {
        return stats_.get_daily_category_totals(start_date_str, end_date_str, only);
    }
    PunchCardMatrix get_punch_card_data(const QString &start_date_str, const QString &end_date_str)
    {
        return stats_.get_punch_card_data(start_date_str, end_date_str);
    }

    ProjectDetails get_project_details(const QString &project_name, int days = 30)
    {
        return projects_.get_project_details(project_name, days);
    }
    std::int64_t get_all_time_deep_work_sec(const QStringList &deep_cats, const QStringList &deep_projs)
    {
        return projects_.get_all_time_deep_work_sec(deep_cats, deep_projs);
    }
    std::vector<MLTrainingRow> get_all_data_for_ml(std::int64_t limit = 10000)
    {
        return stats_.get_all_data_for_ml(limit);
    }
    std::int64_t get_new_corrections_count(const QString &since_timestamp)
    {
        return stats_.get_new_corrections_count(since_timestamp);
    }

    AdvancedMetrics get_advanced_metrics(const QString &start_date_str, const QString &end_date_str,
                                         const QStringList &deep_cats, const QStringList &deep_projs)
    {
        return stats_.get_advanced_metrics(start_date_str, end_date_str, deep_cats, deep_projs);
    }
    HabitProfile get_habit_profile(int days = 14) { return stats_.get_habit_profile(days); }
    std::vector<TaskStatsRow> get_task_stats_for_period(const QString &start_date_str, const QString &end_date_str)
    {
        return stats_.get_task_stats_for_period(start_date_str, end_date_str);
    }

    PlanningAccuracy get_planning_accuracy() { return stats_.get_planning_accuracy(); }
    std::optional<LeadTime> get_lead_time_analytics() { return stats_.get_lead_time_analytics(); }

    // Fixes "today" for the date windows of the statistics and retention
    // (tests, benchmarks); nullopt follows the system clock.
    void set_reference_date(std::optional<QDate> today) { database_.set_reference_date(today); }

    // ------------------------------------------ Retention and manual deletion
    // (RetentionStore: core/storage/retention_store.h)
    void cleanup_old_data(int days, const QStringList &deep_cats, const QStringList &deep_projs)
    {
        retention_.cleanup_old_data(days, deep_cats, deep_projs);
    }
    std::pair<bool, QString> delete_data_range(const QString &start_date_str, const QString &end_date_str)
    {
        return retention_.delete_data_range(start_date_str, end_date_str);
    }

private:
    // Built in this order and destroyed in the reverse one: the session store
    // writes its buffer out before the database closes its kept connection.
    Database database_;
    SessionStore sessions_;
    CorrectionStore corrections_;
    TaskStore tasks_;
    StatsStore stats_;
    ProjectStore projects_;
    ExportStore exports_;
    RetentionStore retention_;
};
