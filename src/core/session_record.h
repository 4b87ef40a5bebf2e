#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

// A finished session as storage keeps it: one row of the `activities` table
// (every column but `id`). The engine builds it when a session closes; the
// window title and the executable path in it are already masked.
struct SessionRecord
{
    QString timestamp;       // ISO text: when the record was built
    QString date_str;        // "%Y-%m-%d" of the session's END
    QString time_str;        // "%H:%M:%S" of the session's END
    QString start_time;      // ISO text
    QString end_time;        // ISO text
    std::int64_t duration = 0; // whole seconds (truncated)
    QString app_name;
    QString window_title;    // masked, at most 150 characters
    QString app_path;        // masked
    QString category;
    QString productive;      // "Да" or "Нет"
    QString confidence;      // three decimals, e.g. "0.857"
    QString classifier_type; // "ML", "Правила", "Ручная коррекция", "Система", "Local API"
    std::optional<QString> project; // none: NULL in the database
    QString task_hint;
    std::optional<std::int64_t> task_id;
    QString session_id;
    QString window_id;

    // A default-made record stands for "no record" and is ignored by storage.
    bool empty() const { return session_id.isEmpty() && timestamp.isEmpty() && start_time.isEmpty(); }
};

Q_DECLARE_METATYPE(SessionRecord)
