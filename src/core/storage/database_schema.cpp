// Database: construction, storage folders, start-up backups, schema and
// migrations.
#include "core/storage/database.h"
#include "core/storage/summary_tables.h"

#include "core/db/sqlite_api.h"
#include "core/stored_texts.h"
#include "platform/file_io.h"
#include "utils/paths.h"

#include <spdlog/spdlog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

void announce_engine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (Database::cipher_available())
            spdlog::info("🚀 Движок: Локальный SQLCipher (через libsqlcipher)");
        else
            spdlog::warn("⚠️ Движок: стандартный sqlite3 (шифрование может не работать)");
    });
}

QSet<QString> table_columns(db::Connection &conn, const char *table)
{
    QSet<QString> names;
    db::Statement st = conn.prepare(std::string("PRAGMA table_info(") + table + ")");
    const int name_col = st.column_index("name");
    while (st.step())
        names.insert(st.text(name_col));
    return names;
}

void add_column_if_missing(db::Connection &conn, const QSet<QString> &columns, const char *table,
                           const char *column, const char *declaration)
{
    if (columns.contains(QString::fromUtf8(column)))
        return;
    conn.exec(std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + declaration);
}

} // namespace

Database::Database(const QString &db_name, const std::optional<QString> &db_password)
    : db_password_(db_password)
{
    encrypted_ = db_password_ && !db_password_->isEmpty();
    announce_engine();
    data_dir_ = get_data_dir();
    db_name_ = QDir(data_dir_).filePath(db_name);
    _ensure_directories();

    // A change of encryption interrupted by an older version between removing
    // the database and renaming its export leaves the export as the only copy.
    const QString tmp = db_name_ + QStringLiteral(".tmp");
    if (!QFileInfo::exists(db_name_) && QFileInfo::exists(tmp)) {
        if (QFile::rename(tmp, db_name_))
            spdlog::warn("⚠️ База данных восстановлена из незавершённой смены шифрования: {}",
                         QDir::toNativeSeparators(db_name_).toStdString());
        else
            throw std::runtime_error("cannot restore the database from " + QDir::toNativeSeparators(tmp).toStdString());
    }

    // Malformed errors of any statement on this file, from now on. Before the
    // first connection succeeded, "not a database" is the key's matter.
    damage_watch_ = std::make_unique<db::DamageWatch>(db_name_, [this](const db::Error &e) {
        if (e.code() == SQLITE_CORRUPT || opened_)
            _note_damage(DamageKind::damaged, QString::fromUtf8(e.what()));
    });

    // An empty or missing file where copies of an earlier one exist is said
    // before a new database takes its place.
    const QFileInfo file(db_name_);
    const bool existed = file.exists();
    if ((!existed || file.size() == 0) && !_backup_copies().isEmpty())
        _note_damage(existed ? DamageKind::empty : DamageKind::missing, QString());
    // Ours alone; the engine gives its -wal and -shm the rights of the file.
    if (!existed)
        platform::create_owner_only_file(db_name_.toUtf8().toStdString(), nullptr);

    try {
        // The password is proven before anything else, and the same
        // connection brings the schema up to date, folds a write-ahead log
        // left by an unclean end into the file (no other connection is
        // open yet) and stays open as the kept one.
        db::Connection conn = _connect();
        opened_ = true;
        _init_db(conn);
        conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        conn.leave_pool();
        conn.release_hold();
        anchor_ = std::move(conn);
    } catch (const DatabaseAccessError &refused) {
        // A refused start leaves no empty file of ours in the database's place.
        if (!existed && QFileInfo(db_name_).size() == 0)
            QFile::remove(db_name_);
        if (refused.message() != DatabaseAccessError::password_required() || _looks_encrypted()) {
            spdlog::error("🔒 База данных не открыта ({}): {}", refused.message().toStdString(),
                          QDir::toNativeSeparators(db_name_).toStdString());
            throw;
        }
        _note_damage(DamageKind::damaged, QStringLiteral("заголовок файла не SQLite и не зашифрованной базы"));
        throw DatabaseDamagedError(_damage_text(DamageKind::damaged, QString()));
    } catch (const db::Error &e) {
        if (!db::is_damage(e))
            throw;
        _note_damage(DamageKind::damaged, e.message());
        throw DatabaseDamagedError(_damage_text(DamageKind::damaged, QString()));
    }
    // The copy of a file that existed is taken once the window is up.
    backup_due_ = existed && file.size() > 0;
}

void Database::_ensure_directories()
{
    for (const char *name : {"backups", "exports"}) {
        const QString folder = QDir(data_dir_).filePath(QString::fromLatin1(name));
        const bool existed = QFileInfo(folder).isDir();
        if (!QDir(data_dir_).mkpath(QString::fromLatin1(name)))
            throw std::runtime_error("cannot create folder " + QDir::toNativeSeparators(folder).toStdString());
        if (!existed)
            platform::narrow_to_owner(folder.toUtf8().toStdString(), /*folder=*/true);
    }
}

