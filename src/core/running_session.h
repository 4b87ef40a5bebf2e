#pragma once

#include "platform/window_info.h"
#include "utils/local_time.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

// The engine's running session (`current_session`).
//
// The idle form (made only when the user stops giving input) has
// `is_idle_period` set and carries no project, task or coach fields. Idle time
// is told by this flag, not by the category alone: a session that the user
// relabelled "бездействие" is still an ordinary session.
struct RunningSession
{
    QString session_id;      // "sess_<epoch seconds>" / "idle_<epoch seconds>"
    LocalDateTime start_time;
    WindowInfo window_info;  // unmasked
    QString category;
    bool productive = false;
    double confidence = 0.0;
    QString classifier;      // "Local API", "ML", "Правила", "Ручная коррекция", "Система"
    std::optional<QString> project;
    QString task_hint;
    std::optional<std::int64_t> task_id;
    std::optional<QString> ai_coach_msg;
    std::int64_t duration = 0; // whole seconds, refreshed by the tracking step
    bool is_idle_period = false;
};

Q_DECLARE_METATYPE(RunningSession)
