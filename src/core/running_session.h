#pragma once

#include "platform/window_info.h"
#include "utils/local_time.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <memory>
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

// A running session as a statistics record holds it: copies of the record
// share one session, which does not change once it is in a record. It reads
// like std::optional<RunningSession>; edit() gives a session of this record's
// own to change (made anew while others share it).
class SharedSession
{
public:
    SharedSession() = default;
    SharedSession(std::nullopt_t) {}
    SharedSession(RunningSession session) : session_(std::make_shared<const RunningSession>(std::move(session))) {}
    SharedSession &operator=(std::nullopt_t)
    {
        session_.reset();
        return *this;
    }

    bool has_value() const { return session_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const RunningSession &operator*() const { return *session_; }
    const RunningSession *operator->() const { return session_.get(); }
    const RunningSession &value() const
    {
        if (!session_)
            throw std::bad_optional_access();
        return *session_;
    }
    void reset() { session_.reset(); }
    // A copy of this record's session to change; the records sharing the
    // old one keep it.
    RunningSession &edit()
    {
        auto own = std::make_shared<RunningSession>(value());
        RunningSession &session = *own;
        session_ = std::move(own);
        return session;
    }

private:
    std::shared_ptr<const RunningSession> session_;
};