namespace {

// The sessions' table, its later columns and its indexes.
void create_activities(db::Connection &conn)
{
    conn.exec("CREATE TABLE IF NOT EXISTS activities ("
              "id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp TEXT, date_str TEXT, time_str TEXT, "
              "app_name TEXT, window_title TEXT, app_path TEXT, duration INTEGER, category TEXT, "
              "productive TEXT, start_time TEXT, end_time TEXT, session_id TEXT, window_id TEXT, "
              "confidence TEXT, classifier_type TEXT, project TEXT)");
    QSet<QString> columns = table_columns(conn, "activities");
    add_column_if_missing(conn, columns, "activities", "project", "TEXT");
    add_column_if_missing(conn, columns, "activities", "task_hint", "TEXT");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_task_hint ON activities(task_hint) WHERE task_hint IS NOT NULL");
    // A task's booked time (planning accuracy, lead time) from the index
    // alone: the table's rows of every hinted session are not read, which
    // on an encrypted file is a page decrypted per session.
    conn.exec("CREATE INDEX IF NOT EXISTS idx_task_hint_time ON activities(task_hint, productive, duration) "
              "WHERE task_hint IS NOT NULL");
    add_column_if_missing(conn, columns, "activities", "task_id", "INTEGER");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_task_id ON activities(task_id)");
    // Every task's productive time (the task listing) from the index alone.
    conn.exec("CREATE INDEX IF NOT EXISTS idx_task_time ON activities(task_id, productive, duration)");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_date ON activities(date_str)");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_prod ON activities(productive)");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_date_prod_cat ON activities(date_str, productive, category)");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_start_time ON activities(start_time)");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_date_project ON activities(date_str, project)");
    // A project's details read only its own sessions of the last days, and
    // from the index alone (application and duration included).
    conn.exec("CREATE INDEX IF NOT EXISTS idx_project_date ON activities(project, date_str, app_name, duration)");
}

// The tasks' table and its later columns.
void create_tasks(db::Connection &conn)
{
    conn.exec("CREATE TABLE IF NOT EXISTS tasks ("
              "id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, project TEXT, keyword TEXT, "
              "status TEXT DEFAULT 'todo', estimate_sec INTEGER DEFAULT 0, created_at TEXT, completed_at TEXT)");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_task_status ON tasks(status)");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_task_keyword ON tasks(keyword) "
              "WHERE keyword IS NOT NULL AND keyword != ''");
    QSet<QString> columns = table_columns(conn, "tasks");
    add_column_if_missing(conn, columns, "tasks", "description", "TEXT DEFAULT ''");
    add_column_if_missing(conn, columns, "tasks", "checklist", "TEXT DEFAULT '[]'");
    add_column_if_missing(conn, columns, "tasks", "tags", "TEXT DEFAULT '[]'");
    add_column_if_missing(conn, columns, "tasks", "start_date", "TEXT");
    add_column_if_missing(conn, columns, "tasks", "end_date", "TEXT");
    add_column_if_missing(conn, columns, "tasks", "depends_on", "INTEGER");
    add_column_if_missing(conn, columns, "tasks", "sort_order", "INTEGER DEFAULT 0");
    add_column_if_missing(conn, columns, "tasks", "priority", "TEXT DEFAULT 'medium'");
}

void add_corrected_at(db::Connection &conn)
{
    // When a stored session was last corrected by hand (the journal, the
    // return from idle): the corrections since the last training are counted
    // at each opening of the rules page, by who classified a session and when
    // it was saved or corrected. A file of an older version takes the time
    // from its audit log ("Record ID <id> changed to ...").
    const QSet<QString> activity_columns = table_columns(conn, "activities");
    const bool had_corrected_at = activity_columns.contains(QStringLiteral("corrected_at"));
    add_column_if_missing(conn, activity_columns, "activities", "corrected_at", "TEXT");
    if (!had_corrected_at) {
        // One pass over the log (the latest change of each session), then
        // one lookup per session it names.
        std::vector<std::pair<std::int64_t, QString>> latest;
        {
            db::Statement st = conn.prepare(
                "SELECT CAST(substr(details, 11) AS INTEGER), MAX(timestamp) FROM audit_log "
                "WHERE action_type = 'MANUAL_CATEGORY_CHANGE' AND details LIKE 'Record ID %' GROUP BY 1");
            while (st.step())
                latest.emplace_back(st.int64(0), st.text(1));
        }
        db::Statement st = conn.prepare("UPDATE activities SET corrected_at = ? WHERE id = ? AND classifier_type = '"
                                        TEMPOVIA_TEXT_MANUAL_CORRECTION "'");
        for (const auto &[id, at] : latest) {
            st.bind_all(at, id);
            st.run();
            st.reset();
        }
    }
    conn.exec("CREATE INDEX IF NOT EXISTS idx_classifier_time ON activities(classifier_type, timestamp)");
    conn.exec("CREATE INDEX IF NOT EXISTS idx_classifier_corrected ON activities(classifier_type, corrected_at, "
              "timestamp) WHERE corrected_at IS NOT NULL");
}

} // namespace

void Database::_init_db(db::Connection &conn)
{
    // One transaction: a migration that fails (disk full, locked past the
    // timeout) leaves the file as it was and fails the start.
    db::Transaction tx(conn);

    create_activities(conn);
    create_tasks(conn);

    // The rename of a category reads only that category's sessions.
    conn.exec("CREATE INDEX IF NOT EXISTS idx_category ON activities(category)");

    conn.exec("CREATE TABLE IF NOT EXISTS audit_log ("
              "id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp TEXT, username TEXT, action_type TEXT, details TEXT)");

    add_corrected_at(conn);
    conn.exec("CREATE TABLE IF NOT EXISTS archived_stats ("
              "id INTEGER PRIMARY KEY CHECK (id = 1), total_deep_work_sec INTEGER DEFAULT 0)");
    conn.exec("INSERT OR IGNORE INTO archived_stats (id, total_deep_work_sec) VALUES (1, 0)");
    summary_tables::init_schema(conn);
    tx.commit();
}
