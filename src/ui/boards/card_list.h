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
//
// A list on screen makes the cards of the rows in and near its viewport
// only, and the others as they scroll into view (or the list grows): a row
// whose card is not made yet carries the size its card had before (looked
// up by the entry's `shape`), so the scroll range and every row's place are
// the same as with all cards made. A row of a shape never measured, or any
// row of a list not on screen, gets its card at once.
namespace card_list {

struct Entry
{
    qint64 task_id = 0;
    QString key;
    QString accessible_text; // the row's name for screen readers
    // What the card's size depends on, the look left out (see
    // TaskCard::shape_key): rows of one shape have cards of one size.
    QString shape;
};

// `make` builds the card of entry i as a child of `viewport`. The list keeps
// it (and what it holds) until the next fill or drop, to make the cards of
// rows that come into view later.
using MakeCard = std::function<QWidget *(std::size_t index, QWidget *viewport)>;

// Deletes every card of `list` now, and its items. The sizes measured so far
// are kept.
void drop(QListWidget *list);

void fill(QListWidget *list, const std::vector<Entry> &entries, MakeCard make);

// Makes the cards of every row not made yet (a test, or anything that walks
// all the cards).
void make_all(QListWidget *list);

// The number of rows whose card is made.
int made_count(const QListWidget *list);

} // namespace card_list
