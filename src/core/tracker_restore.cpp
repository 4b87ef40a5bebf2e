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

// What the restore reads of storage, with today's figures counted from it.
struct Tempovia::StoredDay
{
    std::optional<double> yesterday_productive_sec; // none when its read failed
    std::optional<std::vector<TimelineEntry>> entries; // today's sessions; none when the read failed
    TodayFigures today;
    TimelineFigures timeline;
};

Tempovia::StoredDay Tempovia::_read_stored_day() const
{
    StoredDay day;
    try {
        const QDate today = clock_->now().date();
        const QString yesterday = today.addDays(-1).toString(kDateFormat);
        day.yesterday_productive_sec = storage_->get_period_productive_sec(yesterday, yesterday);

        std::vector<TimelineEntry> entries = storage_->get_today_data();
        if (!entries.empty()) {
            spdlog::info("📥 Восстановлено {} сессий за сегодня", entries.size());
            // The figures come from the loaded entries alone, so a second
            // restore gives the same figures as the first for the same stored
            // sessions. Unlike the tracking step, the restore counts today's
            // idle sessions as unproductive time.
            for (const TimelineEntry &entry : entries) {
                const QString category = entry.category.isEmpty() ? QStringLiteral("unknown") : entry.category;
                day.today.count_stored(category, entry.productive, entry.project, entry.duration.value_or(0.0));
            }
            for (const TimelineEntry &entry : entries)
                day.timeline.add(entry);
        }
        day.entries = std::move(entries);
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка восстановления истории: {}", e.what());
    }
    return day;
}

void Tempovia::_install_stored_day(StoredDay &&day)
{
    if (day.yesterday_productive_sec)
        yesterday_productive_sec_ = *day.yesterday_productive_sec;
    if (!day.entries)
        return;
    if (day.entries->empty()) {
        // Nothing stored today (any more: a deletion may have removed it):
        // nothing of today may stay counted.
        today_sessions_.clear();
        timeline_figures_.clear();
        today_ = TodayFigures();
        return;
    }
    today_sessions_ = std::move(*day.entries);
    timeline_figures_ = std::move(day.timeline);
    today_ = std::move(day.today);
}

void Tempovia::_restore_locked()
{
    _install_stored_day(_read_stored_day());
}

void Tempovia::_restore_in_background()
{
    // The reads need no engine lock: the lock is shut, so no caller can
    // change today's figures before they are in place.
    StoredDay day;
    try {
        day = _read_stored_day();
    } catch (...) {
        spdlog::info("⚠️ Ошибка восстановления истории: unknown error");
    }
    try {
        std::lock_guard guard(lock_.restoring());
        _protector_locked();
        _install_stored_day(std::move(day));
    } catch (...) {
        spdlog::info("⚠️ Ошибка восстановления истории: unknown error");
    }
    lock_.open();
}
