#include "ui/pages/dashboard/figures_card.h"

#include "ui/pages/card.h"
#include "ui/pages/dashboard/card_parts.h"
#include "ui/pages/dashboard/period_figures.h"
#include "ui/theme.h"
#include "ui/widgets/circular_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using dashboard::new_stat_value;
using dashboard::new_vline;
namespace dt = dashboard_texts;

FiguresCard::FiguresCard(const ColorTable &c, QWidget *parent) : QFrame(parent)
{
    style_as_card(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(30);

    auto *times = new QVBoxLayout();
    times->setSpacing(10);
    times->addWidget(make_card_title(QStringLiteral("ПРОДУКТИВНО"), this));
    lbl_prod_time = new_stat_value(QStringLiteral("lbl_prod_time"), QStringLiteral("0ч 0м"),
                                   QStringLiteral("color:") + c.success + QStringLiteral(";font-size:28px;"), this);
    times->addWidget(lbl_prod_time);
    lbl_prod_trend = new QLabel(QString(), this);
    lbl_prod_trend->setObjectName(QStringLiteral("lbl_prod_trend"));
    times->addWidget(lbl_prod_trend);
    times->addWidget(make_card_title(QStringLiteral("ОТВЛЕЧЕНИЯ"), this));
    lbl_unprod_time = new_stat_value(QStringLiteral("lbl_unprod_time"), QStringLiteral("0ч 0м"),
                                     QStringLiteral("color:") + c.error + QStringLiteral(";font-size:28px;"), this);
    times->addWidget(lbl_unprod_time);
    row->addLayout(times);

    row->addWidget(new_vline(c, this));

    auto *goal = new QVBoxLayout();
    goal->setSpacing(10);
    goal->addWidget(make_card_title(QStringLiteral("ГЛАВНЫЙ ПРОЕКТ"), this));
    lbl_top_project = new_stat_value(QStringLiteral("lbl_top_project"), QStringLiteral("Нет данных"),
                                     QStringLiteral("color:") + c.accent + QStringLiteral(";font-size:20px;"), this);
    // A project name is the user's own text.
    lbl_top_project->setTextFormat(Qt::PlainText);
    goal->addWidget(lbl_top_project);
    goal->addStretch();
    goal->addWidget(make_card_title(QStringLiteral("ДО ЦЕЛИ ОСТАЛОСЬ"), this));
    lbl_time_to_goal =
        new_stat_value(QStringLiteral("lbl_time_to_goal"), QStringLiteral("0ч 0м"),
                       QStringLiteral("color:") + c.text_main + QStringLiteral(";font-size:20px;"), this);
    goal->addWidget(lbl_time_to_goal);
    row->addLayout(goal);

    row->addWidget(new_vline(c, this));

    circular_progress = new CircularProgress(QStringLiteral("ЭФФЕКТИВНОСТЬ"), this);
    circular_progress->setObjectName(QStringLiteral("circular_progress"));
    row->addWidget(circular_progress);
    goal_progress_circle = new CircularProgress(QStringLiteral("ЦЕЛЬ ДНЯ"), this);
    goal_progress_circle->setObjectName(QStringLiteral("goal_progress_circle"));
    row->addWidget(goal_progress_circle);
}

void FiguresCard::show_figures(const dashboard::PeriodFigures &f)
{
    circular_progress->set_value(static_cast<int>(f.efficiency));
    circular_progress->set_color(f.efficiency_colour);
    goal_progress_circle->set_value(static_cast<int>(f.goal_percent));
    goal_progress_circle->set_color(f.goal_colour);
    goal_progress_circle->set_title(f.goal_title);

    lbl_prod_time->setText(f.productive_time);
    if (f.productive_tooltip)
        lbl_prod_time->setToolTip(*f.productive_tooltip);
    lbl_prod_trend->setText(f.trend.text);
    dt::apply_style(lbl_prod_trend, f.trend.style);
    lbl_unprod_time->setText(f.unproductive_time.text);
    dt::apply_style(lbl_unprod_time, f.unproductive_time.style);
    if (f.unproductive_tooltip)
        lbl_unprod_time->setToolTip(*f.unproductive_tooltip);
    lbl_top_project->setText(f.top_project.text);
    lbl_top_project->setToolTip(f.top_project.tooltip);
    lbl_time_to_goal->setText(f.time_to_goal.text);
    dt::apply_style(lbl_time_to_goal, f.time_to_goal.style);
}

void FiguresCard::set_dark_charts(bool is_dark)
{
    circular_progress->update_colors(is_dark);
    goal_progress_circle->update_colors(is_dark);
}
