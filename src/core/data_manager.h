#pragma once

#include "core/task_record.h"
#include "core/database_access_error.h"
#include "core/db/connection.h"
#include "core/ml/training_row.h"
#include "core/session_record.h"
#include "core/storage_changes.h"
#include "core/storage_stats.h"
#include "core/timeline_entry.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <utility>
#include <vector>

// The storage of Tempovia: the database "activity_data.db" in the data folder
// (plain SQLite, or SQLCipher-encrypted with the master password), its schema
// and migrations, the start-up backups, the buffered session writes, the
// corrections and the audit log, the statistics, tasks and exports.
//
// One instance per process, built by start-up and shared by the GUI, tracker
// and REST threads. Every operation opens its own connection (_connect) and
// closes it; public operations catch their own failures, log them and answer a
// neutral result. Only the constructor lets errors out: DatabaseAccessError
// when the password (or its absence) is refused, DatabaseDamagedError when the
// file is damaged, db::Error or std::runtime_error for any other failure of
// the set-up.
//
// Locks: `lock_` is the storage lock (non-reentrant). It guards the write
// buffer: held while a record is appended or the buffer is written, by the
// deletion of a range (which removes the range's buffered records with the
// stored ones) and by the change of encryption. Readers never take it: each
// reads a consistent snapshot on its own connection (WAL) while the buffer
// writes, so a slow read never holds up the tracker. A reader that must see
// the newest sessions calls flush() first. Single-row updates leave the
// ordering to the database (BEGIN IMMEDIATE, busy timeout). No operation that
// holds lock_ calls another that takes it. The connection gate is held shared
// by every open connection and exclusively by the change of encryption.
// Order: the engine's lock, then lock_, then the gate. An operation holds one
// connection at a time: it never opens a second one before closing the first
// (a waiting change of encryption would otherwise block it).
//
// The implementation is split by concern: data_manager_connection.cpp,
// data_manager_schema.cpp, data_manager_sessions.cpp,
// data_manager_corrections.cpp; further concerns add a section below and a
// .cpp file of their own.
class DataManager
{
public:
    // Makes the storage folders, opens the database (keyed with `db_password`
    // when it is set and not empty) and brings the schema up to date; the
    // start-up copy follows with run_startup_backup. `db_name` is a file name
    // inside the data folder.
    explicit DataManager(const QString &db_name = QStringLiteral("activity_data.db"), int buffer_size = 10,
                         const std::optional<QString> &db_password = std::nullopt);
    // Stops the buffer timer and writes what the buffer still holds.
    ~DataManager();
    DataManager(const DataManager &) = delete;
    DataManager &operator=(const DataManager &) = delete;

    QString data_dir() const { return data_dir_; }
    QString db_name() const { return db_name_; } // full path of the database file

    // Told of every committed change of the sessions and the tasks
    // (core/storage_changes.h).
    StorageListeners &change_listeners() { return listeners_; }

    // ------------------------------------------------ Connection and encryption
    // (data_manager_connection.cpp)

    // An open connection to the database: keyed when a password is set, WAL
    // journal, busy timeout 10 s. Throws DatabaseAccessError when the key (or
    // its absence) is refused, db::Error when the file cannot be opened. The
    // connection holds the connection gate until it is closed.
    db::Connection _connect();

    // Encrypts the database with `new_password`, re-keys it, or (nullopt or
    // empty) decrypts it to a plain file. Flushes the buffer and holds off
    // every other connection while it runs; the file is replaced by one
    // rename. True when the file was replaced; false on any failure, with the
    // database file and the password unchanged.
    bool change_db_encryption(const std::optional<QString> &new_password = std::nullopt);

    // True when a master password is set (the database is encrypted).
    bool is_encrypted() const;
    // Whether this build can encrypt at all (SQLCipher).
    static bool cipher_available();

