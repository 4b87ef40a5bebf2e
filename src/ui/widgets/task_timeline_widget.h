#pragma once

#include "ui/widgets/session_timeline_widget.h"

// Today's sessions with one row per task title; bars in green, titles longer
// than 18 characters cut to 18 followed by "..".
class TaskTimelineWidget : public SessionTimelineWidget
{
    Q_OBJECT
public:
    explicit TaskTimelineWidget(QWidget *parent = nullptr);

    void set_data(std::vector<TimelineEntry> sessions);

    const QStringList &tasks() const { return rows(); }

    // The entry's task title. Our window records carry no task of their own,
    // so it is the entry's `task_title` (the bound task's title, else the
    // session's task hint).
    static QString row_key(const TimelineEntry &entry);
    static QString row_label(const QString &title);
};
