#pragma once

#include <QListWidget>
#include <QString>

// The list of one Kanban column. Each item stands for a task: its id under
// Qt::UserRole, its card as the item widget. A card dragged here from
// another column of the board is announced by `task_dropped` and not
// inserted (the board stores the new status and rebuilds); a drag within the
// column moves the row as Qt does, and is stored nowhere. Drops that did not
// start in a column list are refused.
class KanbanListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit KanbanListWidget(const QString &status_name, QWidget *parent = nullptr);

    const QString &status_name() const { return status_name_; }

Q_SIGNALS:
    // The task whose card was dropped here, and this column's status key.
    void task_dropped(qint64 task_id, const QString &status_name);

protected:
    void dropEvent(QDropEvent *event) override;

private:
    QString status_name_;
};
