#include "ui/pages/tasks_page.h"

#include "ui/boards/kanban_board.h"

#include <QVBoxLayout>

TasksPage::TasksPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 25);
    // The cards are made when the page first shows, not while the window is built.
    board_ = new KanbanBoardWidget(context, this, false);
    layout->addWidget(board_);
    connect(board_, &KanbanBoardWidget::task_play_state_changed, this,
            [this](qint64 task_id, const QString &keyword, const QString &title, const QString &project,
                   bool is_playing) {
                Q_EMIT task_play_state_changed(static_cast<int>(task_id), keyword, title, project, is_playing);
            });
}

void TasksPage::on_page_selected()
{
    board_->reload_when_changed();
}

void TasksPage::before_look_change()
{
    board_->drop_cards();
}

void TasksPage::update_colors(const ColorTable &colors)
{
    board_->update_colors(colors);
}

void TasksPage::set_active_task(std::optional<std::int64_t> task_id)
{
    board_->set_active_task(task_id);
}
