// CorrectionStore: corrections of stored sessions and the audit log.
#include "core/storage/correction_store.h"
#include "core/storage/session_store.h"
#include "core/storage/summary_tables.h"

#include "core/audit_user.h"
#include "core/idle_category.h"
#include "core/stored_texts.h"

#include <spdlog/spdlog.h>

#include <unordered_set>

namespace {

using stored_text::kManualCorrection;
const QString kOfflineActivity = QStringLiteral("Офлайн активность");
const QString kBreakTitle = QStringLiteral("Перерыв / Обед");

struct NoSuchRow : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The productive mark as stored.
const QString &productive_text(bool productive)
{
    return stored_text::productive_mark(productive);
}

std::string no_record(std::int64_t id)
{
    return "no record with id " + std::to_string(id);
}

} // namespace

bool CorrectionStore::update_session_category(std::int64_t record_id, const QString &new_category, bool productive)
{
    const QString prod_str = productive_text(productive);
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        conn.run("UPDATE activities SET category = ?, productive = ?, classifier_type = ?, corrected_at = ? "
                 "WHERE id = ?",
                 new_category, prod_str, kManualCorrection, LocalDateTime::now().to_iso(), record_id);
        if (conn.changes() == 0)
            throw NoSuchRow(no_record(record_id));
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка обновления категории в БД: {}", e.what());
        return false;
    }
    log_audit_event(QStringLiteral("MANUAL_CATEGORY_CHANGE"),
                    QStringLiteral("Record ID ") + QString::number(record_id) + QStringLiteral(" changed to '")
                        + new_category + QStringLiteral("' (Productive: ") + prod_str + QStringLiteral(")"));
    listeners_.notify(StorageChange::sessions_corrected);
    return true;
}

bool CorrectionStore::update_session_project(std::int64_t record_id, const QString &project_name)
{
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        conn.run("UPDATE activities SET project = ? WHERE id = ?", project_name, record_id);
        if (conn.changes() == 0)
            throw NoSuchRow(no_record(record_id));
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка обновления проекта в БД: {}", e.what());
        return false;
    }
    log_audit_event(QStringLiteral("MANUAL_PROJECT_ASSIGN"),
                    QStringLiteral("Record ID ") + QString::number(record_id) + QStringLiteral(" assigned to project '")
                        + project_name + QStringLiteral("'"));
    listeners_.notify(StorageChange::sessions_corrected);
    return true;
}

bool CorrectionStore::update_session_task_and_productivity(std::int64_t record_id, std::optional<std::int64_t> task_id)
{
    try {
        // One update of a stored row: the database orders it with the
        // buffer's writes; the storage lock (the buffer's) is not needed.
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        if (task_id)
            conn.run("UPDATE activities SET task_id = ?, productive = ? WHERE id = ?", *task_id,
                     productive_text(true), record_id);
        else
            conn.run("UPDATE activities SET task_id = NULL WHERE id = ?", record_id);
        if (conn.changes() == 0)
            throw NoSuchRow(no_record(record_id));
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка привязки задачи: {}", e.what());
        return false;
    }
    listeners_.notify(StorageChange::sessions_corrected);
    return true;
}

std::vector<std::int64_t> CorrectionStore::_correct_rows(const std::vector<std::int64_t> &ids, std::string_view sql,
                                                    int id_index,
                                                    const std::function<void(db::Statement &)> &bind,
                                                    const QString &action_type,
                                                    const std::function<QString(std::int64_t)> &details,
                                                    const char *error_text)
{
    std::vector<std::int64_t> changed;
    if (ids.empty())
        return changed;
    const QString username = action_type.isEmpty() ? QString() : audit_username();
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        db::Statement update = conn.prepare(sql);
        db::Statement audit;
        if (!action_type.isEmpty())
            audit = conn.prepare("INSERT INTO audit_log (timestamp, username, action_type, details) "
                                 "VALUES (?, ?, ?, ?)");
        std::unordered_set<std::int64_t> seen;
        seen.reserve(ids.size());
        for (const std::int64_t id : ids) {
            if (!seen.insert(id).second)
                continue;
            update.reset(); // also clears the bindings
            bind(update);
            update.bind(id_index, id);
            update.run();
            if (conn.changes() == 0)
                continue; // no such row: left out, the others go on
            changed.push_back(id);
            if (!action_type.isEmpty()) {
                audit.reset();
                audit.bind_all(LocalDateTime::now().to_iso(), username, action_type, details(id));
                audit.run();
            }
        }
        update = db::Statement();
        audit = db::Statement();
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("{}{}", error_text, e.what());
        return {};
    }
    if (!changed.empty())
        listeners_.notify(StorageChange::sessions_corrected);
    return changed;
}

