#pragma once

#include "ui/pages/page.h"

#include <QString>

#include <cstdint>
#include <optional>

class KanbanBoardWidget;

// The Kanban board (page 5): the board inside margins of 25 on every side.
// Rebuilds the board each time the page is shown.
class TasksPage : public Page
{
    Q_OBJECT
public:
    explicit TasksPage(AppContext &context, QWidget *parent = nullptr);

    void on_page_selected() override;
    void update_colors(const ColorTable &colors) override;
    void before_look_change() override;
    // The task under manual tracking, as the window's play handler knows it.
    void set_active_task(std::optional<std::int64_t> task_id);

    KanbanBoardWidget *board() const { return board_; }

Q_SIGNALS:
    // Play or stop of a task's card: task id, keyword, title, project, playing.
    void task_play_state_changed(int task_id, const QString &keyword, const QString &title,
                                 const QString &project, bool is_playing);

private:
    KanbanBoardWidget *board_ = nullptr;
};
