#include "ui/boards/kanban_list.h"

#include <QDropEvent>

KanbanListWidget::KanbanListWidget(const QString &status_name, QWidget *parent)
    : QListWidget(parent), status_name_(status_name)
{
    setObjectName(QStringLiteral("kanban_list_") + status_name);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
    setSpacing(8);
    // Cards are tall: a column scrolls by pixels, not a card at a time.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void KanbanListWidget::dropEvent(QDropEvent *event)
{
    auto *source = qobject_cast<KanbanListWidget *>(event->source());
    if (!source) {
        // From another window or another kind of list: not ours to place.
        event->ignore();
        return;
    }
    if (source == this) {
        QListWidget::dropEvent(event);
        return;
    }
    QListWidgetItem *item = source->currentItem();
    if (!item)
        return;
    const qint64 task_id = item->data(Qt::UserRole).toLongLong();
    // A copy for Qt, so that the dragged row stays in its list until the
    // board rebuilds from the stored status (a failed write leaves it there).
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT task_dropped(task_id, status_name_);
}
