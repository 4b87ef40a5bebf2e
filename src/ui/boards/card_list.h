#pragma once

#include <QString>

#include <functional>
#include <vector>

class QListWidget;
class QWidget;

// Fills a board's list with one card per entry, in order. Each item keeps
// its card's content key (TaskCard::content_key) and its task's id under
// Qt::UserRole; the cards at the start and at the end of the list whose keys
// did not change are kept, and only the rows between them are made anew, so
// a rebuild after one task changed makes one or two cards, not the board.
namespace card_list {

struct Entry
{
    qint64 task_id = 0;
    QString key;
    QString accessible_text; // the row's name for screen readers
};

// Deletes every card of `list` now, and its items.
void drop(QListWidget *list);

// `make` builds the card of entry i as a child of `viewport`.
void fill(QListWidget *list, const std::vector<Entry> &entries,
          const std::function<QWidget *(std::size_t index, QWidget *viewport)> &make);

} // namespace card_list