    // ------------------------------------------ Schema, migrations and backups
    // (data_manager_schema.cpp, data_manager_backup.cpp)
    // The constructor's steps: _ensure_directories, then the first connection
    // (which proves the password), then _init_db. The start-up copy into
    // "backups" is taken later, by run_startup_backup.
    //
    // A damaged file found by the constructor (its schema cannot be read, or
    // its header is neither SQLite's nor an encrypted file's) throws
    // DatabaseDamagedError; an empty or missing file beside copies in
    // "backups" is noted as damage and a new database is made.

    enum class BackupOutcome {
        copied,     // the copy was written and the oldest ones rotated out
        not_needed, // no database existed at start, or it holds nothing while copies exist
        damaged,    // the file failed its check: nothing copied, no copy removed
        failed,     // the copy could not be made (logged at ERROR); no copy removed
    };
    // The start-up copy: checks the database (PRAGMA quick_check) and, when it
    // is whole, copies it with the engine's online backup on a connection of
    // its own into "backups" as "activity_data_<%Y%m%d_%H%M%S>.db" (encrypted
    // with the same password when the database is), then keeps the three
    // greatest names. Writers go on meanwhile; the copy is one consistent
    // state. Meant to run once per start, off the GUI thread, after the window
    // is up; a change of encryption waits for it. A second call does nothing.
    BackupOutcome run_startup_backup();

    // Damage of the database file: found by the constructor, by the start-up
    // check, or by any statement that the engine answers "malformed". It is
    // logged at ERROR once. The listener is called once (on the thread that
    // found it, or at once when the damage is known already); it should hand
    // the work to the GUI thread, which then takes the notice.
    void set_damage_listener(std::function<void()> listener);
    bool damage_found() const;
    // The text for the user (the damaged file, the newest good copy in
    // "backups"), once per run: later calls answer nothing.
    std::optional<QString> take_damage_notice();

    // --------------------------------------- Session write buffer, today's data
    // (data_manager_sessions.cpp)

    // Buffers one finished session; writes the buffer when it holds
    // buffer_size records. Empty records are ignored.
    void add_session_data(const SessionRecord &data);
    // Writes whatever the buffer holds now.
    void flush();
    // Timeline entries of today's local date / of `date_str` ("%Y-%m-%d"),
    // by start time. No query reads the buffer: flush first to see the newest.
    std::vector<TimelineEntry> get_today_data();
    std::vector<TimelineEntry> _sessions_for_date(const QString &date_str);

    // Records waiting in the buffer (written or retried at the next write).
    std::size_t buffered_count() const;
    // The buffer is also written once its oldest record is this old (60 s by
    // default), so a crash loses at most about a minute of finished sessions.
    void set_buffer_max_age(std::chrono::milliseconds age);
    // At most this many records wait after failed writes; beyond it the oldest
    // are dropped (with an ERROR line).
    static constexpr std::size_t kMaxPendingRecords = 20000;

    // ------------------------------------------------------------ Task store
    // (data_manager_tasks.cpp)
    // Failures are logged at ERROR and answered neutrally (-1, false, empty).
    // An id that names no task is no failure: updates and deletes then change
    // nothing and answer true.

    // Inserts a "todo" task and answers its id (-1 on failure). An empty start
    // is today, an empty end tomorrow ("%Y-%m-%d"); an end that would come
    // before the start is moved: a default one to the day after the start, a
    // given one to the start itself.
    std::int64_t add_task(const std::optional<QString> &title, const QString &project, const QString &keyword,
                          std::int64_t estimate_sec, const QString &description = QString(),
                          const std::optional<QString> &start_date = std::nullopt,
                          const std::optional<QString> &end_date = std::nullopt,
                          const TaskDependsOn &depends_on = {}, const QString &priority = QStringLiteral("medium"),
                          const QString &checklist = QStringLiteral("[]"), const QString &tags = QStringLiteral("[]"));
    // Sets the status; "done" stamps completed_at with the current time, any
    // other status clears it.
    bool update_task_status(std::int64_t task_id, const QString &new_status);
    // Removes the task's row only; its sessions keep the (never reused) id.
    bool delete_task(std::int64_t task_id);
    // A full update writes all eleven fields of `details` (missing ones as
    // null); a partial one only depends_on, priority and end_date, each when
    // given. Status, creation, completion and order are never touched.
    bool update_task_details(std::int64_t task_id, const TaskDetails &details, bool partial_update = false);
    // Every task with its productive seconds, by sort order (descending), then
    // newest first. Buffered sessions are not counted.
    std::vector<TaskRecord> get_all_tasks_with_time();
    // The task's productive sessions, most recently saved first.
    std::vector<TaskTimeHistoryRow> get_task_time_history(std::int64_t task_id);

