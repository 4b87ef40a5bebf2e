#include "ui/boards/card_list.h"

#include <QEvent>
#include <QHash>
#include <QListWidget>
#include <QScrollBar>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kShapeRole = Qt::UserRole + 2;

// What a list keeps to make its cards later: the last fill's way of making
// them, where each task stands in its entries, and the size each shape's
// card had when it was last made.
class CardRows : public QObject
{
public:
    explicit CardRows(QListWidget *list) : QObject(list), list_(list), viewport_(list->viewport())
    {
        setObjectName(QStringLiteral("card_list_rows"));
        list->viewport()->installEventFilter(this);
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { make_near_view(); });
        connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { make_near_view(); });
    }

    static CardRows *of(QListWidget *list)
    {
        if (auto *rows = list->findChild<CardRows *>(QStringLiteral("card_list_rows"), Qt::FindDirectChildrenOnly))
            return rows;
        return new CardRows(list);
    }

    // The card of `row`, made now; its row takes the card's own size.
    void make_row(int row)
    {
        QListWidgetItem *item = list_->item(row);
        const auto found = index_of_.constFind(item->data(Qt::UserRole).toLongLong());
        if (!make_ || found == index_of_.cend())
            return;
        // Made in its list's viewport, where setItemWidget puts it: moved
        // there afterwards, it would be styled a second time.
        QWidget *card = make_(*found, list_->viewport());
        list_->setItemWidget(item, card);
        // Styled in its place first, so that its size hint counts the fonts
        // and borders of the sheets it now stands under.
        card->ensurePolished();
        const QSize size = card->sizeHint();
        sizes_.insert(item->data(kShapeRole).toString(), size);
        if (item->sizeHint() != size)
            item->setSizeHint(size);
    }

    // Makes the cards of the rows in the viewport and one viewport's height
    // above and below it.
    void make_near_view()
    {
        if (busy_ || !make_ || !list_->isVisible())
            return;
        busy_ = true;
        const QRect view = list_->viewport()->rect();
        const QRect near = view.adjusted(0, -view.height(), 0, view.height());
        for (int row = 0; row < list_->count(); ++row) {
            QListWidgetItem *item = list_->item(row);
            if (list_->itemWidget(item))
                continue;
            const QRect rect = list_->visualItemRect(item);
            if (rect.top() > near.bottom())
                break; // the rows go down in order
            if (rect.bottom() >= near.top())
                make_row(row);
        }
        busy_ = false;
    }

    void make_all()
    {
        busy_ = true;
        for (int row = 0; row < list_->count(); ++row)
            if (!list_->itemWidget(list_->item(row)))
                make_row(row);
        busy_ = false;
    }

    QListWidget *list_;
    QObject *viewport_;
    card_list::MakeCard make_;
    QHash<qint64, std::size_t> index_of_;
    QHash<QString, QSize> sizes_;
    bool busy_ = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type first: the viewport's own events as the list goes away
        // come here too, when the list may no longer be asked anything.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && watched == viewport_)
            make_near_view();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void card_list::drop(QListWidget *list)
{
    CardRows *rows = CardRows::of(list);
    rows->busy_ = true;
    for (int row = 0; row < list->count(); ++row)
        delete list->itemWidget(list->item(row));
    list->clear();
    rows->make_ = nullptr;
    rows->index_of_.clear();
    rows->busy_ = false;
}

void card_list::fill(QListWidget *list, const std::vector<Entry> &entries, MakeCard make)
{
    CardRows *rows = CardRows::of(list);
    // Nothing is made while the rows change: the old entries are gone.
    rows->busy_ = true;
    rows->make_ = std::move(make);
    rows->index_of_.clear();
    QSet<QString> shapes;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        rows->index_of_.insert(entries[i].task_id, i);
        shapes.insert(entries[i].shape);
    }
    // The sizes of shapes no longer on the list are forgotten.
    for (auto it = rows->sizes_.begin(); it != rows->sizes_.end();)
        it = shapes.contains(it.key()) ? std::next(it) : rows->sizes_.erase(it);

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
    // Off screen there is no viewport to measure against: every card now.
    const bool on_screen = list->isVisible();
    for (int i = prefix; i < new_count - suffix; ++i) {
        const Entry &entry = entries[std::size_t(i)];
        QListWidgetItem *item = list->item(i);
        item->setData(Qt::DisplayRole, QVariant()); // no text, as a new item
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(entry.task_id));
        item->setData(kKeyRole, entry.key);
        item->setData(kShapeRole, entry.shape);
        item->setData(Qt::AccessibleTextRole, entry.accessible_text);
        const auto size = rows->sizes_.constFind(entry.shape);
        if (on_screen && size != rows->sizes_.cend())
            item->setSizeHint(*size); // made when it comes near the view
        else
            rows->make_row(i);
    }
    rows->busy_ = false;
    rows->make_near_view();
}

void card_list::make_all(QListWidget *list)
{
    CardRows::of(list)->make_all();
}

int card_list::made_count(const QListWidget *list)
{
    int made = 0;
    for (int row = 0; row < list->count(); ++row)
        made += list->itemWidget(list->item(row)) ? 1 : 0;
    return made;
}
