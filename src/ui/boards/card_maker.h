#pragma once

#include "core/task_record.h"
#include "ui/boards/card_list.h"
#include "ui/boards/task_card.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct ColorTable;

namespace card_maker {

// The way one board list makes its cards, at once or as they scroll into
// view: the tasks are copied, since the board's next reload replaces its own.
// A card's requests reach the board queued: the card's own click has ended
// before the board asks a question, opens a form or drops the card in a
// rebuild.
template <typename Board>
card_list::MakeCard for_board(Board *board, const std::vector<const TaskRecord *> &tasks, const ColorTable *colors,
                              std::optional<std::int64_t> active, const LocalDateTime &now)
{
    auto records = std::make_shared<std::vector<TaskRecord>>();
    records->reserve(tasks.size());
    for (const TaskRecord *task : tasks)
        records->push_back(*task);
    return [board, records, colors, active, now](std::size_t i, QWidget *viewport) -> QWidget * {
        const TaskRecord &task = (*records)[i];
        const bool is_active = active && *active == task.id;
        auto *card = new TaskCard(task, *colors, is_active, now, viewport);
        QObject::connect(card, &TaskCard::delete_requested, board, &Board::delete_task, Qt::QueuedConnection);
        QObject::connect(card, &TaskCard::play_toggled, board, &Board::toggle_play, Qt::QueuedConnection);
        QObject::connect(card, &TaskCard::edit_requested, board, &Board::edit_task, Qt::QueuedConnection);
        return card;
    };
}

} // namespace card_maker
