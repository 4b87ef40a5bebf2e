#include "ui/pages/dashboard/timelines_card.h"

#include "ui/pages/card.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"

#include <QTabWidget>
#include <QVBoxLayout>

TimelinesCard::TimelinesCard(QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    auto *tabs = new QVBoxLayout(this);
    tabs->setContentsMargins(20, 15, 20, 20);
    timeline_tabs = new QTabWidget(this);
    timeline_tabs->setObjectName(QStringLiteral("timeline_tabs"));
    timeline_tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; }"));
    auto *projects_tab = new QWidget();
    auto *projects_layout = new QVBoxLayout(projects_tab);
    projects_layout->setContentsMargins(0, 10, 0, 0);
    project_timeline = new ProjectTimelineWidget();
    project_timeline->setObjectName(QStringLiteral("project_timeline"));
    projects_layout->addWidget(project_timeline);
    timeline_tabs->addTab(projects_tab, QStringLiteral("Проекты"));
    auto *tasks_tab = new QWidget();
    auto *tasks_layout = new QVBoxLayout(tasks_tab);
    tasks_layout->setContentsMargins(0, 10, 0, 0);
    task_timeline = new TaskTimelineWidget();
    task_timeline->setObjectName(QStringLiteral("task_timeline"));
    tasks_layout->addWidget(task_timeline);
    timeline_tabs->addTab(tasks_tab, QStringLiteral("Задачи"));
    tabs->addWidget(timeline_tabs);
}

void TimelinesCard::show_day(const decltype(CurrentStats::today_sessions) &sessions,
                             const QStringList &project_names)
{
    project_timeline->set_data(sessions, project_names);
    task_timeline->set_data(sessions);
}

void TimelinesCard::set_dark_charts(bool is_dark)
{
    project_timeline->update_colors(is_dark);
    task_timeline->update_colors(is_dark);
}