std::vector<std::int64_t> CorrectionStore::update_sessions_category(const std::vector<std::int64_t> &record_ids,
                                                                const QString &new_category, bool productive)
{
    const QString prod_str = productive_text(productive);
    const QString corrected_at = LocalDateTime::now().to_iso();
    return _correct_rows(
        record_ids,
        "UPDATE activities SET category = ?1, productive = ?2, classifier_type = ?3, corrected_at = ?5 WHERE id = ?4",
        4,
        [&](db::Statement &st) {
            st.bind(1, new_category).bind(2, prod_str).bind(3, kManualCorrection).bind(5, corrected_at);
        },
        QStringLiteral("MANUAL_CATEGORY_CHANGE"),
        [&](std::int64_t id) {
            return QStringLiteral("Record ID ") + QString::number(id) + QStringLiteral(" changed to '")
                   + new_category + QStringLiteral("' (Productive: ") + prod_str + QStringLiteral(")");
        },
        "Ошибка обновления категории в БД: ");
}

std::vector<std::int64_t> CorrectionStore::update_sessions_project(const std::vector<std::int64_t> &record_ids,
                                                               const QString &project_name, bool mark_productive)
{
    const std::string_view sql = mark_productive
                                     ? "UPDATE activities SET project = ?1, productive = ?2 WHERE id = ?3"
                                     : "UPDATE activities SET project = ?1 WHERE id = ?3";
    return _correct_rows(
        record_ids, sql, 3,
        [&](db::Statement &st) {
            st.bind(1, project_name);
            if (mark_productive)
                st.bind(2, productive_text(true));
        },
        QStringLiteral("MANUAL_PROJECT_ASSIGN"),
        [&](std::int64_t id) {
            return QStringLiteral("Record ID ") + QString::number(id) + QStringLiteral(" assigned to project '")
                   + project_name + QStringLiteral("'");
        },
        "Ошибка обновления проекта в БД: ");
}

std::vector<std::int64_t> CorrectionStore::update_sessions_task(const std::vector<std::int64_t> &record_ids,
                                                            std::optional<std::int64_t> task_id)
{
    if (task_id)
        return _correct_rows(
            record_ids, "UPDATE activities SET task_id = ?1, productive = ?2 WHERE id = ?3", 3,
            [&](db::Statement &st) { st.bind(1, *task_id).bind(2, productive_text(true)); }, QString(), nullptr,
            "Ошибка привязки задачи: ");
    return _correct_rows(
        record_ids, "UPDATE activities SET task_id = NULL WHERE id = ?1", 1, [](db::Statement &) {}, QString(),
        nullptr, "Ошибка привязки задачи: ");
}

