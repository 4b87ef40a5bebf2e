#pragma once

#include <QListWidget>

// The card list of one quadrant of the Eisenhower matrix. Each item stands
// for a task: its id under Qt::UserRole, its card as the item widget. A card
// dragged here from another quadrant is announced by `task_dropped` and not
// inserted (the board stores the quadrant's priority and deadline, then
// rebuilds); a drag within the quadrant moves the row as Qt does and is
// stored nowhere. Drops that did not start in a quadrant list are refused.
class MatrixListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit MatrixListWidget(int quadrant_id, QWidget *parent = nullptr);

    int quadrant_id() const { return quadrant_id_; }

Q_SIGNALS:
    // The task whose card was dropped here, and this list's quadrant (1..4).
    void task_dropped(qint64 task_id, int quadrant_id);

protected:
    void dropEvent(QDropEvent *event) override;

private:
    int quadrant_id_;
};