    // ------------------------------------ Task schedule, dependencies and order
    // (data_manager_schedule.cpp)

    // Writes both planned dates as given (nullopt writes null).
    bool update_task_dates(std::int64_t task_id, const std::optional<QString> &start_date,
                           const std::optional<QString> &end_date);
    // Appends source_id to target_id's dependency list. False when the target
    // does not exist, already lists the source, or its stored list cannot be
    // read (that list is then kept as it is, and a warning logged).
    bool add_task_dependency(std::int64_t target_id, std::int64_t source_id);
    // Raises the task's sort order by one for "up", lowers it for any other
    // direction. False when the task does not exist.
    bool move_task_order(std::int64_t task_id, const QString &direction);

    // ------------------------------------------------------------- Exports
    // (data_manager_exports.cpp; the writers in core/export/)
    // Each export first writes the session buffer out, reads the database
    // whole, then writes the file through a temporary file beside it, so a
    // failure never leaves a half-written or truncated file behind. Each
    // answers a success flag and a message for the user.

    // Every session of the range (both dates included) as semicolon-separated
    // CSV with a byte-order mark, most recently saved first.
    std::pair<bool, QString> export_to_csv_range(const QString &start_date_str, const QString &end_date_str,
                                                 const QString &filepath);
    // Two-sheet timesheet workbook of the selected projects over the range.
    std::pair<bool, QString> export_timesheet_excel(const QString &start_date_str, const QString &end_date_str,
                                                    const QString &filepath, const QStringList &selected_projects);
    // The range's sessions of a minute or more as iCalendar events.
    std::pair<bool, QString> export_to_ics_range(const QString &start_date_str, const QString &end_date_str,
                                                 const QString &filepath);

    // ---------------------------------------------- Corrections and audit log
    // (data_manager_corrections.cpp)
    // Each correction answers true once committed; false when it failed or
    // when no row has the given id (then no audit event is written).

    bool update_session_category(std::int64_t record_id, const QString &new_category, bool productive);
    bool update_session_project(std::int64_t record_id, const QString &project_name);
    // Binds the row to `task_id` and marks it productive; nullopt unbinds and
    // leaves the productive mark.
    bool update_session_task_and_productivity(std::int64_t record_id, std::optional<std::int64_t> task_id);

    // The same corrections for many rows at once (the journal's selection):
    // one connection and one transaction, each row changed as the one-row
    // operation changes it and given the same audit event. Each answers the
    // ids that were changed, in the order given (repeats once); an id with no
    // row is left out; a failure changes nothing, is logged as the one-row
    // operation logs it and answers none.
    std::vector<std::int64_t> update_sessions_category(const std::vector<std::int64_t> &record_ids,
                                                       const QString &new_category, bool productive);
    // Sets the project (empty: none) and, with `mark_productive`, the
    // productive mark "Да"; the category and the classifier stay as they are.
    std::vector<std::int64_t> update_sessions_project(const std::vector<std::int64_t> &record_ids,
                                                      const QString &project_name, bool mark_productive);
    std::vector<std::int64_t> update_sessions_task(const std::vector<std::int64_t> &record_ids,
                                                   std::optional<std::int64_t> task_id);
    // Resolves the idle row of `session_id` as a whole. A non-empty `new_title`
    // also makes it an offline activity ("Офлайн активность").
    bool update_session_by_session_id(const QString &session_id, const QString &new_category, bool productive,
                                      const QString &project = QString(), const QString &new_title = QString());
    // Splits the idle row of `session_id` into `work_sec` of work and a break
    // row of `break_sec`.
    bool split_and_update_idle_session(const QString &session_id, const QString &new_category, bool productive,
                                       const QString &project, const QString &new_title, std::int64_t work_sec,
                                       std::int64_t break_sec);
    // Gives every session of `old_name` the category `new_name`, those still
    // in the write buffer included (the buffer is written first).
    void rename_category_in_db(const QString &old_name, const QString &new_name);
    void log_audit_event(const QString &action_type, const QString &details);

