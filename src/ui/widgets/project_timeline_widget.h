#pragma once

#include "ui/widgets/session_timeline_widget.h"

// Today's sessions with one row per project (the entry's `project`); bars in
// indigo, row names cut to 15 characters.
class ProjectTimelineWidget : public SessionTimelineWidget
{
    Q_OBJECT
public:
    explicit ProjectTimelineWidget(QWidget *parent = nullptr);

    // `project_list` (the configured project names) does not change the rows:
    // they come from the sessions alone.
    void set_data(std::vector<TimelineEntry> sessions, const QStringList &project_list = {});

    const QStringList &projects() const { return rows(); }

    static QString row_key(const TimelineEntry &entry);
    static QString row_label(const QString &project);
};
