#include "ui/pages/matrix_page.h"

#include "ui/boards/matrix_board.h"

#include <QVBoxLayout>

MatrixPage::MatrixPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 25);
    matrix_board = new MatrixBoardWidget(context, this);
    layout->addWidget(matrix_board);
    connect(matrix_board, &MatrixBoardWidget::task_play_state_changed, this,
            [this](qint64 task_id, const QString &keyword, const QString &title, const QString &project,
                   bool is_playing) {
                Q_EMIT task_play_state_changed(static_cast<int>(task_id), keyword, title, project, is_playing);
            });
}

void MatrixPage::on_page_selected()
{
    matrix_board->reload_when_changed();
}

void MatrixPage::before_look_change()
{
    matrix_board->drop_cards();
}

void MatrixPage::update_colors(const ColorTable &colors)
{
    matrix_board->update_colors(colors);
}

void MatrixPage::set_active_task(std::optional<std::int64_t> task_id)
{
    matrix_board->set_active_task(task_id);
}
