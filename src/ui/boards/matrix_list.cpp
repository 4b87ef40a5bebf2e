#include "ui/boards/matrix_list.h"

#include <QDropEvent>

MatrixListWidget::MatrixListWidget(int quadrant_id, QWidget *parent) : QListWidget(parent), quadrant_id_(quadrant_id)
{
    setObjectName(QStringLiteral("matrix_list_%1").arg(quadrant_id));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
    setSpacing(8);
    // Cards are tall: a quadrant scrolls by pixels, not a card at a time.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void MatrixListWidget::dropEvent(QDropEvent *event)
{
    auto *source = qobject_cast<MatrixListWidget *>(event->source());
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
    if (!item) {
        event->ignore();
        return;
    }
    const qint64 task_id = item->data(Qt::UserRole).toLongLong();
    // A copy for Qt, so that the dragged row stays in its list until the
    // board rebuilds from what was stored.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT task_dropped(task_id, quadrant_id_);
}
