#pragma once

#include <QLabel>
#include <QString>

class QMouseEvent;

// One day square of the dashboard's heat map. It knows only the date it
// stands for: each refresh of the map replaces that date, and a press of any
// mouse button tells it once (day_pressed). Until a date is set a press does
// nothing.
class HeatmapCell : public QLabel
{
    Q_OBJECT
public:
    explicit HeatmapCell(QWidget *parent = nullptr);

    void set_target_date(const QString &date_str) { target_date_ = date_str; }
    const QString &target_date() const { return target_date_; }

Q_SIGNALS:
    void day_pressed(const QString &date_str);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString target_date_;
};
