#include "ui/widgets/heatmap_cell.h"

#include <QMouseEvent>

HeatmapCell::HeatmapCell(QWidget *parent) : QLabel(parent) {}

void HeatmapCell::mousePressEvent(QMouseEvent *event)
{
    if (target_date_.isEmpty()) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT day_pressed(target_date_);
}
