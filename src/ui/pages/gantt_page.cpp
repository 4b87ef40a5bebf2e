#include "ui/pages/gantt_page.h"

#include "ui/gantt/gantt_widget.h"

#include <QVBoxLayout>

GanttPage::GanttPage(AppContext &context, QWidget *parent) : Page(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The chart schedules its first build itself, for the first pass of the event loop.
    chart_ = new GanttWidget(context, this);
    chart_->setObjectName(QStringLiteral("gantt_chart"));
    layout->addWidget(chart_);
    connect(chart_, &GanttWidget::task_play_requested, this, &GanttPage::task_play_requested);
}

void GanttPage::on_page_selected()
{
    chart_->show_again();
}

void GanttPage::update_colors(const ColorTable &colors)
{
    chart_->update_colors(colors);
}
