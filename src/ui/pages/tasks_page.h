#pragma once

#include "ui/pages/page.h"

#include <QString>

// The Kanban board (page 5): the board inside margins of 25 on every side.
class TasksPage : public Page
{
    Q_OBJECT
public:
    explicit TasksPage(AppContext &context, QWidget *parent = nullptr);

Q_SIGNALS:
    // Play or stop of a task's card: task id, keyword, title, project, playing.
    void task_play_state_changed(int task_id, const QString &keyword, const QString &title,
                                 const QString &project, bool is_playing);
};
