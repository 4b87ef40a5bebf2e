#pragma once

#include "core/task_record.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class AppContext;
class QWidget;

// Deleting a card and its play button, the same on the Kanban board and the
// matrix. Each board keeps its own mark of the task it tracks (`active`) and
// its own signal; these steps change the mark and answer what the board then
// announces, and the board rebuilds itself afterwards.
namespace board_actions {

// A start or stop of tracking by hand for the window to carry out.
struct PlayChange
{
    std::int64_t task_id = 0;
    QString keyword;
    QString title;
    QString project;
    bool playing = false;
};

// Asks "Удаление" / `question` (Yes, No) and on Yes deletes the task; its
// sessions stay in the journal. When the deleted task was the one tracked by
// hand (the board's mark or the engine's), the mark is cleared and the stop
// to announce is answered, with the task's fields as `listed` finds them
// after the deletion (empty when the board no longer lists it): no session
// may be booked to a task that is gone. Nothing else is answered.
std::optional<PlayChange> delete_task(AppContext &context, QWidget *parent, const QString &question,
                                      std::int64_t task_id, std::optional<std::int64_t> &active,
                                      const std::function<const TaskRecord *(std::int64_t)> &listed);

// A click on a card's play button: a stop when the task is the marked one
// (its status stays), otherwise a start, which marks it and stores its status
// as in progress before the start is answered.
PlayChange toggle_play(AppContext &context, std::optional<std::int64_t> &active, std::int64_t task_id,
                       const QString &keyword, const QString &title, const QString &project);

} // namespace board_actions