    // ------------------------------------------------- Statistics queries
    // (data_manager_stats.cpp, data_manager_projects.cpp, data_manager_focus.cpp,
    // data_manager_planning.cpp; their tables in data_manager_stats_schema.cpp)
    // Read-only. Periods are two "%Y-%m-%d" dates, both included, matched
    // against the date on which a session ended. Failures are logged and
    // answered with the record as far as it was filled (lists of days stay
    // complete, with zeros). Sessions still in the buffer are not seen.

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
    PunchCardMatrix get_punch_card_data(const QString &start_date_str, const QString &end_date_str);

    // Seconds and top five applications of `project_name` since today - `days`.
    ProjectDetails get_project_details(const QString &project_name, int days = 30);
    // Deep-work seconds of the whole history plus those archived by retention;
    // 0 when both lists are empty.
    std::int64_t get_all_time_deep_work_sec(const QStringList &deep_cats, const QStringList &deep_projs);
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

    // Fixes "today" for the date windows of the statistics and retention
    // (tests, benchmarks); nullopt follows the system clock.
    void set_reference_date(std::optional<QDate> today);

    // ------------------------------------------ Retention and manual deletion
    // (data_manager_retention.cpp)

    // Removes the sessions dated before today - `days` (nothing for days <= 0),
    // archiving their deep-work seconds first.
    void cleanup_old_data(int days, const QStringList &deep_cats, const QStringList &deep_projs);
    // Removes every session dated in the range, stored or still buffered, and
    // records an audit event. Answers success and a message for the user.
    std::pair<bool, QString> delete_data_range(const QString &start_date_str, const QString &end_date_str);

private:
    // Connection and encryption
    db::Connection _open_keyed(); // gate held by the caller
    void _key_connection(db::Connection &conn, const QString &password);
    void _open_anchor();
    void _close_anchor(); // finalises anchor_insert_, then closes anchor_
    void _probe(db::Connection &conn);
    void _engine_check(db::Connection &conn);
    bool _change_db_encryption_locked(const std::optional<QString> &new_password);
    // After a switch: each copy in backups/ into the new form (none: plain).
    void _rewrite_backups(const std::optional<QString> &old_password, const std::optional<QString> &new_password);

    // Schema and backups
    // Backup copies are named kBackupPrefix + "<YYYYMMDD_HHMMSS>.db".
    static constexpr const char *kBackupPrefix = "activity_data_";
    void _ensure_directories();
    BackupOutcome _backup_database();
    void _rotate_backups();
    void _init_db();

    // Damage of the file
    enum class DamageKind { none, damaged, empty, missing };
    void _note_damage(DamageKind kind, const QString &detail);
    QString _damage_text(DamageKind kind, const QString &detail);
    QStringList _backup_copies() const; // names in "backups" that take part in the rotation, oldest first
    QString _newest_good_copy();
    bool _copy_is_whole(const QString &path);
    // The first connection failed on a file opened without a password: true
    // when the file looks like an encrypted one, false when it is a damaged
    // plain one.
    bool _looks_encrypted() const;

    // Sessions
    // Writes the buffer; answers whether a batch was committed. lock_ held.
    bool _flush_buffers();
    void _buffer_timer_loop();
    void _drop_overflow(); // lock_ held

    // Tasks
    std::vector<TaskRecord> _read_all_tasks();

