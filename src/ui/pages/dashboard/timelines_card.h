#pragma once

#include "core/current_stats.h"

#include <QFrame>
#include <QStringList>

class ProjectTimelineWidget;
class QTabWidget;
class TaskTimelineWidget;

// The dashboard's timelines tab: today's sessions by project ("Проекты") and
// by task ("Задачи").
class TimelinesCard : public QFrame
{
    Q_OBJECT
public:
    explicit TimelinesCard(QWidget *parent);

    // `project_names`: the configured projects, in their order.
    void show_day(const decltype(CurrentStats::today_sessions) &sessions, const QStringList &project_names);
    void set_dark_charts(bool is_dark);

private:
    QTabWidget *timeline_tabs = nullptr;
    ProjectTimelineWidget *project_timeline = nullptr;
    TaskTimelineWidget *task_timeline = nullptr;
};
