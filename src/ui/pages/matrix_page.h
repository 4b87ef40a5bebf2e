#pragma once

#include "ui/pages/page.h"

#include <QString>

#include <cstdint>
#include <optional>

// The Eisenhower matrix (page 6), inside margins of 25 on every side; empty until first shown.
class MatrixPage : public Page
{
    Q_OBJECT
public:
    explicit MatrixPage(AppContext &context, QWidget *parent = nullptr);

    // The task under manual tracking, as the window's play handler knows it.
    void set_active_task(std::optional<std::int64_t> task_id) { active_task_id_ = task_id; }

Q_SIGNALS:
    // Play or stop of a task's card: task id, keyword, title, project, playing.
    void task_play_state_changed(int task_id, const QString &keyword, const QString &title,
                                 const QString &project, bool is_playing);

private:
    std::optional<std::int64_t> active_task_id_;
};
