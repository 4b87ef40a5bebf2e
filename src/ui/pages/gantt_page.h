#pragma once

#include "ui/pages/page.h"

#include <QString>

// The Gantt chart (page 7), without wrapper or margins.
class GanttPage : public Page
{
    Q_OBJECT
public:
    explicit GanttPage(AppContext &context, QWidget *parent = nullptr);

Q_SIGNALS:
    // Tracking of a task started from a bar's menu: task id, keyword, title, project, playing.
    void task_play_requested(int task_id, const QString &keyword, const QString &title,
                             const QString &project, bool is_playing);
};