std::vector<std::int64_t> CorrectionStore::bind_sessions_to_project(const std::vector<ShownCategory> &rows,
                                                                const QString &project_name)
{
    std::vector<std::int64_t> changed;
    if (rows.empty())
        return changed;
    const QString prod_str = productive_text(true);
    const QString username = audit_username();
    const QString corrected_at = LocalDateTime::now().to_iso();
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        db::Statement update = conn.prepare(
            "UPDATE activities SET project = ?1, category = ?2, productive = ?3, classifier_type = ?4, "
            "corrected_at = ?5 WHERE id = ?6");
        db::Statement audit = conn.prepare("INSERT INTO audit_log (timestamp, username, action_type, details) "
                                           "VALUES (?, ?, ?, ?)");
        const auto log = [&](const QString &action_type, const QString &details) {
            audit.reset();
            audit.bind_all(LocalDateTime::now().to_iso(), username, action_type, details);
            audit.run();
        };
        std::unordered_set<std::int64_t> seen;
        seen.reserve(rows.size());
        for (const ShownCategory &row : rows) {
            if (!seen.insert(row.record_id).second)
                continue;
            update.reset();
            update.bind_all(project_name, row.category, prod_str, kManualCorrection, corrected_at, row.record_id);
            update.run();
            if (conn.changes() == 0)
                continue; // no such row: left out, the others go on
            changed.push_back(row.record_id);
            const QString id = QString::number(row.record_id);
            log(QStringLiteral("MANUAL_PROJECT_ASSIGN"), QStringLiteral("Record ID ") + id
                                                             + QStringLiteral(" assigned to project '") + project_name
                                                             + QStringLiteral("'"));
            log(QStringLiteral("MANUAL_CATEGORY_CHANGE"), QStringLiteral("Record ID ") + id
                                                              + QStringLiteral(" changed to '") + row.category
                                                              + QStringLiteral("' (Productive: ") + prod_str
                                                              + QStringLiteral(")"));
        }
        update = db::Statement();
        audit = db::Statement();
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка обновления проекта в БД: {}", e.what());
        return {};
    }
    if (!changed.empty())
        listeners_.notify(StorageChange::sessions_corrected);
    return changed;
}

std::optional<std::int64_t> CorrectionStore::_idle_row_id(db::Connection &conn, const QString &session_id)
{
    // Sessions begun within the same second share a session id. The idle row
    // is the one recorded as the idle window (corrections never change
    // window_id), else the one marked idle, else the first stored.
    return conn.query_int("SELECT id FROM activities WHERE session_id = ? "
                          "ORDER BY (window_id = 'idle_session') DESC, (category = ?) DESC, id ASC LIMIT 1",
                          session_id, kIdleCategory);
}

bool CorrectionStore::update_session_by_session_id(const QString &session_id, const QString &new_category,
                                               bool productive, const QString &project, const QString &new_title)
{
    if (!_resolve_idle_row(session_id, new_category, productive, project, new_title))
        return false;
    listeners_.notify(StorageChange::sessions_corrected);
    return true;
}

bool CorrectionStore::_resolve_idle_row(const QString &session_id, const QString &new_category, bool productive,
                                    const QString &project, const QString &new_title)
{
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        const auto row_id = _idle_row_id(conn, session_id);
        if (!row_id)
            throw NoSuchRow("no session " + session_id.toStdString());
        if (!new_title.isEmpty())
            conn.run("UPDATE activities SET category = ?, productive = ?, classifier_type = ?, project = ?, "
                     "window_title = ?, app_name = ?, corrected_at = ? WHERE id = ?",
                     new_category, productive_text(productive), kManualCorrection, project,
                     new_title, kOfflineActivity, LocalDateTime::now().to_iso(), *row_id);
        else
            conn.run("UPDATE activities SET category = ?, productive = ?, classifier_type = ?, project = ?, "
                     "corrected_at = ? WHERE id = ?",
                     new_category, productive_text(productive), kManualCorrection, project,
                     LocalDateTime::now().to_iso(), *row_id);
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка обновления сессии простоя: {}", e.what());
        return false;
    }
    log_audit_event(QStringLiteral("IDLE_RESOLVED"),
                    QStringLiteral("Session ") + session_id + QStringLiteral(" resolved as '") + new_category
                        + QStringLiteral("' (Project: ") + project + QStringLiteral(")"));
    return true;
}

