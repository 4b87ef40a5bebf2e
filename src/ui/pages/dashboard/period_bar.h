#pragma once

#include <QFrame>

class QButtonGroup;
struct ColorTable;

// The dashboard's period bar: "Сегодня", "Неделя", "Месяц" (ids 0, 1, 2 of
// `period_group`) and the badge strip on the right, which the game layer
// fills.
class PeriodBar : public QFrame
{
    Q_OBJECT
public:
    PeriodBar(const ColorTable &colors, QWidget *parent);

    // The chosen period's id.
    int checked_period() const;
    // The badge strip's holder.
    QWidget *badge_strip() const { return achievements_container; }

Q_SIGNALS:
    // A period button was clicked.
    void period_clicked(int period_id);

private:
    QButtonGroup *period_group = nullptr;
    QWidget *achievements_container = nullptr;
};
