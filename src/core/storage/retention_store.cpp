// RetentionStore: retention of old sessions and the manual deletion of a range
// of dates.
#include "core/storage/retention_store.h"
#include "core/storage/correction_store.h"
#include "core/storage/session_store.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace {

// Compaction rewrites the whole file: only after large removals.
constexpr std::int64_t kRetentionVacuumAbove = 1000;
constexpr std::int64_t kDeletionVacuumAbove = 5000;

} // namespace

void RetentionStore::cleanup_old_data(int days, const QStringList &deep_cats, const QStringList &deep_projs)
{
    if (days <= 0)
        return;
    const QString cutoff = _today().addDays(-days).toString(kDateFormat);
    std::int64_t removed = 0;
    std::int64_t archived = 0;
    try {
        db::Connection conn = _connect();
        {
            db::Transaction tx(conn);
            if (!deep_cats.isEmpty() || !deep_projs.isEmpty()) {
                // "+(...)": the date narrows the rows, not the category index.
                db::Statement sum = conn.prepare("SELECT SUM(duration) FROM activities WHERE date_str < ? AND +("
                                                 + _deep_work_condition(deep_cats, deep_projs) + ")");
                sum.bind(1, cutoff);
                _bind_deep_work(sum, 2, deep_cats, deep_projs);
                if (sum.step() && !sum.is_null(0))
                    archived = sum.int64(0);
                sum = db::Statement();
                if (archived > 0)
                    conn.run("UPDATE archived_stats SET total_deep_work_sec = total_deep_work_sec + ? WHERE id = 1",
                             archived);
            }
            conn.run("DELETE FROM activities WHERE date_str < ?", cutoff);
            removed = conn.changes();
            tx.commit();
        }
        if (removed > kRetentionVacuumAbove)
            conn.exec("VACUUM");
    } catch (const std::exception &e) {
        spdlog::error("Ошибка авто-очистки БД: {}", e.what());
        return;
    }
    if (removed > 0) {
        spdlog::info("🧹 Авто-очистка: удалено {} записей старше {}. В архив ушло {} сек.", removed,
                     cutoff.toStdString(), archived);
        listeners_.notify(StorageChange::sessions_deleted);
    }
}

std::pair<bool, QString> RetentionStore::delete_data_range(const QString &start_date_str, const QString &end_date_str)
{
    std::int64_t stored = 0;
    std::int64_t count = 0;
    try {
        // The buffer is held while the stored rows go, and its sessions of the
        // range go with them: nothing of the range is written afterwards.
        std::lock_guard guard(lock_);
        const auto in_range = [&](const SessionRecord &r) {
            return r.date_str >= start_date_str && r.date_str <= end_date_str;
        };
        std::deque<SessionRecord> &buffer = sessions_.buffer_;
        const auto buffered = static_cast<std::int64_t>(std::count_if(buffer.begin(), buffer.end(), in_range));
        db::Connection conn = _connect();
        db::Transaction tx(conn);
        stored = conn.query_int("SELECT COUNT(*) FROM activities WHERE date_str >= ? AND date_str <= ?",
                                start_date_str, end_date_str)
                     .value_or(0);
        if (stored + buffered == 0)
            return {false, QStringLiteral("За выбранный период нет данных.")};
        if (stored > 0)
            conn.run("DELETE FROM activities WHERE date_str >= ? AND date_str <= ?", start_date_str, end_date_str);
        tx.commit();
        buffer.erase(std::remove_if(buffer.begin(), buffer.end(), in_range), buffer.end());
        count = stored + buffered;
    } catch (const std::exception &e) {
        spdlog::error("Ошибка ручного удаления: {}", e.what());
        return {false, QStringLiteral("Ошибка БД: ") + QString::fromUtf8(e.what())};
    }

    if (stored > kDeletionVacuumAbove) {
        // The sessions are gone already; a failed compaction only leaves the
        // file larger than it needs to be.
        try {
            db::Connection conn = _connect();
            conn.exec("VACUUM");
        } catch (const std::exception &e) {
            spdlog::error("Ошибка ручного удаления: {}", e.what());
        }
    }
    corrections_.log_audit_event(QStringLiteral("MANUAL_DATA_DELETE"),
                    QStringLiteral("Удалено %1 записей с %2 по %3").arg(count).arg(start_date_str, end_date_str));
    listeners_.notify(StorageChange::sessions_deleted);
    return {true, QStringLiteral("Успешно удалено %1 записей.").arg(count)};
}