bool CorrectionStore::split_and_update_idle_session(const QString &session_id, const QString &new_category,
                                                bool productive, const QString &project, const QString &new_title,
                                                std::int64_t work_sec, std::int64_t break_sec)
{
    // The whole row becomes the work or the break.
    if (break_sec <= 0 || work_sec <= 0) {
        const bool resolved = break_sec <= 0
                                  ? _resolve_idle_row(session_id, new_category, productive, project, new_title)
                                  : _resolve_idle_row(session_id, kIdleCategory, false, QString(), kBreakTitle);
        if (resolved)
            listeners_.notify(StorageChange::idle_split);
        return resolved;
    }

    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        const auto row_id = _idle_row_id(conn, session_id);
        if (!row_id)
            return false;
        db::Statement row = conn.prepare(
            "SELECT start_time, end_time, date_str, time_str FROM activities WHERE id = ?");
        row.bind(1, *row_id);
        row.step();
        const auto idle_start = LocalDateTime::parse(row.text("start_time"));
        const auto idle_end = LocalDateTime::parse(row.text("end_time"));
        const std::optional<QString> idle_date = row.opt_text("date_str");
        const std::optional<QString> idle_time = row.opt_text("time_str");
        row = db::Statement();
        if (!idle_start || !idle_end)
            throw std::runtime_error("the idle session has no valid start or end time");

        // The work part keeps the idle row (and its id); the break follows it.
        const LocalDateTime work_end = idle_start->add_secs(static_cast<double>(work_sec));
        conn.run("UPDATE activities SET category = ?, productive = ?, classifier_type = ?, project = ?, "
                 "window_title = ?, app_name = ?, duration = ?, end_time = ?, date_str = ?, time_str = ?, "
                 "corrected_at = ? WHERE id = ?",
                 new_category, productive_text(productive), kManualCorrection, project, new_title,
                 kOfflineActivity, work_sec, work_end.to_iso(), work_end.date_str(), work_end.time_str(),
                 LocalDateTime::now().to_iso(), *row_id);
        conn.run("INSERT INTO activities (timestamp, date_str, time_str, app_name, window_title, app_path, "
                 "duration, category, productive, start_time, end_time, session_id, window_id, confidence, "
                 "classifier_type, project) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 LocalDateTime::now().to_iso(), idle_date, idle_time, QStringLiteral("System Idle"), kBreakTitle,
                 QStringLiteral(""), break_sec, kIdleCategory, productive_text(false),
                 work_end.to_iso(), idle_end->to_iso(), session_id + QStringLiteral("_split"),
                 QStringLiteral("idle_session"), QStringLiteral("1.0"), stored_text::kSystem,
                 QStringLiteral(""));
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка разделения сессии простоя: {}", e.what());
        return false;
    }
    log_audit_event(QStringLiteral("IDLE_SPLIT"),
                    QStringLiteral("Session ") + session_id + QStringLiteral(" split: ") + QString::number(work_sec)
                        + QStringLiteral("s work, ") + QString::number(break_sec) + QStringLiteral("s break"));
    listeners_.notify(StorageChange::idle_split);
    return true;
}

void CorrectionStore::rename_category_in_db(const QString &old_name, const QString &new_name)
{
    // Sessions still waiting in the buffer are renamed with the stored ones.
    sessions_.flush();
    int renamed = 0;
    try {
        // A name renamed onto itself keeps its sessions and its totals as they are.
        if (old_name != new_name) {
            db::Connection conn = _connect();
            db::Transaction tx(conn);
            renamed = summary_tables::rename_category_rows(conn, old_name, new_name);
            tx.commit();
        }
    } catch (const std::exception &e) {
        spdlog::error("Ошибка переименования категории в БД: {}", e.what());
        return;
    }
    spdlog::info("БД: Категория '{}' переименована в '{}'", old_name.toStdString(), new_name.toStdString());
    if (renamed > 0)
        listeners_.notify(StorageChange::sessions_corrected);
}

void CorrectionStore::log_audit_event(const QString &action_type, const QString &details)
{
    const QString username = audit_username();
    try {
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        conn.run("INSERT INTO audit_log (timestamp, username, action_type, details) VALUES (?, ?, ?, ?)",
                 LocalDateTime::now().to_iso(), username, action_type, details);
        tx.commit();
    } catch (const std::exception &e) {
        spdlog::error("Ошибка записи в audit_log: {}", e.what());
    }
}