    // Corrections
    std::optional<std::int64_t> _idle_row_id(db::Connection &conn, const QString &session_id);
    // The bulk corrections: runs `sql` for every distinct id of `ids` (bound
    // at `id_index`, the fixed values by `bind`) in one transaction, and for
    // each changed row writes the audit event `action_type` with `details`
    // of its id, unless `action_type` is empty. Answers the changed ids.
    std::vector<std::int64_t> _correct_rows(const std::vector<std::int64_t> &ids, std::string_view sql,
                                            int id_index, const std::function<void(db::Statement &)> &bind,
                                            const QString &action_type,
                                            const std::function<QString(std::int64_t)> &details,
                                            const char *error_text);
    // update_session_by_session_id without its announcement.
    bool _resolve_idle_row(const QString &session_id, const QString &new_category, bool productive,
                           const QString &project, const QString &new_title);

    // Statistics and retention
    void _init_stats_schema(db::Connection &conn); // inside _init_db's transaction
    // Gives the sessions of `old_name` the category `new_name` and moves their
    // totals in the summaries by key, not row by row; inside the caller's
    // transaction. Answers the number of sessions renamed.
    int _rename_category_rows(db::Connection &conn, const QString &old_name, const QString &new_name);
    QDate _today() const;
    // "category IN (?, ...) OR project IN (?, ...)" for the non-empty lists.
    static std::string _deep_work_condition(const QStringList &deep_cats, const QStringList &deep_projs);
    // Binds that condition's parameters from `index` on: the categories, then
    // the projects.
    static void _bind_deep_work(db::Statement &st, int index, const QStringList &deep_cats,
                                const QStringList &deep_projs);

    QString data_dir_;
    QString db_name_;

    // Connection state. db_password_ and the derived key change only under the
    // exclusive gate; every connection holds the gate shared.
    mutable std::shared_mutex gate_;
    std::optional<QString> db_password_;
    std::atomic<bool> encrypted_{false}; // db_password_ is set; readable without the gate
    std::mutex key_mutex_; // guards the derived-key cache below
    QString key_password_;
    QByteArray key_salt_;
    QByteArray raw_key_; // "x'<64 hex digits>'", the key derived from key_password_ and key_salt_
    std::atomic<bool> cipher_checked_{false};
    // One connection kept open for the object's life. The write buffer is
    // written through it, under lock_ and the shared gate; every other
    // operation opens its own. It is opened again only by the encryption
    // switch (which holds lock_ and the exclusive gate), and given up under
    // lock_ when a failed batch leaves it inside a transaction. With this one open, their
    // closing is never the last, so the write-ahead log is not checkpointed,
    // deleted and made anew after every batch.
    db::Connection anchor_;
    db::Statement anchor_insert_; // the buffer's insert on anchor_, prepared once

    // The write buffer, guarded by lock_.
    mutable std::mutex lock_;
    int buffer_size_;
    std::deque<SessionRecord> buffer_;
    std::chrono::steady_clock::time_point oldest_since_{};
    std::chrono::steady_clock::time_point retry_not_before_{};
    std::chrono::milliseconds max_age_{std::chrono::seconds(60)};
    std::condition_variable buffer_cv_;
    bool stopping_ = false;
    std::thread buffer_timer_;

    // The start-up copy is due (a database existed at start) and not yet taken.
    std::atomic<bool> backup_due_{false};
    // Damage of the file, guarded by damage_mutex_; the watch hears the
    // malformed errors of every statement on this file.
    mutable std::mutex damage_mutex_;
    DamageKind damage_kind_ = DamageKind::none;
    QString damage_detail_;
    bool damage_taken_ = false;
    bool listener_told_ = false;
    std::function<void()> damage_listener_;
    std::atomic<bool> opened_{false}; // the constructor's first connection succeeded
    std::unique_ptr<db::DamageWatch> damage_watch_;

    // Julian day of the fixed "today", or 0 for the system clock.
    std::atomic<qint64> reference_day_{0};

    StorageListeners listeners_;
};
