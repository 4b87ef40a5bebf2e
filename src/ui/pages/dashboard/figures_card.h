#pragma once

#include <QFrame>

class CircularProgress;
class QLabel;
struct ColorTable;
namespace dashboard {
struct PeriodFigures;
}

// The dashboard's figures card: productive time with its trend, the
// distractions, the top project, what is left of the goal, and the
// efficiency and goal rings.
class FiguresCard : public QFrame
{
    Q_OBJECT
public:
    FiguresCard(const ColorTable &colors, QWidget *parent);

    void show_figures(const dashboard::PeriodFigures &figures);
    void set_dark_charts(bool is_dark);

private:
    QLabel *lbl_prod_time = nullptr;
    QLabel *lbl_prod_trend = nullptr;
    QLabel *lbl_unprod_time = nullptr;
    QLabel *lbl_top_project = nullptr;
    QLabel *lbl_time_to_goal = nullptr;
    CircularProgress *circular_progress = nullptr;
    CircularProgress *goal_progress_circle = nullptr;
};
