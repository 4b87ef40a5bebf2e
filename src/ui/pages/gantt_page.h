#pragma once

#include "ui/pages/page.h"

#include <QString>

class GanttWidget;

// The Gantt chart (page 7), without wrapper or margins: each time it is shown
// the chart is centred on the current time and brought up to date (read again
// only after a change), and it hands the chart's start of tracking on to the window.
class GanttPage : public Page
{
    Q_OBJECT
public:
    explicit GanttPage(AppContext &context, QWidget *parent = nullptr);

    void on_page_selected() override;
    void update_colors(const ColorTable &colors) override;

    GanttWidget *chart() const { return chart_; }

Q_SIGNALS:
    // Tracking of a task started from a bar's menu: task id, keyword, title, project, playing.
    void task_play_requested(int task_id, const QString &keyword, const QString &title,
                             const QString &project, bool is_playing);

private:
    GanttWidget *chart_;
};
