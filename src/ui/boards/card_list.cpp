#include "ui/boards/card_list.h"

#include <QListWidget>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

void card_list::drop(QListWidget *list)
{
    for (int row = 0; row < list->count(); ++row)
        delete list->itemWidget(list->item(row));
    list->clear();
}

void card_list::fill(QListWidget *list, const std::vector<Entry> &entries,
                     const std::function<QWidget *(std::size_t index, QWidget *viewport)> &make)
{
    const int old_count = list->count();
    const int new_count = static_cast<int>(entries.size());
    const auto same = [&](int old_row, int new_row) {
        return list->item(old_row)->data(kKeyRole).toString() == entries[std::size_t(new_row)].key;
    };
    int prefix = 0;
    while (prefix < old_count && prefix < new_count && same(prefix, prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < old_count - prefix && suffix < new_count - prefix
           && same(old_count - 1 - suffix, new_count - 1 - suffix))
        ++suffix;

    // The cards of the rows taken out go with their items (deleted later).
    for (int row = old_count - suffix - 1; row >= prefix; --row)
        delete list->takeItem(row);
    // The new rows go in at once: a list on screen lays out every row and
    // moves every card it holds after each insertion.
    const int added = new_count - suffix - prefix;
    if (added > 0)
        list->insertItems(prefix, QStringList(added, QString()));
    for (int i = prefix; i < new_count - suffix; ++i) {
        const Entry &entry = entries[std::size_t(i)];
        QListWidgetItem *item = list->item(i);
        item->setData(Qt::DisplayRole, QVariant()); // no text, as a new item
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(entry.task_id));
        item->setData(kKeyRole, entry.key);
        item->setData(Qt::AccessibleTextRole, entry.accessible_text);
        // Made in its list's viewport, where setItemWidget puts it: moved
        // there afterwards, it would be styled a second time.
        QWidget *card = make(std::size_t(i), list->viewport());
        list->setItemWidget(item, card);
        // Styled in its place first, so that its size hint counts the fonts
        // and borders of the sheets it now stands under.
        card->ensurePolished();
        item->setSizeHint(card->sizeHint());
    }
}
