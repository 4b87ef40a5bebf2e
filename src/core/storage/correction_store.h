#pragma once

#include "core/storage/store_base.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class SessionStore;

// Corrections of stored sessions (the journal, the return from idle, a
// category renamed) and the audit log. Each correction answers true once
// committed; false when it failed or when no row has the given id (then no
// audit event is written).
class CorrectionStore : public StoreBase
{
public:
    CorrectionStore(Database &db, SessionStore &sessions) : StoreBase(db), sessions_(sessions) {}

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
    // A row bound to a real project by hand, with the category it shows.
    struct ShownCategory
    {
        std::int64_t record_id = 0;
        QString category;
    };
    // Binds the rows to the real project `project_name` as a hand
    // correction: each gets the project, the productive mark "Да" and its
    // own shown category with the classifier "Ручная коррекция", and both
    // audit events of the one-row operations (the project's, then the
    // category's). One connection and one transaction, answered as above.
    std::vector<std::int64_t> bind_sessions_to_project(const std::vector<ShownCategory> &rows,
                                                       const QString &project_name);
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

private:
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

    SessionStore &sessions_;
};
