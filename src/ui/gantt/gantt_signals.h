#pragma once

#include <QObject>
#include <QString>

// What the parts of the Gantt chart share: the row height, the look of its
// two context menus, and the signals through which a task bar reports what
// the user did to it.

// Height in pixels of one row: a row of the task table beside the chart and
// a band of the scene. The scene's first band carries the date scale; table
// row r lies at scene y = (r + 1) * ROW_HEIGHT.
inline constexpr int ROW_HEIGHT = 40;

// Both context menus of the chart (a bar's and the empty area's) look the
// same in either theme.
inline const QString GANTT_MENU_STYLE =
    QStringLiteral("QMenu { background-color: #1e293b; color: #f8fafc; border: 1px solid #334155; "
                   "border-radius: 4px; }"
                   "QMenu::item:selected { background-color: #6366f1; }");

// A task bar is a graphics item, not a QObject: it reports through one of
// these, which it creates and owns. The chart connects each bar's signals to
// its handlers, which store the change and ask for a rebuild. No state.
class GanttSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The bar was released after a move or an end drag that changed it:
    // its left edge and its width, in days from the chart's first day.
    void date_changed(int task_id, double offset_days, double duration_days);
    // A link was drawn from this bar (the predecessor) onto another (the dependent task).
    void dependency_created(int source_id, int target_id);
    void task_deleted(int task_id);
    // "todo", "in_progress" or "done".
    void status_changed(int task_id, const QString &status);
    void tracking_started(int task_id);
    void links_cleared(int task_id);
    // "up" or "down".
    void move_requested(int task_id, const QString &direction);
    void create_requested();
    void create_milestone_requested();
    void duplicate_requested(int task_id);
    void edit_requested(int task_id);
};
