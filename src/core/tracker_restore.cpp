// Restore of today's figures and timeline from the stored sessions.
#include "core/tracker.h"

#include <spdlog/spdlog.h>

void Tempovia::_restore_today_history()
{
    std::lock_guard guard(lock_);
    try {
        // Sessions that ended but still wait in the write buffer are today's
        // too (a correction or a split changed the stored ones).
        storage_->flush();
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка восстановления истории: {}", e.what());
    }
    _restore_locked();
}

void Tempovia::_restore_locked()
{
    try {
        const QDate today = clock_->now().date();
        const QString yesterday = today.addDays(-1).toString(kDateFormat);
        yesterday_productive_sec_ = storage_->get_period_productive_sec(yesterday, yesterday);

        std::vector<TimelineEntry> entries = storage_->get_today_data();
        if (entries.empty()) {
            // Nothing stored today (any more: a deletion may have removed
            // it): nothing of today may stay counted.
            today_sessions_.clear();
            timeline_figures_.clear();
            today_ = TodayFigures();
            return;
        }
        spdlog::info("📥 Восстановлено {} сессий за сегодня", entries.size());

        // The figures come from the loaded entries alone, so a second restore
        // gives the same figures as the first for the same stored sessions.
        // Unlike the tracking step, the restore counts today's idle sessions
        // as unproductive time.
        TodayFigures figures;
        for (const TimelineEntry &entry : entries) {
            const QString category = entry.category.isEmpty() ? QStringLiteral("unknown") : entry.category;
            figures.count_stored(category, entry.productive, entry.project, entry.duration.value_or(0.0));
        }
        TimelineFigures timeline_figures;
        for (const TimelineEntry &entry : entries)
            timeline_figures.add(entry);
        today_sessions_ = std::move(entries);
        timeline_figures_ = std::move(timeline_figures);
        today_ = std::move(figures);
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка восстановления истории: {}", e.what());
    }
}
