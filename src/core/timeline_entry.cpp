#include "core/timeline_entry.h"

#include "core/storage_stats.h"
#include "core/stored_texts.h"

#include <QDate>
#include <QTime>

std::optional<TimelineEntry> journal_timeline_entry(const JournalRow &row)
{
    const QDate date = QDate::fromString(row.date_str, kDateFormat);
    const QTime time = QTime::fromString(row.time_str, kTimeFormat);
    if (!date.isValid() || !time.isValid() || row.duration <= 0)
        return std::nullopt;
    TimelineEntry entry;
    entry.end_time = LocalDateTime(date, time, 0);
    entry.start_time = entry.end_time.add_secs(-static_cast<double>(row.duration));
    entry.duration = static_cast<double>(row.duration);
    entry.productive = row.productive == stored_text::kYes;
    entry.category = row.category;
    entry.project = row.project;
    entry.task_title = row.task_title.value_or(QString());
    return entry;
}
