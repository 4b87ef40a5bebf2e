#include "ui/pages/dashboard/timelines_card.h"

#include "ui/pages/card.h"
#include "ui/widgets/project_timeline_widget.h"
#include "ui/widgets/task_timeline_widget.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A tab of `tabs` titled `label` holding `chart`, named `name`, 10 px below
// the tab bar.
void add_chart_tab(QTabWidget *tabs, QWidget *chart, const QString &name, const QString &label)
{
    auto *tab = new QWidget();
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 10, 0, 0);
    chart->setObjectName(name);
    layout->addWidget(chart);
    tabs->addTab(tab, label);
}

} // namespace

TimelinesCard::TimelinesCard(QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    auto *tabs = new QVBoxLayout(this);
    tabs->setContentsMargins(20, 15, 20, 20);
    timeline_tabs = new QTabWidget(this);
    timeline_tabs->setObjectName(QStringLiteral("timeline_tabs"));
    timeline_tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; }"));
    project_timeline = new ProjectTimelineWidget();
    add_chart_tab(timeline_tabs, project_timeline, QStringLiteral("project_timeline"), QStringLiteral("Проекты"));
    task_timeline = new TaskTimelineWidget();
    add_chart_tab(timeline_tabs, task_timeline, QStringLiteral("task_timeline"), QStringLiteral("Задачи"));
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
