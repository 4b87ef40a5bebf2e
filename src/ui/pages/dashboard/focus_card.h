#pragma once

#include <QFrame>

class QLabel;
struct ColorTable;
namespace dashboard {
struct PeriodFigures;
}

// The dashboard's deep-work card: the average focus and the deep work of
// the period; its tooltip names the deep-work categories and projects.
class FocusCard : public QFrame
{
    Q_OBJECT
public:
    FocusCard(const ColorTable &colors, QWidget *parent);

    void show_figures(const dashboard::PeriodFigures &figures);

private:
    QLabel *lbl_avg_focus = nullptr;
    QLabel *lbl_longest_focus = nullptr;
};
