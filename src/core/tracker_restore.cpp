// Restore of today's figures and timeline from the stored sessions.
#include "core/tracker.h"

#include <spdlog/spdlog.h>

void Tempovia::_restore_today_history()
{
    std::lock_guard guard(lock_);
    _restore_locked();
}

void Tempovia::_restore_locked()
{
    try {
        const QDate today = clock_->now().date();
        const QString yesterday = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        yesterday_productive_sec_ = storage_->get_period_productive_sec(yesterday, yesterday);

        std::vector<TimelineEntry> entries = storage_->get_today_data();
        if (entries.empty())
            return;
        spdlog::info("📥 Восстановлено {} сессий за сегодня", entries.size());

        // The figures come from the loaded entries alone, by the same rules the
        // tracking step follows when it closes a session: idle time stays out
        // of the totals and the category and project statistics.
        double productive = 0.0;
        double unproductive = 0.0;
        SecondsByName categories;
        SecondsByName projects;
        int distractions = 0;
        double longest = 0.0;
        double run = 0.0;
        bool previous_productive = false;
        for (const TimelineEntry &entry : entries) {
            const double dur = entry.duration.value_or(0.0);
            const QString category = entry.category.isEmpty() ? QStringLiteral("unknown") : entry.category;
            const bool idle = category == kIdleCategory;
            if (!idle) {
                if (entry.productive)
                    productive += dur;
                else
                    unproductive += dur;
                categories.add(category, dur);
                if (entry.project && !entry.project->isEmpty())
                    projects.add(*entry.project, dur);
                if (previous_productive && !entry.productive)
                    ++distractions;
                previous_productive = entry.productive;
            }
            if (entry.productive) {
                run += dur;
                if (run > longest)
                    longest = run;
            } else if (!idle) {
                run = 0.0;
            }
        }
        today_sessions_ = std::move(entries);
        total_productive_time_ = productive;
        total_unproductive_time_ = unproductive;
        category_stats_ = std::move(categories);
        project_stats_ = std::move(projects);
        distraction_count_ = distractions;
        longest_focus_sec_ = longest;
        focus_run_sec_ = run;
    } catch (const std::exception &e) {
        spdlog::info("⚠️ Ошибка восстановления истории: {}", e.what());
    }
}
