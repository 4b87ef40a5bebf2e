#pragma once

#include "ui/pages/page.h"

#include <QString>

// The Eisenhower matrix (page 6), inside margins of 25 on every side; empty until first shown.
class MatrixPage : public Page
{
    Q_OBJECT
public:
    explicit MatrixPage(AppContext &context, QWidget *parent = nullptr);

Q_SIGNALS:
    // Play or stop of a task's card: task id, keyword, title, project, playing.
    void task_play_state_changed(int task_id, const QString &keyword, const QString &title,
                                 const QString &project, bool is_playing);
};
